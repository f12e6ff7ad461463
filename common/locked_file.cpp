/*
 * Implements the locking and whole-file I/O used on the shared text files. Blocking locks retry
 * flock after EINTR. Bounded waits make non-blocking attempts with clock-scaled pauses, so the
 * interrupt check can end them. readWhole caps its input at kMaxFileBytes, and replaceAll writes
 * before it truncates.
 */
#include "locked_file.h"

#include "clock.h"

#include <sys/file.h>
#include <sys/stat.h>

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

LockResult tryLockTimes(int fd, int how, long long tries, long long pauseMicros, bool (*cancelled)())
{
    for (long long attempt = 1;; ++attempt) {
        if (flock(fd, how | LOCK_NB) == 0)
            return LockResult::Locked;
        // Any error other than a held lock or a signal ends the wait at once and is reported as
        // Busy too.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockResult::Busy;
        if (cancelled && cancelled())
            return LockResult::Cancelled;
        // Pauses come only between attempts: with tries = 1 there is one attempt and no sleep.
        if (attempt >= tries)
            return LockResult::Busy;
        if (!morv::clock::sleepMicros(pauseMicros))
            return LockResult::Cancelled;
    }
}

LockResult tryLockFor(int fd, int how, double seconds, bool (*cancelled)())
{
    // Example: 0.05 seconds gives 1 + 50000 / 10000 = 6 attempts with 5 pauses; the count is
    // fixed, while the pauses follow the clock's scale.
    const long long tries = 1 + static_cast<long long>(seconds * 1e6 / kRetryMicros);
    return tryLockTimes(fd, how, tries, kRetryMicros, cancelled);
}

bool readWhole(int fd, std::string &out)
{
    out.clear();
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > kMaxFileBytes) {
        errno = EFBIG;
        return false;
    }
    char buf[4096];
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    for (;;) {
        // One byte past the limit is enough to tell a file that is too large.
        const size_t room = static_cast<size_t>(kMaxFileBytes) + 1 - out.size();
        ssize_t n = read(fd, buf, room < sizeof buf ? room : sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > static_cast<size_t>(kMaxFileBytes)) {
            out.clear();
            errno = EFBIG;
            return false;
        }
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

}  // namespace morv::lockedfile
