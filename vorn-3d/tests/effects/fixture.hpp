#pragma once
// Shared helpers of the effects tests: a loaded `Effects` over fake textures and draw counting.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <testkit/effects_fakes.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fx_test {

// How many draws lead from `from` to `to` (−1 when more than `limit`).
inline int draws_between(std::uint32_t from, std::uint32_t to, int limit = 100000) {
    for (int n = 0; n <= limit; ++n) {
        if (from == to)
            return n;
        from = from * 214013u + 2531011u;
    }
    return -1;
}

// The `n`-th draw (from 1) from `state`, without changing it.
inline std::int32_t nth_draw(std::uint32_t state, int n) {
    std::int32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = vorn_3d::effects::draw(state);
    return v;
}

// Textures for the types the tests draw: JPEG ones additive, TGA ones with alpha.
inline testkit::FakeTextures common_textures() {
    testkit::FakeTextures t;
    for (const char* name :
         {"Effect\\Fire01.jpg", "Effect\\Spark02.jpg", "Effect\\Explotion01.jpg",
          "Object9\\Impack03.jpg", "Effect\\Thunder01.jpg", "Effect\\Spark03.jpg",
          "Effect\\flare01.jpg", "Effect\\Flare.jpg", "Effect\\lightning2.jpg",
          "Effect\\smoke01.jpg", "Skill\\SwordEff.jpg", "Effect\\clouds.jpg"})
        t.add(name, 64, 32);
    t.add("Skill\\flower1.tga", 32, 32);
    t.add("Effect\\blood01.tga", 16, 16);
    return t;
}

inline vorn_3d::effects::Effects loaded(std::uint8_t map = 1) {
    auto textures = common_textures();
    return vorn_3d::effects::Effects::load(textures, map);
}

// Marks every particle but the first `free` ones live.
inline void fill(vorn_3d::effects::Effects& fx, std::size_t free = 0) {
    for (std::size_t i = free; i < fx.particles.size(); ++i)
        fx.particles[i].live = 1;
}

}  // namespace fx_test
