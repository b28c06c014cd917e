#pragma once
// The weapon attack motion of a player figure and the moment its hit lands; shared by the
// characters and by monsters drawn as player figures.

#include "character/gear.hpp"

#include <cstdint>

namespace vorn_3d::character {
struct PlayerModels;
}

namespace vorn_3d::character::attack {

// The attack motion of a figure wearing `gear`, alternated by its swing counter; draws from the
// scene's random state only where the motion is chosen at random.
std::uint32_t attack_action(const gear::Gear& gear, std::uint8_t swings, const PlayerModels& models,
                            std::uint32_t& random);

// Whether the pending hit of `kind` lands at this action, timer and frame.
bool lands_now(std::uint8_t kind, std::uint32_t action, std::uint8_t timer, float frame);

}  // namespace vorn_3d::character::attack
