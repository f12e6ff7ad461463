// The filter's reads and rewrites of the two state files in bin/: the
// printer state file and the duplex flag file, shared with the status
// monitor.  Their line format and the rules of which lines stay are
// state_line.h; every read-modify-write here holds an advisory lock (flock)
// on the file, the same lock the monitor takes (locked_file.h).
#pragma once

#include <cstddef>
#include <string>

// Replace or add the line of job `jobId`; lines that the retention rule does
// not keep are dropped.  Result 0, or -1 when the file cannot be opened.
int writeFile(const char *path, const char *jobId, const char *queue, const char *text);

// Copy the line of job `JobIdChar` into buf (at most size - 1 characters,
// with a line end).  Result 1 when found, else -1 with an empty buffer.
int readFile(const char *path, char *buf, size_t size);

// The whole line of job `JobIdChar` (without its line end), however long the
// queue name makes it.  Result 1 when found, else -1 with an empty line.
int readLine(const char *path, std::string &line);

// Replace the whole file by `text` (no job prefix, no line end).
int overwriteFile(const char *path, const char *text);

// While set, a line of this job holding the turn-over confirmation in the
// duplex flag file is kept by every write of the filter until the turn-over
// wait has read it.
void setTurnOverGuard(bool on);

// True for a line (as readFile or readLine gives it) whose text is the turn-over
// confirmation "CODE=7777".
bool isTurnOverConfirmation(const char *line);
