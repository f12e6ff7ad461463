// A private scheduler with the driver installed (tests/e2e/private_cups.h),
// the test document, and the end of a job as the fault scenarios judge it:
// within its bound, its filter's exit status as the scheduler logged it.
#pragma once

#include "faults.h"
#include "private_cups.h"

#include <memory>
#include <string>
#include <vector>

namespace faults {

class CupsRig {
public:
    // `setup` brings the emulated USB bus where a scenario needs it; the
    // driver's pieces are added here.
    explicit CupsRig(e2e::CupsSetup setup = {});
    ~CupsRig();

    bool start(std::string &why);
    e2e::PrivateCups &cups() { return *cups_; }

    // A queue whose failed jobs are aborted: the stock policy stops the
    // queue, and the next run would wait behind it.
    bool addQueue(const std::string &name, const std::string &uri, const std::string &ppdArg, std::string &why);
    int print(const std::string &queue, const std::vector<std::string> &options, std::string &why);

    // Waits for the job to end within `boundSeconds` (a job that has not is
    // cancelled, so that the next run starts clean) and for the scheduler's
    // line on its filter's exit.  Failures are added to `f`; result the
    // job's final state.
    int awaitEnd(int job, double boundSeconds, Failures &f);
    // The scheduler's line on the exit of the job's filter ("" : none yet).
    std::string filterExit(int job) const;

    std::string flagFile() const { return cups_->binDir() + "duplexFlagInfo_qzpdouble"; }

private:
    std::unique_ptr<e2e::PrivateCups> cups_;
    std::string document_;
    int firstJob_ = 0;
};

// Job ids of one scheduler: the runs of a scenario stay below this.
constexpr int kJobsPerRig = 20;

}  // namespace faults
