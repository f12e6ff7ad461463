/*
 * Starts a program in a forked child. Its standard input comes from a pipe, its standard error
 * goes to a new temporary file, and its standard output goes to /dev/null or a second pipe. The
 * Process keeps the write end of the input pipe, the optional read end of the output pipe, the
 * error file's path and whether the child has been reaped. wait and waitFor reap at most once and
 * remember the status, and the destructor kills and reaps a child not yet reaped. runProgram
 * writes the whole input, waits, and then reads the error file.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

Process::Process(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                 bool outputPipe)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvtest-err.XXXXXX";
    // mkstemp fills in XXXXXX in place and opens the file, so each Process gets its own error
    // file.
    const int errFd = mkstemp(pattern.data());
    if (errFd < 0)
        throw std::runtime_error("mkstemp failed");
    errPath_ = pattern;
    int in[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the program after exec. The copies that dup2
    // makes onto 0 and 1 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int out[2] = {-1, -1};
    if (outputPipe && pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(errFd, 2);
        dup2(outputPipe ? out[1] : open("/dev/null", O_WRONLY), 1);
        for (const auto &[k, v] : env)
            setenv(k.c_str(), v.c_str(), 1);
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path. If exec fails, the child exits
        // with 127.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes the child's ends. Closing input_ later then gives the child end of file,
    // and the child's exit gives the output reader end of file.
    close(errFd);
    close(in[0]);
    // Because SIGPIPE is ignored below, a write after the child has closed its input fails in
    // writeInput instead of killing the test.
    input_ = in[1];
    if (outputPipe) {
        close(out[1]);
        output_ = out[0];
    }
    ::signal(SIGPIPE, SIG_IGN);
}

Process::~Process()
{
    closeInput();
    closeOutput();
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errPath_.c_str());
}

bool Process::writeInput(const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        // The loop is needed because a write to a pipe may take only part of the data.
        const ssize_t n = write(input_, data.data() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void Process::closeInput()
{
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void Process::closeOutput()
{
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

void Process::signal(int sig)
{
    if (!reaped_)
        kill(pid_, sig);
}

bool Process::waitFor(int millis, int &status)
{
    // Polls every 5 ms and counts the sleeps, not the real time. E.g. millis 12 checks at 0, 5, 10
    // and 15, then gives up.
    for (int waited = 0; !reaped_; waited += 5) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            reaped_ = true;
            // A death by signal is stored as -1.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        if (waited >= millis)
            return false;
        usleep(5000);
    }
    status = status_;
    return true;
}

int Process::wait()
{
    // Closing the input first lets a child that reads to end of file finish, so the blocking
    // waitpid can return.
    closeInput();
    if (!reaped_) {
        int raw = 0;
        waitpid(pid_, &raw, 0);
        reaped_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return status_;
}

std::string Process::err() const
{
    std::ifstream in(errPath_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult runProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                     const std::string &stdinText)
{
    Process p(argv, env);
    // The result of writeInput is ignored, so a child that stops reading early still gets waited
    // for.
    p.writeInput(stdinText);
    RunResult r;
    r.status = p.wait();
    r.err = p.err();
    return r;
}

}  // namespace testutil
