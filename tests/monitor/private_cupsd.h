// The private CUPS scheduler of the queue-discovery tests: the tests'
// common private scheduler, with queues whose make-and-model (their small
// PPD's NickName) and URI each case chooses.  Needs root.
#pragma once

#include "private_cups.h"

#include <string>
#include <vector>

namespace montest {

class PrivateCupsd {
public:
    PrivateCupsd() : cups_(e2e::CupsSetup{}) {}

    bool start(std::string &why) { return cups_.start(why); }
    std::string socketPath() const { return cups_.socketPath(); }

    // A queue with the given make-and-model (as its PPD's NickName) and URI.
    bool addQueue(const std::string &name, const std::string &makeAndModel, const std::string &uri,
                  std::string &why);
    bool removeAllQueues(std::string &why);
    std::vector<std::string> queues() const;

    // Runs a CUPS client command against this scheduler; output in `out`.
    int run(const std::vector<std::string> &argv, std::string &out) const;

private:
    e2e::PrivateCups cups_;
    int ppdCount_ = 0;
};

}  // namespace montest
