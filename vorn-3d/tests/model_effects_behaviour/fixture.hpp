#pragma once
// Shared pieces of the behaviour tests: a slot placed by hand, a lit flat terrain whose light
// grid shows what was added, and one behaviour call with a recording of the effects it made.

#include "../model_effects/fixture.hpp"
#include "model_effects/behaviours.hpp"

#include <glm/geometric.hpp>


namespace meb_test {

using namespace me_test;
namespace bh = vorn_3d::model_effects::behaviour;

// A terrain at one height lit half-bright everywhere, so that darkening shows too.
inline vorn_3d::terrain::Terrain lit_terrain(float height) {
    vorn_3d::terrain::Terrain t = flat_terrain(height);
    t.light.assign(256 * 256, glm::vec3(0.5f));
    t.base_light = t.light;
    return t;
}

// The sum of every colour added to the light grid (negative where it was darkened).
inline glm::vec3 light_added(const vorn_3d::terrain::Terrain& t) {
    glm::vec3 sum(0.0f);
    for (std::size_t i = 0; i < t.light.size(); ++i)
        sum += t.light[i] - t.base_light[i];
    return sum;
}

// A scene with an optional terrain, for calling one behaviour directly or ticking the pool.
struct Bench : Scene {
    vorn_3d::terrain::Terrain ground = lit_terrain(0.0f);
    bool with_ground = false;
    std::vector<Made> follow_ups;

    TickEnv env() {
        TickEnv e = Scene::env();
        e.terrain = with_ground ? &ground : nullptr;
        return e;
    }
    void tick() {
        TickEnv e = env();
        pool.tick(e);
    }
    // Runs the main behaviour of the slot's kind once on `m`, with glow 1.
    bool run(MadeSlot& m, std::size_t slot = 0, ParentView parent = {}) {
        TickEnv e = env();
        const auto main = bh::main_of(m.kind, m.sub_kind);
        return main != nullptr && main(m, slot, parent, e, follow_ups, 1.0f);
    }
    std::vector<rec::Particle> particles() const { return fx.recording.of<rec::Particle>(); }
};

}  // namespace meb_test
