#include "locked_file.h"

#include "clock.h"

#include <sys/file.h>

#include <cerrno>
#include <unistd.h>

namespace morv::lockedfile {

void lock(int fd, int how)
{
    while (flock(fd, how) < 0 && errno == EINTR) {
    }
}

std::string readAll(int fd)
{
    std::string out;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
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
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, s);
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
