#pragma once
// A watch: holds the latest value, replaced whole. Readers take it without waiting; the value
// stays readable after every writer is gone.

#include <vorn_client/runtime/notify.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn_client::runtime {

template <class T>
class Watch {
    struct State {
        std::mutex mutex;
        std::shared_ptr<const T> value;
        std::uint64_t version = 0;
        std::vector<Notify> waiters;
    };

public:
    explicit Watch(T initial) : state_(std::make_shared<State>()) {
        state_->value = std::make_shared<const T>(std::move(initial));
    }

    // The latest value.
    std::shared_ptr<const T> get() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    std::uint64_t version() const {
        std::lock_guard lock(state_->mutex);
        return state_->version;
    }

    // The replaced value is released after the lock, so freeing it never holds up readers.
    void set(std::shared_ptr<const T> value) {
        std::shared_ptr<const T> replaced;
        detail::Deferred wake;
        std::lock_guard lock(state_->mutex);
        replaced = std::exchange(state_->value, std::move(value));
        ++state_->version;
        for (auto& fn : state_->waiters)
            wake.add(std::move(fn));
        state_->waiters.clear();
    }
    void set(T value) { set(std::make_shared<const T>(std::move(value))); }

    // Calls `fn` once, as soon as the version is past `seen` (at once if it already is).
    void on_change(std::uint64_t seen, Notify fn) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->version <= seen) {
                state_->waiters.push_back(std::move(fn));
                return;
            }
        }
        fn();
    }

private:
    std::shared_ptr<State> state_;  // copies of a Watch share one value
};

}  // namespace vorn_client::runtime
