/*
 * Thin wrappers over the System V semaphore and shared-memory calls that the channel uses: they
 * create, open, check and remove the job's set and segment, and post or take semaphore tokens.
 * Each token operation goes through semOp, which gives every wait one result scheme (0 done, 1 no
 * token in time, -1 failure) and restarts waits broken by signals that do not cancel the job.
 * Failures write a DEBUG line on standard error with errno kept, so callers can still test it.
 */
#include "sysv_ipc.h"

#include "clock.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace channel {

namespace {

// The caller must define this union for semctl's fourth argument; its three members match SETVAL,
// IPC_STAT and SETALL.
union semun {
    int val;
    semid_ds *buf;
    unsigned short *array;
};

void logFailure(const char *tag, const char *what)
{
    // fprintf may change errno, so it is saved and put back and a caller can still look at the
    // cause.
    int err = errno;
    std::fprintf(stderr, "DEBUG: %s %s failed: errno=%d %s\n", tag, what, err, std::strerror(err));
    errno = err;
}

// One semaphore operation; `seconds` < 0 waits without a time limit.
// Result 0 done, 1 time up (or no token with IPC_NOWAIT), -1 failure.
int semOp(int semid, int number, int delta, const char *tag, const char *what, double seconds = -1.0,
          short flags = 0)
{
    sembuf op{static_cast<unsigned short>(number), static_cast<short>(delta), flags};
    // The deadline is fixed once, so a wait restarted after EINTR only gets the time that is left.
    const double deadline = morv::clock::now() + (seconds > 0 ? seconds : 0);
    for (;;) {
        int r;
        if (seconds < 0) {
            r = semop(semid, &op, 1);
        } else {
            double left = deadline - morv::clock::now();
            if (left < 0)
                left = 0;
            // Seconds and nanoseconds of the rest: 1.25 s gives {1, 250000000}.
            timespec t{static_cast<time_t>(left), static_cast<long>((left - static_cast<double>(static_cast<time_t>(left))) * 1e9)};
            r = semtimedop(semid, &op, 1, &t);
        }
        if (r == 0)
            return 0;
        // EAGAIN is what both a timed wait that runs out and an IPC_NOWAIT take with no token
        // report.
        if (errno == EAGAIN)
            return 1;
        // A signal that does not cancel the job (SIGCONT, SIGHUP ...) does
        // not end the wait.
        if (errno == EINTR && !morv::clock::interrupted())
            continue;
        logFailure(tag, what);
        return -1;
    }
}

// Creator and owner of an IPC object are this user or root.
bool ownedHere(uid_t cuid, uid_t uid)
{
    const uid_t self = geteuid();
    return (cuid == self || cuid == 0) && (uid == self || uid == 0);
}

}  // namespace

int createsem(key_t key, int count, const char *tag)
{
    // IPC_EXCL makes EEXIST the sign that the other side created the set first; that case is not
    // logged, and errno stays for the caller.
    int id = semget(key, count, IPC_CREAT | IPC_EXCL | 0666);
    if (id < 0 && errno != EEXIST)
        logFailure(tag, "createsem");
    return id < 0 ? -1 : id;
}

int opensem(key_t key, const char *tag)
{
    // ENOENT, meaning no set at the key yet, is an expected outcome and is not logged.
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

int waitSemFor(int semid, int number, double seconds, const char *tag)
{
    // A negative time becomes 0, an immediate look, since semOp would take a negative one as no
    // limit.
    return semOp(semid, number, -1, tag, "waitSem", seconds < 0 ? 0 : seconds);
}

int tryWaitSem(int semid, int number, const char *tag)
{
    return semOp(semid, number, -1, tag, "waitSem", -1.0, IPC_NOWAIT);
}

bool isOwnSet(int semid, int count, const char *tag)
{
    semid_ds ds{};
    semun arg{};
    arg.buf = &ds;
    if (semctl(semid, 0, IPC_STAT, arg) < 0) {
        logFailure(tag, "semaphore set status");
        return false;
    }
    if (ds.sem_nsems != static_cast<unsigned long>(count) || !ownedHere(ds.sem_perm.cuid, ds.sem_perm.uid)) {
        std::fprintf(stderr, "DEBUG: %s the semaphore set at the job's key is not this job's channel (%lu semaphores, "
                             "creator %u, owner %u)\n", tag, static_cast<unsigned long>(ds.sem_nsems),
                     static_cast<unsigned>(ds.sem_perm.cuid), static_cast<unsigned>(ds.sem_perm.uid));
        return false;
    }
    return true;
}

bool isOwnSegment(int shmid, size_t size, const char *tag)
{
    shmid_ds ds{};
    if (shmctl(shmid, IPC_STAT, &ds) < 0) {
        logFailure(tag, "shared memory status");
        return false;
    }
    if (ds.shm_segsz != size || !ownedHere(ds.shm_perm.cuid, ds.shm_perm.uid)) {
        std::fprintf(stderr, "DEBUG: %s the shared memory at the job's key is not this job's channel (%zu bytes, "
                             "creator %u, owner %u)\n", tag, static_cast<size_t>(ds.shm_segsz),
                     static_cast<unsigned>(ds.shm_perm.cuid), static_cast<unsigned>(ds.shm_perm.uid));
        return false;
    }
    return true;
}

bool isInitialised(int semid)
{
    semid_ds ds{};
    semun arg{};
    arg.buf = &ds;
    // sem_otime stays 0 until the first semop on the set, and SETALL does not set it, so the
    // creator's first sigSem marks the set ready.
    return semctl(semid, 0, IPC_STAT, arg) == 0 && ds.sem_otime != 0;
}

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
    // shmat reports failure as (void *)-1, not as a null pointer.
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
