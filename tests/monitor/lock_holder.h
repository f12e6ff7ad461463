// Whether a lock request on a file is waiting, as the kernel lists it in
// /proc/locks: the proof that a thread or process has reached its flock and
// is held there, rather than not having run yet.
#pragma once

#include <string>

namespace montest {

// True when some flock request on `path`'s inode is blocked.
bool someoneWaitsToLock(const std::string &path);

// Waits (up to `ms`) until a flock request on `path` is blocked.
bool waitForLockWaiter(const std::string &path, int ms = 10000);

}  // namespace montest
