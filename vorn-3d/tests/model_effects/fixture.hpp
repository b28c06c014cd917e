#pragma once
// Shared pieces of the model-effect tests: a pool over fake models, the scene's effect pools
// with their call recording on, and a tick environment with no actors.

#include "../effects/fixture.hpp"
#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_source.hpp>

#include <gtest/gtest.h>

namespace me_test {

using namespace vorn_3d::model_effects;
using fx_test::draws_between;
using fx_test::nth_draw;
using vorn_3d::effects::Effects;
namespace rec = vorn_3d::effects::recording;

inline Made made_of(std::uint16_t kind, std::int32_t sub_kind = 0, glm::vec3 position = {},
                    glm::vec3 angles = {}) {
    Made m;
    m.kind = kind;
    m.sub_kind = sub_kind;
    m.position = position;
    m.angles = angles;
    m.light = {0.8f, 0.6f, 0.4f};
    return m;
}

// A terrain whose ground stands at one height everywhere.
inline vorn_3d::terrain::Terrain flat_terrain(float height) {
    vorn_3d::terrain::Terrain t;
    t.heights.assign(256 * 256, height);
    t.attributes.assign(256 * 256, 0);
    return t;
}

// A live slot of `kind` with a long life, standing still at (500, 500, z).
inline MadeSlot slot_of(std::uint16_t kind, std::int32_t sub_kind = 0, float z = 100.0f) {
    MadeSlot m;
    m.kind = kind;
    m.sub_kind = sub_kind;
    m.alive = 1;
    m.life = 1000;
    m.scale = 1.0f;
    m.position = {500.0f, 500.0f, z};
    m.light = {0.8f, 0.6f, 0.4f};
    return m;
}

struct Scene {
    testkit::FakeTextures textures;
    Effects fx = Effects::load(textures, 1);
    ModelEffects pool;
    std::uint32_t rng = 4242;
    float shake = 0.0f;

    Scene() { fx.recording.on = true; }

    Created make(const Made& m) { return pool.create(rng, nullptr, &fx, m); }
    TickEnv env() { return TickEnv{rng, fx, shake}; }
    void tick() {
        TickEnv e = env();
        pool.tick(e);
    }
    std::vector<rec::Joint> joints() const { return fx.recording.of<rec::Joint>(); }
};

}  // namespace me_test
