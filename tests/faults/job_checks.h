// The checks after every job, whatever fault it met: the printer was left
// unlocked, the job's hand-off channel is gone, none of its page files is
// left, and (through the scheduler) its filter ended with status 0.
#pragma once

#include "faults.h"

#include <string>
#include <vector>

namespace faults {

// The printer's view of its lock: unlocked when it got "UnlockPrinter?"
// after the last "LockPrinter?", or it was never asked for the lock.
bool printerUnlocked(const std::vector<std::string> &commands);

// No semaphore set and no shared-memory segment under the job's key.
bool channelGone(int jobKey);

// Page files of the job (its planes, finished or partial) still in the
// print-files directory.
std::vector<std::string> jobFilesLeft(const std::string &printFilesDir, const std::string &jobId);

// Adds the failures of the job's own leftovers to `out`: its channel and
// its page files.
void checkNothingLeft(Failures &out, int jobKey, const std::string &printFilesDir, const std::string &jobId);

// Adds the failures of the common checks to `out`: the printer's lock (from
// `commands`, the printer's transcript) and checkNothingLeft.
void checkLeftovers(Failures &out, const std::vector<std::string> &commands, int jobKey,
                    const std::string &printFilesDir, const std::string &jobId);

// Waits until `done` holds, in steps of 10 ms; false when `seconds` passed.
bool eventually(const std::function<bool()> &done, double seconds);

}  // namespace faults
