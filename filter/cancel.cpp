#include "cancel.h"

#include "clock.h"
#include "dialogue.h"
#include "log.h"
#include "model.h"
#include "report.h"
#include "state.h"
#include "statefile.h"

#include <cups/cups.h>

#include <sys/file.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_termPending = 0;
// Set once stderr is gone (the scheduler died): logging a SIGPIPE there
// would raise the next SIGPIPE, for ever.
volatile sig_atomic_t g_stderrBroken = 0;
int g_cancelDepth = 0;
int cancel_job_flag = 0;

// Async-signal-safe log line "DEBUG: <tag>signal <NAME> int = <n>\n".
void logSignal(const char *name, int sig)
{
    char line[160];
    size_t len = 0;
    auto put = [&](const char *s) {
        while (*s && len + 1 < sizeof line)
            line[len++] = *s++;
    };
    put("DEBUG: ");
    put(kModel.tag);
    put("signal ");
    put(name);
    put(" int = ");
    char digits[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(sig);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 11);
    while (n && len + 1 < sizeof line)
        line[len++] = digits[--n];
    line[len++] = '\n';
    if (g_stderrBroken)
        return;
    int saved = errno;
    if (write(STDERR_FILENO, line, len) < 0 && errno == EPIPE)
        g_stderrBroken = 1;
    errno = saved;
}

void pipeSig(int sig) { logSignal("SIGPIPE", sig); }
void continuei(int sig) { logSignal("SIGCONT", sig); }
void hangup(int sig) { logSignal("SIGHUP", sig); }
void onTerm(int) { g_termPending = 1; }

void install(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: waits return early and reach a safe point
    sigaction(sig, &sa, nullptr);
}

bool cancellationWaiting() { return g_termPending != 0 && g_cancelDepth < 2; }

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
    flock(fileno(f), LOCK_EX);
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
}

template <typename... Args>
std::string format(const char *fmt, Args... args)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The first lines of a print-log entry: pages, paper size, resolution and
// (where the model's log has it) the copies, in the entry's own formats.
std::string recordLines(const char *pages, const char *paper, const char *resolutionFmt, const char *copies)
{
    std::string e = format(pages, printPage);
    e += format(paper, pPrintLog ? pPrintLog->cPaperSize : "");
    e += format(resolutionFmt, pPrintLog ? pPrintLog->cResolution : "");
    if (copies)
        e += format(copies, pPrintLog ? pPrintLog->cCopies : "");
    return e;
}

void writeCancelLog(int signum)
{
    char state[PATH_LEN] = {};
    readFile(PrinterStateFilePth, state, sizeof state);
    std::string e = recordLines(kModel.logPagesCancel, kModel.logSizeCancel, kModel.logResolutionCancel,
                                kModel.logCopiesCancel);
    e += "EndTime:" + nowText();
    if (Flag_CancelJob == 1)
        e += format("打印状态：%s\n", state) + "Print Job Canceled from the Printer\n";
    if (signum == 15)
        e += format("打印状态：%s\n", state) + "Print Job Canceled from the Computer or USB Lost Connect\n";
    if (signum == 14)
        e += format("打印状态：%s\n", state) + "USB Lost Connect\n";
    e += "\n==========================\n\n";
    appendToLog(e);
}

// Runs "<bin>qzpdouble_cancel_job <printfiles>/ <job id>" without a shell.
// The wait for it is bounded so that a stuck cleanup cannot hold the job.
void runCancelProgram()
{
    std::string program = binfilePth + "qzpdouble_cancel_job";
    dlog("run %s %s %s", program.c_str(), tmpfilePth.c_str(), JobIdChar);
    pid_t pid = fork();
    if (pid < 0) {
        dlog("fork for the cancel program failed: errno=%d %s", errno, std::strerror(errno));
        return;
    }
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), tmpfilePth.c_str(), JobIdChar, static_cast<char *>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 1000; ++i) {  // 10 s of real time
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        safePoint();  // a second SIGTERM while the clean-up runs
        usleep(10000);
    }
    dlog("cancel program still running, left behind");
}

}  // namespace

void installLogHandlers()
{
    install(SIGPIPE, pipeSig);
    install(SIGCONT, continuei);
    install(SIGHUP, hangup);
}

void installTermHandler()
{
    morv::clock::setInterruptCheck(cancellationWaiting);
    install(SIGTERM, onTerm);
}

void safePoint()
{
    if (!g_termPending)
        return;
    g_termPending = 0;
    if (g_cancelDepth >= 2)
        return;  // the second entry is already on its way out
    cancel_job(15);
}

void pauseMicros(long long micros)
{
    morv::clock::sleepMicros(micros);
    safePoint();
}

void teardownChannel() { channel::teardown(jobChannel, kModel.tag); }

void cancel_job(int signum)
{
    ++g_cancelDepth;
    teardownChannel();
    int r = CancelJobOK();
    dlog("CancelJobOK result %d", r);
    if (cancel_job_flag == 1) {
        cancel_job_flag = 0;
        if (kModel.secondEntryClears)
            ClearStatus();
        Response_status(kModel.secondEntryCode);
        cupsMessage("INFO:打印机就绪\n");
        std::exit(0);
    }
    cancel_job_flag = 1;
    if (signum == 15)
        Response_status(8);
    dlog("cancel_job signal %d", signum);
    writeCancelLog(signum);
    safePoint();
    ClearStatus();
    Response_status(1);
    safePoint();
    runCancelProgram();
    safePoint();
    cupsMessage("INFO:打印机就绪\n");
    int ok = cupsCancelJob(PrinterName, static_cast<int>(JobId));
    dlog("cupsCancelJob %s: %d %s", PrinterName, ok, cupsLastErrorString());
    std::exit(0);
}

void appendPrintLog()
{
    char state[PATH_LEN] = {};
    readFile(PrinterStateFilePth, state, sizeof state);
    std::string e = recordLines(kModel.logPages, kModel.logSize, kModel.logResolution, kModel.logCopies);
    e += format(kModel.logState, state);
    e += "EndTime:" + nowText();
    e += "\n==================================\n\n";
    appendToLog(e);
}
