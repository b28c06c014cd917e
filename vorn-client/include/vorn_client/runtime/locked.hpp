#pragma once
// A value behind a mutex, shared by reference counting between the client and the session.
// The lock is held only for one short read or write and never across a wait.

#include <mutex>
#include <utility>

namespace vorn_client::runtime {

template <class T>
class Locked {
public:
    Locked() = default;
    explicit Locked(T value) : value_(std::move(value)) {}

    // Runs `fn` on the value with the lock held and gives back its result.
    template <class F>
    decltype(auto) with(F&& fn) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(fn)(value_);
    }
    template <class F>
    decltype(auto) with(F&& fn) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(fn)(std::as_const(value_));
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace vorn_client::runtime
