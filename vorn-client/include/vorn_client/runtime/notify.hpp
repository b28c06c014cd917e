#pragma once
// The wake-up hook shared by the channel types: a receiver registers one callback that runs
// once, as soon as the receiver has something to take (an item, a lag report or the end).
// Callbacks run outside the channel's lock, on whichever thread made the receiver ready.

#include <functional>
#include <mutex>
#include <utility>

namespace vorn_client::runtime {

using Notify = std::move_only_function<void()>;

namespace detail {

// Runs a stored callback after the lock that guarded it is released.
class Deferred {
public:
    Deferred() = default;
    explicit Deferred(Notify fn) : fn_(std::move(fn)) {}
    Deferred(Deferred&&) = default;
    Deferred& operator=(Deferred&&) = default;
    ~Deferred() {
        if (fn_) fn_();
    }
    void add(Notify fn) {
        if (!fn) return;
        if (!fn_) {
            fn_ = std::move(fn);
        } else {
            fn_ = [a = std::move(fn_), b = std::move(fn)]() mutable {
                a();
                b();
            };
        }
    }

private:
    Notify fn_;
};

}  // namespace detail
}  // namespace vorn_client::runtime
