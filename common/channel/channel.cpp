#include "channel.h"

#include "clock.h"

#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace channel {

namespace {

// Pause between two looks at the peer while a wait has a peer check.
constexpr double kPeerCheckSeconds = 0.5;

int *valueField(ShmLayout *shm, int type)
{
    switch (type) {
    case ITEM_SIZE: return &shm->size;
    case ITEM_COPIES: return &shm->copies;
    default: return &shm->pagescount;
    }
}

// How long the side that finds the set waits for its creator to finish the
// initialisation (the creator needs microseconds; a set that stays
// unfinished was left by a creator that failed or died).
constexpr double kInitialisationWaitSeconds = 2.0;

// Attaches the job's segment, creating it when there is none.  `created`
// tells the caller whether a failure must remove it again.
int attachShm(Channel &ch, const char *tag, key_t key, bool &created)
{
    created = false;
    int id = shmget(key, 0, 0);
    if (id < 0) {
        id = createshm(key, SHM_SIZE, tag);
        if (id < 0)
            return -2;
        created = true;
    }
    if (!isOwnSegment(id, SHM_SIZE, tag))
        return -2;
    void *addr = attachshm(id, tag);
    if (!addr)
        return -3;
    ch.shmid = id;
    ch.shm_send_receve = static_cast<ShmLayout *>(addr);
    return 1;
}

void logUseless(const char *tag)
{
    std::fprintf(stderr, "DEBUG: %s get the useless value, return the goods to the store\n", tag);
}

// Moves one token of the file-name pair ("return the goods to the store");
// the file-name consumer puts back whatever it cannot use, so the counts
// stay usable.  Only a free token that is there is moved: this runs with the
// lock held, where a wait could never end.
void returnGoods(Channel &ch, const char *tag)
{
    if (tryWaitSem(ch.semid, SEM_NAMES_FREE, tag) == 0)
        sigSem(ch.semid, SEM_NAMES_READY, tag);
}

// Waits for a token of `number`.  Without a peer check it waits as long as
// it takes; with one the wait is cut into short timed waits.  Once the peer
// is gone the consumer still takes a token that is already there (what the
// peer posted before it went); the producer takes none (`takeLeft` false):
// nobody would read what it posts.
int waitToken(Channel &ch, int number, const char *tag, bool takeLeft = true)
{
    ch.peerLost = false;
    if (!ch.peerGone)
        return waitSem(ch.semid, number, tag);
    for (;;) {
        const bool gone = ch.peerGone();   // before the look: what it posted is there
        int r = gone ? (takeLeft ? tryWaitSem(ch.semid, number, tag) : 1)
                     : waitSemFor(ch.semid, number, morv::clock::timeout(kPeerCheckSeconds), tag);
        if (r != 1)
            return r;
        if (gone) {
            ch.peerLost = true;
            return -1;
        }
    }
}

void produce_send(ShmLayout *shm, const char *value, int type)
{
    if (type != ITEM_FILENAME) {
        *valueField(shm, type) = std::atoi(value);
        return;
    }
    int page = getpageNumber(value);
    if (page > 0)
        shm->writePoint = slotOfPage(page);
    else
        shm->writePoint = (shm->writePoint + 1) % N_BUFFER;
    std::memset(shm->slots[shm->writePoint], 0, BUFSIZE);
    std::strncpy(shm->slots[shm->writePoint], value, BUFSIZE - 1);
}

}  // namespace

int initreceiver_jid(Channel &ch, const char *tag, key_t key)
{
    const int id = opensem(key, tag);
    if (id < 0)
        return -1;
    if (!isOwnSet(id, SEM_COUNT, tag))
        return -4;
    const double until = morv::clock::now() + morv::clock::timeout(kInitialisationWaitSeconds, 0.2);
    while (!isInitialised(id)) {
        if (morv::clock::now() > until) {
            std::fprintf(stderr, "DEBUG: %s the semaphore set of the job was never initialised\n", tag);
            return -5;
        }
        if (!morv::clock::sleepMillis(5))
            return -1;   // cancelled
    }
    bool created = false;
    const int r = attachShm(ch, tag, key, created);
    if (r != 1)
        return r;
    ch.semid = id;
    return 1;
}

int initsender_jid(Channel &ch, const char *tag, key_t key)
{
    const int id = createsem(key, SEM_COUNT, tag);
    if (id < 0) {
        // Already there: the other side was first; attach without resetting
        // anything it may have posted.
        if (errno == EEXIST)
            return initreceiver_jid(ch, tag, key);
        return -1;
    }
    // From here on a failure removes what this call made: nobody is left a
    // half-made channel to wait on.
    bool created = false;
    int r = attachShm(ch, tag, key, created);
    if (r == 1) {
        std::memset(ch.shm_send_receve, 0, SHM_SIZE);
        // All values in one call, the lock still taken: until the lock is
        // given (the operation that stamps the set as initialised) the
        // other side can do nothing with the set.
        unsigned short initial[SEM_COUNT];
        std::memcpy(initial, SEM_INITIAL, sizeof initial);
        initial[SEM_LOCK] = 0;
        if (setall(id, initial, tag) < 0 || sigSem(id, SEM_LOCK, tag) < 0)
            r = -1;
    }
    if (r != 1) {
        if (ch.shm_send_receve) {
            unlinkshm(ch.shm_send_receve);
            ch.shm_send_receve = nullptr;
        }
        if (created && ch.shmid >= 0)
            deleteshm(ch.shmid);
        else if (created)
            deleteshm(shmget(key, 0, 0));
        ch.shmid = -1;
        deleteSem(id);
        return r;
    }
    ch.semid = id;
    return 1;
}

void teardown(Channel &ch, const char *tag)
{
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

bool present(key_t key)
{
    return semget(key, 0, 0) >= 0;
}

int produce(Channel &ch, const char *value, int type, const char *tag)
{
    SemaphorePair p{};
    if (!ch.shm_send_receve || !pairOf(type, p))
        return -1;
    if (waitToken(ch, p.free, tag, false) < 0)
        return -1;
    // A consumer that died holding the lock would keep it for ever.
    if (waitToken(ch, SEM_LOCK, tag, false) < 0) {
        sigSem(ch.semid, p.free, tag);
        return -1;
    }
    produce_send(ch.shm_send_receve, value, type);
    sigSem(ch.semid, SEM_LOCK, tag);
    sigSem(ch.semid, p.ready, tag);
    return 0;
}

const char *consume(Channel &ch, int type, const char *tag)
{
    ch.buffer[0] = '\0';
    SemaphorePair p{};
    if (!ch.shm_send_receve || !pairOf(type, p) || type == ITEM_FILENAME)
        return ch.buffer;
    if (waitToken(ch, p.ready, tag) < 0)
        return ch.buffer;
    if (waitSem(ch.semid, SEM_LOCK, tag) < 0) {
        sigSem(ch.semid, p.ready, tag);  // the value stays for the next call
        return ch.buffer;
    }
    int *field = valueField(ch.shm_send_receve, type);
    std::snprintf(ch.buffer, sizeof ch.buffer, "%d", *field);
    if (*field != 0) {
        *field = 0;
    } else {
        logUseless(tag);
        returnGoods(ch, tag);
        ch.buffer[0] = '\0';
    }
    sigSem(ch.semid, SEM_LOCK, tag);
    sigSem(ch.semid, p.free, tag);
    return ch.buffer;
}

const char *consume_jid(Channel &ch, int type, const char *expected, const char *tag)
{
    ch.buffer[0] = '\0';
    if (!ch.shm_send_receve || type != ITEM_FILENAME)
        return ch.buffer;
    if (waitToken(ch, SEM_NAMES_READY, tag) < 0)
        return ch.buffer;
    if (waitSem(ch.semid, SEM_LOCK, tag) < 0) {
        sigSem(ch.semid, SEM_NAMES_READY, tag);
        return ch.buffer;
    }
    ShmLayout *shm = ch.shm_send_receve;
    int page = getpageNumber(expected);
    if (page > 0)
        shm->readPoint = slotOfPage(page);
    if (shm->readPoint < 0 || shm->readPoint >= N_BUFFER)
        shm->readPoint = 0;
    char *slot = shm->slots[shm->readPoint];
    std::memcpy(ch.buffer, slot, BUFSIZE);
    ch.buffer[BUFSIZE - 1] = '\0';
    size_t len = std::strlen(ch.buffer);
    bool wanted = std::strcmp(ch.buffer, expected) == 0 || std::strcmp(ch.buffer, CONVERT_END) == 0;
    if (len <= 1 || !wanted) {
        // The name token goes back to the store: the counts are as before
        // this call (the same as taking a free token and giving it back,
        // without a wait under the lock).
        logUseless(tag);
        ch.buffer[0] = '\0';
        sigSem(ch.semid, SEM_NAMES_READY, tag);
        sigSem(ch.semid, SEM_LOCK, tag);
        return ch.buffer;
    }
    std::memset(slot, 0, BUFSIZE);
    shm->readPoint = (shm->readPoint + 1) % N_BUFFER;
    sigSem(ch.semid, SEM_LOCK, tag);
    sigSem(ch.semid, SEM_NAMES_FREE, tag);
    return ch.buffer;
}

bool usable(const char *text)
{
    return text && text[0] && std::strcmp(text, " ") != 0 && std::strcmp(text, "0") != 0;
}

}  // namespace channel
