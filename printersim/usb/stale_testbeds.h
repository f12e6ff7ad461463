// Testbed roots left behind by emulated buses whose process was killed by a
// signal.  Each bus marks its root with its process ID; a new bus removes
// the marked roots whose process is gone.  Unmarked roots (other users of
// umockdev) are never touched.
#pragma once

#include <string>

namespace printersim::usb {

void markTestbedOwner(const std::string &root);
// Returns the number of roots removed.
int sweepStaleTestbeds();

}  // namespace printersim::usb
