/*
 * Implements the dialogue's clock: a scale factor read once, monotonic time, and pauses that
 * resume after signals until the registered interrupt check ends them. sleepMicros adds each
 * positive pause to g_askedMicros before scaling it.
 */
#include "clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace morv::clock {

namespace {
bool (*g_check)() = nullptr;
long long g_askedMicros = 0;

double readScale()
{
#ifdef MORV_TEST_SEAMS
    if (const char *s = std::getenv("MORV_TIME_SCALE")) {
        char *end = nullptr;
        double v = std::strtod(s, &end);
        // Text without a number, or a value outside (0, 1], is ignored, so a test can only shorten
        // waits.
        if (end != s && v > 0.0 && v <= 1.0)
            return v;
    }
#endif
    return 1.0;
}
}  // namespace

double scale()
{
    // Read on the first call only; a later change of the environment has no effect.
    static const double s = readScale();
    return s;
}

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void setInterruptCheck(bool (*check)()) { g_check = check; }

bool interrupted() { return g_check && g_check(); }

double pausesAsked() { return static_cast<double>(g_askedMicros) / 1e6; }

bool sleepMicros(long long micros)
{
    if (micros > 0)
        g_askedMicros += micros;
    // A zero or negative pause does not sleep, but it still reports a pending cancellation.
    if (micros <= 0)
        return !interrupted();
    long long scaled = static_cast<long long>(static_cast<double>(micros) * scale());
    // A short pause on a small scale rounds to zero: 500 µs at 0.001 gives 0.5, cut to 0, raised
    // to 1 µs.
    if (scaled < 1)
        scaled = 1;
    timespec req{static_cast<time_t>(scaled / 1000000), static_cast<long>((scaled % 1000000) * 1000)};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0) {
        if (errno != EINTR)
            break;
        if (interrupted())
            return false;
        req = rem;
    }
    return !interrupted();
}

bool sleepUntil(double deadline)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline);
    until.tv_nsec = static_cast<long>((deadline - static_cast<double>(until.tv_sec)) * 1e9);
    // clock_nanosleep returns the error number instead of setting errno; with TIMER_ABSTIME the
    // same deadline is simply reused after a signal.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        if (interrupted())
            return false;
    }
    return !interrupted();
}

double timeout(double seconds, double floorSeconds)
{
    double t = seconds * scale();
    return t < floorSeconds ? floorSeconds : t;
}

}  // namespace morv::clock
