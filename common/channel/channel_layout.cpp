/*
 * Item types' free and ready semaphore pairs, and page numbers read from the tail of a plane file
 * name, for the channel's produce and consume.
 */
#include "channel_layout.h"

#include <cstring>

namespace channel {

bool pairOf(int type, SemaphorePair &pair)
{
    switch (type) {
    case ITEM_SIZE: pair = {SEM_SIZE_FREE, SEM_SIZE_READY}; return true;
    case ITEM_COPIES: pair = {SEM_COPIES_FREE, SEM_COPIES_READY}; return true;
    case ITEM_FILENAME: pair = {SEM_NAMES_FREE, SEM_NAMES_READY}; return true;
    case ITEM_PAGESCOUNT: pair = {SEM_PAGES_FREE, SEM_PAGES_READY}; return true;
    default: return false;
    }
}

int getpageNumber(const char *name)
{
    size_t len = std::strlen(name);
    const char *p = name + (len > 10 ? len - 10 : 0);
    long long n = 0;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p - '0');
            // A number past a billion gives 0, which callers take as no page, so the int cast
            // never overflows.
            if (n > 1000000000)
                return 0;
        }
    }
    return static_cast<int>(n);
}

}  // namespace channel
