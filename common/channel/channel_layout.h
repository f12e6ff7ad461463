// The page hand-off channel as a cross-process format: what the raster
// converter (producer) and the filter (consumer) of one job agree on.  One
// System V semaphore set of 9 and one shared-memory segment of 50020 bytes,
// both keyed by the CUPS job id.
//
// Shared-memory layout (native int, little-endian):
//   0 writePoint, 4 readPoint, 8 copies, 12 pagescount, 16 size,
//   20 .. 50019: 500 file-name slots of 100 bytes (NUL-terminated path of a
//   finished black-plane file, or "convert-end"; an empty slot is all zero).
#pragma once

#include <cstddef>

namespace channel {

constexpr int N_BUFFER = 500;
constexpr int BUFSIZE = 100;
constexpr size_t SHM_SIZE = 20 + static_cast<size_t>(N_BUFFER) * BUFSIZE;  // 50020

struct ShmLayout {
    int writePoint;
    int readPoint;
    int copies;
    int pagescount;
    int size;
    char slots[N_BUFFER][BUFSIZE];
};
static_assert(sizeof(ShmLayout) == SHM_SIZE, "channel layout is a cross-process format");

// The semaphores of the set, with their initial values.
enum Semaphore : unsigned short {
    SEM_NAMES_FREE = 0,       // 500: free file-name slots
    SEM_NAMES_READY = 1,      // 0: file names ready
    SEM_LOCK = 2,             // 1: lock on the shared memory
    SEM_COPIES_FREE = 3,      // 1
    SEM_COPIES_READY = 4,     // 0
    SEM_SIZE_FREE = 5,        // 1: page size value
    SEM_SIZE_READY = 6,       // 0
    SEM_PAGES_FREE = 7,       // 1: pages count value
    SEM_PAGES_READY = 8,      // 0
};
constexpr int SEM_COUNT = 9;
constexpr unsigned short SEM_INITIAL[SEM_COUNT] = {N_BUFFER, 0, 1, 1, 0, 1, 0, 1, 0};

// Item types; each has a free / ready pair of semaphores.
constexpr int ITEM_SIZE = 1;
constexpr int ITEM_COPIES = 2;
constexpr int ITEM_FILENAME = 3;
constexpr int ITEM_PAGESCOUNT = 4;

struct SemaphorePair { Semaphore free, ready; };
// False for a type that is none of the four.
bool pairOf(int type, SemaphorePair &pair);

// The producer's last name of a job.
constexpr const char *CONVERT_END = "convert-end";

// Page number of a plane file name: the decimal digits among its last 10
// characters (".../57-outredelsejbg12.jbg" gives 12, "convert-end" 0).
int getpageNumber(const char *name);

// The slot of page `page` (from 1): page 501 shares slot 0 with page 1.
inline int slotOfPage(int page) { return (page - 1) % N_BUFFER; }

}  // namespace channel
