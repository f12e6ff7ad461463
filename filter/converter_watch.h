// Whether the raster converter of the job is still there.  In a CUPS job the
// filter's standard input is the converter's output pipe: the converter
// writes nothing to it, and the pipe ends when the converter's process ends,
// however it ends (finished, crashed, killed).  A converter that finishes
// normally has posted everything on the channel before its pipe closes, so
// an end of input while the channel holds nothing to take means that
// nothing more will come.
#pragma once

// True once standard input has ended (and from then on).  Never waits.
bool converterGone();
