/*
 * Formats converter messages as single lines with a level prefix and the program tag, and writes
 * them to standard error for the CUPS scheduler. The three public log functions are stamped out of
 * one macro and all go through emit.
 */
#include "converter_log.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

namespace converter {

namespace {

void emit(const char *level, const char *format, va_list args)
{
    // One write per line, so that lines of concurrent writers do not mix.
    char line[1024];
    int n = std::snprintf(line, sizeof line, "%s: [morvrastertojbig] ", level);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line)
        return;
    const int m = std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n) - 1, format, args);
    if (m < 0)
        return;
    // vsnprintf returns the untruncated length, so a long message is capped to leave room for the
    // newline inside the buffer.
    n = std::min(static_cast<int>(sizeof line) - 2, n + m);
    line[n++] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(n), stderr);
    std::fflush(stderr);
}

}  // namespace

#define MORV_LOG_FUNCTION(name, level)      \
    void name(const char *format, ...)      \
    {                                       \
        va_list args;                       \
        va_start(args, format);             \
        emit(level, format, args);          \
        va_end(args);                       \
    }

MORV_LOG_FUNCTION(logDebug, "DEBUG")
MORV_LOG_FUNCTION(logWarning, "WARNING")
MORV_LOG_FUNCTION(logError, "ERROR")

}  // namespace converter
