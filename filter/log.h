// The filter's side of the CUPS filter protocol on stderr.
#pragma once

// "DEBUG:" line with the build's tag; a line end is added when missing.
void dlog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A CUPS message exactly as given ("INFO:...\n", "STATE: +...\n").
void cupsMessage(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
