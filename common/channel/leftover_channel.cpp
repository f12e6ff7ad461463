#include "leftover_channel.h"

#include "channel_layout.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace channel {

int removeLeftover(key_t jobKey)
{
    const int shmid = shmget(jobKey, 0, 0);
    shmid_ds seg{};
    if (shmid >= 0) {
        if (shmctl(shmid, IPC_STAT, &seg) != 0 || seg.shm_segsz != SHM_SIZE)
            return 0;   // another program's object under the same key
        if (seg.shm_nattch != 0)
            return 0;   // still in use: the job is not over for everybody
    }
    int removed = 0;
    const int semid = semget(jobKey, 0, 0);
    semid_ds set{};
    if (semid >= 0 && semctl(semid, 0, IPC_STAT, &set) == 0
        && set.sem_nsems == static_cast<unsigned long>(SEM_COUNT)
        && semctl(semid, 0, IPC_RMID) == 0)
        ++removed;
    if (shmid >= 0 && shmctl(shmid, IPC_RMID, nullptr) == 0)
        ++removed;
    return removed;
}

}  // namespace channel
