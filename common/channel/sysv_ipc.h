// Thin wrappers of the System V calls that the hand-off channel is made of.
// Failures of the creating and waiting calls are logged ("DEBUG:" on
// standard error) with the caller's tag, errno and its text, and return -1;
// the removal calls return the system call's result and leave the logging to
// their callers.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace channel {

int createsem(key_t key, int count, const char *tag);   // exclusive creation
int opensem(key_t key, const char *tag);                 // an existing set
int setsem(int semid, int number, int value, const char *tag);
int setall(int semid, const unsigned short *values, const char *tag);

// Semaphore operations.  A signal that does not cancel the job does not end
// the wait; when the clock's interrupt check reports a pending cancellation
// the wait gives up (result -1, errno EINTR).  Result 0 otherwise.
int waitSem(int semid, int number, const char *tag);
int sigSem(int semid, int number, const char *tag);
// A wait of at most `seconds` (real time: callers scale it with the clock,
// clock.h; semtimedop with a relative time-out, unlike sem_timedwait
// not bent by libfaketime).  Result 0 when
// the token was taken, 1 when the time is up, -1 on failure as waitSem.
int waitSemFor(int semid, int number, double seconds, const char *tag);
// Takes a token only when one is there: 0 taken, 1 none, -1 failure.
int tryWaitSem(int semid, int number, const char *tag);

// The object at a job's key is one of the channel's own: created by this
// user (or by root), of the channel's shape.  Another user's object, or
// another program's, is never used.
bool isOwnSet(int semid, int count, const char *tag);
bool isOwnSegment(int shmid, size_t size, const char *tag);
// True once the creator of the set has finished its initialisation (it
// ends with a semaphore operation, which stamps the set's operation time).
bool isInitialised(int semid);

int createshm(key_t key, size_t size, const char *tag);  // create or open
void *attachshm(int shmid, const char *tag);             // nullptr on failure
int deleteshm(int shmid);
int deleteSem(int semid);
int unlinkshm(void *addr);

}  // namespace channel
