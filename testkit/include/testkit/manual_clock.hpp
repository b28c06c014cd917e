#pragma once
// A clock that moves only when the test moves it. Timers due by the new time fire in time
// order, on the thread that advances the clock.

#include <vorn_client/runtime/clock.hpp>

#include <map>
#include <optional>
#include <mutex>

namespace testkit {

class ManualClock final : public vorn_client::runtime::Clock {
public:
    ManualClock();
    vorn_client::runtime::Instant now() const override;
    TimerId call_at(vorn_client::runtime::Instant at, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by `d`, firing every timer due on the way at its own instant.
    void advance(vorn_client::runtime::Duration d);
    // Number of timers waiting.
    std::size_t pending() const;
    // The instant of the earliest waiting timer, if any.
    std::optional<vorn_client::runtime::Instant> next_due() const;

private:
    mutable std::mutex mutex_;
    vorn_client::runtime::Instant now_;
    std::map<std::pair<vorn_client::runtime::Instant, TimerId>, std::function<void()>> timers_;
    TimerId last_id_ = 0;
};

}  // namespace testkit
