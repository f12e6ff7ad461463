// What the print-job tests share around their private scheduler: the
// scheduler set up with this build's driver, waiting for a job to end, what
// a finished job must not leave behind, and the scheduler's account of the
// jobs when a test has failed.
#pragma once

#include "private_cups.h"

#include <string>
#include <vector>

namespace e2e {

// A scheduler with this build's filters, converter, cancel program, MIME
// rules and postinst, numbering its jobs apart from every other scheduler
// (distinctFirstJobId) for up to `jobs` jobs.
CupsSetup driverSetup(int jobs);

// Waits up to `ms` for the job to end (completed, cancelled or aborted).
bool waitEnded(const PrivateCups &cups, int job, int ms);
// ... and true only when it completed.
bool waitCompleted(const PrivateCups &cups, int job, int ms);

// The files left in the scheduler's print-files directory.
std::vector<std::string> printFiles(const PrivateCups &cups);
// True when the job's hand-off channel (semaphore and shared memory) is
// gone.
bool channelGone(int jobId);
// Removes the channels of a scheduler's jobs that did not end as they
// should: `jobs` ids from its first job id on (none when that is 0).
void removeChannels(int firstJob, int jobs);

// The jobs' lines of the scheduler's error log, on standard error.
void reportJobLog(const PrivateCups &cups);
// Waits up to `seconds` for a line of job `job` holding `text` in the
// scheduler's log (it logs a filter's lines as it reads them, a moment
// after the filter wrote them); true once there.
bool awaitJobLogLine(const PrivateCups &cups, int job, const std::string &text, double seconds = 10.0);

// The milestones of a job of the two-page test document among the commands
// a printer received (`seen`, in their order), and what they must be
// (`expected`): the lock, the family's start of job, each page's settings
// and ends, the end of the job, the unlock.
struct Milestones {
    std::vector<std::string> seen;
    std::vector<std::string> expected;
};
Milestones testDocumentMilestones(const std::vector<std::string> &commands, const std::vector<std::string> &start,
                                  const std::string &pageHeight);

}  // namespace e2e
