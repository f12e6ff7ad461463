// Whole-file reads and rewrites of the small text files that the filter and
// the status monitor share, under an advisory lock (flock) that both take:
// LOCK_SH to read, LOCK_EX to rewrite.  Plain POSIX, no Qt, so the filter
// can use it too.
#pragma once

#include <string>

namespace morv::lockedfile {

// flock, retried when a signal interrupts the wait.
void lock(int fd, int how);
// The whole content, read from the start.
std::string readAll(int fd);
// Writes every byte, retrying partial writes and interrupted calls.
bool writeAll(int fd, const std::string &s);
// Replaces the whole content of the (locked) file by `s`.
bool replaceAll(int fd, const std::string &s);

// flock without an open-ended wait: up to `tries` non-blocking attempts with
// a pause of `pauseMicros` (on the dialogue clock, clock.h) between them.
// True when the lock is held.  False when another holder kept it through
// every attempt, or when the clock's interrupt check ended a pause: anyone
// can hold a lock on a file that they can read, so no caller may wait for
// one without end.
bool lockBounded(int fd, int how, int tries, long long pauseMicros);

}  // namespace morv::lockedfile
