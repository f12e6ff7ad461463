#include "lock_waiters.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace montest {

bool someoneWaitsToLock(const std::string &path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    // "N: -> FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END" for a
    // blocked request; the device numbers in hexadecimal.
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find(" -> FLOCK ") != std::string::npos && line.find(file) != std::string::npos)
            return true;
    }
    return false;
}

bool waitForLockWaiter(const std::string &path, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!someoneWaitsToLock(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace montest
