// Waits for something another thread brings about (the emulated kernel
// side learning of a closed device, the TCP printer's idle framing).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// True once `condition` holds, checked for up to `limit`.
inline bool eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
