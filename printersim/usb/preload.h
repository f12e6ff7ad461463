// The umockdev preload library, under which every process that talks to the
// emulated bus runs (the bus owner too: it sends the hotplug events).
#pragma once

#include <string>

namespace printersim::usb {

// True when the preload library is loaded into this process.
bool preloadActive();

// Replaces the running program by itself under the preload when it is not
// loaded yet; returns only when it is (true) or the restart failed (false).
// AddressSanitizer builds are told not to insist on coming first.
bool restartUnderPreload(char **argv);

// LD_PRELOAD and ASAN_OPTIONS values with the preload added, for children.
std::string preloadVariable();
std::string asanOptionsVariable();

}  // namespace printersim::usb
