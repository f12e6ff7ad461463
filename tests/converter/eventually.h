// Waits for something another thread or process brings about (the emulated
// kernel side learning of a closed device, a scheduler's job ending, a file
// written by a filter).
#pragma once

#include <functional>

namespace testutil {

// True once `condition` holds, checked every 2 ms for up to `ms`.
bool eventually(const std::function<bool()> &condition, int ms = 5000);

}  // namespace testutil
