#pragma once
// What the player sees and hears of a monster's attack: effects by the monster's type at fixed
// counts of its attack counter and, when the attack lands, the cast and hit visuals of its skill
// with a hit sound. The world tick calls `monster_attack_visuals` once per tick, after the
// monsters were advanced, with the attack events their updates reported.

#include "scenes/world/visuals.hpp"

#include <cstdint>
#include <span>

namespace vorn_3d::scenes::world::visuals {

struct MonsterAttack {
    std::uint8_t active = 0;   // bit 0: the counter ran this tick
    std::uint8_t counter = 0;  // before this tick's step; 15 lands at once
    std::uint16_t monster = 0;
    std::uint8_t fired = 0;    // bit 0: the attack lands this tick
    std::uint8_t skill = 0;
};

// The attack event of a monster's tick result.
inline MonsterAttack attack_event(std::uint16_t id, const monster::MonsterTick& t) {
    return {t.attacking, t.attack_timer, id, t.hit_now, t.skill};
}

// The role letter of a monster type in the role sets ('A' to 'H'), or 0 for the general rules.
char monster_role(std::uint16_t type);

void monster_attack_visuals(Stage& s, std::span<const MonsterAttack> events, float clock);

// The hit clip of a landed attack: 70..73, or 75..78 when the hero holds items of group 4 in
// both hands; one draw.
std::uint16_t hit_clip(Stage& s);
// Skills whose landing plays no hit clip.
bool silent_hit(std::uint8_t skill);

}  // namespace vorn_3d::scenes::world::visuals
