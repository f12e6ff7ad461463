// The producer side of the page hand-off channel: what the filter waits
// for, in the order it waits for it.
#pragma once

#include "channel.h"

#include <string>
#include <vector>

namespace converter {

// Posts the copies value, the pages count, each page's black plane path
// and "convert-end".  False when a post failed: the channel has been removed
// (the job was cancelled), the wait was interrupted by a cancellation, or
// the filter is gone (`ch.peerLost`).
bool postJob(channel::Channel &ch, int copies, const std::vector<std::string> &blackFiles);

// Ends a job that has no page to print.  The filter waits for at least one
// plane file of the job and a page count above 0, and then for a name in
// page 1's slot; it would otherwise wait for ever.  So an empty placeholder
// takes the place of page 1's red plane, and the job is posted as one page
// whose slot holds "convert-end": the filter then finds no black plane,
// sends nothing and ends the job normally.  "convert-end" goes into the
// slot after the last name posted, so a name of page 500 (the last slot,
// `lastSlotName`, a file that is never made) goes first.  Once the filter
// has removed the channel the placeholder goes.  False when the channel
// went away early, the wait was cancelled or the filter is gone
// (`ch.peerLost`).
bool abandonJob(channel::Channel &ch, int jobKey, const std::string &placeholder, const std::string &lastSlotName,
                bool (*cancelled)());

// The channel's peer check on the converter's side: true once the filter
// is gone.  In a CUPS job standard output is the pipe to the filter's
// standard input, which the filter holds open until its process ends
// (poll reports POLLERR on the write end once no reader is left).  Never
// true when standard output is not a pipe (a file, a terminal).
bool filterGone();

// True when a path fits a slot of the channel with its terminating NUL.
bool fitsSlot(const std::string &path);

}  // namespace converter
