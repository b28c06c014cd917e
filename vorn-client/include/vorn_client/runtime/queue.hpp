#pragma once
// A bounded multi-producer, single-consumer queue.
//
// - Senders are copyable; the queue closes when the last one is gone, but the receiver still
//   takes every item queued before that.
// - A sender that finds the queue full can wait (asynchronously or blocking) for a slot; waiting
//   senders fail when the receiver goes.
// - The receiver takes items without blocking (`try_receive`) and can ask to be woken
//   (`on_ready`) or block (`receive`).

#include <vorn_client/runtime/notify.hpp>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace vorn_client::runtime {

enum class SendError { Full, Closed };
enum class RecvError { Empty, Closed };

template <class T>
class Queue {
    struct Parked {
        T value;
        std::move_only_function<void(bool)> done;
    };
    struct State {
        explicit State(std::size_t cap) : capacity(cap) {}
        std::mutex mutex;
        std::deque<T> items;
        std::deque<Parked> parked;  // senders waiting for a slot, in arrival order
        std::size_t capacity;
        std::size_t senders = 1;
        bool receiver_alive = true;
        Notify waiter;
    };

public:
    class Receiver;

    class Sender {
    public:
        Sender(const Sender& other) : state_(other.state_) {
            if (state_) {
                std::lock_guard lock(state_->mutex);
                ++state_->senders;
            }
        }
        Sender(Sender&& other) noexcept = default;
        Sender& operator=(Sender other) noexcept {
            std::swap(state_, other.state_);
            return *this;
        }
        ~Sender() { release(); }

        // Queues `value` when a slot is free.
        std::expected<void, SendError> try_send(T value) {
            detail::Deferred wake;
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive)
                return std::unexpected(SendError::Closed);
            if (state_->items.size() >= state_->capacity)
                return std::unexpected(SendError::Full);
            state_->items.push_back(std::move(value));
            wake.add(std::exchange(state_->waiter, nullptr));
            return {};
        }

        // Queues the first items of `values`, in order, as far as slots are free, under one lock
        // and with one wake-up; answers how many it took (moved out of `values`), or Closed when
        // the receiver has gone. Nothing is taken while other senders wait for a slot.
        std::expected<std::size_t, SendError> try_send_some(std::span<T> values) {
            detail::Deferred wake;
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive)
                return std::unexpected(SendError::Closed);
            std::size_t taken = 0;
            while (taken < values.size() && state_->parked.empty() &&
                   state_->items.size() < state_->capacity)
                state_->items.push_back(std::move(values[taken++]));
            if (taken > 0)
                wake.add(std::exchange(state_->waiter, nullptr));
            return taken;
        }

        // Queues `value`, waiting for a slot if needed; `done(true)` once queued, `done(false)`
        // when the receiver is or goes away first. `done` may run on this thread, before
        // `send_async` returns.
        void send_async(T value, std::move_only_function<void(bool)> done) {
            detail::Deferred wake;
            bool result;
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->receiver_alive) {
                    result = false;
                } else if (state_->items.size() < state_->capacity && state_->parked.empty()) {
                    state_->items.push_back(std::move(value));
                    wake.add(std::exchange(state_->waiter, nullptr));
                    result = true;
                } else {
                    state_->parked.push_back(Parked{std::move(value), std::move(done)});
                    return;
                }
            }
            done(result);
        }

        // Blocking form of `send_async`.
        bool send(T value) {
            std::mutex m;
            std::condition_variable cv;
            std::optional<bool> result;
            send_async(std::move(value), [&](bool ok) {
                std::lock_guard lock(m);
                result = ok;
                cv.notify_one();
            });
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return result.has_value(); });
            return *result;
        }

        bool receiver_gone() const {
            std::lock_guard lock(state_->mutex);
            return !state_->receiver_alive;
        }

    private:
        friend class Queue;
        explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) {}
        void release() {
            if (!state_)
                return;
            detail::Deferred wake;
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0)
                wake.add(std::exchange(state_->waiter, nullptr));
            // Parked sends keep their values; the receiver may still take them.
        }
        std::shared_ptr<State> state_;
    };

    class Receiver {
    public:
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&& other) noexcept {
            release();
            state_ = std::move(other.state_);
            return *this;
        }
        ~Receiver() { release(); }

        std::expected<T, RecvError> try_receive() {
            std::move_only_function<void(bool)> admitted;
            std::optional<T> out;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->items.empty() && !state_->parked.empty()) {
                    // Capacity 0 is not allowed, so this only happens with parked senders after
                    // the queue drained: admit one.
                    state_->items.push_back(std::move(state_->parked.front().value));
                    admitted = std::move(state_->parked.front().done);
                    state_->parked.pop_front();
                }
                if (state_->items.empty()) {
                    return std::unexpected(state_->senders == 0 ? RecvError::Closed
                                                                : RecvError::Empty);
                }
                out.emplace(std::move(state_->items.front()));
                state_->items.pop_front();
                if (!admitted && !state_->parked.empty()) {
                    state_->items.push_back(std::move(state_->parked.front().value));
                    admitted = std::move(state_->parked.front().done);
                    state_->parked.pop_front();
                }
            }
            if (admitted)
                admitted(true);
            return std::move(*out);
        }

        // Calls `fn` once, as soon as `try_receive` would not answer Empty (at once if so now).
        void on_ready(Notify fn) {
            {
                std::lock_guard lock(state_->mutex);
                if (state_->items.empty() && state_->parked.empty() && state_->senders > 0) {
                    state_->waiter = std::move(fn);
                    return;
                }
            }
            fn();
        }

        // Blocks until an item arrives; nothing once the queue is closed and drained.
        std::optional<T> receive() {
            for (;;) {
                auto r = try_receive();
                if (r)
                    return std::move(*r);
                if (r.error() == RecvError::Closed)
                    return std::nullopt;
                std::mutex m;
                std::condition_variable cv;
                bool ready = false;
                on_ready([&] {
                    std::lock_guard lock(m);
                    ready = true;
                    cv.notify_one();
                });
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return ready; });
            }
        }

        std::size_t size() const {
            std::lock_guard lock(state_->mutex);
            return state_->items.size() + state_->parked.size();
        }

    private:
        friend class Queue;
        explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
        void release() {
            if (!state_)
                return;
            std::deque<Parked> failed;
            std::deque<T> unread;
            {
                std::lock_guard lock(state_->mutex);
                state_->receiver_alive = false;
                state_->waiter = nullptr;
                failed.swap(state_->parked);
                // Nobody will take them: drop them now rather than with the last sender, so
                // whatever they hold (a reply channel) closes at once.
                unread.swap(state_->items);
            }
            for (auto& p : failed)
                p.done(false);
            state_.reset();
        }
        std::shared_ptr<State> state_;
    };

    // A queue of `capacity` slots (at least 1).
    static std::pair<Sender, Receiver> make(std::size_t capacity) {
        auto state = std::make_shared<State>(capacity == 0 ? 1 : capacity);
        return {Sender(state), Receiver(state)};
    }
};

}  // namespace vorn_client::runtime
