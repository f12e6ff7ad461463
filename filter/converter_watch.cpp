#include "converter_watch.h"

#include "log.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {
bool g_gone = false;
// Bytes read and thrown away per look at most: the converter writes
// nothing, so anything there is not for this filter.
constexpr int kDiscardReads = 16;
}  // namespace

bool converterGone()
{
    if (g_gone)
        return true;
    for (int i = 0; i < kDiscardReads; ++i) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r < 0 && errno == EINTR)
            continue;
        // Nothing to read, or no standard input at all: nothing to tell.
        if (r <= 0 || (p.revents & POLLNVAL))
            return false;
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0) {
            dlog("the converter's output has ended: the converter is gone");
            g_gone = true;
            return true;
        }
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}
