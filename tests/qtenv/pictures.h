// What the programs that take pictures of the windows for review
// (scripts/screenshots.sh) share: the output folder from their command
// line, a private X display with a tray host, and time for a window to
// paint.
#pragma once

#include <QString>

namespace qttest {

class XvfbSession;

// The output folder, the only argument; false (with the usage on standard
// error) otherwise.
bool pictureFolder(int argc, char **argv, QString &folder);

// Starts the private display for this process and makes Qt use it
// (QT_QPA_PLATFORM=xcb).  A process under the umockdev preload starts the X
// server without the preload and keeps it itself.  False, with the reason
// on standard error, when there is no display.
bool startPictureDisplay(XvfbSession &x);

// Runs the event loop for `ms`, so that a window can paint.
void settle(int ms);

}  // namespace qttest
