/*
 * Creates a fresh directory under TMPDIR, or /tmp when TMPDIR is unset or empty, with bin/ and
 * tmp/printfiles/ inside. The whole tree is deleted when the TempTree goes away. Plain helpers
 * write, read, test and list paths.
 */
#include "temp_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

TempTree::TempTree()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvtest.XXXXXX";
    // mkdtemp fills in XXXXXX and creates a uniquely named directory; on failure the constructor
    // throws.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    base_ = pattern + "/";
    std::filesystem::create_directories(base_ + "bin");
    std::filesystem::create_directories(base_ + "tmp/printfiles");
}

TempTree::~TempTree()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(base_, ec);
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::string &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string &dir)
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list.
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testutil
