#pragma once
// What the behaviours read of the ground: its height where a terrain is loaded, the lowest
// float otherwise (so nothing ever lands), and terrain light that is only added with a terrain.

#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <limits>

namespace vorn_3d::model_effects::behaviour {

inline float ground_at(const TickEnv& env, float x, float y) {
    return env.terrain != nullptr ? env.terrain->height(x, y) : std::numeric_limits<float>::lowest();
}

inline void add_light(TickEnv& env, glm::vec3 colour, std::int32_t range, glm::vec3 at) {
    if (env.terrain != nullptr)
        env.terrain->add_light(colour, range, at.x, at.y);
}

}  // namespace vorn_3d::model_effects::behaviour
