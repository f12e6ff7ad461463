#include "statefile.h"

#include "clock.h"
#include "locked_file.h"
#include "log.h"
#include "state.h"
#include "state_line.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace lockedfile = morv::lockedfile;
namespace stateline = morv::stateline;

bool g_turnOverGuard = false;
constexpr size_t kMaxLines = 500;

// How long one update waits for a file's lock.  The files can be locked by
// any local user; a job that cannot have a lock skips that update, and after
// the first such miss it no longer waits for that file at all (a single try
// per update), so a held file costs a job this long once.
constexpr double kLockWaitSeconds = 1.0;
std::vector<std::string> g_givenUp;   // files whose lock a job stopped waiting for

bool givenUp(const char *path)
{
    for (const std::string &p : g_givenUp)
        if (p == path)
            return true;
    return false;
}

// Takes the file's lock for one update.  False (with a log line) when the
// update is to be skipped: the lock is held by somebody else, or the job is
// being cancelled.
bool lockForUpdate(int fd, int how, const char *path)
{
    const bool waited = !givenUp(path);
    switch (lockedfile::tryLockFor(fd, how, waited ? kLockWaitSeconds : 0.0, morv::clock::interrupted)) {
    case lockedfile::LockResult::Locked:
        return true;
    case lockedfile::LockResult::Cancelled:
        dlog("%s: no lock while the job is cancelled, update skipped", path);
        return false;
    case lockedfile::LockResult::Busy:
        break;
    }
    if (waited) {
        dlog("%s is locked by another process; update skipped, no more waiting for this file", path);
        g_givenUp.push_back(path);
    } else {
        dlog("%s is still locked by another process; update skipped", path);
    }
    return false;
}

int openWithRetries(const char *path, int flags, int attempts, long long pauseMicros)
{
    for (int i = 0; i < attempts; ++i) {
        int fd = open(path, flags | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        dlog("open %s failed: errno=%d %s", path, errno, std::strerror(errno));
        if (i + 1 < attempts)
            morv::clock::sleepMicros(pauseMicros);
    }
    return -1;
}

bool isConfirmation(const std::string &line)
{
    return stateline::split(line).text == stateline::codeText(stateline::kTurnedOver);
}

}  // namespace

void setTurnOverGuard(bool on) { g_turnOverGuard = on; }

bool isTurnOverConfirmation(const char *line)
{
    const std::vector<std::string> lines = stateline::lines(line);
    return !lines.empty() && isConfirmation(lines.front());
}

int writeFile(const char *path, const char *jobId, const char *queue, const char *text)
{
    std::string newLine = stateline::join(jobId, queue, text) + "\n";
    int fd = openWithRetries(path, O_RDWR, 8, 500);
    if (fd < 0) {
        dlog("writefile == NULL");
        return -1;
    }
    if (!lockForUpdate(fd, LOCK_EX, path)) {
        close(fd);
        return -1;
    }
    std::string content;
    if (!lockedfile::readWhole(fd, content)) {
        // Rewriting from a partial read would lose the lines not read.
        dlog("reading %s failed: errno=%d %s; not rewritten", path, errno, std::strerror(errno));
        close(fd);
        return -1;
    }
    const long long current = stateline::jobNumber(jobId);
    std::string out;
    bool found = false;
    size_t kept = 0;
    for (const std::string &line : stateline::lines(content)) {
        if (!stateline::isRetained(line, current))
            continue;
        if (kept >= kMaxLines)
            break;
        ++kept;
        if (stateline::isLineOfJob(line, jobId)) {
            found = true;
            if (g_turnOverGuard && isConfirmation(line)) {
                dlog("keeping the turn-over confirmation of job %s", jobId);
                out += line + "\n";
            } else {
                out += newLine;
            }
            continue;
        }
        out += line + "\n";
    }
    if (!found)
        out += newLine;
    int result = 0;
    if (!lockedfile::replaceAll(fd, out)) {
        dlog("writing %s failed: errno=%d %s", path, errno, std::strerror(errno));
        result = -1;
    }
    close(fd);  // releases the lock
    return result;
}

int readLine(const char *path, std::string &line)
{
    line.clear();
    int fd = openWithRetries(path, O_RDONLY, 8, 5000);
    if (fd < 0)
        return -1;
    if (!lockForUpdate(fd, LOCK_SH, path)) {
        close(fd);
        return -1;
    }
    std::string content;
    const bool whole = lockedfile::readWhole(fd, content);
    close(fd);
    if (!whole)
        dlog("reading %s failed: errno=%d %s", path, errno, std::strerror(errno));
    for (const std::string &l : stateline::lines(content)) {
        if (stateline::isLineOfJob(l, JobIdChar)) {
            line = l;
            return 1;
        }
    }
    return -1;
}

int readFile(const char *path, char *buf, size_t size)
{
    if (size)
        buf[0] = '\0';
    std::string line;
    if (readLine(path, line) != 1)
        return -1;
    copyText(buf, size, (line + "\n").c_str());
    return 1;
}

int overwriteFile(const char *path, const char *text)
{
    int fd = openWithRetries(path, O_RDWR, 8, 500);
    if (fd < 0)
        return -1;
    if (!lockForUpdate(fd, LOCK_EX, path)) {
        close(fd);
        return -1;
    }
    int result = lockedfile::replaceAll(fd, text) ? 0 : -1;
    close(fd);
    return result;
}
