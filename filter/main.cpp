// jbigtozql: the last CUPS filter of a job on a MORV two-colour printer.  It
// takes the pages that the raster converter leaves as JBIG planes and holds
// the whole conversation with the printer for the job.
#include "cancel.h"
#include "channel.h"
#include "clock.h"
#include "dialogue.h"
#include "job_id.h"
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

void openChannel()
{
    key_t key = static_cast<key_t>(JobId);
    if (channel::initreceiver_jid(jobChannel, kModel.tag, key) == 1)
        return;
    while (channel::initsender_jid(jobChannel, kModel.tag, key) != 1)
        pauseMicros(100000);
}

void receiveValue(int type, char *dst, size_t n)
{
    for (;;) {
        const char *text = channel::consume(jobChannel, type, kModel.tag);
        safePoint();
        if (channel::usable(text)) {
            copyText(dst, n, text);
            return;
        }
    }
}

void receiveJobValues()
{
    receiveValue(channel::ITEM_COPIES, Copies, sizeof Copies);
    receiveValue(channel::ITEM_PAGESCOUNT, Pagescount, sizeof Pagescount);
    CopiesNumber = std::atoi(Copies);
    pageCount = std::atoi(Pagescount);
    if (pageCount < 0)
        pageCount = 0;
    dlog("copies %s, pages %d", Copies, pageCount);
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

    openChannel();
    if (!kModel.valuesAfterStartOfJob)
        receiveJobValues();
    if (kModel.writesPageLines)
        for (int p = 1; p <= pageCount; ++p)
            cupsMessage("PAGE: %d 1\n", p);

    if (kModel.statusBeforeLock)
        CheckStatus();
    int lockResult = Flag_CancelJob ? 0 : CheckLockPrinter();
    bool cancelledInLoop = false;
    if (Flag_CancelJob) {
        // The printer cancelled the job before it was locked.
        teardownChannel();
    } else if (lockResult != 0) {
        // The lock failed for good: nothing will be printed, so the channel
        // goes now and the job ends as a cancelled one below.
        teardownChannel();
    } else {
        StartOfJob();
        if (kModel.valuesAfterStartOfJob)
            receiveJobValues();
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

    if (!Flag_CancelJob && !cancelledInLoop)
        CheckUnlockPrinter(lockResult, CopiesNumber);
    if (lockResult != 0 && !Flag_CancelJob) {
        dlog("the printer could not be locked; the job is cancelled");
        Flag_CancelJob = 1;
    }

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
