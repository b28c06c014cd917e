#pragma once
// A broadcast channel of a fixed number of slots.
//
// Every receiver sees each item emitted after it subscribed, in order. Emitting never blocks:
// when the slots are full the oldest item is overwritten, and a receiver that had not taken it
// yet learns how many it missed and goes on from the oldest item still held. An item emitted
// while nobody is subscribed is dropped.

#include <vorn_client/runtime/notify.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorn_client::runtime {

struct BroadcastRecvError {
    enum Kind { Empty, Lagged, Closed } kind;
    std::uint64_t missed = 0;  // for Lagged: how many items were lost
    bool operator==(const BroadcastRecvError&) const = default;
};

template <class T>
class Broadcast {
    struct State {
        explicit State(std::size_t n) : slots(n) {}
        std::mutex mutex;
        std::vector<std::optional<T>> slots;
        std::uint64_t head = 0;    // sequence number of the next item emitted
        std::uint64_t oldest = 0;  // sequence number of the oldest item held
        std::size_t senders = 1;
        std::uint64_t next_receiver_id = 0;
        std::map<std::uint64_t, Notify> waiters;
        std::size_t receivers = 0;
    };

public:
    class Receiver {
    public:
        Receiver(Receiver&& other) noexcept
            : state_(std::move(other.state_)), next_(other.next_), id_(other.id_) {}
        Receiver& operator=(Receiver&& other) noexcept {
            release();
            state_ = std::move(other.state_);
            next_ = other.next_;
            id_ = other.id_;
            return *this;
        }
        ~Receiver() { release(); }

        std::expected<T, BroadcastRecvError> try_recv() {
            std::lock_guard lock(state_->mutex);
            if (next_ < state_->oldest) {
                auto missed = state_->oldest - next_;
                next_ = state_->oldest;
                return std::unexpected(BroadcastRecvError{BroadcastRecvError::Lagged, missed});
            }
            if (next_ == state_->head) {
                return std::unexpected(BroadcastRecvError{
                    state_->senders == 0 ? BroadcastRecvError::Closed : BroadcastRecvError::Empty});
            }
            const auto& slot = state_->slots[next_ % state_->slots.size()];
            ++next_;
            return *slot;
        }

        // Calls `fn` once, as soon as `try_recv` would not answer Empty (at once if so now).
        void on_ready(Notify fn) {
            {
                std::lock_guard lock(state_->mutex);
                if (next_ == state_->head && state_->senders > 0) {
                    state_->waiters[id_] = std::move(fn);
                    return;
                }
            }
            fn();
        }

    private:
        friend class Broadcast;
        Receiver(std::shared_ptr<State> s, std::uint64_t next, std::uint64_t id)
            : state_(std::move(s)), next_(next), id_(id) {}
        void release() {
            if (!state_) return;
            std::lock_guard lock(state_->mutex);
            state_->waiters.erase(id_);
            if (--state_->receivers == 0) {
                // Nobody can read what is held any more.
                for (auto& slot : state_->slots) slot.reset();
                state_->oldest = state_->head;
            }
            state_.reset();
        }
        std::shared_ptr<State> state_;
        std::uint64_t next_;
        std::uint64_t id_;
    };

    class Sender {
    public:
        Sender(const Sender& other) : state_(other.state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender other) noexcept {
            std::swap(state_, other.state_);
            return *this;
        }
        ~Sender() {
            if (!state_) return;
            detail::Deferred wake;
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) {
                for (auto& [id, fn] : state_->waiters) wake.add(std::move(fn));
                state_->waiters.clear();
            }
        }

        // Emits to every current receiver; answers how many there were (0: dropped).
        std::size_t emit(T value) {
            detail::Deferred wake;
            std::lock_guard lock(state_->mutex);
            if (state_->receivers == 0) return 0;
            auto n = state_->slots.size();
            state_->slots[state_->head % n] = std::move(value);
            ++state_->head;
            if (state_->head - state_->oldest > n) state_->oldest = state_->head - n;
            for (auto& [id, fn] : state_->waiters) wake.add(std::move(fn));
            state_->waiters.clear();
            return state_->receivers;
        }

        // A receiver that sees only what is emitted from now on.
        Receiver subscribe() {
            std::lock_guard lock(state_->mutex);
            ++state_->receivers;
            return Receiver(state_, state_->head, state_->next_receiver_id++);
        }

        std::size_t receiver_count() const {
            std::lock_guard lock(state_->mutex);
            return state_->receivers;
        }

    private:
        friend class Broadcast;
        explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) {}
        std::shared_ptr<State> state_;
    };

    static Sender make(std::size_t slots) { return Sender(std::make_shared<State>(slots == 0 ? 1 : slots)); }
};

}  // namespace vorn_client::runtime
