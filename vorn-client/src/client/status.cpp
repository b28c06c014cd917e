/*
 * Counts inbound frames by kind and opcode and formats them, with the other counters and an
 * optional character part, as a single status line. A received frame's opcode comes from
 * opcode_of, count_inbound adds it to the map, and line() later pulls the busiest entries through
 * top_inbound.
 */
#include <vorn_client/client/status.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vorn_client::client::status {

using proto::frame::FrameKind;

void Stats::count_inbound(FrameKind kind, std::uint8_t opcode) {
    ++inbound_counts[InboundKey{kind, opcode}];
}

std::uint64_t Stats::inbound(FrameKind kind, std::uint8_t opcode) const {
    // Looks up with find so that asking about an opcode never seen adds no zero entry.
    auto it = inbound_counts.find(InboundKey{kind, opcode});
    return it == inbound_counts.end() ? 0 : it->second;
}

std::string Stats::top_inbound() const {
    std::vector<std::pair<InboundKey, std::uint64_t>> entries(inbound_counts.begin(),
                                                              inbound_counts.end());
    // Highest count first, then lowest opcode. The same opcode and count under two frame kinds
    // keeps the map's order, so the output is steady between calls.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.opcode < b.first.opcode;
    });
    std::string out;
    for (std::size_t i = 0; i < entries.size() && i < 5; ++i) {
        if (i > 0)
            out += ' ';
        out += fmt::format("{}:{:02X}={}", entries[i].first.kind, entries[i].first.opcode,
                           entries[i].second);
    }
    return out;
}

// C3 and C4 payloads have one byte ahead of the opcode, so it is read at index 1 instead of 0. A
// payload too short to hold one gives 0, which looks the same as a real opcode 0.
std::uint8_t opcode_of(const proto::frame::Frame& frame) {
    const bool enciphered = frame.kind == FrameKind::C3 || frame.kind == FrameKind::C4;
    const std::size_t at = enciphered ? 1 : 0;
    return frame.payload.size() > at ? frame.payload[at] : 0;
}

// Hours are not wrapped into days: 3725 seconds gives "1h02m05s" and 90000 gives "25h00m00s". A
// negative duration counts as zero.
std::string running_time(runtime::Duration elapsed) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const auto total = secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
    return fmt::format("{}h{:02}m{:02}s", total / 3600, total / 60 % 60, total % 60);
}

std::string line(std::string_view phase, const std::optional<InWorldPart>& world,
                 const Stats& stats, runtime::Duration running) {
    // Begins with its own space when filled, so leaving it empty outside the world leaves no
    // double space in the line.
    std::string char_part;
    if (world) {
        const auto& w = *world;
        char_part = fmt::format(
            " char={} lv={} hp={}/{} exp={} gold={} map={} pos=({},{}) walking={} players={} "
            "monsters={}",
            w.name, w.level, w.life, w.max_life, w.exp, w.gold, w.map, w.x, w.y, w.walking,
            w.players, w.monsters);
    }
    return fmt::format(
        "status state={}{} walk_packets={} swings={} chat_lines={} keepalives={} sessions={} "
        "uptime={} in=[{}]",
        phase, char_part, stats.walk_packets, stats.swings, stats.chat_lines, stats.keepalives,
        stats.sessions, running_time(running), stats.top_inbound());
}

}  // namespace vorn_client::client::status
