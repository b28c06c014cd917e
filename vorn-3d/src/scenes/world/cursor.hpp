#pragma once
// Which mouse cursor the world shows.

#include "scenes/world/select.hpp"

#include <cstdint>
#include <optional>

namespace vorn_3d::scenes::world::cursor {

// Cursor kinds.
inline constexpr std::uint8_t ARROW = 0;
inline constexpr std::uint8_t PUSH = 1;
inline constexpr std::uint8_t ATTACK = 2;
inline constexpr std::uint8_t GET = 3;
inline constexpr std::uint8_t TALK = 4;
inline constexpr std::uint8_t REPAIR = 5;
inline constexpr std::uint8_t LEAN = 6;
inline constexpr std::uint8_t SIT = 7;
inline constexpr std::uint8_t DONT_MOVE = 8;
inline constexpr std::uint8_t REPAIR_SWINGING = 9;

// What the choice looks at.
struct Facts {
    bool item_pointed = false;
    bool npc_pointed = false;
    std::optional<std::uint32_t> seat_kind = std::nullopt;  // the kind of the seat or lean object pointed at
    std::uint8_t map = 0;
    bool hero_in_safe_zone = false;
    std::optional<select::Target> pointed = std::nullopt;
    // The class of the pointed monster (kind 0), none when it is not in sight.
    std::optional<std::uint16_t> pointed_class = std::nullopt;
    std::uint8_t repair_mode = 0;
    bool left_held = false;
    bool walk_blocked = false;
};

// The first rule that applies: a ground item, an NPC, a seat, then (outside the safe zone) an
// actor, then the repair modes and the button state.
std::uint8_t kind(const Facts& facts);

// The lean object kind of maps 0 to 3; none elsewhere.
std::optional<std::uint32_t> lean_kind(std::uint8_t map);

}  // namespace vorn_3d::scenes::world::cursor
