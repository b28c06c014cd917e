#pragma once
// Waits, with a real-time limit, until a condition holds: for tests of work that other threads
// finish.

#include <chrono>
#include <thread>

namespace testkit {

// True once `pred` holds, asked every `poll`; false when `limit` passes first.
template <class P>
bool eventually(P pred, std::chrono::milliseconds limit = std::chrono::seconds(5),
                std::chrono::microseconds poll = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace testkit
