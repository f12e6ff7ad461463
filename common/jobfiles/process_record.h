// A process named by its id and its start time, so that a record left
// behind never leads to another process that got the same id later.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace jobfiles {

struct ProcessRecord {
    pid_t pid = 0;
    unsigned long long startTime = 0;   // clock ticks after boot (/proc/<pid>/stat)
};

// The record of a running process; nothing when it does not run (a zombie
// has ended and counts as not running).
std::optional<ProcessRecord> recordOf(pid_t pid);

// True while the very process of the record still runs.
bool isRunning(const ProcessRecord &record);

// A record file holds one line "<pid> <start time>\n".
bool writeRecord(const std::string &path, const ProcessRecord &record);
std::optional<ProcessRecord> readRecord(const std::string &path);

// One record as text and back ("<pid> <start time>").
std::string formatRecord(const ProcessRecord &record);
std::optional<ProcessRecord> parseRecord(const std::string &text);

}  // namespace jobfiles
