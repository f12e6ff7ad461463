// The monitor's side of the filter's duplex flag file: reading the state of
// a queue while the filter prints, and writing the user's turn-over
// confirmation.  The line format and its rules (splitting, the newest line
// of a queue, the codes) are the shared state_line.h; this file only adds
// the monitor's file access and its confirmation rule.  Both sides hold an
// advisory flock on the file while they read (shared) or rewrite
// (exclusive) it, so that no rewrite is lost.  Every local user can read the
// file and so can lock it: the monitor tries for the lock a few times over a
// short moment and otherwise goes without the file, never waiting on the
// GUI thread for somebody else's lock.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace duplexflag {

enum class ReadResult {
    NotOpened,   // the file could not be opened
    Locked,      // somebody else held the lock through every try
    NotRead,     // a read error, or a file larger than any flag file grows
    NoCode,      // no line of the queue, or its newest line holds no "CODE="
    Code,        // the code of the queue's newest line
};

// Reads the file under a shared lock; on Code, `code` is the code of the
// newest line of `queue` (a code that is not a number reads as 0).  A file
// that stays locked is not read (Locked): its content may be half
// rewritten, and a filter that cannot take the lock cannot bring it up to
// date either, nor is one that cannot be read whole (NotRead).
ReadResult newestCode(const QString &path, const QString &queue, int &code);

// Rewrites the file for the confirmation: the newest line of the queue is
// replaced by "JOBID->QUEUE->CODE=" + text, written last; older lines of the
// queue that were taken for the newest on the way are dropped, lines of the
// queue with fewer than three fields too, and so are other lines of the
// queue with the newest job's number.  Done under an exclusive lock, in
// place (the filter locks the same inode).  False when the file could not be
// opened, locked, read whole or written; the file is then as it was.
bool writeCode(const QString &path, const QString &queue, const QString &text);

// The lines that writeCode writes, for given lines (without locking).
std::vector<std::string> confirmedLines(const std::vector<std::string> &lines, const std::string &queue,
                                        const std::string &text);

}  // namespace duplexflag
