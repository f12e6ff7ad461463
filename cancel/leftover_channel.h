// Removal of a job's hand-off channel that nobody removed (its filter was
// killed before its own clean-up).
#pragma once

#include <sys/types.h>

namespace canceljob {

// Removes the semaphore set and the shared-memory segment keyed by the job
// id when they have the channel's shape (9 semaphores, a segment of the
// channel's size) and no process is attached to the segment any more.
// Result: the number of objects removed.
int removeLeftoverChannel(key_t jobKey);

}  // namespace canceljob
