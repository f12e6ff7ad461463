#include "printlog.h"

#include "clock.h"
#include "locked_file.h"
#include "log.h"
#include "model.h"
#include "state.h"
#include "statefile.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string nowText()
{
    time_t t = time(nullptr);
    char buf[64];
    return ctime_r(&t, buf) ? buf : "\n";
}

// Appends `entry` to the print log as one piece.  The log's lock is waited
// for a second at most (anybody who can read the file can hold it): without
// it the entry still goes in, as one write to a file opened for appending,
// which other appenders cannot split.
void appendToLog(const std::string &entry)
{
    int fd = open(PrintLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        dlog("open file error:%s", PrintLogFile);
        return;
    }
    if (morv::lockedfile::tryLockFor(fd, LOCK_EX, 1.0, morv::clock::interrupted) != morv::lockedfile::LockResult::Locked)
        dlog("%s is locked by another process; the entry is appended without the lock", PrintLogFile);
    if (!morv::lockedfile::writeAll(fd, entry))
        dlog("writing the print log %s failed: errno=%d %s", PrintLogFile, errno, std::strerror(errno));
    if (close(fd) != 0)
        dlog("closing the print log %s failed: errno=%d %s", PrintLogFile, errno, std::strerror(errno));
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
