// A stand-in process for tests that stop or watch processes: it only waits
// for signals.
#pragma once

#include <sys/types.h>

namespace testutil {

class ChildProcess {
public:
    // With `ignoreTerm` the child survives SIGTERM and ends only by SIGKILL.
    explicit ChildProcess(bool ignoreTerm = false);
    ~ChildProcess();   // kills and reaps the child if still there
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the child's end; result: the signal that ended it, or 0
    // when it has not ended within `millis`, or -1 when it exited normally.
    int waitEnd(int millis);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace testutil
