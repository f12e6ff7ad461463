// Clean-up of System V objects that a test's job may have left behind.
#pragma once

namespace testutil {

// Removes the semaphore set and the shared-memory segment under `jobKey`,
// whoever made them.
void removeChannel(int jobKey);

}  // namespace testutil
