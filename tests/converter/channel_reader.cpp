/*
 * Wraps one job's page hand-off channel: open attaches as receiver or else creates it as sender,
 * value and name poll for an item, and remove or the destructor tear it down.
 */
#include "channel_reader.h"

#include <unistd.h>

namespace testutil {

namespace {

constexpr const char *kTag = "[test]";
// At 2 ms between tries, a lookup waits about 0.4 s before giving up with "".
constexpr int kTries = 200;

}  // namespace

ChannelReader::ChannelReader(int jobKey) : key_(jobKey) {}

ChannelReader::~ChannelReader()
{
    remove();
}

bool ChannelReader::open()
{
    if (channel::initreceiver_jid(ch_, kTag, key_) == 1)
        return true;
    // Nothing there yet: create the channel, as the first side does.
    return channel::initsender_jid(ch_, kTag, key_) == 1;
}

std::string ChannelReader::value(int type)
{
    for (int i = 0; i < kTries; ++i) {
        const char *v = channel::consume(ch_, type, kTag);
        if (channel::usable(v))
            return v;
        usleep(2000);
    }
    return "";
}

std::string ChannelReader::name(const std::string &expected)
{
    for (int i = 0; i < kTries; ++i) {
        const char *v = channel::consume_jid(ch_, channel::ITEM_FILENAME, expected.c_str(), kTag);
        if (channel::usable(v))
            return v;
        usleep(2000);
    }
    return "";
}

void ChannelReader::remove()
{
    // Teardown runs only when a semaphore id or segment is held.
    if (ch_.semid >= 0 || ch_.shm_send_receve)
        channel::teardown(ch_, kTag);
}

}  // namespace testutil
