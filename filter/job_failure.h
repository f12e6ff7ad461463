// A job that cannot go on for a reason outside the printer dialogue: the
// converter is gone, the channel cannot be opened, the values on it are out
// of bounds.  The job then ends cleanly (channel removed, printer unlocked
// when it was locked, the job's page files removed) and exits 0; CUPS learns
// why from one "ERROR:" line.
#pragma once

// Records the failure and writes the "ERROR:" line (only the first failure
// of a job is reported).
void failJob(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
bool jobFailed();
