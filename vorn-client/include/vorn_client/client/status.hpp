#pragma once
// The counters behind the periodic status line, and the line itself.

#include <vorn_client/proto/frame.hpp>
#include <vorn_client/runtime/clock.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn_client::client::status {

// One kind of inbound frame: its frame kind and opcode.
struct InboundKey {
    proto::frame::FrameKind kind = proto::frame::FrameKind::C1;
    std::uint8_t opcode = 0;
    bool operator==(const InboundKey&) const = default;
};
struct InboundKeyHash {
    std::size_t operator()(const InboundKey& k) const noexcept {
        return std::hash<unsigned>{}((static_cast<unsigned>(k.kind) << 8) | k.opcode);
    }
};

class Stats {
public:
    // Adds one to the count of (kind, opcode).
    void count_inbound(proto::frame::FrameKind kind, std::uint8_t opcode);
    std::uint64_t inbound(proto::frame::FrameKind kind, std::uint8_t opcode) const;

    // The five most frequent pairs as "C1:F3=12 C3:0E=3": highest count first, equal counts by
    // opcode; empty with no frames.
    std::string top_inbound() const;

    std::unordered_map<InboundKey, std::uint64_t, InboundKeyHash> inbound_counts;
    std::uint64_t sessions = 0;  // connection attempts
    std::uint64_t walk_packets = 0;
    std::uint64_t chat_lines = 0;
    std::uint64_t swings = 0;
    std::uint64_t keepalives = 0;
};

// The opcode by which a frame is counted: payload byte 0 of C1/C2, byte 1 of C3/C4, 0 when the
// payload is too short to hold it.
std::uint8_t opcode_of(const proto::frame::Frame& frame);

// A running time as "1h02m05s".
std::string running_time(runtime::Duration elapsed);

// What the status line shows of the character in the world.
struct InWorldPart {
    std::string name;
    std::uint16_t level = 0;
    std::uint16_t life = 0;
    std::uint16_t max_life = 0;
    std::uint32_t exp = 0;
    std::uint32_t gold = 0;
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool walking = false;
    std::size_t players = 0;
    std::size_t monsters = 0;
};

// "status state=InWorld char=.. in=[C1:F3=2]"; `world` only in the world.
std::string line(std::string_view phase, const std::optional<InWorldPart>& world,
                 const Stats& stats, runtime::Duration running);

}  // namespace vorn_client::client::status
