/*
 * Keeps the shared marker as lines "<job id> <pid> <start time>", one per converting process. Each
 * public call goes through update, which blocks on an exclusive flock of the directory and reads
 * the lines. It keeps those that the caller's filter accepts and whose process still runs, and
 * appends the new line if there is one. The result is written back, or the file is removed when
 * nothing is left.
 */
#include "running_marker.h"

#include "locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace jobfiles {

namespace {

struct Entry {
    std::string jobId;
    ProcessRecord process;
};

std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::vector<Entry> readEntries(const std::string &path)
{
    std::vector<Entry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string jobId;
        fields >> jobId;
        std::string rest;
        std::getline(fields, rest);
        // A line whose part after the job id is no valid record is dropped and vanishes at the
        // next rewrite.
        if (const auto record = parseRecord(rest))
            entries.push_back({jobId, *record});
    }
    return entries;
}

bool writeEntries(const std::string &path, const std::vector<Entry> &entries)
{
    if (entries.empty())
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    std::string text;
    for (const Entry &e : entries)
        text += e.jobId + " " + formatRecord(e.process) + "\n";
    // Rewritten in place: the file never disappears while converters run.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, 0) == 0
              && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close runs even after a failed write, so the descriptor is always released.
    ok = close(fd) == 0 && ok;
    return ok;
}

// Runs one change of the marker under the directory lock: the entries of
// running converters that `keep` accepts stay, `added` joins them.
bool update(const std::string &dir, const std::function<bool(const Entry &)> &keep, const Entry *added)
{
    const int lock = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return false;
    // Blocks until the lock is free; the lock is on the directory itself, so it exists whether or
    // not the marker does.
    morv::lockedfile::lock(lock, LOCK_EX);
    const std::string path = markerPath(dir);
    std::vector<Entry> entries;
    for (const Entry &e : readEntries(path))
        if (keep(e) && isRunning(e.process))
            entries.push_back(e);
    if (added)
        entries.push_back(*added);
    const bool ok = writeEntries(path, entries);
    close(lock);   // releases the lock
    return ok;
}

}  // namespace

std::string markerPath(const std::string &dir)
{
    return withSlash(dir) + "ppmtojbig";
}

bool enterMarker(const std::string &dir, const std::string &jobId, const ProcessRecord &self)
{
    const Entry mine{jobId, self};
    // Any older line of the same pid is dropped before the new one is added, so entering twice
    // leaves a single line.
    return update(
        dir, [&](const Entry &e) { return e.process.pid != self.pid; }, &mine);
}

void leaveMarker(const std::string &dir, pid_t pid)
{
    update(dir, [&](const Entry &e) { return e.process.pid != pid; }, nullptr);
}

void leaveMarkerJob(const std::string &dir, const std::string &jobId)
{
    update(dir, [&](const Entry &e) { return e.jobId != jobId; }, nullptr);
}

}  // namespace jobfiles
