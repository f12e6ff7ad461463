// The converter's running marker "ppmtojbig" in the print-files directory.
//
// The filter only asks whether the file exists, and every job shares the
// one name, so one job's converter must not take the marker away while
// another job still converts.  The file therefore lists the converters that
// are converting, one line "<job id> <pid> <start time>" each; the last one
// to leave removes it.  Lines of converters that no longer run (killed,
// crashed) are dropped by every change, so a lost converter cannot keep the
// marker alive.  Changes are made under an exclusive lock on the directory.
#pragma once

#include "process_record.h"

#include <string>

namespace jobfiles {

std::string markerPath(const std::string &dir);

// Adds the converter's line (the marker then exists).  False when the
// marker could not be written.
bool enterMarker(const std::string &dir, const std::string &jobId, const ProcessRecord &self);

// Removes the lines of one converter process, or of every converter of one
// job; removes the marker when no line is left.
void leaveMarker(const std::string &dir, pid_t pid);
void leaveMarkerJob(const std::string &dir, const std::string &jobId);

}  // namespace jobfiles
