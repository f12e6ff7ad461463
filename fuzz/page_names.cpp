// Names and records in the print-files directory, which the converter, the
// filter and the cancel program share with every job: page-file names (whose
// files the filter waits for and the cancel program deletes), the page
// number in a name from the hand-off channel, job ids, the converter's
// process record and the shared running marker.
//
// Input: one byte choosing the job id, then a name (or record) text; the
// same text is also the content of the running marker.
#include "channel_layout.h"
#include "fuzz_support.h"
#include "job_id.h"
#include "jobfiles.h"
#include "process_record.h"
#include "running_marker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char *const kJobIds[] = {"57", "5", "100", "2147483647", "0", "", "5x"};

std::string markerDir()
{
    const std::string dir = fuzzsupport::scratchDir() + "printfiles/";
    static const bool made = [&] { return mkdir(dir.c_str(), 0700) == 0; }();
    (void)made;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    const std::string jobId = kJobIds[data[0] % 7];
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

    const bool isJob = morv::isJobId(jobId);
    const bool jobFile = jobfiles::isJobFileName(text, jobId);
    const bool planeFile = jobfiles::isPlaneFileName(text, jobId);
    // Every finished plane is a file of the job; nothing is a file of a
    // text that is no job id.
    if ((planeFile && !jobFile) || (jobFile && !isJob))
        std::abort();
    // A name is of one job only: "5-..." is not a file of job 57 and back.
    if (jobFile && text.compare(0, jobId.size() + 1, jobId + "-") != 0)
        std::abort();

    if (channel::getpageNumber(text.c_str()) < 0)
        std::abort();
    if (const auto id = morv::parseJobId(text); id && *id < 1)
        std::abort();
    if (const auto record = jobfiles::parseRecord(text); record && record->pid <= 0)
        std::abort();

    // The running marker holds one line per converting job; a change reads
    // every line (and keeps those of converters that still run).
    const std::string dir = markerDir();
    fuzzsupport::writeFile(jobfiles::markerPath(dir), text);
    jobfiles::leaveMarker(dir, getpid());
    if (isJob) {
        const auto self = jobfiles::recordOf(getpid());
        if (!self || !jobfiles::enterMarker(dir, jobId, *self))
            std::abort();
        jobfiles::leaveMarkerJob(dir, jobId);
        // No line of the job is left (lines of other running processes may
        // stay).
        std::ifstream marker(jobfiles::markerPath(dir));
        std::string line;
        while (std::getline(marker, line))
            if (line.compare(0, jobId.size() + 1, jobId + " ") == 0)
                std::abort();
    }
    return 0;
}
