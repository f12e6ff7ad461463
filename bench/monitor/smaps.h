// Memory of a running process as /proc/<pid>/smaps tells it, in KiB, in all
// and by mapping: the file a mapping comes from (its base name, so that one
// library's text, data and relocation pages make one entry), or the kernel's
// name of an anonymous one ("[heap]", "[stack]"; "[anon]" for the rest).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace benchmem {

struct Usage {
    long rss = 0;            // resident, shared pages counted in full
    long pss = 0;            // proportional: shared pages divided among their users
    long privateDirty = 0;   // written by this process only: its own memory
    long privateClean = 0;

    Usage &operator+=(const Usage &o);
};

struct Smaps {
    bool ok = false;
    Usage total;
    std::map<std::string, Usage> byMapping;
};

Smaps readSmaps(pid_t pid);

// The mappings in which `a` has the most resident memory beyond `b`, side by
// side, `rows` of them, on standard output.
void printMappingsSideBySide(const Smaps &a, const char *aName, const Smaps &b, const char *bName, int rows);

}  // namespace benchmem
