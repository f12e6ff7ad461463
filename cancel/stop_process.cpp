#include "stop_process.h"

#include <signal.h>
#include <time.h>

namespace canceljob {

namespace {

constexpr int kPollMillis = 10;

void sleepMillis(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

bool waitGone(const jobfiles::ProcessRecord &record, int millis)
{
    for (int waited = 0; waited < millis; waited += kPollMillis) {
        if (!jobfiles::isRunning(record))
            return true;
        sleepMillis(kPollMillis);
    }
    return !jobfiles::isRunning(record);
}

}  // namespace

bool stopProcess(const jobfiles::ProcessRecord &record, int graceMillis)
{
    // The start time is checked right before each signal: a process id that
    // has been given to another process since the record was made is left
    // alone.
    for (const int sig : {SIGTERM, SIGKILL}) {
        if (!jobfiles::isRunning(record))
            return true;
        kill(record.pid, sig);
        if (waitGone(record, graceMillis))
            return true;
    }
    return false;
}

}  // namespace canceljob
