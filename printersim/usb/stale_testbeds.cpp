#include "stale_testbeds.h"

#include <glib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <unistd.h>

namespace printersim::usb {

namespace fs = std::filesystem;

namespace {

const char kMarker[] = ".morv-usbsim-owner";

bool processAlive(long pid)
{
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

// Written aside and renamed, so that a sweeper never reads half a number.
void markTestbedOwner(const std::string &root)
{
    const fs::path aside = fs::path(root) / "owner.tmp";
    std::ofstream(aside) << getpid() << "\n";
    std::error_code ec;
    fs::rename(aside, fs::path(root) / kMarker, ec);
}

int sweepStaleTestbeds()
{
    // Other processes create and remove testbeds meanwhile: no step may throw.
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(g_get_tmp_dir(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        if (dir.filename().string().rfind("umockdev.", 0) != 0)
            continue;
        long pid = 0;
        std::ifstream marker(dir / kMarker);
        if (!(marker >> pid) || processAlive(pid))
            continue;
        std::error_code removeError;
        if (fs::remove_all(dir, removeError) > 0)
            ++removed;
    }
    return removed;
}

}  // namespace printersim::usb
