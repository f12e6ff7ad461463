// Another user's process that holds a lock on a shared file and does not
// let go, as `flock <file> sleep inf` does.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace montest {

// flock(1) run as its own process on `path` (exclusive or shared), holding
// the lock until it is ended.  The constructor returns once the process
// holds the lock (it says so on a pipe): a test that then polls knows that
// the lock was taken before.
class LockHolderProcess {
public:
    LockHolderProcess(const std::string &path, bool exclusive);
    ~LockHolderProcess();   // ends it
    LockHolderProcess(const LockHolderProcess &) = delete;
    LockHolderProcess &operator=(const LockHolderProcess &) = delete;

    // The process runs and holds the lock.
    bool holding() const { return holding_; }
    // Ends it (and with it the lock); safe from another thread.
    void kill();
    // Ends it and waits until it is gone.
    void end();

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// Runs `step` while `holder` holds its lock.  Should the step not come back
// within `ms` (it waits for the lock without end), the holder is ended so
// that it can, and the result is false: the test fails instead of hanging.
bool returnsWhileHeld(LockHolderProcess &holder, const std::function<void()> &step, int ms = 10000);

}  // namespace montest
