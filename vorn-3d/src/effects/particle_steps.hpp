#pragma once
// What the particle type rows share: the tick's inputs and the small helpers. The fire, flame,
// spark and flash rows live in particles.cpp, the smoke and cloud rows in particles_smoke.cpp,
// the rain, flower, water and magic rows in particles_water.cpp.

#include "base/math.hpp"
#include "effects/effects.hpp"
#include "effects/random.hpp"

#include <cstdint>
#include <vector>

namespace vorn_3d::effects::steps {

// A float truncated toward zero into an i32; NaN gives 0 and the ends saturate.
using math::trunc_i32;

inline float f(std::int32_t v) {
    return static_cast<float>(v);
}

inline void grey(glm::vec3& c, float v) {
    c = glm::vec3(v);
}

// What a creation's kind rows read besides the particle.
struct Start {
    float sa;     // the scale argument
    float clock;  // the clock argument
    std::uint8_t map;
    std::vector<std::uint16_t>& sound_queue;
};

// What a tick's type steps read besides the particle.
struct Tick {
    Rand& r;
    Ground* terrain;
    const OwnerLookup& owner_lookup;
    ObjectList* objects;
    glm::vec2 wind;
    game_clock::Time time;
    float milli;
    // For the smoke types: the heights of bitmaps 2028 and 2031, the spin and sine clocks.
    float smoke_2028 = 0.0f;
    float smoke_2031 = 0.0f;
    float spin = 0.0f;
    float sin_time = 0.0f;
    std::uint8_t map = 0;
};

// The kind rows of the smoke (2027, 2028, 2030, 2031, 2197) and cloud (2075) types; false
// when `p.type` is none of them.
bool init_smoke(Particle& p, Rand& r, const Start& s);
bool step_smoke(Particle& p, Tick& t, std::int32_t L0);

// The kind rows of rain and drops (133, 134, 2048), flowers (2049 to 2051), water (2301 to 2305,
// 2377) and the magic types 2213, 2228, 2229, 2297, 2298 and 2358; false for any other type.
bool init_water(Particle& p, Rand& r, const Start& s);
bool step_water(Particle& p, Tick& t, std::int32_t L0);

// The drifting ember step (2229, 2075 kind 6) with the grey level `c`.
void drifting_ember(Particle& p, Rand& r, float c);

}  // namespace vorn_3d::effects::steps
