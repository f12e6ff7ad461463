// Job options: the queue's PPD with the job's options marked.
#pragma once

// Reads argv[5] and the PPD named by "PPD" into the option state.  False
// when the options cannot be parsed (the job then ends before any printer
// traffic).  A missing or unreadable PPD, or one without a marked page size,
// leaves the defaults in force.
bool readOptions(const char *optionText);
