// A private CUPS scheduler for the queue-discovery tests: its own tree,
// configuration, spool and domain socket under /tmp, queues added with
// lpadmin and small PPDs whose NickName is the make-and-model under test.
// Nothing of the system's CUPS is touched.  Needs root (cupsd runs its
// helpers as user lp).
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace montest {

class PrivateCupsd {
public:
    PrivateCupsd() = default;
    ~PrivateCupsd();   // stops the scheduler, removes the tree
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    bool start(std::string &why);
    std::string socketPath() const { return root_ + "/cups.sock"; }

    // A queue with the given make-and-model (as its PPD's NickName) and URI.
    bool addQueue(const std::string &name, const std::string &makeAndModel, const std::string &uri,
                  std::string &why);
    bool removeAllQueues(std::string &why);
    std::vector<std::string> queues() const;

    // Runs a CUPS client command against this scheduler; output in `out`.
    int run(const std::vector<std::string> &argv, std::string &out) const;

private:
    std::string root_;
    pid_t cupsd_ = -1;
    int ppdCount_ = 0;
};

}  // namespace montest
