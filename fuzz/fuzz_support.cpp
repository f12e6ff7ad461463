/*
 * Gives the fuzz targets one temporary directory per process and writes whole files into it,
 * aborting on any failure so that a run never goes on with a half-made setup.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fuzzsupport {

namespace {

std::string g_dir;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
}

}  // namespace

const std::string &scratchDir()
{
    // Made on the first call under $TMPDIR, or under /tmp when that is unset or empty, and removed
    // with its contents at exit; later calls return the same path, ending in '/'.
    if (g_dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morv-fuzz.XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        g_dir = pattern + "/";
        std::atexit(removeScratch);
    }
    return g_dir;
}

void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    size_t off = 0;
    // A write may take fewer bytes than asked, so the loop goes on from off; a result of 0 or an
    // error aborts.
    while (off < size) {
        const ssize_t n = write(fd, data + off, size - off);
        if (n <= 0)
            std::abort();
        off += static_cast<size_t>(n);
    }
    close(fd);
}

void writeFile(const std::string &path, const std::string &text)
{
    writeFile(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

}  // namespace fuzzsupport
