#include "cancel.h"

#include "dialogue.h"
#include "log.h"
#include "model.h"
#include "printlog.h"
#include "report.h"
#include "signals.h"
#include "state.h"

#include <cups/cups.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int cancel_job_flag = 0;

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
        // The clean-up gets neither the printer stream nor the back and side
        // channels: a clean-up that outlives the filter must not keep the
        // backend waiting for the end of the job's data.
        close(3);
        close(4);
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            close(devnull);
        } else {
            close(STDOUT_FILENO);
        }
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

void teardownChannel() { channel::teardown(jobChannel, kModel.tag); }

void cancel_job(int signum)
{
    cancellationEntered();
    teardownChannel();
    int r = CancelJobOK();
    dlog("CancelJobOK result %d", r);
    // A cancelled job never reaches the unlock of its end: a printer that
    // this job locked is released here, or it would stay locked to this
    // computer and hold every other computer's jobs.  One request with its
    // bounded retries; a printer that is gone costs its time-outs only.
    if (printerMayBeLocked()) {
        int u = UnlockPrinter();
        dlog("UnlockPrinter result %d", u);
    }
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
    appendCancelLog(signum);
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
