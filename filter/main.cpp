// jbigtozql: the last CUPS filter of a job on a MORV two-colour printer.  It
// takes the pages that the raster converter leaves as JBIG planes and holds
// the whole conversation with the printer for the job.
#include "cancel.h"
#include "channel.h"
#include "clock.h"
#include "converter_watch.h"
#include "dialogue.h"
#include "job_failure.h"
#include "job_id.h"
#include "jobfiles.h"
#include "log.h"
#include "model.h"
#include "options.h"
#include "pageloop.h"
#include "paths.h"
#include "printlog.h"
#include "raster.h"
#include "report.h"
#include "running_marker.h"
#include "signals.h"
#include "state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

void buildPaths()
{
    binfilePth = morv::binDir();
    tmpfilePth = morv::printFilesDir();
    std::snprintf(PrinterStateFilePth, sizeof PrinterStateFilePth, "%sPrinterState_qzpdouble", binfilePth.c_str());
    std::snprintf(DuplexFlagInfoFilePth, sizeof DuplexFlagInfoFilePth, "%sduplexFlagInfo_qzpdouble",
                  binfilePth.c_str());
    std::snprintf(PrintLogFile, sizeof PrintLogFile, "%sqzpdouble_print_log", binfilePth.c_str());
    copyText(fnwaitin, jobfiles::markerPath(tmpfilePth).c_str());
}

void fillPrintLog(const char *title, const char *copies)
{
    static PrintLog record;
    std::memset(&record, 0, sizeof record);
    copyText(record.cPrintName, PrinterName);
    copyText(record.cJobID, JobIdChar);
    copyText(record.cFileName, title);
    copyText(record.cCopies, copies);
    copyText(record.cResolution, resolution);
    copyText(record.cPaperSize, size);
    pPrintLog = &record;
}

void logPrintLog()
{
    dlog("pauses of the dialogue: %.3f s", morv::clock::pausesAsked());
    dlog("print record: printer=%s job=%s file=%s copies=%s resolution=%s paper=%s pages=%d", pPrintLog->cPrintName,
         pPrintLog->cJobID, pPrintLog->cFileName, pPrintLog->cCopies, pPrintLog->cResolution, pPrintLog->cPaperSize,
         pPrintLog->cPageNum);
}

// Bounds of the values that come over the channel: the shared memory can be
// written by any local user, so they are checked before they size anything.
constexpr int kMaxPages = 100000;
constexpr int kMaxCopies = 999;
// Tries at opening the channel, 100 ms apart.
constexpr int kOpenAttempts = 50;

// Opens the job's channel (or creates it when the converter has not yet).
// False, with the job failed, when no usable channel can be had: the key is
// taken by an object that is not this job's channel, or a set was never
// initialised.
bool openChannel()
{
    key_t key = static_cast<key_t>(JobId);
    int r = channel::initreceiver_jid(jobChannel, kModel.tag, key);
    for (int attempt = 0; r != 1 && r != -4 && r != -5 && attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0)
            pauseMicros(100000);
        r = channel::initsender_jid(jobChannel, kModel.tag, key);
    }
    if (r == 1) {
        jobChannel.peerGone = converterGone;
        return true;
    }
    failJob("the page hand-off channel of job %s cannot be opened (%d)", JobIdChar, r);
    return false;
}

// False, with the job failed, when the converter went away first.
bool receiveValue(int type, char *dst, size_t n)
{
    for (;;) {
        const char *text = channel::consume(jobChannel, type, kModel.tag);
        safePoint();
        if (channel::usable(text)) {
            copyText(dst, n, text);
            return true;
        }
        if (jobChannel.peerLost || !channel::present(static_cast<key_t>(JobId))) {
            failJob("the raster converter ended before it posted the job's %s", type == channel::ITEM_COPIES
                                                                                      ? "copies" : "page count");
            return false;
        }
    }
}

// False, with the job failed, when the values cannot be had or are out of
// bounds; nothing has then been written for the pages.
bool receiveJobValues()
{
    if (!receiveValue(channel::ITEM_COPIES, Copies, sizeof Copies)
        || !receiveValue(channel::ITEM_PAGESCOUNT, Pagescount, sizeof Pagescount))
        return false;
    const long copies = std::strtol(Copies, nullptr, 10);
    const long pages = std::strtol(Pagescount, nullptr, 10);
    if (copies < 1 || copies > kMaxCopies || pages < 1 || pages > kMaxPages) {
        failJob("the converter posted %s copies of %s pages (at most %d copies of %d pages)", Copies, Pagescount,
                kMaxCopies, kMaxPages);
        return false;
    }
    CopiesNumber = static_cast<int>(copies);
    pageCount = static_cast<int>(pages);
    dlog("copies %s, pages %d", Copies, pageCount);
    return true;
}

void endOfPages()
{
    teardownChannel();
    if (!Flag_CancelJob)
        EndOfJob();
}

}  // namespace

int main(int argc, char *argv[])
{
    setvbuf(stderr, nullptr, _IONBF, 0);
    installLogHandlers();
    const char *uri = std::getenv("DEVICE_URI");
    device_type = (uri && std::strstr(uri, "usb://")) ? 1 : (uri && std::strstr(uri, "socket://")) ? 2 : 0;
    installTermHandler(cancel_job);
    prepareBackChannel();

    if (argc < 6) {
        dlog("usage: %s job-id user title copies options [file]", argc > 0 ? argv[0] : "jbigtozql");
        return 0;
    }
    const std::optional<int> jobId = morv::parseJobId(argv[1]);
    if (!jobId) {
        dlog("job id \"%s\" is not a CUPS job id; nothing to print", argv[1]);
        return 0;
    }
    copyText(PrinterName, argv[0]);
    copyText(JobIdChar, argv[1]);
    JobId = *jobId;
    copyText(Copies, argv[4]);
    CopiesNumber = std::atoi(Copies);
    buildPaths();
    dlog("job %s on %s for %s, device type %d", JobIdChar, PrinterName, argv[2], device_type);

    if (!readOptions(argv[5]))
        return 0;
    fillPrintLog(argv[3], argv[4]);

    const bool valuesFirst = !kModel.valuesAfterStartOfJob;
    const bool ready = openChannel() && (!valuesFirst || receiveJobValues());
    if (ready && kModel.writesPageLines)
        for (int p = 1; p <= pageCount; ++p)
            cupsMessage("PAGE: %d 1\n", p);

    if (ready && kModel.statusBeforeLock)
        CheckStatus();
    int lockResult = !ready || Flag_CancelJob ? 0 : CheckLockPrinter();
    bool cancelledInLoop = false;
    if (!ready) {
        // Nothing was sent to the printer: the job ends here.
        teardownChannel();
    } else if (Flag_CancelJob) {
        // The printer cancelled the job before it was locked.
        teardownChannel();
    } else if (lockResult != 0) {
        // The lock failed for good: nothing will be printed, so the channel
        // goes now and the job ends as a cancelled one below.
        teardownChannel();
    } else {
        StartOfJob();
        if (!valuesFirst && !receiveJobValues()) {
            endOfPages();
        } else {
            StartPageHeader(Copies, size, resolution, media_type, 0, 0);
            switch (runPageLoop()) {
            case LoopExit::EndOfPages:
                endOfPages();
                break;
            case LoopExit::Cancelled:
                cancelledInLoop = true;
                break;
            }
        }
    }

    if (ready && !Flag_CancelJob && !cancelledInLoop)
        CheckUnlockPrinter(lockResult, CopiesNumber);
    if (lockResult != 0 && !Flag_CancelJob) {
        dlog("the printer could not be locked; the job is cancelled");
        Flag_CancelJob = 1;
    }

    // Whatever way the job took, none of its page files outlive it (a page
    // that failed to go out, the pages after it, a half-written plane).  A
    // converter that is gone can no longer remove its process record: that
    // goes too.
    const bool converterEnded = converterGone();
    if (int left = converterEnded ? jobfiles::removeJobFiles(tmpfilePth, JobIdChar)
                                  : jobfiles::removePlaneFiles(tmpfilePth, JobIdChar))
        dlog("%d file(s) of the job removed", left);
    cupsMessage("STATE: -打印任务已删除\n");
    ClearStatus();
    pPrintLog->cPageNum = printPage;
    logPrintLog();

    if (Flag_CancelJob) {
        cupsMessage("This Job has been canceled;\n");
        cancel_job(Flag_communication == 1 ? 15 : 0);
    }
    appendPrintLog();
    for (unsigned code : kModel.finalCodes)
        Response_status(code);
    cupsMessage("INFO:打印机就绪\n");
    return 0;
}
