// Runs a program to its end and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace usbtest {

struct ProcessResult {
    int status = -1;     // exit status, 128+N when signal N ended it
    std::string out;
    std::string err;
};

// `environment` holds NAME=value settings on top of this process's own.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment = {});

}  // namespace usbtest
