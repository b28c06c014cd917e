#pragma once
// The clock the library reads time from. Rules that depend on time take a Clock, so tests can
// step time by hand (testkit::ManualClock) while the program runs on the monotonic clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vorn_client::runtime {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Calls `fn` once, from any thread, when the clock reaches `at` (soon, if it already has).
    virtual TimerId call_at(Instant at, std::function<void()> fn) = 0;
    // Forgets a timer that has not fired yet; a timer that is firing may still run.
    virtual void cancel(TimerId id) = 0;
};

// The monotonic clock; its timers run on one shared background thread.
std::shared_ptr<Clock> system_clock();

}  // namespace vorn_client::runtime
