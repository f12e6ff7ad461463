// Ending a recorded process: first asked politely, then forced.
#pragma once

#include "process_record.h"

namespace canceljob {

// Sends SIGTERM and waits up to `graceMillis` for the process to end, then
// SIGKILL and another wait.  Only the very process of the record is ever
// signalled.  Result: true when it no longer runs.
bool stopProcess(const jobfiles::ProcessRecord &record, int graceMillis);

}  // namespace canceljob
