#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testutil {

ChildProcess::ChildProcess(bool ignoreTerm)
{
    // Blocks SIGTERM in the parent's view of the child until the child has
    // set its disposition, so that a signal sent right after fork has the
    // intended effect.
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        signal(SIGTERM, ignoreTerm ? SIG_IGN : SIG_DFL);
        close(ready[0]);
        (void)!write(ready[1], "x", 1);
        close(ready[1]);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ChildProcess::waitEnd(int millis)
{
    for (int waited = 0;; waited += 5) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        }
        if (waited >= millis)
            return 0;
        usleep(5000);
    }
}

}  // namespace testutil
