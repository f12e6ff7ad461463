// Page hand-off channel between the raster converter (producer) and the
// filter (consumer) of one job: opening, the two sides' operations and the
// tear-down.  The format itself is in channel_layout.h, the System V calls
// in sysv_ipc.h.
#pragma once

#include "channel_layout.h"
#include "sysv_ipc.h"

#include <sys/types.h>

namespace channel {

// One open channel.  The filter keeps its process-wide one (semid, shmid,
// shm_send_receve); the converter and the tests keep their own.
struct Channel {
    int semid = -1;
    int shmid = -1;
    ShmLayout *shm_send_receve = nullptr;
    char buffer[BUFSIZE] = {};   // result of consume / consume_jid
    // Optional: true once the other side is gone for good.  When set, the
    // waits for a token look at it every half second (clock.h scale) and
    // end when the other side is gone: the consumer's once nothing it
    // posted is waiting, the producer's at once.  `peerLost` then tells
    // that reason for an empty text or a failed post.
    bool (*peerGone)() = nullptr;
    bool peerLost = false;
};

// Opening.  initsender_jid creates the set exclusively and initialises it;
// when the set is already there it attaches instead, so either side may
// start first without resetting what the other posted.  initreceiver_jid
// only attaches to an existing set, and only to one of this user's (or
// root's) of the channel's shape, once its initialisation is complete.
// Result 1; -1 set, -2 segment (missing, foreign or of another size), -3
// attach, -4 a set at the key that is not a channel of this user, -5 a set
// whose initialisation never finished.  A failed initsender_jid leaves
// nothing behind that it made.
int initsender_jid(Channel &ch, const char *tag, key_t key);
int initreceiver_jid(Channel &ch, const char *tag, key_t key);

// Detach and remove both objects; failures write a log line.  The handles
// are cleared, so a second call does nothing.
void teardown(Channel &ch, const char *tag);

// True while the channel of `key` is there (its semaphore set exists): the
// filter removes it at the end of its job.
bool present(key_t key);

// Producer: post a value (types 1, 2, 4: decimal text) or a file name (type
// 3: a black-plane path or "convert-end").  Result 0, or -1 when a wait
// failed (the channel was removed, the wait was cancelled, or the consumer
// is gone: `peerLost`).
int produce(Channel &ch, const char *value, int type, const char *tag);

// Consumer: types 1, 2, 4.  Returns the value as text, or "" for a useless
// value (0) or a failed wait.
const char *consume(Channel &ch, int type, const char *tag);
// Consumer: type 3.  Returns the expected name or "convert-end" from the
// expected page's slot, or "" when the slot holds something else.
const char *consume_jid(Channel &ch, int type, const char *expected, const char *tag);

// A text of consume or consume_jid that the consumer can use: not empty, not
// " " and not "0".  The consumer asks again after any other.
bool usable(const char *text);

}  // namespace channel
