/*
 * Polls a condition every 2 ms until it holds or a steady-clock deadline passes.
 */
#include "eventually.h"

#include <chrono>
#include <thread>

namespace testutil {

bool eventually(const std::function<bool()> &condition, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // Tested only after a failed check, so even a zero `ms` tries the condition once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testutil
