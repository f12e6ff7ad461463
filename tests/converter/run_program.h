// Runs a program with extra environment variables; its standard error goes
// to a file (no pipe to fill), its standard input comes from the test.  Its
// standard output goes to /dev/null, or to a pipe that the test holds the
// read end of (as the next filter of a CUPS job does).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testutil {

class Process {
public:
    Process(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env = {},
            bool outputPipe = false);
    ~Process();   // kills and reaps the process if still there
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return pid_; }
    bool writeInput(const std::string &data);   // false when the process closed its input
    void closeInput();
    void closeOutput();   // the reader of its output pipe goes away
    void signal(int sig);
    // Exit status, or -1 when it did not exit normally (128 + signal is not
    // used: a signal death is -1).
    int wait();
    // Waits up to `millis`; false when the process is still running.
    bool waitFor(int millis, int &status);
    std::string err() const;   // standard error so far

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string errPath_;
    bool reaped_ = false;
    int status_ = -1;
};

struct RunResult {
    int status = -1;
    std::string err;
};

RunResult runProgram(const std::vector<std::string> &argv,
                     const std::map<std::string, std::string> &env = {},
                     const std::string &stdinText = "");

}  // namespace testutil
