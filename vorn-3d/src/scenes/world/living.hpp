#pragma once
// The small rules of the living world that the snapshot intake, the world tick and the offline
// scenario share: pure functions over plain values, kept apart so that tests reach them without
// a scene.

#include "terrain/walk.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::scenes::world::living {

// The most cells a walk taken from the snapshot or a found monster path keeps.
inline constexpr std::size_t PATH_CAP = 15;
// A player this far (Chebyshev) from its target or farther is placed there, not walked.
inline constexpr int PLACE_DISTANCE = 15;

// The standing action of a pose (0 sit, 1 lean, 2 heal); an Elf (class bits 5..7 equal to 2)
// has its own three. None for any other pose byte.
std::optional<std::uint32_t> pose_action(std::uint8_t pose, std::uint8_t class_byte);

// The ground item word: an item's own option byte in bits 0..7 (the level in its bits 3..6,
// beside the skill, luck and option bits, as the label, the ground drawing and the offline
// pick-up read it), the excellent byte's six option bits in 8..13 (the ground drawing's
// excellent look), group·512 + index in 32..47, the excellent byte in 48..55 (the label's) and
// the set byte in 56..63; gold's amount and code 7183.
std::uint64_t item_word(std::uint8_t group, std::uint8_t index, std::uint8_t option,
                        std::uint8_t excellent, std::uint8_t set);
std::uint64_t gold_word(std::uint32_t amount);

// The cells of a stroll from (x, y) by (dx, dy): the start, then one step at a time toward the
// target (held within the map) until it is reached or the path holds 15 cells.
std::vector<walk::Cell> stroll_path(std::uint8_t x, std::uint8_t y, int dx, int dy);

// The angle byte round(255·facing/360), the facing taken into 0..360 first.
std::uint8_t angle_byte(float facing);
// The aim word of a cast aimed by direction at a place: the angle byte in bits 24..31, the
// cell y in 16..23, x in 8..15, bit 0 set.
std::uint32_t place_aim(std::uint8_t cell_x, std::uint8_t cell_y, std::uint8_t angle);
// The aim word at the cell three cells ahead of (x, y) facing `facing` degrees.
std::uint32_t aim_ahead(std::uint8_t x, std::uint8_t y, float facing);
// Whether a skill aimed at a monster takes the monster itself (its id) as the aim.
bool aims_at_actor(std::uint8_t skill);

// The damage kind of the n-th (from 0) hit of an offline swing: 0, 0, 1, 2, 3, 4, 5 repeating.
std::uint8_t swing_damage_kind(std::size_t n);

// One tick of the camera's return after a free-view drag.
struct CameraReturn {
    float yaw = 0.0f;
    std::optional<float> pitch;
    bool returning = false;
};
// The pitch the camera returns to for a distance (1100 on map 30 whatever the distance).
float default_pitch(std::uint8_t map, float distance);
CameraReturn camera_return(float yaw, std::optional<float> pitch, std::uint8_t map,
                           float distance);

// The index of the cell under a world point for the tile grid: each coordinate is converted
// to unsigned (a negative value reads 0); none outside the 256 × 256 grid.
std::optional<std::size_t> focus_cell(const glm::vec3& focus);

// The footstep clip of the hero's step on `map` over `tile` with the cell attribute `attribute`.
std::uint16_t footstep_clip(std::uint8_t map, std::uint8_t tile, std::uint16_t attribute);

// The hero's travel speed for the weather, from its place and gear.
struct SpeedFacts {
    std::uint8_t map = 0;
    bool safe = false;
    std::uint8_t run_up = 0;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> pet;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> wings;
};
float travel_speed(const SpeedFacts& f);

// Whether map 30's music is due again: no mark yet, or more than 30 minutes since the mark.
bool music_due(std::uint8_t map, std::optional<float> mark, float clock);

// Sets the walker off along `path` (its first `PATH_CAP` cells) from its first cell.
void start_walk(walk::Walker& walker, std::span<const walk::Cell> path);

// The first `PATH_CAP` cells of a path.
std::vector<walk::Cell> capped(std::span<const walk::Cell> path);

// The walk grid: the terrain's attributes with bit 1 cleared, then bit 1 set on every
// occupied cell index. Empty without attributes.
void rebuild_walk_grid(std::vector<std::uint16_t>& grid, std::span<const std::uint16_t> attributes,
                       std::span<const std::size_t> occupied);

}  // namespace vorn_3d::scenes::world::living
