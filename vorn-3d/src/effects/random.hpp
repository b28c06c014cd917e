#pragma once
// The effects draw from the scene's random state through the game's one generator.

#include "base/game_random.hpp"

namespace vorn_3d::effects {

using vorn_3d::draw;
using vorn_3d::Rand;

}  // namespace vorn_3d::effects
