// The page loop: waits for the converter's page files, puts the pages in
// print order and sends each page's header and planes.
#pragma once

#include <dirent.h>

#include <vector>

enum class LoopExit {
    EndOfPages,     // remove the channel, end the job, unlock
    ToUnlock,       // the printer cancelled the job after a plane: straight to the unlock
    ToFinal,        // cancelled while no page is in flight: straight to the final clean-up
};

LoopExit runPageLoop();

// scandir filter: this job's plane files ("<job id>-....jbg").
int selectfile(const struct dirent *entry);

// One half of the turn-over handshake (manual two-sided printing).
int duplexFlagSignal();

// Print order of a job of `n` pages.
struct PagePlan {
    int page;
    bool skipWait;        // its name was posted long ago: do not wait on the channel
    bool turnOverBefore;  // the user turns the stack over before this page
};
std::vector<PagePlan> pageOrder(int n, int duplex);
