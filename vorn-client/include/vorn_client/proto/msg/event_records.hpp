#pragma once
// The records of the timed events and of the guild list, as the inbound messages carry them
// and as the snapshot and the events pass them on.

#include <vorn_client/proto/msg/records.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn_client::proto::msg {

// The castle event's state message.
struct CastleState {
    std::optional<std::uint16_t> id;    // absent for 0xFFFF
    std::optional<std::uint8_t> count;  // present for 1 to 254
    std::uint8_t state = 0;             // min(state byte, 5)
    std::uint8_t raw_state = 0;         // the state byte as received
    std::array<std::uint16_t, 3> values{};
    bool operator==(const CastleState&) const = default;
};

// The castle event's result.
struct CastleResult {
    bool won = false;
    std::string name;
    std::uint32_t score = 0;
    std::uint32_t experience = 0;
    std::uint32_t money = 0;
    bool operator==(const CastleResult&) const = default;
};

// The fortress event's result.
struct ChaosResult {
    bool won = false;
    std::uint32_t monsters = 0;
    std::uint32_t players = 0;
    std::uint32_t experience = 0;
    bool operator==(const ChaosResult&) const = default;
};

// The square event's result.
struct SquareResult {
    bool won = false;
    std::uint8_t won_byte = 0;
    std::optional<ScoreEntry> own;
    std::vector<ScoreEntry> table;
    bool operator==(const SquareResult&) const = default;
};

// The guild's member list as last sent.
struct GuildList {
    std::vector<GuildMember> members;
    std::optional<std::string> name;
    std::uint32_t value = 0;
    bool operator==(const GuildList&) const = default;
};

}  // namespace vorn_client::proto::msg
