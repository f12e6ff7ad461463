#include "channel.h"

#include <sys/sem.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace channel {

namespace {

int *valueField(ShmLayout *shm, int type)
{
    switch (type) {
    case ITEM_SIZE: return &shm->size;
    case ITEM_COPIES: return &shm->copies;
    default: return &shm->pagescount;
    }
}

int attachShm(Channel &ch, const char *tag, key_t key)
{
    ch.shmid = createshm(key, SHM_SIZE, tag);
    if (ch.shmid < 0)
        return -2;
    void *addr = attachshm(ch.shmid, tag);
    if (!addr)
        return -3;
    ch.shm_send_receve = static_cast<ShmLayout *>(addr);
    return 1;
}

void logUseless(const char *tag)
{
    std::fprintf(stderr, "DEBUG: %s get the useless value, return the goods to the store\n", tag);
}

// Moves one token of the file-name pair ("return the goods to the store");
// the file-name consumer puts back whatever it cannot use, so the counts
// stay usable.
void returnGoods(Channel &ch, const char *tag)
{
    if (waitSem(ch.semid, SEM_NAMES_FREE, tag) == 0)
        sigSem(ch.semid, SEM_NAMES_READY, tag);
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
    std::memset(ch.shm_send_receve, 0, SHM_SIZE);
    // All values in one call: until it lands every semaphore is 0, so the
    // other side blocks instead of seeing half an initialisation.
    if (setall(ch.semid, SEM_INITIAL, tag) < 0)
        return -1;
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
    if (waitSem(ch.semid, p.free, tag) < 0)
        return -1;
    if (waitSem(ch.semid, SEM_LOCK, tag) < 0) {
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
    if (waitSem(ch.semid, p.ready, tag) < 0)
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
    if (waitSem(ch.semid, SEM_NAMES_READY, tag) < 0)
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
        logUseless(tag);
        returnGoods(ch, tag);
        ch.buffer[0] = '\0';
    } else {
        std::memset(slot, 0, BUFSIZE);
        shm->readPoint = (shm->readPoint + 1) % N_BUFFER;
    }
    sigSem(ch.semid, SEM_LOCK, tag);
    sigSem(ch.semid, SEM_NAMES_FREE, tag);
    return ch.buffer;
}

bool usable(const char *text)
{
    return text && text[0] && std::strcmp(text, " ") != 0 && std::strcmp(text, "0") != 0;
}

}  // namespace channel
