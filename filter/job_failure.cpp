/*
 * Keeps one job-wide failure flag: each failJob call logs a DEBUG line, but only the first writes
 * ERROR.
 */
#include "job_failure.h"

#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool g_failed = false;
}  // namespace

void failJob(const char *fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    dlog("job abandoned: %s", text);
    if (!g_failed)
        cupsMessage("ERROR: %s\n", text);
    g_failed = true;
}

bool jobFailed() { return g_failed; }
