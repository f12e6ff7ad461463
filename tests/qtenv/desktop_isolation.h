// Keeps a Qt test process independent of the desktop it is started from and
// of the optional packages the machine happens to have: which plugins and
// libraries Qt loads must not depend on the caller's session.
#pragma once

#include <string>

namespace qttest {

// Clears what a desktop session hands down (desktop name, platform theme,
// style, input method, accessibility, plugin path, its D-Bus session bus,
// its XDG homes) and turns off OpenGL on X.  `root` is the test's private
// tree; the session bus address points into it, where no bus listens.
// Call before the QApplication is made; children inherit the result.
void isolateFromDesktop(const std::string &root);

}  // namespace qttest
