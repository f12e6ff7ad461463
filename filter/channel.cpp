/*
 * Implements the job-keyed System V channel: one semaphore set and one shared segment opened under
 * the same key. produce and consume follow the same order: wait on the item's free or ready
 * semaphore, take lock semaphore 2, touch the segment, release the lock, then post the opposite
 * semaphore. File names go to slots picked by their page number, so the filter can look up the
 * name it expects, while each numeric item has a single int field. When a wait fails part-way, the
 * token already taken is posted back so the counts stay balanced for the other process.
 */
#include "channel.h"

#include "clock.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace channel {

namespace {

// semctl takes this union for SETVAL and SETALL, and the calling program has to declare it itself.
union semun {
    int val;
    semid_ds *buf;
    unsigned short *array;
};

void logFailure(const char *tag, const char *what)
{
    // errno is saved around fprintf, because callers test it afterwards (EEXIST in initsender_jid,
    // EINTR on a wait).
    int err = errno;
    std::fprintf(stderr, "DEBUG: %s %s failed: errno=%d %s\n", tag, what, err, std::strerror(err));
    errno = err;
}

// Free / ready semaphores of an item type.
struct Pair { int free, ready; };
// The numbers follow the semaphore table of channel.h. An unknown type gives false, and produce
// and consume then refuse it before any wait.
bool pairOf(int type, Pair &p)
{
    switch (type) {
    case ITEM_SIZE: p = {5, 6}; return true;
    case ITEM_COPIES: p = {3, 4}; return true;
    case ITEM_FILENAME: p = {0, 1}; return true;
    case ITEM_PAGESCOUNT: p = {7, 8}; return true;
    default: return false;
    }
}

// Any type other than size or copies maps to pagescount; callers reach this only with numeric
// types.
int *valueField(ShmLayout *shm, int type)
{
    switch (type) {
    case ITEM_SIZE: return &shm->size;
    case ITEM_COPIES: return &shm->copies;
    default: return &shm->pagescount;
    }
}

// sem_flg 0: no IPC_NOWAIT and no SEM_UNDO, so the call blocks and a token taken stays taken if
// the process dies.
int semOp(int semid, int number, int delta, const char *tag, const char *what)
{
    sembuf op{static_cast<unsigned short>(number), static_cast<short>(delta), 0};
    for (;;) {
        if (semop(semid, &op, 1) == 0)
            return 0;
        // A signal that does not cancel the job (SIGCONT, SIGHUP ...) does
        // not end the wait.
        if (errno == EINTR && !morv::clock::interrupted())
            continue;
        // Errors other than a plain EINTR end the wait, for example EIDRM once teardown has
        // removed the set.
        logFailure(tag, what);
        return -1;
    }
}

int attachShm(Channel &ch, const char *tag, key_t key)
{
    // The segment uses the semaphores' key with IPC_CREAT, so whichever side comes first creates
    // it. -2 and -3 tell a failed shmget from a failed shmat.
    ch.shmid = createshm(key, SHM_SIZE, tag);
    if (ch.shmid < 0)
        return -2;
    void *addr = shmat(ch.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        logFailure(tag, "shmat");
        return -3;
    }
    ch.shm_send_receve = static_cast<ShmLayout *>(addr);
    return 1;
}

}  // namespace

int createsem(key_t key, int count, const char *tag)
{
    // IPC_EXCL makes creation reveal which side came first; EEXIST is not logged because
    // initsender_jid treats it as the normal path.
    int id = semget(key, count, IPC_CREAT | IPC_EXCL | 0666);
    if (id < 0 && errno != EEXIST)
        logFailure(tag, "createsem");
    return id < 0 ? -1 : id;
}

int opensem(key_t key, const char *tag)
{
    // Count 0 attaches to an existing set of any size. ENOENT, meaning the other side has not
    // started yet, is not logged.
    int id = semget(key, 0, 0666);
    if (id < 0 && errno != ENOENT)
        logFailure(tag, "opensem");
    return id < 0 ? -1 : id;
}

int setsem(int semid, int number, int value, const char *tag)
{
    semun arg{};
    arg.val = value;
    if (semctl(semid, number, SETVAL, arg) < 0) {
        logFailure(tag, "setsem");
        return -1;
    }
    return 1;
}

int waitSem(int semid, int number, const char *tag) { return semOp(semid, number, -1, tag, "waitSem"); }

int sigSem(int semid, int number, const char *tag) { return semOp(semid, number, +1, tag, "sigSem"); }

int createshm(key_t key, size_t size, const char *tag)
{
    // No IPC_EXCL here, so both sides create or attach to the same segment.
    int id = shmget(key, size, IPC_CREAT | 0666);
    if (id < 0) {
        logFailure(tag, "createshm");
        return -1;
    }
    return id;
}

int deleteshm(int shmid) { return shmctl(shmid, IPC_RMID, nullptr); }

int deleteSem(int semid)
{
    semun arg{};
    return semctl(semid, 0, IPC_RMID, arg);
}

int unlinkshm(void *addr) { return shmdt(addr); }

int initreceiver_jid(Channel &ch, const char *tag, key_t key)
{
    ch.semid = opensem(key, tag);
    if (ch.semid < 0)
        return -1;
    return attachShm(ch, tag, key);
}

int initsender_jid(Channel &ch, const char *tag, key_t key)
{
    int id = createsem(key, SEM_COUNT, tag);
    if (id < 0) {
        // Already there: the other side was first; attach without resetting
        // anything it may have posted.
        if (errno == EEXIST)
            return initreceiver_jid(ch, tag, key);
        return -1;
    }
    ch.semid = id;
    int r = attachShm(ch, tag, key);
    if (r != 1)
        return r;
    // Zeroing sets writePoint and readPoint to 0 and makes every slot empty before any semaphore
    // lets the other side in.
    std::memset(ch.shm_send_receve, 0, SHM_SIZE);
    // All values in one call: until it lands every semaphore is 0, so the
    // other side blocks instead of seeing half an initialisation.
    unsigned short init[SEM_COUNT] = {N_BUFFER, 0, 1, 1, 0, 1, 0, 1, 0};
    semun arg{};
    arg.array = init;
    if (semctl(ch.semid, 0, SETALL, arg) < 0) {
        logFailure(tag, "setsem (all)");
        return -1;
    }
    return 1;
}

void teardown(Channel &ch, const char *tag)
{
    // The segment is detached first, then the semaphore set is removed, which ends waits in the
    // other process, and the segment last.
    if (ch.shm_send_receve) {
        if (unlinkshm(ch.shm_send_receve) < 0)
            std::fprintf(stderr, "DEBUG: %s unlinkshm Sem error errno=%d %s\n", tag, errno, std::strerror(errno));
        ch.shm_send_receve = nullptr;
    }
    if (ch.semid >= 0) {
        if (deleteSem(ch.semid) < 0)
            std::fprintf(stderr, "DEBUG: %s delete Sem error errno=%d %s\n", tag, errno, std::strerror(errno));
        ch.semid = -1;
    }
    if (ch.shmid >= 0) {
        if (deleteshm(ch.shmid) < 0)
            std::fprintf(stderr, "DEBUG: %s delete deleteshm error errno=%d %s\n", tag, errno, std::strerror(errno));
        ch.shmid = -1;
    }
}

// Digits are joined across other characters, and only the last 10 characters count, so the job id
// prefix is left out. Above 1e9 the result is 0, which keeps it in int range and makes callers
// fall back to sequential slots.
int getpageNumber(const char *name)
{
    size_t len = std::strlen(name);
    const char *p = name + (len > 10 ? len - 10 : 0);
    long long n = 0;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p - '0');
            if (n > 1000000000)
                return 0;
        }
    }
    return static_cast<int>(n);
}

namespace {

void produce_send(ShmLayout *shm, const char *value, int type)
{
    if (type != ITEM_FILENAME) {
        *valueField(shm, type) = std::atoi(value);
        return;
    }
    // Page P goes to slot (P-1) % 500: page 12 goes to slot 11 and page 501 to slot 0. A name
    // without digits, such as convert-end, takes the slot after writePoint.
    int page = getpageNumber(value);
    if (page > 0)
        shm->writePoint = (page - 1) % N_BUFFER;
    else
        shm->writePoint = (shm->writePoint + 1) % N_BUFFER;
    // The slot is cleared and at most 99 bytes are copied, so a terminator always stays.
    std::memset(shm->slots[shm->writePoint], 0, BUFSIZE);
    std::strncpy(shm->slots[shm->writePoint], value, BUFSIZE - 1);
}

}  // namespace

int produce(Channel &ch, const char *value, int type, const char *tag)
{
    Pair p{};
    if (!ch.shm_send_receve || !pairOf(type, p))
        return -1;
    if (waitSem(ch.semid, p.free, tag) < 0)
        return -1;
    // Without the lock, the free token is given back so the free count does not drift.
    if (waitSem(ch.semid, 2, tag) < 0) {
        sigSem(ch.semid, p.free, tag);
        return -1;
    }
    produce_send(ch.shm_send_receve, value, type);
    // The lock is released before ready is posted, so a woken consumer can take it at once.
    sigSem(ch.semid, 2, tag);
    sigSem(ch.semid, p.ready, tag);
    return 0;
}

const char *consume(Channel &ch, int type, const char *tag)
{
    ch.buffer[0] = '\0';
    Pair p{};
    // File names are refused here; consume_jid is their only reader.
    if (!ch.shm_send_receve || !pairOf(type, p) || type == ITEM_FILENAME)
        return ch.buffer;
    if (waitSem(ch.semid, p.ready, tag) < 0)
        return ch.buffer;
    if (waitSem(ch.semid, 2, tag) < 0) {
        sigSem(ch.semid, p.ready, tag);  // the value stays for the next call
        return ch.buffer;
    }
    int *field = valueField(ch.shm_send_receve, type);
    // The text is taken before the field is reset to 0, which marks the value as consumed.
    std::snprintf(ch.buffer, sizeof ch.buffer, "%d", *field);
    if (*field != 0) {
        *field = 0;
    } else {
        std::fprintf(stderr, "DEBUG: %s get the useless value, return the goods to the store\n", tag);
        // Moves one token of the file-name pair; the file-name consumer puts
        // back whatever it cannot use, so the counts stay usable.
        if (waitSem(ch.semid, 0, tag) == 0)
            sigSem(ch.semid, 1, tag);
        // A 0 value is reported as an empty string, the same as a failed wait.
        ch.buffer[0] = '\0';
    }
    sigSem(ch.semid, 2, tag);
    sigSem(ch.semid, p.free, tag);
    return ch.buffer;
}

const char *consume_jid(Channel &ch, int type, const char *expected, const char *tag)
{
    ch.buffer[0] = '\0';
    if (!ch.shm_send_receve || type != ITEM_FILENAME)
        return ch.buffer;
    if (waitSem(ch.semid, 1, tag) < 0)
        return ch.buffer;
    if (waitSem(ch.semid, 2, tag) < 0) {
        sigSem(ch.semid, 1, tag);
        return ch.buffer;
    }
    ShmLayout *shm = ch.shm_send_receve;
    // The expected name selects its slot with the same mapping as produce_send. A name without
    // digits keeps the current readPoint.
    int page = getpageNumber(expected);
    if (page > 0)
        shm->readPoint = (page - 1) % N_BUFFER;
    // readPoint lives in shared memory, so it is clamped before it is used to index a slot.
    if (shm->readPoint < 0 || shm->readPoint >= N_BUFFER)
        shm->readPoint = 0;
    char *slot = shm->slots[shm->readPoint];
    std::memcpy(ch.buffer, slot, BUFSIZE);
    ch.buffer[BUFSIZE - 1] = '\0';
    size_t len = std::strlen(ch.buffer);
    // Only the expected name or convert-end is taken. A slot holding one character or nothing
    // counts as empty.
    bool wanted = std::strcmp(ch.buffer, expected) == 0 || std::strcmp(ch.buffer, CONVERT_END) == 0;
    if (len <= 1 || !wanted) {
        std::fprintf(stderr, "DEBUG: %s get the useless value, return the goods to the store\n", tag);
        // Moving a token from free to ready, together with the free post below, leaves the free
        // count unchanged and puts back the ready token taken above, so the name is offered again
        // on the next call.
        if (waitSem(ch.semid, 0, tag) == 0)
            sigSem(ch.semid, 1, tag);
        ch.buffer[0] = '\0';
    } else {
        // An accepted slot is cleared, and readPoint moves on so that a digitless expected name
        // reads the following slot.
        std::memset(slot, 0, BUFSIZE);
        shm->readPoint = (shm->readPoint + 1) % N_BUFFER;
    }
    sigSem(ch.semid, 2, tag);
    sigSem(ch.semid, 0, tag);
    return ch.buffer;
}

}  // namespace channel
