#pragma once
// A level-triggered wake-up flag for a loop that waits on several sources at once: each source's
// `on_ready` (and each timer) calls `notify`; the loop waits on the waker, then polls its
// sources in its own order. A notify that comes while nobody waits is kept for the next wait.

#include <vorn_client/runtime/notify.hpp>

#include <memory>
#include <mutex>

namespace vorn_client::runtime {

class Waker {
public:
    void notify() {
        Notify fn;
        {
            std::lock_guard lock(mutex_);
            if (!waiter_) {
                pending_ = true;
                return;
            }
            fn = std::move(waiter_);
            waiter_ = nullptr;
        }
        fn();
    }

    // Calls `fn` once at the next notify, or at once when a notify is pending (and clears it).
    void on_ready(Notify fn) {
        {
            std::lock_guard lock(mutex_);
            if (!pending_) {
                waiter_ = std::move(fn);
                return;
            }
            pending_ = false;
        }
        fn();
    }

    // Forgets a pending notify.
    void clear() {
        std::lock_guard lock(mutex_);
        pending_ = false;
    }

private:
    std::mutex mutex_;
    bool pending_ = false;
    Notify waiter_;
};

}  // namespace vorn_client::runtime
