// Messages of the converter to the CUPS scheduler (standard error):
// "DEBUG:" diagnostics, "WARNING:" and "ERROR:" for the job's log.
#pragma once

namespace converter {

void logDebug(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace converter
