/*
 * Scales nominal timings by the build's clock scale.
 */
#include "monitor_timing.h"

#include "clock.h"

namespace monitor_timing {

int ms(int nominalMs)
{
    const int scaled = static_cast<int>(nominalMs * morv::clock::scale());
    // Example: 100 ms at scale 0.001 gives 0, raised to 1.
    return scaled < 1 ? 1 : scaled;
}

long long flagFileLockPauseMicros()
{
    constexpr double kFloorMicros = 500;
    // At scale 0.01 the floor is 50000 nominal µs, above 5000, so the pause scales to 0.5 ms.
    const double floorNominal = kFloorMicros / morv::clock::scale();
    return kFlagFileLockPauseMicros > floorNominal ? kFlagFileLockPauseMicros
                                                   : static_cast<long long>(floorNominal);
}

}  // namespace monitor_timing
