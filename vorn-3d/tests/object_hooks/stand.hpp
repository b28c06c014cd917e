#pragma once
// A bench for the per-map object hooks: one map's objects with no models, the effect pools with
// their call recording on, a model-effect pool with its recording on and a posed bone set of
// chosen size.

#include "base/game_random.hpp"
#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/objects.hpp"

#include <testkit/effects_fakes.hpp>

#include <cstdint>
#include <vector>

namespace hook_test {

using namespace vorn_3d;
namespace rec = vorn_3d::effects::recording;

// An object of `kind` that the last frame saw, standing where it was loaded.
inline objects::Object seen_object(std::uint32_t kind, glm::vec3 position = glm::vec3(0.0f)) {
    objects::Object o;
    o.kind = kind;
    o.position = o.start_position = position;
    o.seen = true;
    return o;
}

struct Stand {
    explicit Stand(std::uint8_t map) {
        objects.map = map;
        testkit::FakeTextures fake;
        effects = effects::Effects::load(fake, map);
        effects.recording.on = true;
        made.recording.on = true;
    }

    // Bone k is unturned and moved k units along x.
    void set_bones(std::size_t n) {
        bones.assign(n, math::Mat34{});
        for (std::size_t k = 0; k < n; ++k)
            bones[k] = {{{1.0f, 0.0f, 0.0f, static_cast<float>(k)},
                         {0.0f, 1.0f, 0.0f, 0.0f},
                         {0.0f, 0.0f, 1.0f, 0.0f}}};
    }

    objects::TickCtx tick_ctx(model_effects::ModelEffects* pool = nullptr,
                              const character::Character* hero = nullptr) {
        return objects::TickCtx{hero_position, hero, rng, nullptr, effects, pool, time, &sounds};
    }
    // An after-draw context; without bones when `posed` is false.
    objects::AfterCtx after_ctx(const objects::Object& o, bool posed = true,
                                model_effects::ModelEffects* pool = nullptr) {
        objects::AfterCtx c{std::nullopt, 0, flicker, frame_count, 1, time, rng, effects, pool,
                            nullptr};
        if (posed)
            c.bones = objects::BoneCtx{bones, o.scale, o.position};
        return c;
    }

    // The generator state `n` draws after `from`.
    static std::uint32_t after_draws(std::uint32_t from, int n) {
        for (int i = 0; i < n; ++i)
            draw(from);
        return from;
    }
    // A seed whose first draw passes `test`.
    template <class Test>
    static std::uint32_t seed_where(Test test) {
        for (std::uint32_t s = 1;; ++s) {
            std::uint32_t probe = s;
            if (test(draw(probe)))
                return s;
        }
    }

    objects::Objects objects;
    effects::Effects effects;
    model_effects::ModelEffects made;
    std::vector<math::Mat34> bones;
    std::vector<std::uint16_t> sounds;
    glm::vec3 hero_position{0.0f};
    std::uint32_t rng = 1;
    float time = 0.0f;
    float flicker = 0.8f;
    std::uint32_t frame_count = 0;
};

}  // namespace hook_test
