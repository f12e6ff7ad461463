// Fixed home of the package's shared files.
#pragma once

#include <string>

namespace morv {

// "/opt/morv/a4doubleprinter/" with its trailing slash.  In builds with test
// seams the environment variable MORV_BASE_DIR may name another tree, so that
// each test runs in a private directory.
std::string baseDir();

// baseDir() + "bin/" and baseDir() + "tmp/printfiles/".
std::string binDir();
std::string printFilesDir();

}  // namespace morv
