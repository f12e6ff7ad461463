/*
 * Returns the package's base directory and the two directories below it; test builds may take the
 * base from MORV_BASE_DIR, given a trailing slash.
 */
#include "paths.h"

#include <cstdlib>

namespace morv {

std::string baseDir()
{
#ifdef MORV_TEST_SEAMS
    const char *over = std::getenv("MORV_BASE_DIR");
    if (over && *over) {
        std::string dir(over);
        if (dir.back() != '/')
            dir += '/';
        return dir;
    }
#endif
    return MORV_PREFIX;
}

std::string binDir() { return baseDir() + "bin/"; }
std::string printFilesDir() { return baseDir() + "tmp/printfiles/"; }

}  // namespace morv
