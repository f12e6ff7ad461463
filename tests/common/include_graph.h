// The include graph of a source tree, by module: a module is a header and
// its source file (dir/stem), and module A depends on module B when a file
// of A includes B's header.  A circle among modules is a layout fault: the
// files of a circle cannot be understood, tested or moved one at a time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layout {

// The circles of the tree under `root`, each as its modules ("filter/cancel"),
// sorted.  Quoted includes are resolved against the including file's
// directory first, then against the one header of that name in the tree;
// system headers and generated files are not part of the graph.  Build trees
// (directories with a CMakeCache.txt) and .git are skipped.
std::vector<std::vector<std::string>> includeCircles(const std::filesystem::path &root);

}  // namespace layout
