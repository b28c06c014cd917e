#pragma once
// A one-shot reply: answered at most once. The receiver reads it as closed when the sender is
// dropped unanswered; the sender can see that the receiver has gone.

#include <vorn_client/runtime/notify.hpp>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

namespace vorn_client::runtime {

enum class ReplyState { Pending, Closed };

template <class T>
class OneShot {
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<T> value;
        bool sender_done = false;  // answered or dropped
        bool receiver_alive = true;
        Notify waiter;
    };

public:
    class Sender {
    public:
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&& other) noexcept {
            finish(std::nullopt);
            state_ = std::move(other.state_);
            return *this;
        }
        ~Sender() { finish(std::nullopt); }

        // Answers; false when the receiver has gone (the value is dropped) or this sender was
        // already used.
        bool send(T value) { return finish(std::move(value)); }

        bool receiver_gone() const {
            if (!state_) return true;
            std::lock_guard lock(state_->mutex);
            return !state_->receiver_alive;
        }
        explicit operator bool() const { return state_ != nullptr; }

    private:
        friend class OneShot;
        explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) {}
        bool finish(std::optional<T> value) {
            if (!state_) return false;
            detail::Deferred wake;
            bool delivered = false;
            {
                std::lock_guard lock(state_->mutex);
                state_->sender_done = true;
                if (value && state_->receiver_alive) {
                    state_->value = std::move(value);
                    delivered = true;
                }
                wake.add(std::exchange(state_->waiter, nullptr));
                state_->cv.notify_all();
            }
            state_.reset();
            return delivered;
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

        // The answer, or Pending / Closed (the sender was dropped unanswered).
        std::expected<T, ReplyState> try_get() {
            std::lock_guard lock(state_->mutex);
            if (state_->value) {
                T v = std::move(*state_->value);
                state_->value.reset();
                state_->sender_done = true;
                return v;
            }
            return std::unexpected(state_->sender_done ? ReplyState::Closed : ReplyState::Pending);
        }

        // Blocks until answered or closed.
        std::optional<T> wait() {
            std::unique_lock lock(state_->mutex);
            state_->cv.wait(lock, [&] { return state_->sender_done; });
            if (!state_->value) return std::nullopt;
            T v = std::move(*state_->value);
            state_->value.reset();
            return v;
        }

        // Calls `fn` once, when answered or closed (at once if so now).
        void on_ready(Notify fn) {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->sender_done) {
                    state_->waiter = std::move(fn);
                    return;
                }
            }
            fn();
        }

    private:
        friend class OneShot;
        explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
        void release() {
            if (!state_) return;
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            state_->waiter = nullptr;
        }
        std::shared_ptr<State> state_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<State>();
        return {Sender(s), Receiver(s)};
    }
};

}  // namespace vorn_client::runtime
