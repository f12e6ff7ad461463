#include "preload.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace printersim::usb {

namespace {

const char kPreloadName[] = "libumockdev-preload.so";

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool preloadActive()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(kPreloadName) != std::string::npos)
            return true;
    }
    return false;
}

std::string preloadVariable()
{
    const std::string current = env("LD_PRELOAD");
    if (current.find(kPreloadName) != std::string::npos)
        return current;
    return current.empty() ? MORV_UMOCKDEV_PRELOAD : std::string(MORV_UMOCKDEV_PRELOAD) + ":" + current;
}

std::string asanOptionsVariable()
{
    const std::string current = env("ASAN_OPTIONS");
    if (current.find("verify_asan_link_order") != std::string::npos)
        return current;
    return current.empty() ? "verify_asan_link_order=0" : current + ":verify_asan_link_order=0";
}

bool restartUnderPreload(char **argv)
{
    if (preloadActive())
        return true;
    setenv("LD_PRELOAD", preloadVariable().c_str(), 1);
    setenv("ASAN_OPTIONS", asanOptionsVariable().c_str(), 1);
    execv("/proc/self/exe", argv);
    return false;
}

}  // namespace printersim::usb

// AddressSanitizer builds load the preload ahead of the sanitizer's runtime,
// which it accepts only when told so: every program that restarts itself
// under the preload links this file, and a test started under the preload
// already (by CTest) has no ASAN_OPTIONS of ours.  Unused otherwise.
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}
