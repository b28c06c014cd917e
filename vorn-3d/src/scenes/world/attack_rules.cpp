/*
 * Decides reach, aim, the kind of request a skill makes and whether the hero strikes, walks or
 * waits, from the arguments alone; changing the scene and sending are left to the caller. An aim
 * is one 32-bit word: bit 0 set means a cell in the next two bytes, which skill_request reads
 * back, and clear means an actor's id in the high half. Reaches count cells and become units, 100
 * to a cell, in in_reach.
 */
#include "scenes/world/attack_rules.hpp"
#include "scenes/world/pointer.hpp"

#include <vorn_client/skills.hpp>

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::attack_rules {

float weapon_reach(bool hero, std::optional<std::uint16_t> right,
                   std::optional<std::uint16_t> left) {
    if (!hero)
        return 0.0f;
    float reach = 1.8f;
    if (right) {
        const std::uint16_t c = *right;
        if ((c >= 2056 && c <= 2062) || c == 2064 || (c >= 2066 && c <= 2559))
            reach = 6.0f;
        else if (c >= 1536 && c <= 2047)
            reach = 2.2f;
    }
    // The left hand can only raise the reach: code 1600 on the right gives 2.2, and 2050 on the
    // left then makes it 6.0.
    if (left) {
        const std::uint16_t c = *left;
        if ((c >= 2048 && c <= 2054) || c == 2065 || (c >= 2068 && c <= 2070))
            reach = 6.0f;
    }
    return reach;
}

bool targets_actor(std::uint8_t s) {
    return (s >= 1 && s <= 4) || s == 6 || s == 7 || s == 11 || (s >= 15 && s <= 17) ||
           (s >= 19 && s <= 24) || (s >= 26 && s <= 28) || (s >= 30 && s <= 36) || s == 43 ||
           s == 44 || s == 51 || s == 52 || s == 54 || s == 56 || s == 57 || s == 60 || s == 61 ||
           s == 73;
}

std::uint32_t cell_word(std::optional<std::pair<std::uint8_t, std::uint8_t>> cell) {
    if (!cell)
        return 0;
    return 1u | (std::uint32_t{cell->first} << 8) | (std::uint32_t{cell->second} << 16);
}

std::uint32_t actor_aim(std::uint16_t id) {
    return std::uint32_t{id} << 16;
}

std::uint32_t place_aim(std::uint8_t x, std::uint8_t y, float facing) {
    float f = std::fmod(facing, 360.0f);
    if (f < 0.0f)
        f += 360.0f;
    // Only NaN differs from itself. An infinite facing ends up here too, through fmod, and
    // converting NaN to an integer would be undefined.
    if (!(f == f))
        f = 0.0f;
    // A full turn is spread over 0 to 255: a facing of −90 has become 270, which gives 191.25 and
    // is stored as 191.
    const auto angle = static_cast<std::uint32_t>(std::round(f * 255.0f / 360.0f)) & 0xFF;
    return 1u | (std::uint32_t{x} << 8) | (std::uint32_t{y} << 16) | (angle << 24);
}

Request skill_request(std::uint8_t s, std::uint8_t class_byte, std::uint16_t pointed_kind,
                      std::uint16_t pointed_id, std::uint16_t hero_id, std::uint32_t w) {
    using vorn_client::skills::Buff;
    using vorn_client::skills::Skill;
    using vorn_client::skills::Summon;
    const bool present = (w & 1) != 0;
    const auto wx = static_cast<std::uint8_t>(w >> 8);
    const auto wy = static_cast<std::uint8_t>(w >> 16);
    if (s == 40)
        return {6, 0, 0, 0};
    // Skill 6 is settled before the target test below, so without a cell it gives the empty
    // request even when a monster is pointed at.
    if (s == 6)
        return present ? Request{5, 0, wx, wy} : Request{};
    if (Buff::of(s, class_byte))
        return {3, pointed_kind == 1 ? pointed_id : hero_id, 0, 0};
    if (Summon::of(s))
        return {4, 0, 0, 0};
    if (Skill::target(s) && pointed_kind == 0)
        return {0, pointed_id, 0, 0};
    if (Skill::ground(s)) {
        if (present)
            return {1, 0, wx, wy};
        if (Skill::area(s))
            return {2, 0, 0, 0};
    }
    return {};
}

bool request_allowed(std::uint8_t kind, bool right_pressed, bool safe_zone) {
    if ((kind == 4 || kind == 5 || kind == 6) && !right_pressed)
        return false;
    if ((kind == 0 || kind == 1 || kind == 2 || kind == 6) && safe_zone)
        return false;
    return true;
}

std::optional<std::uint8_t> skill_in_hand(std::uint64_t chosen,
                                          std::span<const std::uint8_t> known) {
    // Below 120 the choice is an index into the known skills, where 0 marks an empty place; from
    // 120 to 255 it is the skill number itself.
    if (chosen < 120) {
        if (chosen >= known.size() || known[chosen] == 0)
            return std::nullopt;
        return known[chosen];
    }
    if (chosen <= 255)
        return static_cast<std::uint8_t>(chosen);
    return std::nullopt;
}

std::optional<RavenOrder> raven_order(std::uint8_t skill, const RavenInput& in) {
    if (!raven_command(skill) || !in.right_pressed || in.left || !in.hero_standing || !in.own_raven)
        return std::nullopt;
    const auto stance = static_cast<std::uint8_t>(skill - 120);
    // Skill 123 gives stance 3, the one that needs a target.
    if (stance == 3) {
        if (in.safe_zone || !in.attackable)
            return std::nullopt;
        return RavenOrder{3, in.attackable};
    }
    return RavenOrder{stance, std::nullopt};
}

bool in_reach(glm::vec3 hero, glm::vec3 target, float reach) {
    const glm::vec3 centre = pointer::cell_centre(pointer::cell_of(target));
    const float dx = hero.x - centre.x;
    const float dy = hero.y - centre.y;
    return std::sqrt(dx * dx + dy * dy) <= reach * 100.0f;
}

Approach approach(const ApproachInput& input,
                  const std::function<std::optional<std::vector<walk::Cell>>()>& find_path,
                  std::vector<walk::Cell>& path) {
    path.clear();
    if (!input.line_clear)
        return Approach::Nothing;
    // A busy hero looks for a path even within reach. One that stands out of reach and finds no
    // path falls through to Act, and the caller's own range test then decides.
    if (input.busy || !in_reach(input.hero, input.monster, input.reach)) {
        if (auto found = find_path ? find_path() : std::nullopt) {
            path = std::move(*found);
            return Approach::Walk;
        }
        if (input.busy)
            return Approach::Wait;
    }
    return Approach::Act;
}

}  // namespace vorn_3d::scenes::world::attack_rules
