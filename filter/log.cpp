/*
 * Writes the filter's stderr lines: dlog puts "DEBUG:" and the build's tag in front, and
 * cupsMessage writes its format unchanged.
 */
#include "log.h"

#include "model.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void dlog(const char *fmt, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // Empty or unterminated text gets a newline added; text beyond 1023 bytes is cut off.
    size_t len = std::strlen(text);
    std::fprintf(stderr, "DEBUG: %s%s%s", kModel.tag, text, (len && text[len - 1] == '\n') ? "" : "\n");
}

void cupsMessage(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}
