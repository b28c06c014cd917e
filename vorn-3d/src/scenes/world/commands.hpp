#pragma once
// The chat line's slash commands: the client's own ones (asking the player in front of the hero
// to trade, to join the party or the guild; switching whispers off and on), the move words that
// are only noted, and every other line handed to the server unchanged. Main thread only.

#include "scenes/world/select.hpp"
#include "tables/texts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::scenes::world::commands {

// The line's first run of characters that are not Unicode white space; empty when none.
std::string_view command_word(std::string_view line);
// Whether the line is a move command: "/" and a first word shorter than 16 bytes that is "yd"
// or "move" (ASCII letters in any case) or "移动".
bool is_move_line(std::string_view line);
bool is_trade_word(std::string_view word, const texts::Texts& texts);
bool is_party_word(std::string_view word, const texts::Texts& texts);
bool is_guild_word(std::string_view word, const texts::Texts& texts);

// What the line handling reads of the scene and the snapshot.
struct Figure {
    std::uint16_t id = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    float facing = 0.0f;
    bool dying = false;
    std::string name;
};
struct HeroPlace {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    float facing = 0.0f;
};
struct LineScene {
    std::optional<HeroPlace> hero;
    std::vector<Figure> characters;  // any order
    std::optional<select::Target> pointed;
    std::uint8_t map = 0;
    std::uint16_t level = 0;  // the hero status's level
    bool snapshot = false;
    std::optional<std::string> me;            // the snapshot's own name
    std::optional<std::string> party_leader;  // the party list's first name, none when empty
    std::uint8_t guild_master_flag = 2;       // 2: the hero has no guild
};

// The direction number 0..7 of a facing in degrees.
std::uint8_t direction_number(float facing);
// The player a guild or party command acts on: the pointed player when adjacent, else (nothing
// pointed) the lowest-id adjacent player who is not dying and faces the hero.
std::optional<std::uint16_t> facing_player(const LineScene& scene);

// The session operations the commands use.
class LinePort {
public:
    virtual ~LinePort() = default;
    virtual void ask_trade(std::uint16_t player) = 0;
    virtual void ask_party(std::uint16_t player) = 0;
    virtual void ask_guild(std::uint16_t player) = 0;
    virtual void command(std::string line) = 0;
};

// What a line changes in the scene and the interface.
struct LineEffects {
    bool stamp = false;                           // `command_sent_at` := now
    std::optional<std::uint8_t> whispers_blocked; // the new `whispers_blocked`, when switched
    std::vector<std::uint16_t> notices;           // text numbers for `pending_notices`
    std::optional<std::string> system_line;       // for `Interface::system_line`
    bool operator==(const LineEffects&) const = default;
};

// Handles one typed command line.
LineEffects run_line(std::string_view line, const LineScene& scene, const texts::Texts& texts,
                     LinePort& port);

}  // namespace vorn_3d::scenes::world::commands
