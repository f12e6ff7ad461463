// Page header and raster transfer.
#pragma once

#include <sys/stat.h>

#include <cstdio>

// Raster packages carry at most this many data bytes.
constexpr long kPackageSize = 32768;

// Sends the header of the next page.  Width and height 0 take the values of
// the build's tables.
void StartPageHeader(const char *copies, const char *sizeName, const char *resolutionKeyword,
                     const char *mediaTypeKeyword, unsigned short width, unsigned short height);

// Sends one plane (0 black, 1 red) of `st.st_size` bytes from `path` in
// packages.  The packages go to standard output's descriptor unbuffered;
// `flushFirst` is the stream of the commands before them (stdout), flushed
// first so that nothing buffered there lands after the plane.  Result 0, or
// 3 when the file could not be opened or read, memory was short, or the
// printer could not be written to.
int send_jbigdata(const char *path, FILE *flushFirst, int plane, const struct stat *st);
