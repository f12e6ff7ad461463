#include "desktop_isolation.h"

#include <cstdlib>

namespace qttest {

void isolateFromDesktop(const std::string &root)
{
    // A GTK desktop name (GNOME, XFCE, MATE ...) makes Qt on X load the GTK 3
    // platform theme plugin when it is installed (qt5-gtk-platformtheme, a
    // recommendation of libqt5gui5), and with it GTK, ATK and their modules;
    // the others pick the KDE theme, input-method plugins, styles, extra
    // plugin folders or the accessibility bridge.
    for (const char *name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
          "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_IM_MODULE", "XMODIFIERS",
          "GTK_IM_MODULE", "GTK_MODULES", "GTK2_MODULES", "QT_PLUGIN_PATH", "QT_ACCESSIBILITY",
          "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
          "XCURSOR_THEME", "XCURSOR_SIZE", "XCURSOR_PATH"})
        unsetenv(name);
    // The desktop's session bus would offer its own tray (a status-notifier
    // watcher) and accessibility bus; no bus listens at this address.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/no-session-bus").c_str(), 1);
    // No OpenGL: Mesa would load and unload a DRI driver that depends on the
    // graphics packages and the machine's GPU.
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
}

}  // namespace qttest

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: a library that is unloaded before the process ends takes
// the pointers it kept in its own data with it, and LeakSanitizer's check at
// exit then reports those blocks as direct leaks "from an unloaded module"
// (Qt unloads its plugins, and the libraries only they pulled in, when the
// application's globals are destroyed).  Test processes keep every library
// loaded to the end: a block a library still holds stays reachable, and a
// real leak in one is reported with its library's name and stack.
extern "C" int dlclose(void *)
{
    return 0;
}
#endif
