#pragma once
// The inbound messages the lobby and the session loop act on, taken from the full decoder
// (`proto::msg::parse`). `Session::on_frame` hands the world's messages to their own handlers
// and the rest to these variants; a message nobody handles yet is `Other`.

#include <vorn_client/proto/answers.hpp>
#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/parse.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn_client::client::session::lobby_decode {

struct Greeting {
    std::uint16_t id = 0;
};
struct LoginResult {
    std::uint8_t code = 0;
};
struct CharacterList {
    std::vector<proto::msg::CharEntry> entries;
};
// A creation the server refused: its code and the reason, when it gave one.
struct CreateRefused {
    std::uint8_t code = 0;
    std::optional<proto::msg::CreateReason> reason;
};
struct CharacterCreated {
    std::variant<proto::msg::CharEntry, CreateRefused> outcome;
};
struct CharacterDeleted {
    std::uint8_t code = 0;
};
// The stats the enter-world message carries when it is long enough.
struct EnterStats {
    std::uint32_t exp = 0;
    std::uint32_t money = 0;
    std::uint16_t points = 0;
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
    std::uint16_t command = 0;
    std::uint16_t life = 0;
    std::uint16_t max_life = 0;
    std::uint16_t mana = 0;
    std::uint16_t max_mana = 0;
};
struct EnterWorld {
    proto::msg::Pos pos;
    std::uint8_t dir = 0;
    std::optional<EnterStats> stats;
};
struct BackToList {};
struct Notice {
    std::uint8_t type = 0;
    std::string text;
};
struct PingEcho {
    std::uint32_t tick = 0;
};
// Any other frame.
struct Other {};

using Msg = std::variant<Greeting, LoginResult, CharacterList, CharacterCreated, CharacterDeleted,
                         EnterWorld, BackToList, Notice, PingEcho, Other>;

// The lobby's view of a decoded message; everything else becomes `Other`.
Msg from(proto::msg::MsgVariant&& msg);
Msg parse(const proto::frame::Frame& frame);

}  // namespace vorn_client::client::session::lobby_decode
