#pragma once
// A shared immutable piece of the published state. The session holds the large collections
// of the world (players, creatures, ground, guilds, friends, inventory) as pieces; a snapshot
// takes them by reference count, so a publish costs what changed since the last one: the first
// change to a piece after it was published copies it (copy on write), every other piece is
// shared as it is.
//
// Only the session changes a piece, on its own strand. A snapshot's copy is never changed:
// `edit` copies the value whenever anyone else holds it.
//
// A list changed an entry at a time after every publish (what is in sight, while frames come
// one at a time) would be copied whole at each change. So a piece keeps the value it let go at
// its last copy as a spare, with the entries changed (through `edit_at`) since the two were
// equal. Once every snapshot holding the spare has gone, nobody can see it again: the next
// change brings it up to date by those entries and takes it back instead of copying the list.
// A change of any other kind (`edit`, `assign`) or too many entries make the spare a plain
// copy's source again. Copies of a piece (a snapshot's) share the value only, never the spare.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vorn_client::client {

template <class T>
class Piece {
public:
    Piece() : value_(empty()) {}
    explicit Piece(T value) : value_(std::make_shared<T>(std::move(value))) {}
    Piece(const Piece& other) : value_(other.value_) {}
    Piece(Piece&&) noexcept = default;
    Piece& operator=(const Piece& other) {
        if (this != &other) {
            value_ = other.value_;
            forget_spare();
        }
        return *this;
    }
    Piece& operator=(Piece&&) noexcept = default;

    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    // The value to change in place: a copy of it first when it is shared. Call it only when
    // something really changes, since the copy is what a publish would otherwise save.
    T& edit() {
        own();
        forget_spare();
        return *value_;
    }
    // The entry `at` of a list, to change in place; the other entries stay as they are.
    template <class U = T>
    typename U::value_type& edit_at(std::size_t at) {
        own();
        if (in_step_) {
            if (changed_.size() >= max_changed) {
                forget_spare();
            } else if (std::find(changed_.begin(), changed_.end(), at) == changed_.end()) {
                changed_.push_back(at);
            }
        }
        return (*value_)[at];
    }
    // Replaces the value whole, without copying the old one.
    void assign(T value) {
        value_ = std::make_shared<T>(std::move(value));
        forget_spare();
    }

    // Whether both hold the very same value (a piece published and not changed since).
    bool same_as(const Piece& other) const { return value_ == other.value_; }

    bool operator==(const Piece& other) const {
        return value_ == other.value_ || *value_ == *other.value_;
    }

private:
    // Past this many changed entries a spare is not worth bringing up to date.
    static constexpr std::size_t max_changed = 32;

    // Makes the value this piece's alone: as it is, else the spare brought up to date, else a
    // copy (and the value let go becomes the spare).
    void own() {
        // Only this holder can make a count grow, so a count of one cannot change under us. The
        // count is read relaxed; the fence orders the last holder's reads (before its releasing
        // decrement) ahead of the writes made from here on.
        if (value_.use_count() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            return;
        }
        if constexpr (requires(T& t, std::size_t i) { t[i] = std::as_const(t)[i]; }) {
            if (in_step_ && spare_.use_count() == 1) {
                std::atomic_thread_fence(std::memory_order_acquire);
                for (const auto i : changed_)
                    (*spare_)[i] = std::as_const(*value_)[i];
                changed_.clear();
                std::swap(value_, spare_);  // both equal now: still in step
                return;
            }
        }
        spare_ = std::exchange(value_, std::make_shared<T>(std::as_const(*value_)));
        changed_.clear();
        in_step_ = true;
    }
    void forget_spare() {
        spare_.reset();
        changed_.clear();
        in_step_ = false;
    }

    // One empty value per type, shared by every fresh piece (so the first `edit` copies it).
    static const std::shared_ptr<T>& empty() {
        static const std::shared_ptr<T> e = std::make_shared<T>();
        return e;
    }

    std::shared_ptr<T> value_;  // never null
    // While `in_step_`, `spare_` equals `value_` but for the entries `changed_` names.
    std::shared_ptr<T> spare_;
    std::vector<std::size_t> changed_;
    bool in_step_ = false;
};

}  // namespace vorn_client::client
