#pragma once
// Shared helpers of the effects tests: a loaded `Effects` over fake textures and draw counting.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <testkit/effects_fakes.hpp>

#include <gtest/gtest.h>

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

// Every field of a particle record against the one a test worked out.
inline void expect_same(const vorn_3d::effects::Particle& got,
                        const vorn_3d::effects::Particle& want) {
    const auto near = [](float g, float w, const char* what) {
        EXPECT_NEAR(g, w, 1e-5f + 2e-6f * std::abs(w)) << what;
    };
    const auto near3 = [&](glm::vec3 g, glm::vec3 w, const char* what) {
        for (int i = 0; i < 3; ++i)
            near(g[i], w[i], what);
    };
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.drawn, want.drawn);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.life, want.life);
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.countdown, want.countdown);
    EXPECT_EQ(got.live, want.live);
    EXPECT_EQ(got.moving, want.moving);
    EXPECT_EQ(got.bound, want.bound);
    EXPECT_EQ(got.has_owner, want.has_owner);
    near(got.scale, want.scale, "scale");
    near(got.rotation, want.rotation, "rotation");
    near(got.gravity, want.gravity, "gravity");
    near(got.fade, want.fade, "fade");
    near3(got.position, want.position, "position");
    near3(got.origin, want.origin, "origin");
    near3(got.angles, want.angles, "angles");
    near3(got.colour, want.colour, "colour");
    near3(got.velocity, want.velocity, "velocity");
    near3(got.base_colour, want.base_colour, "base colour");
}

}  // namespace fx_test
