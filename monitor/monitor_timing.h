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

// `nominalMs` as scaled in this build (at least 1 ms).
int ms(int nominalMs);

}  // namespace monitor_timing
