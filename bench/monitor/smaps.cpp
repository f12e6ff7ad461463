/*
 * Reads a process's /proc smaps file into memory figures summed by mapping name, and prints two
 * such readings side by side. readSmaps files each Rss, Pss, Private_Dirty and Private_Clean line
 * under the name from the header line before it, so all mappings sharing a name add up in one
 * entry, then sums the entries into a total. printMappingsSideBySide joins both readings' names
 * and ranks them by how much more resident memory the first has than the second.
 */
#include "smaps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

namespace benchmem {

Usage &Usage::operator+=(const Usage &o)
{
    rss += o.rss;
    pss += o.pss;
    privateDirty += o.privateDirty;
    privateClean += o.privateClean;
    return *this;
}

namespace {

// A mapping's header line: "start-end perms offset dev inode [name]".
bool isHeader(const std::string &line)
{
    // A header starts with a hex address whose dash comes before the first space; field lines such
    // as "Rss:" fail because their first non-hex character sits at position zero, not at the dash.
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    return dash != std::string::npos && space != std::string::npos && dash < space
           && line.find_first_not_of("0123456789abcdef") == dash;
}

std::string mappingName(const std::string &header)
{
    // The name starts after the fifth field.
    size_t at = 0;
    // Each step skips leading spaces, then moves to the next space; a line that ends within the
    // five fields has no name and goes under "[anon]".
    for (int field = 0; field < 5; ++field) {
        at = header.find_first_not_of(' ', at);
        at = at == std::string::npos ? at : header.find(' ', at);
        if (at == std::string::npos)
            return "[anon]";
    }
    at = header.find_first_not_of(' ', at);
    if (at == std::string::npos)
        return "[anon]";
    std::string name = header.substr(at);
    // A file path keeps only its last component, without " (deleted)": "/usr/lib/libc.so.6
    // (deleted)" becomes "libc.so.6". Bracketed names stay whole.
    if (name[0] == '/') {
        const std::string deleted = " (deleted)";
        if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
            name.erase(name.size() - deleted.size());
        name = name.substr(name.rfind('/') + 1);
    }
    return name;
}

long field(const std::string &line, const char *key)
{
    // The number starts right after the key; atol skips the padding and stops at " kB", so "Rss:
    // 1024 kB" gives 1024.
    return std::atol(line.c_str() + std::char_traits<char>::length(key));
}

}  // namespace

Smaps readSmaps(pid_t pid)
{
    Smaps out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    Usage *current = nullptr;
    while (std::getline(in, line)) {
        if (isHeader(line)) {
            // ok becomes true only once a header is read, so a process that has ended leaves ok
            // false.
            current = &out.byMapping[mappingName(line)];
            out.ok = true;
            continue;
        }
        if (!current)
            continue;
        if (line.rfind("Rss:", 0) == 0)
            current->rss += field(line, "Rss:");
        else if (line.rfind("Pss:", 0) == 0)
            current->pss += field(line, "Pss:");
        else if (line.rfind("Private_Dirty:", 0) == 0)
            current->privateDirty += field(line, "Private_Dirty:");
        else if (line.rfind("Private_Clean:", 0) == 0)
            current->privateClean += field(line, "Private_Clean:");
    }
    for (const auto &m : out.byMapping)
        out.total += m.second;
    return out;
}

void printMappingsSideBySide(const Smaps &a, const char *aName, const Smaps &b, const char *bName, int rows)
{
    std::set<std::string> names;
    for (const auto &m : a.byMapping)
        names.insert(m.first);
    for (const auto &m : b.byMapping)
        names.insert(m.first);
    struct Row {
        std::string name;
        Usage a, b;
    };
    std::vector<Row> table;
    for (const std::string &n : names) {
        Row r{n, {}, {}};
        if (auto it = a.byMapping.find(n); it != a.byMapping.end())
            r.a = it->second;
        if (auto it = b.byMapping.find(n); it != b.byMapping.end())
            r.b = it->second;
        // Names with no resident memory on either side are left out.
        if (r.a.rss || r.b.rss)
            table.push_back(r);
    }
    std::sort(table.begin(), table.end(), [](const Row &x, const Row &y) {
        return x.a.rss - x.b.rss > y.a.rss - y.b.rss;
    });
    std::printf("  %-34s %21s   %21s\n", "mapping (KiB)", aName, bName);
    std::printf("  %-34s %10s %10s   %10s %10s\n", "", "resident", "priv.dirty", "resident", "priv.dirty");
    // The total row below still counts every mapping, including rows cut off here.
    for (int i = 0; i < rows && i < static_cast<int>(table.size()); ++i) {
        const Row &r = table[static_cast<size_t>(i)];
        std::printf("  %-34.34s %10ld %10ld   %10ld %10ld\n", r.name.c_str(), r.a.rss, r.a.privateDirty, r.b.rss,
                    r.b.privateDirty);
    }
    std::printf("  %-34s %10ld %10ld   %10ld %10ld\n", "all mappings", a.total.rss, a.total.privateDirty,
                b.total.rss, b.total.privateDirty);
}

}  // namespace benchmem
