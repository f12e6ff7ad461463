// Timers and waits of the monitor.  The shipped program uses the figures as
// they stand; builds with test seams scale them by MORV_TIME_SCALE (see
// common/clock.h) so that tests run the same loop without waiting seconds.
#pragma once

namespace monitor_timing {

constexpr int kStatusPollMs = 6000;
constexpr int kWindowStartMs = 13000;
constexpr int kWindowNoticeMs = 4000;
constexpr int kWindowWarningMs = 14000;
constexpr int kWindowErrorMs = 600000;
constexpr int kTrayWaitMs = 4000;
constexpr int kTrayWaits = 3;
constexpr int kTrayWaitSliceMs = 100;
constexpr int kDisconnectWaitMs = 30000;

// The duplex flag file's lock, taken on the GUI thread: a filter holds it
// for the moment of one rewrite of a small file, so a few short tries ride
// that out (some 50 ms at most); a lock held longer is somebody else's, and
// the window does not wait for it (see duplex_flag_file.h).
constexpr int kFlagFileLockTries = 10;
constexpr long long kFlagFileLockPauseMicros = 5000;
// The pause between two tries, for the dialogue clock (which scales it):
// never below 0.5 ms once scaled, so that a fast test clock still waits out
// a filter's rewrite on a busy machine.
long long flagFileLockPauseMicros();

// `nominalMs` as scaled in this build (at least 1 ms).
int ms(int nominalMs);

}  // namespace monitor_timing
