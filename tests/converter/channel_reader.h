// The filter's side of the page hand-off channel, as the tests read it.
#pragma once

#include "channel.h"

#include <string>

namespace testutil {

class ChannelReader {
public:
    explicit ChannelReader(int jobKey);
    ~ChannelReader();   // removes the channel, as the filter does
    ChannelReader(const ChannelReader &) = delete;
    ChannelReader &operator=(const ChannelReader &) = delete;

    bool open();                       // attach, or create when first
    std::string value(int type);       // copies or pages count, "" when none came
    std::string name(const std::string &expected);   // a file name or "convert-end"
    void remove();                     // the filter's tear-down

private:
    int key_;
    channel::Channel ch_;
};

}  // namespace testutil
