#include "printlog.h"

#include "locked_file.h"
#include "log.h"
#include "model.h"
#include "state.h"
#include "statefile.h"

#include <sys/file.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

std::string nowText()
{
    time_t t = time(nullptr);
    char buf[64];
    return ctime_r(&t, buf) ? buf : "\n";
}

// Appends `entry` to the print log as one piece.
void appendToLog(const std::string &entry)
{
    FILE *f = std::fopen(PrintLogFile, "a");
    if (!f) {
        dlog("open file error:%s", PrintLogFile);
        return;
    }
    morv::lockedfile::lock(fileno(f), LOCK_EX);
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
}

// The record's values and the job's line of the printer state file.
PrintLogValues recordValues(const char *state)
{
    PrintLogValues v{};
    v.pages = printPage;
    v.paper = pPrintLog ? pPrintLog->cPaperSize : "";
    v.resolution = pPrintLog ? pPrintLog->cResolution : "";
    v.copies = pPrintLog ? pPrintLog->cCopies : "";
    v.state = state;
    return v;
}

}  // namespace

std::string logLine(const char *fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

void appendPrintLog()
{
    char state[PATH_LEN] = {};
    readFile(PrinterStateFilePth, state, sizeof state);
    std::string e = kModel.endRecord(recordValues(state));
    e += "EndTime:" + nowText();
    e += "\n==================================\n\n";
    appendToLog(e);
}

void appendCancelLog(int signum)
{
    char state[PATH_LEN] = {};
    readFile(PrinterStateFilePth, state, sizeof state);
    std::string e = kModel.cancelRecord(recordValues(state));
    e += "EndTime:" + nowText();
    if (Flag_CancelJob == 1)
        e += logLine("打印状态：%s\n", state) + "Print Job Canceled from the Printer\n";
    if (signum == 15)
        e += logLine("打印状态：%s\n", state) + "Print Job Canceled from the Computer or USB Lost Connect\n";
    if (signum == 14)
        e += logLine("打印状态：%s\n", state) + "USB Lost Connect\n";
    e += "\n==========================\n\n";
    appendToLog(e);
}
