// Page hand-off channel between the raster converter (producer) and the
// filter (consumer): one System V semaphore set of 9 and one shared-memory
// segment of 50020 bytes, both keyed by the CUPS job id.
//
// Shared-memory layout (native int, little-endian):
//   0 writePoint, 4 readPoint, 8 copies, 12 pagescount, 16 size,
//   20 .. 50019: 500 file-name slots of 100 bytes (NUL-terminated path of a
//   finished black-plane file, or "convert-end"; an empty slot is all zero).
// Semaphores: 0 free name slots (500), 1 names ready (0), 2 lock (1),
//   3/4 copies free/ready (1/0), 5/6 page size free/ready (1/0),
//   7/8 pages count free/ready (1/0).
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace channel {

constexpr int N_BUFFER = 500;
constexpr int BUFSIZE = 100;
constexpr int SEM_COUNT = 9;
constexpr size_t SHM_SIZE = 20 + static_cast<size_t>(N_BUFFER) * BUFSIZE;  // 50020

// Item types.
constexpr int ITEM_SIZE = 1;
constexpr int ITEM_COPIES = 2;
constexpr int ITEM_FILENAME = 3;
constexpr int ITEM_PAGESCOUNT = 4;

constexpr const char *CONVERT_END = "convert-end";

struct ShmLayout {
    int writePoint;
    int readPoint;
    int copies;
    int pagescount;
    int size;
    char slots[N_BUFFER][BUFSIZE];
};
static_assert(sizeof(ShmLayout) == SHM_SIZE, "channel layout is a cross-process format");

// One open channel.  The filter keeps its process-wide one (semid, shmid,
// shm_send_receve); the converter and the tests keep their own.
struct Channel {
    int semid = -1;
    int shmid = -1;
    ShmLayout *shm_send_receve = nullptr;
    char buffer[BUFSIZE] = {};   // result of consume / consume_jid
};

// System V wrappers.  Failures are logged with the caller's tag, errno and
// its text, and return -1.  Waits give up (result -1, errno EINTR) when the
// clock's interrupt check reports a pending cancellation.
int createsem(key_t key, int count, const char *tag);   // exclusive creation
int opensem(key_t key, const char *tag);
int setsem(int semid, int number, int value, const char *tag);
int waitSem(int semid, int number, const char *tag);
int sigSem(int semid, int number, const char *tag);
int createshm(key_t key, size_t size, const char *tag);
int deleteshm(int shmid);
int deleteSem(int semid);
int unlinkshm(void *addr);

// Opening.  initsender_jid creates the set exclusively and initialises it;
// when the set is already there it attaches instead, so either side may
// start first without resetting what the other posted.  initreceiver_jid
// only attaches to an existing set.  Result 1; -1 set, -2 segment, -3 attach.
int initsender_jid(Channel &ch, const char *tag, key_t key);
int initreceiver_jid(Channel &ch, const char *tag, key_t key);

// Detach and remove both objects; failures write a log line.  The handles
// are cleared, so a second call does nothing.
void teardown(Channel &ch, const char *tag);

// Producer: post a value (types 1, 2, 4: decimal text) or a file name (type
// 3: a black-plane path or "convert-end").  Result 0, or -1 when a wait
// failed (the channel was removed).
int produce(Channel &ch, const char *value, int type, const char *tag);

// Consumer: types 1, 2, 4.  Returns the value as text, or "" for a useless
// value (0) or a failed wait.
const char *consume(Channel &ch, int type, const char *tag);
// Consumer: type 3.  Returns the expected name or "convert-end" from the
// expected page's slot, or "" when the slot holds something else.
const char *consume_jid(Channel &ch, int type, const char *expected, const char *tag);

// Page number of a plane file name: the decimal digits among its last 10
// characters (".../57-outredelsejbg12.jbg" gives 12, "convert-end" 0).
int getpageNumber(const char *name);

}  // namespace channel
