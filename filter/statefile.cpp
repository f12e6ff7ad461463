#include "statefile.h"

#include "clock.h"
#include "locked_file.h"
#include "log.h"
#include "state.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace lockedfile = morv::lockedfile;

bool g_turnOverGuard = false;
constexpr size_t kMaxLines = 500;
constexpr const char kConfirmed[] = "CODE=7777";

// First field of a line: the text before the first '-' or '>'.
std::string firstField(const std::string &line)
{
    size_t end = line.find_first_of("->");
    return line.substr(0, end == std::string::npos ? line.size() : end);
}

std::string chomp(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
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



std::vector<std::string> splitLines(const std::string &content)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        size_t end = nl == std::string::npos ? content.size() : nl;
        lines.push_back(content.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}


}  // namespace

void setTurnOverGuard(bool on) { g_turnOverGuard = on; }

bool lineTextEquals(const char *line, const char *text)
{
    const char *p = std::strstr(line, "->");
    if (!p)
        return false;
    p = std::strstr(p + 2, "->");
    if (!p)
        return false;
    return chomp(p + 2) == text;
}

int writeFile(const char *path, const char *jobId, const char *queue, const char *text)
{
    std::string newLine = std::string(jobId) + "->" + queue + "->" + text + "\n";
    int fd = openWithRetries(path, O_RDWR, 8, 500);
    if (fd < 0) {
        dlog("writefile == NULL");
        return -1;
    }
    lockedfile::lock(fd, LOCK_EX);
    long long current = std::atoll(jobId);
    std::string out;
    bool found = false;
    size_t kept = 0;
    for (const std::string &raw : splitLines(lockedfile::readAll(fd))) {
        std::string line = chomp(raw);
        if (line.size() <= 2)
            continue;
        std::string field = firstField(line);
        if (current - std::atoll(field.c_str()) > 9)
            continue;
        if (kept >= kMaxLines)
            break;
        ++kept;
        if (field == jobId) {
            found = true;
            if (g_turnOverGuard && lineTextEquals(line.c_str(), kConfirmed)) {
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
    for (const std::string &line : splitLines(content)) {
        if (firstField(line) == JobIdChar && line.size() > 2) {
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
