#include "locked_file.h"

#include "clock.h"

#include <sys/file.h>

#include <cerrno>
#include <unistd.h>

namespace morv::lockedfile {

namespace {
// Pause between two tries of tryLockFor.
constexpr long long kRetryMicros = 10000;
}  // namespace

void lock(int fd, int how)
{
    while (flock(fd, how) < 0 && errno == EINTR) {
    }
}

LockResult tryLockFor(int fd, int how, double seconds, bool (*cancelled)())
{
    const double deadline = morv::clock::now() + seconds * morv::clock::scale();
    for (;;) {
        if (flock(fd, how | LOCK_NB) == 0)
            return LockResult::Locked;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockResult::Busy;
        if (cancelled && cancelled())
            return LockResult::Cancelled;
        if (morv::clock::now() >= deadline)
            return LockResult::Busy;
        morv::clock::sleepMicros(kRetryMicros);
    }
}

bool readWhole(int fd, std::string &out)
{
    out.clear();
    char buf[4096];
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

std::string readAll(int fd)
{
    std::string out;
    readWhole(fd, out);
    return out;
}

bool writeAll(int fd, const std::string &s)
{
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

bool replaceAll(int fd, const std::string &s)
{
    return lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, s) && ftruncate(fd, static_cast<off_t>(s.size())) == 0;
}

bool lockBounded(int fd, int how, int tries, long long pauseMicros)
{
    for (int attempt = 1;; ++attempt) {
        if (flock(fd, how | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || attempt >= tries)
            return false;
        if (!morv::clock::sleepMicros(pauseMicros))
            return false;
    }
}

}  // namespace morv::lockedfile
