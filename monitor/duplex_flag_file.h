// The monitor's side of the filter's duplex flag file: one line per recent
// job, "JOBID->QUEUE->CODE=NNNN".  The filter rewrites the whole file on
// every printer answer; both sides hold an advisory flock on it while they
// read (shared) or rewrite (exclusive) it, so that no rewrite is lost.
#pragma once

#include <QString>
#include <QStringList>

namespace duplexflag {

// One line split at "->"; valid when it has at least three fields.
struct Line {
    QString text;
    QStringList fields;
    bool valid() const { return fields.size() >= 3; }
    QString queue() const { return fields.value(1); }
    // The job id as a number; -1 when it is not one.
    long long jobId() const;
};

Line parseLine(const QString &text);

enum class ReadResult { Opened, NotOpened };

// Whole file as lines (without line ends), read under a shared lock.
ReadResult readLines(const QString &path, QStringList &lines);

// The newest line of `queue`: the one whose second field equals the queue
// name and whose job id is the greatest as a number.  False when there is
// none.
bool newestLineOf(const QStringList &lines, const QString &queue, Line &newest);

// The code of a third field "CODE=NNNN"; nullopt-like false when the field
// has no "CODE=".  A code that is not a number reads as 0.
bool codeOf(const Line &line, int &code);

// Rewrites the file for the confirmation: the newest line of the queue is
// replaced by "JOBID->QUEUE->CODE=" + text, written last; older lines of the
// queue that were taken for the newest on the way are dropped, lines of the
// queue with fewer than three fields too.  Done under an exclusive lock, in
// place (the filter locks the same inode).  False when the file could not be
// opened or written.
bool writeCode(const QString &path, const QString &queue, const QString &text);

// The lines that writeCode writes, for a given content (without locking).
QStringList confirmedLines(const QStringList &lines, const QString &queue, const QString &text);

}  // namespace duplexflag
