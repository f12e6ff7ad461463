// The two state files shared with the status monitor: one line per recent
// job, "job->queue->text\n".  Every read-modify-write holds an advisory lock
// (flock) on the file, the same lock the monitor takes.
#pragma once

#include <cstddef>

// Replace or add the line of job `jobId`; lines of jobs more than 9 ids older
// are dropped.  Result 0, or -1 when the file cannot be opened.
int writeFile(const char *path, const char *jobId, const char *queue, const char *text);

// Copy the line of job `JobIdChar` (its first field equals the job id) into
// buf (at most size - 1 characters).  Result 1 when found, else -1 with an
// empty buffer.
int readFile(const char *path, char *buf, size_t size);

// Replace the whole file by `text` (no job prefix, no line end).
int overwriteFile(const char *path, const char *text);

// While set, a line of this job holding the turn-over confirmation
// "CODE=7777" in the duplex flag file is kept by every write of the filter
// until the turn-over wait has read it.
void setTurnOverGuard(bool on);

// The third field of a state line ("57->Queue->CODE=7777\n" gives "CODE=7777").
bool lineTextEquals(const char *line, const char *text);
