#pragma once
// A shared immutable piece of the published state. The session holds the large collections
// of the world (players, creatures, ground, guilds, friends, inventory) as pieces; a snapshot
// takes them by reference count, so a publish costs what changed since the last one: the first
// change to a piece after it was published copies it (copy on write), every other piece is
// shared as it is.
//
// Only the session changes a piece, on its own strand. A snapshot's copy is never changed:
// `edit` copies the value whenever anyone else holds it.

#include <atomic>
#include <memory>
#include <utility>

namespace vorn_client::client {

template <class T>
class Piece {
public:
    Piece() : value_(empty()) {}
    explicit Piece(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    // The value to change in place: a copy of it first when it is shared. Call it only when
    // something really changes, since the copy is what a publish would otherwise save.
    T& edit() {
        // Only this holder can make the count grow, so a count of one cannot change under us.
        if (value_.use_count() != 1) {
            value_ = std::make_shared<T>(std::as_const(*value_));
        } else {
            // The count is read relaxed; the fence orders the last reader's reads (before its
            // releasing decrement) ahead of the writes made in place from here on.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *value_;
    }
    // Replaces the value whole, without copying the old one.
    void assign(T value) { value_ = std::make_shared<T>(std::move(value)); }

    // Whether both hold the very same value (a piece published and not changed since).
    bool same_as(const Piece& other) const { return value_ == other.value_; }

    bool operator==(const Piece& other) const {
        return value_ == other.value_ || *value_ == *other.value_;
    }

private:
    // One empty value per type, shared by every fresh piece (so the first `edit` copies it).
    static const std::shared_ptr<T>& empty() {
        static const std::shared_ptr<T> e = std::make_shared<T>();
        return e;
    }

    std::shared_ptr<T> value_;  // never null
};

}  // namespace vorn_client::client
