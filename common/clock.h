// The one clock of the printer dialogue: every pause and every time-out goes
// through here.  Shipped builds wait for real.  Builds with test seams read
// MORV_TIME_SCALE (a factor such as 0.001) so that tests run the same
// dialogue without waiting seconds for it.
#pragma once

namespace morv::clock {

// Scale factor in force (1.0 unless a test set one).
double scale();

// Sleep for the given time.  Signals do not shorten the pause unless the
// interrupt check (below) reports that the wait must end; the result is false
// in that case.
bool sleepMicros(long long micros);
inline bool sleepMillis(long long ms) { return sleepMicros(ms * 1000); }
inline bool sleepSeconds(double s) { return sleepMicros(static_cast<long long>(s * 1e6)); }

// Waits until the monotonic time `deadline` (seconds, see now()), a time
// already on this clock's scale; ended early like sleepMicros.
bool sleepUntil(double deadline);

// A read or wait time-out of `seconds`, scaled like the pauses but never
// below `floorSeconds`.
double timeout(double seconds, double floorSeconds = 0.002);

// Sum of the pauses asked for so far, before any scaling (seconds): what
// the dialogue itself mandates, for comparing with the time a job took.
double pausesAsked();

// Monotonic time in seconds.
double now();

// Predicate consulted when a pause is interrupted by a signal; returning true
// ends the pause early.  Used by the filter for its cancellation.
void setInterruptCheck(bool (*check)());
bool interrupted();

}  // namespace morv::clock
