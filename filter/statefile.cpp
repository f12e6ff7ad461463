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
    lockedfile::lock(fd, LOCK_EX);
    const long long current = stateline::jobNumber(jobId);
    std::string out;
    bool found = false;
    size_t kept = 0;
    for (const std::string &line : stateline::lines(lockedfile::readAll(fd))) {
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

int readFile(const char *path, char *buf, size_t size)
{
    if (size)
        buf[0] = '\0';
    int fd = openWithRetries(path, O_RDONLY, 8, 5000);
    if (fd < 0)
        return -1;
    lockedfile::lock(fd, LOCK_SH);
    std::string content = lockedfile::readAll(fd);
    close(fd);
    for (const std::string &line : stateline::lines(content)) {
        if (stateline::isLineOfJob(line, JobIdChar)) {
            copyText(buf, size, (line + "\n").c_str());
            return 1;
        }
    }
    return -1;
}

int overwriteFile(const char *path, const char *text)
{
    int fd = openWithRetries(path, O_RDWR, 8, 500);
    if (fd < 0)
        return -1;
    lockedfile::lock(fd, LOCK_EX);
    int result = lockedfile::replaceAll(fd, text) ? 0 : -1;
    close(fd);
    return result;
}
