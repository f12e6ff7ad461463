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

}  // namespace morv::lockedfile
