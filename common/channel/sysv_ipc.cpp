#include "sysv_ipc.h"

#include "clock.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace channel {

namespace {

union semun {
    int val;
    semid_ds *buf;
    unsigned short *array;
};

void logFailure(const char *tag, const char *what)
{
    int err = errno;
    std::fprintf(stderr, "DEBUG: %s %s failed: errno=%d %s\n", tag, what, err, std::strerror(err));
    errno = err;
}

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
        logFailure(tag, what);
        return -1;
    }
}

}  // namespace

int createsem(key_t key, int count, const char *tag)
{
    int id = semget(key, count, IPC_CREAT | IPC_EXCL | 0666);
    if (id < 0 && errno != EEXIST)
        logFailure(tag, "createsem");
    return id < 0 ? -1 : id;
}

int opensem(key_t key, const char *tag)
{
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

int setall(int semid, const unsigned short *values, const char *tag)
{
    semun arg{};
    arg.array = const_cast<unsigned short *>(values);   // SETALL only reads it
    if (semctl(semid, 0, SETALL, arg) < 0) {
        logFailure(tag, "setsem (all)");
        return -1;
    }
    return 1;
}

int waitSem(int semid, int number, const char *tag) { return semOp(semid, number, -1, tag, "waitSem"); }

int sigSem(int semid, int number, const char *tag) { return semOp(semid, number, +1, tag, "sigSem"); }

int createshm(key_t key, size_t size, const char *tag)
{
    int id = shmget(key, size, IPC_CREAT | 0666);
    if (id < 0) {
        logFailure(tag, "createshm");
        return -1;
    }
    return id;
}

void *attachshm(int shmid, const char *tag)
{
    void *addr = shmat(shmid, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        logFailure(tag, "shmat");
        return nullptr;
    }
    return addr;
}

int deleteshm(int shmid) { return shmctl(shmid, IPC_RMID, nullptr); }

int deleteSem(int semid)
{
    semun arg{};
    return semctl(semid, 0, IPC_RMID, arg);
}

int unlinkshm(void *addr) { return shmdt(addr); }

}  // namespace channel
