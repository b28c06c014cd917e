#pragma once
// The fighting rules of the pointer block: how far the hero's weapon reaches, what kind of
// request a skill in hand makes, the aim words the hero's casts remember, the raven's stance
// commands and whether the hero is ready to swing again. Pure functions; main thread only.

#include "terrain/walk.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::scenes::world::attack_rules {

// Reach in cells from the codes (group·512 + index) of the hero's right- and left-hand items.
float weapon_reach(bool hero, std::optional<std::uint16_t> right,
                   std::optional<std::uint16_t> left);

// Skills cast at an actor by id rather than toward its cell.
bool targets_actor(std::uint8_t skill);

// The hero's actions from which it may attack or cast again.
constexpr bool ready_action(std::uint16_t action) {
    return (action >= 1 && action <= 12) || action == 72 || action == 74;
}

// The cell word: bit 0 present, bits 8 to 15 x, bits 16 to 23 y.
std::uint32_t cell_word(std::optional<std::pair<std::uint8_t, std::uint8_t>> cell);

// Aim words kept for the hero's casts.
std::uint32_t actor_aim(std::uint16_t id);
std::uint32_t place_aim(std::uint8_t x, std::uint8_t y, float facing);

// What a skill request is: 0 at a monster, 1 at a cell, 2 around the hero, 3 a buff, 4 a
// summon, 5 a teleport, 6 the charge, 255 nothing.
struct Request {
    std::uint8_t kind = 255;
    std::uint16_t id = 0;  // kinds 0 and 3
    std::uint8_t x = 0;    // kinds 1 and 5
    std::uint8_t y = 0;
    friend bool operator==(const Request&, const Request&) = default;
};
inline constexpr std::uint16_t NOTHING_POINTED = 65535;
Request skill_request(std::uint8_t skill, std::uint8_t class_byte, std::uint16_t pointed_kind,
                      std::uint16_t pointed_id, std::uint16_t hero_id, std::uint32_t cell_word);

// Whether a request of kind k may go out: summons, teleports and the charge only from a fresh
// press; weapon-like skills (kinds 0, 1, 2 and 6) never from the safe zone.
bool request_allowed(std::uint8_t kind, bool right_pressed, bool safe_zone);

// The skill in hand from the skill bar's chosen entry: below 120 an index into the known
// skills (none past the list or where the list holds 0), 120 to 255 the skill number itself,
// otherwise none.
std::optional<std::uint8_t> skill_in_hand(std::uint64_t chosen,
                                          std::span<const std::uint8_t> known);

// The raven commands, skills 120 to 123.
constexpr bool raven_command(std::uint8_t skill) {
    return skill >= 120 && skill <= 123;
}
struct RavenInput {
    bool right_pressed = false;
    bool left = false;           // left pressed or held
    bool hero_standing = false;  // a hero that is not walking
    bool own_raven = false;
    bool safe_zone = false;
    std::optional<std::uint16_t> attackable;  // the pointed attackable monster
};
struct RavenOrder {
    std::uint8_t stance = 0;
    std::optional<std::uint16_t> target;
    friend bool operator==(const RavenOrder&, const RavenOrder&) = default;
};
std::optional<RavenOrder> raven_order(std::uint8_t skill, const RavenInput& input);

// Whether the hero at `hero` reaches the centre of the cell of `target` with `reach` cells.
bool in_reach(glm::vec3 hero, glm::vec3 target, float reach);

// Closing in on a monster before acting on it.
enum class Approach : std::uint8_t {
    Act,      // in reach and standing: act now (and drop any pending order)
    Walk,     // a walk toward it goes out and the order waits
    Wait,     // no path while moving: the order waits
    Nothing,  // a wall on the straight line: no walk, no order
};
struct ApproachInput {
    glm::vec3 hero{0.0f};
    glm::vec3 monster{0.0f};
    float reach = 0.0f;
    bool busy = false;       // walking, or a walk still being paced out
    bool line_clear = true;  // no blocking cell between the hero's and the monster's cells
};
// `find_path` gives the path toward the monster's cell; it is asked only when the hero must
// move. A found path is handed back in `path`.
Approach approach(const ApproachInput& input,
                  const std::function<std::optional<std::vector<walk::Cell>>()>& find_path,
                  std::vector<walk::Cell>& path);

}  // namespace vorn_3d::scenes::world::attack_rules
