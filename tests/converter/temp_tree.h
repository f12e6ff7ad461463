// A private base directory (bin/, tmp/printfiles/) for one test, removed
// afterwards, and small file helpers.
#pragma once

#include <string>
#include <vector>

namespace testutil {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    const std::string &base() const { return base_; }        // with trailing '/'
    std::string bin() const { return base_ + "bin/"; }
    std::string printFiles() const { return base_ + "tmp/printfiles/"; }

private:
    std::string base_;
};

void writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);
bool exists(const std::string &path);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string &dir);

}  // namespace testutil
