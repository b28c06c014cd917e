#pragma once
// What the behaviours read of the ground: its height where a terrain is loaded, the lowest
// float otherwise (so nothing ever lands), and terrain light that is only added with a terrain.

#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"
#include "terrain/water.hpp"

#include <cmath>

#include <limits>

namespace vorn_3d::model_effects::behaviour {

inline float ground_at(const TickEnv& env, float x, float y) {
    return env.terrain != nullptr ? env.terrain->height(x, y) : std::numeric_limits<float>::lowest();
}

inline void add_light(TickEnv& env, glm::vec3 colour, std::int32_t range, glm::vec3 at) {
    if (env.terrain != nullptr)
        env.terrain->add_light(colour, range, at.x, at.y);
}

// A strong ripple on the water grid under a world point, where the map has water.
inline void ripple_at(TickEnv& env, glm::vec3 at) {
    if (env.water == nullptr)
        return;
    const auto x = 2 * static_cast<std::int32_t>(std::trunc(at.x * 0.01f));
    const auto y = 2 * static_cast<std::int32_t>(std::trunc(at.y * 0.01f));
    env.water->add_wave(env.rng, x, y, 2, 2, -1000);
}

// Drops the effect by its fall speed, which then grows by one; on passing below the ground it
// stands on it and bounces back with 0.4 of its speed. True when it landed.
inline bool drop_and_bounce(MadeSlot& m, const TickEnv& env) {
    m.position.z += m.fall;
    m.fall -= 1.0f;
    const float ground = ground_at(env, m.position.x, m.position.y);
    if (!(ground > m.position.z))
        return false;
    m.position.z = ground;
    m.fall *= -0.4f;
    return true;
}

}  // namespace vorn_3d::model_effects::behaviour
