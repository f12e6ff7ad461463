// No include circle in the source tree (and the check finds one when there
// is one).
#include "include_graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Tree {
public:
    Tree()
    {
        char tmpl[] = "/tmp/morv-layout-XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~Tree()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void file(const std::string &path, const std::string &text) const
    {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    const fs::path &root() const { return root_; }

private:
    fs::path root_;
};

std::string describe(const std::vector<std::vector<std::string>> &circles)
{
    std::string out;
    for (const auto &circle : circles) {
        for (const std::string &m : circle)
            out += m + " ";
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(Layout, NoIncludeCircles)
{
    const auto circles = layout::includeCircles(MORV_SOURCE_DIR);
    EXPECT_TRUE(circles.empty()) << "modules that include each other:\n" << describe(circles);
}

TEST(Layout, TheCheckFindsCirclesAcrossFilesAndDirectories)
{
    Tree tree;
    // a.cpp includes b.h, b.cpp includes a.h: a circle of two modules, as a
    // header and its source file count as one.
    tree.file("x/a.h", "#pragma once\n");
    tree.file("x/a.cpp", "#include \"a.h\"\n#include \"b.h\"\n");
    tree.file("x/b.h", "#pragma once\n#include <vector>\n");
    tree.file("x/b.cpp", "#include \"b.h\"\n  #  include \"a.h\"\n");
    // c in another directory closes a second circle through a header found
    // by its name; d is only included.
    tree.file("y/c.h", "#pragma once\n#include \"d.h\"\n");
    tree.file("y/c.cpp", "#include \"c.h\"\n");
    tree.file("z/d.h", "#pragma once\n");
    tree.file("z/d.cpp", "#include \"d.h\"\n#include \"e.h\"\n");
    tree.file("z/e.h", "#pragma once\n#include \"c.h\"\n#include \"unknown.h\"\n");
    // A build tree is not part of the sources.
    tree.file("build/CMakeCache.txt", "");
    tree.file("build/gen.h", "#include \"gen2.h\"\n");
    tree.file("build/gen2.h", "#include \"gen.h\"\n");

    const std::vector<std::vector<std::string>> expected = {
        {"x/a", "x/b"},
        {"y/c", "z/d", "z/e"},
    };
    EXPECT_EQ(layout::includeCircles(tree.root()), expected);

    // Without the back edges there is none.
    tree.file("x/b.cpp", "#include \"b.h\"\n");
    tree.file("z/e.h", "#pragma once\n");
    EXPECT_TRUE(layout::includeCircles(tree.root()).empty());
}
