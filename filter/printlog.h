// The print log qzpdouble_print_log: one entry per job, appended at its end.
// The record lines are the build's own wording (model.h); every format is
// a literal that the compiler checks against its arguments.
#pragma once

#include <string>

// printf into a string (for the lines of an entry).
std::string logLine(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The entry of a job that ended normally.
void appendPrintLog();

// The entry of a cancelled job: by the printer (Flag_CancelJob), from the
// computer or a lost connection (signal number 15), or a lost USB link (14).
void appendCancelLog(int signum);
