// The page loop: waits for the converter's page files, puts the pages in
// print order and sends each page's header and planes.
#pragma once

#include <dirent.h>

#include <vector>

enum class LoopExit {
    EndOfPages,     // remove the channel, end the job, unlock
    // The job was cancelled (by the printer, or it stopped answering): no end
    // of pages and no unlock; the driver goes on to its final clean-up, whose
    // cancellation removes the channel.
    Cancelled,
};

LoopExit runPageLoop();

// scandir filter: this job's finished plane files (jobfiles.h).
int selectfile(const struct dirent *entry);

// One half of the turn-over handshake (manual two-sided printing).
int duplexFlagSignal();

// Print order of a job of `n` pages.
struct PagePlan {
    int page;
    bool skipWait;        // its name was posted long ago: do not wait on the channel
    bool turnOverBefore;  // the user turns the stack over before this page
    int alsoTake = 0;     // a page whose name is taken from the channel with this one's
};
std::vector<PagePlan> pageOrder(int n, int duplex);
