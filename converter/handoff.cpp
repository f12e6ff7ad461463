/*
 * Posts a job's items to the hand-off channel through one helper that logs each failed post, and
 * tells whether the filter on the other end of standard output is still there. postJob and
 * abandonJob stop at the first failed post.
 */
#include "handoff.h"

#include "converter_log.h"
#include "clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace converter {

namespace {

constexpr const char *kTag = "[morvrastertojbig]";

bool post(channel::Channel &ch, const std::string &value, int type)
{
    if (channel::produce(ch, value.c_str(), type, kTag) == 0)
        return true;
    logDebug("posting \"%s\" (item type %d) failed: %s", value.c_str(), type,
             ch.peerLost ? "the printer filter is gone" : "the channel is gone");
    return false;
}

}  // namespace

bool filterGone()
{
    static bool gone = false;
    // Once the filter is found gone, the answer is kept. A standard output that is not a pipe is
    // checked again on each call.
    if (gone)
        return true;
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    pollfd out{STDOUT_FILENO, 0, 0};
    // No events are requested, because POLLERR is reported regardless. The zero timeout keeps the
    // check from blocking.
    gone = poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
    return gone;
}

bool fitsSlot(const std::string &path)
{
    return path.size() < static_cast<size_t>(channel::BUFSIZE);
}

bool postJob(channel::Channel &ch, int copies, const std::vector<std::string> &blackFiles)
{
    if (!post(ch, std::to_string(copies), channel::ITEM_COPIES)
        || !post(ch, std::to_string(blackFiles.size()), channel::ITEM_PAGESCOUNT))
        return false;
    for (const std::string &name : blackFiles)
        if (!post(ch, name, channel::ITEM_FILENAME))
            return false;
    return post(ch, channel::CONVERT_END, channel::ITEM_FILENAME);
}

bool abandonJob(channel::Channel &ch, int jobKey, const std::string &placeholder, const std::string &lastSlotName,
                bool (*cancelled)())
{
    // A failure to create the placeholder is not checked, and the posts go ahead anyway.
    const int fd = open(placeholder.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    bool ok = post(ch, "1", channel::ITEM_COPIES) && post(ch, "1", channel::ITEM_PAGESCOUNT)
              && post(ch, lastSlotName, channel::ITEM_FILENAME) && post(ch, channel::CONVERT_END, channel::ITEM_FILENAME);
    // The filter removes the channel at the end of its job.
    while (ok && channel::present(jobKey)) {
        if (cancelled()) {
            ok = false;
            break;
        }
        // Presence is checked again so that a filter which removed the channel and then ended is
        // not taken for one that vanished mid-job.
        if (ch.peerGone && ch.peerGone() && channel::present(jobKey)) {
            ch.peerLost = true;
            ok = false;
            break;
        }
        morv::clock::sleepMillis(200);
    }
    // The placeholder is removed on every path, whether the wait succeeded or not.
    unlink(placeholder.c_str());
    return ok;
}

}  // namespace converter
