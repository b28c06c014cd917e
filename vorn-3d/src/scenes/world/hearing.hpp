#pragma once
// The world frame's handling of the session's events that is plain bookkeeping: the queued
// notices as system lines, pick-up clips, the resets after our death or a relocation,
// the server command notices, the speech balloons and the trade, guild and party answer texts.
// Each pass takes the frame's events in arrival order and gives what the scene is to change.

#include "scenes/world/select.hpp"
#include "tables/texts.hpp"

#include <vorn_client/client/event.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn_3d::scenes::world::hearing {

using vorn_client::client::Event;
using PendingLine = std::pair<std::uint16_t, std::vector<std::uint64_t>>;

// The texts of the scene's queued notices, heard by the interface as system lines: each text's
// "%d"/"%u" filled with the line's numbers.
std::vector<std::string> notice_lines(std::span<const PendingLine> notices,
                                      const texts::Texts& texts);

// The clip of a pick-up; none when nothing was picked up.
std::optional<std::uint16_t> pickup_clip(const vorn_client::proto::msg::Pickup& pickup);

// Whether the frame resets the pending target and the NPC windows (any death or relocation).
bool resets(std::span<const Event> events);

// What the reset touches of the interface.
struct WindowReset {
    bool npc_panel = false;
    bool npc_panel2 = false;
    enum class Open : std::uint8_t { None, Trade, Other } open = Open::None;
    std::uint8_t carried = 255;  // the carried item's source, 255 none
    std::uint8_t repair_step = 0;
    std::uint8_t repair_mode = 0;
    bool operator==(const WindowReset&) const = default;
};
void reset_windows(WindowReset& windows);

// The notice box text of the frame's last kind-1 server command, if any.
std::optional<std::uint16_t> server_notice(std::span<const Event> events);

// A chat text as a balloon shows it: none for "~" and "@" texts; a "#" text loses its "#" and
// is marked hashed.
struct BalloonText {
    std::string text;
    bool hashed = false;
    bool operator==(const BalloonText&) const = default;
};
std::optional<BalloonText> balloon_text(std::string_view text);

// Who may speak in sight.
struct PlayerSpeaker {
    std::string name;
    std::uint8_t status = 0;
    std::optional<std::pair<std::uint32_t, bool>> guild;  // number, master flag
};
struct NpcSpeaker {
    std::string name;
    std::uint16_t class_ = 0;
    std::uint8_t colour = 0;  // the kind byte of its class record
};
struct Speakers {
    std::optional<std::string> me;                          // our own name
    std::optional<std::pair<std::uint32_t, bool>> our_guild;  // number, master flag
    std::map<std::uint16_t, PlayerSpeaker> players;
    std::map<std::uint16_t, NpcSpeaker> npcs;
    std::map<std::uint32_t, std::string> guild_names;
};

// The guild line shown with a member's name: the guild's name in square brackets, one blank and
// the master's title (text 1300) or the member's (1330).
std::string guild_title(std::string_view guild, bool master, const texts::Texts& texts);

// The speaker of a name: ourselves, else the player of that name with the lowest id, else the
// first NPC in id order of that name outside the monster kinds 100..110 and 201..259.
std::optional<select::Target> find_speaker(std::string_view name, const Speakers& speakers);

struct Balloon {
    select::Target owner;
    std::string name;
    std::uint8_t colour = 0;
    std::optional<std::string> guild_line;
    bool same_guild = false;
    BalloonText text;
    bool log = false;  // also a kind-3 chat-log line (hashed texts)
    bool operator==(const Balloon&) const = default;
};
// The balloons of the frame's chat lines, for the speakers drawn in the previous frame.
std::vector<Balloon> balloons(std::span<const Event> events, const Speakers& speakers,
                              std::span<const select::Target> drawn, const texts::Texts& texts);

// The chat-log texts answering our trade, guild and party requests, in three passes.
std::vector<std::uint16_t> answer_texts(std::span<const Event> events);

// The pose name of a player action code 128..130.
std::optional<std::string_view> pose_name(std::uint8_t action);

}  // namespace vorn_3d::scenes::world::hearing
