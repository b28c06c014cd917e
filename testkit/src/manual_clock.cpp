/*
 * A clock that moves only when advance is called, running due timers on the caller's thread. A
 * mutex guards the time and the timers.
 */
#include <testkit/manual_clock.hpp>

namespace testkit {

using vorn_client::runtime::Duration;
using vorn_client::runtime::Instant;

// Starts well away from the epoch, so code that subtracts durations from "now" stays valid.
ManualClock::ManualClock() : now_(Instant{} + std::chrono::hours(24)) {}

Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

ManualClock::TimerId ManualClock::call_at(Instant at, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    TimerId id = ++last_id_;
    // The id in the key keeps timers set for the same instant apart and runs them in the order
    // they were added.
    timers_.emplace(std::make_pair(at, id), std::move(fn));
    return id;
}

void ManualClock::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->first.second == id) {
            timers_.erase(it);
            return;
        }
    }
}

void ManualClock::advance(Duration d) {
    std::unique_lock lock(mutex_);
    const Instant target = now_ + d;
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        auto first = timers_.begin();
        // A timer set in the past runs without moving the clock back.
        if (first->first.first > now_) now_ = first->first.first;
        auto fn = std::move(first->second);
        timers_.erase(first);
        // The entry is already removed and the lock released, so the callback may use this clock.
        // A timer it adds that is due by target runs in this same advance.
        lock.unlock();
        fn();
        lock.lock();
    }
    now_ = target;
}

std::size_t ManualClock::pending() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::optional<Instant> ManualClock::next_due() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

}  // namespace testkit
