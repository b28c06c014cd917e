#pragma once
// The in-world replies that wait for the server's answer: one slot per kind of awaited
// answer, each holding at most one reply with its deadline and the request's key. The session
// loop answers `NoReply` when a deadline passes first.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/runtime/clock.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace vorn_client::client::session {

// The refusal `NoReply` of an enumeration.
template <class E>
E no_reply_of() {
    if constexpr (std::is_enum_v<E>) {
        return E::NoReply;
    } else {
        return E(typename E::NoReply{});
    }
}

// One reply slot. `Key` is what the answering handler matches or applies; `Secs` the time-out.
template <class T, class E, class Key, int Secs>
class Pending {
public:
    using Reply = ReplyTo<T, E>;
    using Value = std::expected<T, E>;
    using KeyType = Key;
    static constexpr runtime::Duration timeout = std::chrono::seconds(Secs);

    bool occupied() const { return armed_.has_value(); }
    std::optional<runtime::Instant> deadline() const {
        return armed_ ? std::optional(armed_->deadline) : std::nullopt;
    }
    const Key* key() const { return armed_ ? &armed_->key : nullptr; }

    // Parks `reply` until now + the time-out. An older reply still parked is dropped
    // unanswered (its requester reads the channel as closed).
    void arm(Reply reply, Key key, runtime::Instant now) {
        armed_.reset();
        armed_.emplace(Armed{now + timeout, std::move(reply), std::move(key)});
    }

    // Empties the slot and gives its reply, for handlers that answer it themselves.
    std::optional<Reply> take() {
        if (!armed_)
            return std::nullopt;
        auto out = std::move(armed_->reply);
        armed_.reset();
        return out;
    }

    // Answers the parked reply with `value`; an empty slot drops the value.
    void complete(Value value) {
        if (auto reply = take())
            reply->send(std::move(value));
    }

    // As `complete`, but only when the parked request has this key.
    void complete_if(const Key& key, Value value) {
        if (armed_ && armed_->key == key)
            complete(std::move(value));
    }

    // Answers `NoReply` when the deadline is not later than `now`; true when it did.
    bool expire(runtime::Instant now) {
        if (!armed_ || armed_->deadline > now)
            return false;
        complete(std::unexpected(no_reply_of<E>()));
        return true;
    }

private:
    struct Armed {
        runtime::Instant deadline;
        Reply reply;
        Key key;
    };
    std::optional<Armed> armed_;
};

// The slots' keys that are more than one number.
struct SlotPair {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    bool operator==(const SlotPair&) const = default;
};
// An item move: from which place and slot to which place and slot.
using plan::MoveKey;

// The 29 slots of the in-world state, in their fixed order (the order of expiry).
struct Replies {
    Pending<std::uint16_t, PointError, proto::msg::Stat, 2> add_point;
    Pending<proto::msg::Pickup, PickupError, std::uint16_t, 2> pick_up;  // the ground id
    Pending<std::uint8_t, UseError, std::uint8_t, 2> use_item;           // the slot
    Pending<items::Item, UseError, SlotPair, 2> apply_jewel;             // jewel, target
    Pending<std::vector<ShopItem>, ShopError, std::uint16_t, 2> talk;    // the NPC
    Pending<Answer, ShopError, std::uint16_t, 2> speak;
    Pending<void, CastleError, std::uint8_t, 3> enter_castle;
    Pending<void, SquareError, std::uint8_t, 3> enter_square;
    Pending<Opens, TimeError, SlotPair, 3> event_time;  // level, event
    Pending<chaos::ChaosTime, TimeError, std::uint8_t, 3> chaos_time;
    Pending<void, ChaosError, std::uint8_t, 3> enter_chaos;
    Pending<std::vector<proto::msg::SlotItem>, ShopError, std::uint16_t, 2> open_warehouse;
    Pending<ShopItem, ShopError, std::uint8_t, 2> buy;
    Pending<proto::msg::Pos, GateError, std::uint8_t, 3> enter_gate;
    Pending<void, MoveError, MoveKey, 2> move;  // every item move shares this slot
    Pending<void, ShopError, std::uint16_t, 2> open_chaos;
    Pending<Mixed, ShopError, std::uint8_t, 3> chaos_mix;
    Pending<void, ShopError, std::uint16_t, 2> open_trainer;
    Pending<harmony::Window, ShopError, std::uint16_t, 2> open_harmony;
    Pending<Mixed, ShopError, std::uint8_t, 3> revive;
    Pending<std::uint32_t, ShopError, std::uint8_t, 2> sell;
    Pending<std::uint32_t, ShopError, SlotPair, 2> repair;  // slot, flag
    Pending<void, TradeError, std::uint32_t, 2> offer_gold;
    Pending<void, GuildError, std::uint8_t, 3> guild_master;
    Pending<void, GuildError, std::string, 3> create_guild;
    Pending<proto::msg::Pos, TeleportError, SlotPair, 5> teleport;  // x, y
    Pending<void, FriendError, std::uint32_t, 3> send_letter;       // the letter number
    Pending<std::string, FriendError, std::uint16_t, 3> read_letter;
    Pending<void, FriendError, std::uint16_t, 3> delete_letter;

    // Calls `fn` on every slot in table order.
    template <class F>
    void each(F&& fn) {
        fn(add_point), fn(pick_up), fn(use_item), fn(apply_jewel), fn(talk), fn(speak),
            fn(enter_castle), fn(enter_square), fn(event_time), fn(chaos_time), fn(enter_chaos),
            fn(open_warehouse), fn(buy), fn(enter_gate), fn(move), fn(open_chaos), fn(chaos_mix),
            fn(open_trainer), fn(open_harmony), fn(revive), fn(sell), fn(repair), fn(offer_gold),
            fn(guild_master), fn(create_guild), fn(teleport), fn(send_letter), fn(read_letter),
            fn(delete_letter);
    }
    template <class F>
    void each(F&& fn) const {
        const_cast<Replies*>(this)->each([&](const auto& slot) { fn(slot); });
    }

    // Whether an NPC window request waits for its answer; while one does, every opener and
    // every talk to an NPC is busy.
    bool window_pending() const {
        return talk.occupied() || speak.occupied() || open_warehouse.occupied() || buy.occupied() ||
               open_chaos.occupied() || open_trainer.occupied() || open_harmony.occupied();
    }

    // The earliest deadline of the occupied slots; none when all are empty.
    std::optional<runtime::Instant> due() const {
        std::optional<runtime::Instant> first;
        each([&](const auto& slot) {
            if (auto d = slot.deadline(); d && (!first || *d < *first))
                first = d;
        });
        return first;
    }

    // Answers `NoReply` to every slot whose deadline is not later than `now`, in table order.
    void expire(runtime::Instant now) {
        each([&](auto& slot) { slot.expire(now); });
    }
};

}  // namespace vorn_client::client::session
