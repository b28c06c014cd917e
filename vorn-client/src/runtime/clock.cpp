#include <vorn_client/runtime/clock.hpp>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vorn_client::runtime {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() : thread_([this] { run(); }) {}
    ~SystemClock() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    Instant now() const override { return std::chrono::steady_clock::now(); }

    // The timer thread is woken only when the new timer is due before the time it sleeps
    // until: a loop that arms the same time again at every wait does not wake it each time.
    TimerId call_at(Instant at, std::function<void()> fn) override {
        bool wake = false;
        TimerId id;
        {
            std::lock_guard lock(mutex_);
            id = ++last_id_;
            timers_.emplace(std::make_pair(at, id), std::move(fn));
            wake = at < sleeping_until_;
            if (wake)
                sleeping_until_ = at;  // further timers due later need not wake it again
        }
        if (wake)
            cv_.notify_one();
        return id;
    }

    // The timer thread is not woken: it finds nothing due when it wakes at the forgotten time.
    void cancel(TimerId id) override {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->first.second == id) {
                timers_.erase(it);
                return;
            }
        }
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (timers_.empty()) {
                sleeping_until_ = Instant::max();
                cv_.wait(lock);
                continue;
            }
            auto first = timers_.begin();
            if (first->first.first > std::chrono::steady_clock::now()) {
                // A copy: `cancel` may erase the timer while the lock is released.
                const Instant at = first->first.first;
                sleeping_until_ = at;
                cv_.wait_until(lock, at);
                continue;
            }
            auto fn = std::move(first->second);
            timers_.erase(first);
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::pair<Instant, TimerId>, std::function<void()>> timers_;
    TimerId last_id_ = 0;
    // When the timer thread wakes by itself; earlier timers must wake it. Set from under the
    // lock before each wait, so a timer armed while it runs a callback is seen on its next turn.
    Instant sleeping_until_ = Instant::min();
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
    // Never destroyed: timers may be set up by objects that outlive static destruction order.
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

}  // namespace vorn_client::runtime
