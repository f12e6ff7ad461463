// The USB link of one flow of the fingerprint window: opened when the flow
// starts, released when the flow returns, on every path (a refused name, a
// cancelled question, a busy printer ...), so that the print system's USB
// backend can use the printer between two user actions.
#pragma once

#include "finger.h"

class Finger::Session {
public:
    explicit Session(Finger &window) : window_(window), open_(window.openLink()) {}
    ~Session()
    {
        if (open_)
            window_.releaseLink();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // False when the printer could not be opened; the window said so.
    bool isOpen() const { return open_; }

private:
    Finger &window_;
    bool open_;
};
