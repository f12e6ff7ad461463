// Removal of a job's hand-off channel that nobody removed (its filter was
// killed before its own tear-down).  The cancel program's part of the
// channel: only objects of the channel's own shape are touched.
#pragma once

#include <sys/types.h>

namespace channel {

// Removes the semaphore set and the shared-memory segment keyed by the job
// id when they have the channel's shape (SEM_COUNT semaphores, a segment of
// SHM_SIZE bytes) and no process is attached to the segment any more.
// Result: the number of objects removed.
int removeLeftover(key_t jobKey);

}  // namespace channel
