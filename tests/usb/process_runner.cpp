/*
 * Runs a child program with posix_spawn, sending its standard output and error into two pipes, and
 * reads both pipes until each reaches end of file. It then waits for the child and records the
 * exit status. The child's environment comes from printersim::usb::mergedEnvironment applied to
 * the caller's settings. The function throws only when a pipe cannot be created. A program that
 * cannot be spawned yields status -1 and empty output.
 */
#include "process_runner.h"

#include "launcher_client.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace usbtest {

ProcessResult runProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment)
{
    // posix_spawn takes non-const char pointers, so the strings are copied into mutable storage
    // that must outlive argp.
    std::vector<std::string> args = argv;
    std::vector<char *> argp;
    for (std::string &a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = printersim::usb::mergedEnvironment(environment);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the child. The dup2 actions still give the child fds 1
    // and 2, because dup2 does not copy that flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    // argp[0] is used as a path, with no PATH search.
    const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends, or the read ends never see end of file and the loop
    // below never finishes.
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    if (error == 0) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string *sinks[2] = {&result.out, &result.err};
        int open = 2;
        // Both pipes are polled together, so a child filling one pipe cannot stall while the
        // parent waits on the other.
        while (open > 0) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !fds[i].revents)
                    continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by signal 9 gives status 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return result;
}

}  // namespace usbtest
