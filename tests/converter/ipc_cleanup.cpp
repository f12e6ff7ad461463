/*
 * Finds the semaphore set and the shared-memory segment under a System V key without creating
 * either, and removes each one that exists.
 */
#include "ipc_cleanup.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace testutil {

void removeChannel(int jobKey)
{
    const int semid = semget(jobKey, 0, 0);
    if (semid >= 0)
        semctl(semid, 0, IPC_RMID);
    const int shmid = shmget(jobKey, 0, 0);
    if (shmid >= 0)
        shmctl(shmid, IPC_RMID, nullptr);
}

}  // namespace testutil
