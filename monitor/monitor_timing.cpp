#include "monitor_timing.h"

#include "clock.h"

namespace monitor_timing {

int ms(int nominalMs)
{
    const int scaled = static_cast<int>(nominalMs * morv::clock::scale());
    return scaled < 1 ? 1 : scaled;
}

}  // namespace monitor_timing
