// A private X display (Xvfb on a free display number) with a system-tray
// host (trayer), for the tests and pictures that need a real tray.  The
// processes are this object's children and end with it.
#pragma once

#include <string>

#include <sys/types.h>

namespace qttest {

class XvfbSession {
public:
    XvfbSession() = default;
    ~XvfbSession();   // ends trayer and Xvfb
    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    // True when Xvfb, trayer and xwininfo are installed (packages xvfb,
    // trayer, x11-utils); otherwise false with the missing ones in `why`.
    static bool installed(std::string &why);
    // Starts both and sets DISPLAY for this process; false (with the
    // reason) when Xvfb or trayer is missing or does not come up.
    bool start(std::string &why, int width = 1024, int height = 768);
    std::string display() const { return display_; }

private:
    bool startOnce(std::string &why, int width, int height);

    pid_t xvfb_ = -1;
    pid_t trayer_ = -1;
    int xvfbErr_ = -1;   // Xvfb's messages
    std::string display_;
};

}  // namespace qttest
