// Whole-file reads and rewrites of the small text files that the filter and
// the status monitor share, under an advisory lock (flock) that both take:
// LOCK_SH to read, LOCK_EX to rewrite.  Plain POSIX, no Qt, so the filter
// can use it too.
//
// The shared files are readable by every local user, and flock needs no
// more than a read-only descriptor: anybody can hold their lock for as long
// as they like.  A print job therefore never waits on such a lock without an
// end (tryLockFor).
#pragma once

#include <string>

namespace morv::lockedfile {

// flock, retried when a signal interrupts the wait.  Waits for as long as
// the lock is held: only for files that nobody else can open.
void lock(int fd, int how);

enum class LockResult { Locked, Busy, Cancelled };

// Non-blocking tries for up to `seconds` (on the clock's scale, clock.h),
// with short pauses between them; 0 makes a single try.  `cancelled`, when
// given, is asked between the tries and ends the wait (Cancelled).  Busy
// when the lock could not be had in time.
LockResult tryLockFor(int fd, int how, double seconds, bool (*cancelled)() = nullptr);

// The whole content, read from the start.  A read error ends the content
// early; readWhole tells it apart.
std::string readAll(int fd);
// The whole content; false on a read error (`out` is then incomplete and
// must not be written back).
bool readWhole(int fd, std::string &out);
// Writes every byte, retrying partial writes and interrupted calls.
bool writeAll(int fd, const std::string &s);
// Replaces the whole content of the (locked) file by `s`: the new content is
// written over the old first and the file is cut to its length after, so
// that a process killed in between leaves the new lines (followed by the
// tail of the old ones), never an empty file.
bool replaceAll(int fd, const std::string &s);

// flock without an open-ended wait: up to `tries` non-blocking attempts with
// a pause of `pauseMicros` (on the dialogue clock, clock.h) between them.
// True when the lock is held.  False when another holder kept it through
// every attempt, or when the clock's interrupt check ended a pause: anyone
// can hold a lock on a file that they can read, so no caller may wait for
// one without end.
bool lockBounded(int fd, int how, int tries, long long pauseMicros);

}  // namespace morv::lockedfile
