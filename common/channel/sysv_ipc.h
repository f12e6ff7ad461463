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

int createshm(key_t key, size_t size, const char *tag);  // create or open
void *attachshm(int shmid, const char *tag);             // nullptr on failure
int deleteshm(int shmid);
int deleteSem(int semid);
int unlinkshm(void *addr);

}  // namespace channel
