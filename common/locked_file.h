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

// Up to `tries` non-blocking attempts with a pause of `pauseMicros` (on the
// clock's scale, clock.h) between them.  `cancelled`, when given, is asked
// between the attempts and ends the wait (Cancelled), as does the clock's
// interrupt check ending a pause.  Busy when another holder kept the lock
// through every attempt.
LockResult tryLockTimes(int fd, int how, long long tries, long long pauseMicros, bool (*cancelled)() = nullptr);

// Non-blocking tries for up to `seconds` (on the clock's scale, clock.h),
// with short pauses between them; 0 makes a single try.  Otherwise as
// tryLockTimes.
LockResult tryLockFor(int fd, int how, double seconds, bool (*cancelled)() = nullptr);

// The most that readWhole takes in.  The shared files hold one short line
// per recent job (old lines are dropped on every rewrite), a few kilobytes
// at most; but every local user may write to them, and a file blown up to
// gigabytes would otherwise be read (and rewritten) whole by every print job
// and every user's status monitor.
constexpr long long kMaxFileBytes = 1024 * 1024;

// The whole content, read from the start.  A read error ends the content
// early, a file larger than kMaxFileBytes reads as empty; readWhole tells
// them apart.
std::string readAll(int fd);
// The whole content; false on a read error (`out` is then incomplete and
// must not be written back) and on a file larger than kMaxFileBytes (errno
// EFBIG, `out` empty): such a file is refused by its size before reading,
// and a file that grows past the limit while it is read is not read on.
bool readWhole(int fd, std::string &out);
// Writes every byte, retrying partial writes and interrupted calls.
bool writeAll(int fd, const std::string &s);
// Replaces the whole content of the (locked) file by `s`: the new content is
// written over the old first and the file is cut to its length after, so
// that a process killed in between leaves the new lines (followed by the
// tail of the old ones), never an empty file.
bool replaceAll(int fd, const std::string &s);

}  // namespace morv::lockedfile
