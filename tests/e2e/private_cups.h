// A private CUPS scheduler for tests: its own configuration, spool, logs and
// domain socket in a temporary tree, the driver's filters, mime rules and
// cancel program installed into it, and a base directory for the driver's
// shared files set up by the package's own postinst script (all optional: a
// scheduler that only lists queues needs none of them).  Nothing of the
// system's CUPS is touched.  It needs root (cupsd runs its filters as user
// lp).
#pragma once

#include <cups/cups.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct CupsSetup {
    std::vector<std::string> filters;   // programs for ServerBin/filter
    std::string cancelProgram;          // with postinst
    std::vector<std::string> mimeFiles; // .types / .convs
    std::string postinst;               // the package's postinst script ("" : no shared tree)
    std::string timeScale = "0.05";     // MORV_TIME_SCALE for the filter
    int firstJobId = 1;                 // see distinctFirstJobId()
    // PPDs installed as the package installs them (model/morv/<name>, in a
    // private DataDir), for lpinfo -m and lpadmin -m morv/<name>.
    std::vector<std::string> ppds;
    // The stock usb backend on an emulated USB bus: the LD_PRELOAD value that
    // puts it there ("" : the stock backend as it is).  The scheduler drops
    // LD_PRELOAD from its children's environment, so a wrapper in place of
    // backend/usb sets it.
    std::string usbPreload;
    // NAME=value settings for filters and backends (SetEnv), such as the
    // emulated bus's UMOCKDEV_DIR.
    std::vector<std::string> environment;
};

struct CommandResult {
    int status = -1;
    std::string output;   // standard output and error
};

class PrivateCups {
public:
    explicit PrivateCups(CupsSetup setup);
    ~PrivateCups();   // stops the scheduler and removes the tree
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    bool start(std::string &why);
    void stop();

    std::string root() const { return root_; }            // the temporary tree
    std::string base() const;                             // MORV_BASE_DIR, with '/'
    std::string printFilesDir() const { return base() + "tmp/printfiles/"; }
    std::string binDir() const { return base() + "bin/"; }
    std::string socketPath() const { return root_ + "/cups.sock"; }
    std::string errorLog() const;

    // A CUPS client command (lp, lpadmin, lpstat, cancel) against this
    // scheduler.
    CommandResult run(const std::vector<std::string> &argv) const;

    bool addQueue(const std::string &name, const std::string &uri, const std::string &ppd, std::string &why);
    // Submits with lp; result the job id, or 0 (with the reason).
    int print(const std::string &queue, const std::string &file, const std::vector<std::string> &options,
              std::string &why);
    // The job's state, 0 when unknown.
    int jobState(int jobId) const;
    // Waits until `done` holds for the job's state (or the time is up).
    bool waitJob(int jobId, const std::function<bool(int state)> &done, int timeoutMs) const;

private:
    bool writeConfiguration(std::string &why);
    bool installPrograms(std::string &why);
    bool installBackends(std::string &why);
    bool installDataDir(std::string &why);

    CupsSetup setup_;
    std::string root_;
    pid_t cupsd_ = -1;
};

// A first job id for a scheduler of this test process.  Job ids are the keys
// of the hand-off channels in the machine-wide IPC tables: every scheduler of
// every test process numbers its jobs apart (`jobsPerScheduler` jobs each,
// at most 20; five schedulers per process).
int distinctFirstJobId(int jobsPerScheduler);

// Runs `argv` with extra environment (an empty value removes the variable);
// output is standard output and error.
CommandResult runCommand(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env);

}  // namespace e2e
