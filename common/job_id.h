// The one rule for a CUPS job id, as every program of the package gets it on
// its command line and as the state files carry it.
//
// A job id is 1 to 10 decimal digits whose value lies in 1 .. INT_MAX.  The
// value is the key of the job's System V hand-off channel, a key_t (an int):
// beyond INT_MAX it would not fit, and 0 is IPC_PRIVATE, which makes semget
// and shmget create a new private object on every call instead of finding
// the job's channel, so the converter and the filter of job 0 would never
// meet.  CUPS numbers its jobs from 1, so no real job is refused.
#pragma once

#include <optional>
#include <string>

namespace morv {

// The job id's value; nothing when the text is not a job id.
std::optional<int> parseJobId(const std::string &text);
inline bool isJobId(const std::string &text) { return parseJobId(text).has_value(); }

}  // namespace morv
