// morvrastertojbig: CUPS filter of the MORV A4 two-colour printers.
//
//   morvrastertojbig job-id user title copies options [file]
//
// Reads the CUPS raster of a job (standard input or the file) and writes
// each page as a black and a red JBIG plane into the print-files directory
// for the printer filter jbigtozql-749d / jbigtozql-847d, which runs in the
// same job and learns about the pages over the page hand-off channel keyed
// by the job id.  Its standard output carries nothing; as the pipe to the
// filter it tells when the filter has gone (handoff.h `filterGone`): a
// converter waiting on the channel then ends the job and cleans up.
//
// Every page is converted before anything is posted: a raster stream does
// not tell its page count, which the filter needs first, and reading the
// stream twice would mean keeping a copy of it (hundreds of megabytes per
// page) instead of the compressed planes.  While it converts, the converter
// is listed in the shared running marker; its process record lets the
// cancel program stop it.
#include "channel.h"
#include "clock.h"
#include "converter_log.h"
#include "handoff.h"
#include "job_id.h"
#include "job_settings.h"
#include "jobfiles.h"
#include "page_converter.h"
#include "paths.h"
#include "process_record.h"
#include "running_marker.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char *kTag = "[morvrastertojbig]";

volatile sig_atomic_t g_cancel = 0;

void onTerm(int)
{
    g_cancel = 1;
}

bool cancelRequested()
{
    return g_cancel != 0;
}

// Raster input through our own reader: a read interrupted by the
// cancellation ends the stream (CUPS's own reader would wait on).
ssize_t readInput(void *ctx, unsigned char *buffer, size_t bytes)
{
    const int fd = *static_cast<int *>(ctx);
    for (;;) {
        const ssize_t n = read(fd, buffer, bytes);
        if (n >= 0 || errno != EINTR || cancelRequested())
            return n;
    }
}

void removeFiles(const std::vector<std::string> &files)
{
    for (const std::string &f : files)
        unlink(f.c_str());
}

// The filter went away (crashed, killed) while the converter waited on the
// channel: nobody will take the pages or remove the channel.  A channel
// that the filter removed first was a job it ended itself.
bool filterLost(const channel::Channel &ch, int jobKey)
{
    return ch.peerLost && channel::present(jobKey);
}

int giveUpForLostFilter(const converter::ConversionJob &job)
{
    converter::logError("the printer filter of job %s has gone: page files removed", job.jobId.c_str());
    jobfiles::removePlaneFiles(job.printFilesDir, job.jobId);
    return 1;
}

// Converts and posts the job once the channel is open.  Result: exit status.
int run(const converter::ConversionJob &job, int input, channel::Channel &ch, int jobKey)
{
    using namespace converter;
    const std::string &dir = job.printFilesDir;
    cups_raster_t *raster = cupsRasterOpenIO(readInput, &input, CUPS_RASTER_READ);
    if (const auto self = jobfiles::recordOf(getpid()))
        jobfiles::enterMarker(dir, job.jobId, *self);
    ConversionResult r;
    if (raster) {
        r = convertPages(raster, job, cancelRequested);
        cupsRasterClose(raster);
    } else {
        r.error = "the input is not a CUPS raster stream";
    }
    jobfiles::leaveMarker(dir, getpid());

    if (r.cancelled || cancelRequested()) {
        logDebug("job %s cancelled: page files removed", job.jobId.c_str());
        removeFiles(r.files);
        return 0;
    }
    if (!r.error.empty())
        logError("%s", r.error.c_str());
    if (r.blackFiles.empty()) {
        logError("no page to print in job %s", job.jobId.c_str());
        if (!abandonJob(ch, jobKey, jobfiles::redPlanePath(dir, job.jobId, 1),
                        jobfiles::blackPlanePath(dir, job.jobId, channel::N_BUFFER), cancelRequested)
            && filterLost(ch, jobKey))
            giveUpForLostFilter(job);
        return 1;
    }
    logDebug("job %s: %zu page(s), %d copy(ies) for the printer", job.jobId.c_str(), r.blackFiles.size(), r.copies);
    if (!postJob(ch, r.copies, r.blackFiles)) {
        if (filterLost(ch, jobKey))
            return giveUpForLostFilter(job);
        // The filter removed the channel before taking the pages: the job
        // is over.
        removeFiles(r.files);
        return 0;
    }
    return r.error.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    using namespace converter;
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    ConversionJob job;
    job.jobId = argv[1];
    // The job id is also the key of the hand-off channel.
    const std::optional<int> jobKey = morv::parseJobId(job.jobId);
    if (!jobKey) {
        logError("job id \"%s\" is not a CUPS job id", argv[1]);
        return 1;
    }
    struct sigaction term = {};
    term.sa_handler = onTerm;   // no SA_RESTART: waits end on a cancellation
    sigemptyset(&term.sa_mask);
    sigaction(SIGTERM, &term, nullptr);
    signal(SIGPIPE, SIG_IGN);
    morv::clock::setInterruptCheck(cancelRequested);

    job.printFilesDir = morv::printFilesDir();
    job.binDir = morv::binDir();
    std::string why;
    if (!readJobSettings(std::getenv("PPD"), argv[5], job.settings, why)) {
        // The filter prints such a job with its defaults too, and waits for
        // pages: convert them for those defaults rather than leave it waiting.
        logWarning("%s: converting for A4 at 600x600 in black and red", why.c_str());
        job.settings = JobSettings{};
        job.settings.pageSize = "A4";
        job.settings.pageWidthPt = 595;
        job.settings.pageLengthPt = 842;
    }
    if (!fitsSlot(jobfiles::blackPlanePath(job.printFilesDir, job.jobId, 99999))) {
        logError("print-files directory %s: path too long for the hand-off channel", job.printFilesDir.c_str());
        return 1;
    }
    int input = 0;
    if (argc == 7 && (input = open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
        logError("cannot open %s", argv[6]);
        return 1;
    }

    const std::string pidRecord = jobfiles::pidRecordPath(job.printFilesDir, job.jobId);
    const auto self = jobfiles::recordOf(getpid());
    if (!self || !jobfiles::writeRecord(pidRecord, *self))
        logDebug("cannot write the process record %s", pidRecord.c_str());

    channel::Channel ch;
    int status = 1;
    ch.peerGone = filterGone;
    if (channel::initsender_jid(ch, kTag, *jobKey) == 1) {
        status = run(job, input, ch, *jobKey);
        if (filterLost(ch, *jobKey))
            channel::teardown(ch, kTag);   // the filter can no longer remove it
        else
            channel::unlinkshm(ch.shm_send_receve);   // the filter removes the channel
    } else {
        logError("cannot open the page hand-off channel of job %s", job.jobId.c_str());
    }
    unlink(pidRecord.c_str());
    if (input > 0)
        close(input);
    return status;
}
