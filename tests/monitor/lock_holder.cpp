/*
 * Runs flock(1) as a child process that holds a lock on a file, and waits on a pipe until the
 * child reports that it holds the lock. end kills and reaps the child, which drops the lock.
 * returnsWhileHeld runs a step on the calling thread while a guard thread waits on a condition
 * variable. If the step has not returned in time, the guard kills the holder so a blocked step can
 * go on, and the result reports the hang.
 */
#include "lock_holder.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char **environ;

namespace montest {

LockHolderProcess::LockHolderProcess(const std::string &path, bool exclusive)
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child, except the write end that dup2 copies
    // onto its stdout, which dup2 leaves open across exec.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Without forking, flock(1) runs the command in its own process, which
    // keeps the locked descriptor: ending that process lets go of the lock.
    const char *argv[] = {"flock", "--no-fork", exclusive ? "--exclusive" : "--shared", path.c_str(),
                          "/bin/sh", "-c", "echo held; exec sleep 600", nullptr};
    const int rc = posix_spawn(&pid_, "/usr/bin/flock", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read sees end of file as soon as the child exits without
    // writing.
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // "held" once the lock is taken; end of file if flock gave up.
    std::string said;
    pollfd p{out[0], POLLIN, 0};
    // Stops at a newline, end of file, a read error or 10 s without data; holding_ is true only
    // for exactly "held\n".
    while (said.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[16];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        said.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    holding_ = said == "held\n";
}

LockHolderProcess::~LockHolderProcess()
{
    end();
}

void LockHolderProcess::kill()
{
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

void LockHolderProcess::end()
{
    if (pid_ <= 0)
        return;
    kill();
    // waitpid is retried while a signal interrupts it, so the child is always reaped.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    holding_ = false;
}

bool returnsWhileHeld(LockHolderProcess &holder, const std::function<void()> &step, int ms)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool back = false;
    bool hung = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return back; }))
            return;
        hung = true;
        // kill only sends SIGKILL; end or the destructor reaps the process later.
        holder.kill();
    });
    step();
    {
        std::lock_guard<std::mutex> lock(mutex);
        back = true;
    }
    cv.notify_all();
    guard.join();
    return !hung;
}

}  // namespace montest
