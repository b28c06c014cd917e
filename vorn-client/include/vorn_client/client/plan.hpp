#pragma once
// What a command's checks or an inbound message's handling ask of the session once the state
// has been changed: a list of steps carried out in order (publish a snapshot, emit an event,
// write a frame, complete a pending reply), and, for a command that waits for the server, the
// key its reply is parked under.
//
// Nothing here does I/O. The session carries out the steps in order and stops at the first
// write that fails (the session then ends with that write's ending, and a command's reply is
// dropped unanswered).

#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/replies.hpp>
#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::client::plan {

struct Publish {
    bool operator==(const Publish&) const = default;
};

// One frame to write: a C1 payload (opcode first), a C3 payload (serial byte first) or a C4
// payload (opcode first; the encoder adds the serial byte).
struct Write {
    proto::frame::FrameKind kind = proto::frame::FrameKind::C1;
    proto::msg::Payload payload;
    bool operator==(const Write&) const = default;
};

// Completions of the pending replies that the social messages answer. A completion of an
// empty slot (or, for the letter slots, of a slot parked under another number) drops the value.
namespace complete {
struct OfferGold {
    std::expected<void, TradeError> result;
    bool operator==(const OfferGold&) const = default;
};
struct GuildMaster {
    std::expected<void, GuildError> result;
    bool operator==(const GuildMaster&) const = default;
};
struct CreateGuild {
    std::expected<void, GuildError> result;
    bool operator==(const CreateGuild&) const = default;
};
struct Speak {
    Answer answer;  // success
    bool operator==(const Speak&) const = default;
};
struct SendLetter {
    std::uint32_t number = 0;
    std::expected<void, FriendError> result;
    bool operator==(const SendLetter&) const = default;
};
struct ReadLetter {
    std::uint16_t number = 0;
    std::string text;  // success
    bool operator==(const ReadLetter&) const = default;
};
struct DeleteLetter {
    std::uint16_t number = 0;
    std::expected<void, FriendError> result;
    bool operator==(const DeleteLetter&) const = default;
};
// The item answers: a pickup, a move, a purchase, a sale, a use and a jewel.
struct PickUp {
    std::expected<proto::msg::Pickup, PickupError> result;
    bool operator==(const PickUp&) const = default;
};
struct Move {
    std::expected<void, MoveError> result;
    bool operator==(const Move&) const = default;
};
struct Buy {
    std::expected<ShopItem, ShopError> result;
    bool operator==(const Buy&) const = default;
};
struct Sell {
    std::expected<std::uint32_t, ShopError> result;  // our money after the sale
    bool operator==(const Sell&) const = default;
};
struct UseItem {
    std::expected<std::uint8_t, UseError> result;  // the durability left; 0 used up
    bool operator==(const UseItem&) const = default;
};
struct ApplyJewel {
    std::expected<items::Item, UseError> result;  // the improved item
    bool operator==(const ApplyJewel&) const = default;
};
}  // namespace complete

using Complete =
    std::variant<complete::OfferGold, complete::GuildMaster, complete::CreateGuild, complete::Speak,
                 complete::SendLetter, complete::ReadLetter, complete::DeleteLetter,
                 complete::PickUp, complete::Move, complete::Buy, complete::Sell,
                 complete::UseItem, complete::ApplyJewel>;

using Action = std::variant<Publish, Event, Write, Complete>;
using Actions = std::vector<Action>;

// What a command does once its checks passed. With `wait`, its reply is parked under that key
// (with the slot's deadline) before the writes, and the server's answer completes it later.
// Without, the reply is answered success once every write has succeeded (at once when there
// is nothing to write).
template <class Key = std::monostate>
struct Plan {
    std::optional<Key> wait;
    Actions actions;
    bool operator==(const Plan&) const = default;
};

// The key of a pending item move: from which place and slot to which place and slot (places:
// 0 inventory, 1 trade, 2 warehouse, 3 fusion kiln, 5 pet trainer).
struct MoveKey {
    std::uint8_t from_place = 0;
    std::uint8_t from_slot = 0;
    std::uint8_t to_place = 0;
    std::uint8_t to_slot = 0;
    bool operator==(const MoveKey&) const = default;
};

// A plan that waits under `key` and writes one frame.
template <class Key>
Plan<Key> waiting(Key key, Write write) {
    return Plan<Key>{std::move(key), {std::move(write)}};
}

inline Write c1(proto::msg::Payload payload) {
    return {proto::frame::FrameKind::C1, std::move(payload)};
}
inline Write c3(proto::msg::Payload payload) {
    return {proto::frame::FrameKind::C3, std::move(payload)};
}
inline Write c4(proto::msg::Payload payload) {
    return {proto::frame::FrameKind::C4, std::move(payload)};
}

}  // namespace vorn_client::client::plan
