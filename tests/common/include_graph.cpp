/*
 * Builds a module-level include graph and reports its cycles. Source files are gathered, each
 * file's quoted includes are resolved to a module, and edges between different modules go into a
 * map. Tarjan's algorithm then picks out the strongly connected components of two or more modules.
 */
#include "include_graph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace layout {

namespace {

bool isSource(const fs::path &p)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
    return kExtensions.count(p.extension().string()) > 0;
}

std::vector<fs::path> sourceFiles(const fs::path &root)
{
    std::vector<fs::path> files;
    // A .git folder or a build tree (one holding CMakeCache.txt) is not descended into, but the
    // loop still sees the directory entry itself and moves past it.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) {
            if (it->path().filename() == ".git" || fs::exists(it->path() / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            files.push_back(it->path());
    }
    return files;
}

std::vector<std::string> quotedIncludes(const fs::path &file)
{
    // Matches quoted includes, with optional whitespace around the hash; angle-bracket includes
    // never match. For `  #  include "a.h"` the capture is a.h.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, kInclude))
            names.push_back(m[1]);
    return names;
}

std::string moduleOf(const fs::path &root, const fs::path &file)
{
    // x/a.h and x/a.cpp both give "x/a", so a header and its source are one node.
    return (fs::relative(file, root).parent_path() / file.stem()).generic_string();
}

using Graph = std::map<std::string, std::set<std::string>>;

// Tarjan's strongly connected components; the ones of more than one module.
std::vector<std::vector<std::string>> circlesOf(const Graph &graph)
{
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> circles;
    int next = 0;
    std::function<void(const std::string &)> visit = [&](const std::string &v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        const auto out = graph.find(v);
        if (out != graph.end()) {
            for (const std::string &w : out->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        // v roots a component only when nothing below it reaches an earlier module still on the
        // stack; otherwise its caller's frame pops it later.
        if (low[v] != index[v])
            return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        // A lone module is never a circle here, because self-includes never become edges.
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            circles.push_back(component);
        }
    };
    for (const auto &node : graph)
        if (!index.count(node.first))
            visit(node.first);
    // Sorted members and a sorted list give a fixed order that the tests compare with ==.
    std::sort(circles.begin(), circles.end());
    return circles;
}

}  // namespace

std::vector<std::vector<std::string>> includeCircles(const fs::path &root)
{
    const std::vector<fs::path> files = sourceFiles(root);
    std::map<std::string, std::vector<fs::path>> byName;
    for (const fs::path &f : files)
        byName[f.filename().string()].push_back(f);

    Graph graph;
    for (const fs::path &file : files) {
        const std::string from = moduleOf(root, file);
        graph[from];
        for (const std::string &name : quotedIncludes(file)) {
            fs::path target = file.parent_path() / name;
            // The tree-wide name lookup is used only when the path relative to the includer does
            // not exist. Two files sharing a name make the include ambiguous, and it is ignored.
            if (!fs::exists(target)) {
                const auto found = byName.find(fs::path(name).filename().string());
                if (found == byName.end() || found->second.size() != 1)
                    continue;   // a system or generated header, or no unique one
                target = found->second.front();
            }
            // canonical folds paths such as x/../y/c.h before the module is taken relative to
            // root.
            const std::string to = moduleOf(root, fs::canonical(target));
            if (to != from)
                graph[from].insert(to);
        }
    }
    return circlesOf(graph);
}

}  // namespace layout
