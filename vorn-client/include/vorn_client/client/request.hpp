#pragma once
// What the rule checks of the item and window commands hand back to a command handler, and
// what the item and arena message handlers hand back to the dispatch.
//
// A command that passes its checks gives a `Request`: the handler arms its pending reply with
// `key` and `timeout`, then writes `frame`. A message handler changes the world itself and
// gives an `Outcome`: the dispatch publishes when `report.publish`, then emits `report.event`,
// then completes the pending reply with `reply` when there is one (dropped when the slot is
// empty).

#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/frame.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_client::client {

// The reply deadlines of the item and window commands.
inline constexpr std::chrono::milliseconds short_reply{2000};
inline constexpr std::chrono::milliseconds long_reply{3000};

template <class Key>
struct Request {
    Key key{};
    std::chrono::milliseconds timeout{short_reply};
    proto::frame::Frame frame;
    bool operator==(const Request&) const = default;
};

// What to answer a pending reply with; `Result` is the command's `std::expected`.
template <class Result>
struct Outcome {
    session::Report report;
    std::optional<Result> reply;
    bool operator==(const Outcome&) const = default;
};

// A frame of either plain or enciphered kind around a builder's payload.
inline proto::frame::Frame frame_c1(std::vector<std::uint8_t> payload) {
    return {proto::frame::FrameKind::C1, std::move(payload)};
}
inline proto::frame::Frame frame_c3(std::vector<std::uint8_t> payload) {
    return {proto::frame::FrameKind::C3, std::move(payload)};
}

}  // namespace vorn_client::client
