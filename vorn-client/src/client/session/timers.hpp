#pragma once
// Clock timers that wake a loop's waker, armed for one wait and cancelled when it is over.

#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/waker.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace vorn_client::client::session {

class Timers {
public:
    Timers(runtime::Clock& clock, std::shared_ptr<runtime::Waker> waker)
        : clock_(clock), waker_(std::move(waker)) {}
    ~Timers() {
        for (auto id : ids_)
            clock_.cancel(id);
    }
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Wakes the waker at `when`; nothing when there is no time.
    void at(std::optional<runtime::Instant> when) {
        if (!when)
            return;
        ids_.push_back(clock_.call_at(*when, [w = waker_] { w->notify(); }));
        if (!earliest_ || *when < *earliest_)
            earliest_ = when;
    }
    // Whether a time armed here has already come: the clock may have moved between the loop's
    // reading of the time and the arming, and a clock need not fire a timer set in its past.
    bool passed() const { return earliest_ && *earliest_ <= clock_.now(); }
    // The wake-up to hand to a source's `on_ready`.
    runtime::Notify notify() const {
        return [w = waker_] { w->notify(); };
    }

private:
    runtime::Clock& clock_;
    std::shared_ptr<runtime::Waker> waker_;
    std::vector<runtime::Clock::TimerId> ids_;
    std::optional<runtime::Instant> earliest_;
};

}  // namespace vorn_client::client::session
