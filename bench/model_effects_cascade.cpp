// One scene tick of a model-effect pool kept full of summoning markers (kind 325, sub kind 1)
// and ground strikes (kind 279) with fake models: the markers send out dragon heads, the
// strikes swing, smash into the ground and lay their quake pieces, so every tick creates
// follow-ups into a crowded pool. Slots that end are refilled outside the timing, and the
// joints and particles the behaviours make are freed so their pools never saturate.

#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_source.hpp>

#include <benchmark/benchmark.h>

using namespace vorn_3d;
using namespace vorn_3d::model_effects;

namespace {

void refill(ModelEffects& pool, std::uint32_t& rng, effects::Effects& fx, std::size_t& next) {
    while (pool.live() < SLOTS) {
        Made m;
        const bool strike = next++ % 2 == 0;
        m.kind = strike ? 279 : 325;
        m.sub_kind = strike ? 0 : 1;
        m.position = {12800.0f + static_cast<float>(next % 50) * 40.0f, 12800.0f, 0.0f};
        m.light = glm::vec3(1.0f);
        if (!pool.create(rng, nullptr, &fx, m).created)
            break;
    }
}

void BM_ModelEffectsCascade(benchmark::State& state) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    models.frames = 30;
    ModelEffects pool = ModelEffects::load(models, textures, 0);
    effects::Effects fx = effects::Effects::load(textures, 0);
    std::uint32_t rng = 1;
    float shake = 0.0f;
    std::size_t next = 0;
    refill(pool, rng, fx, next);
    for (auto _ : state) {
        TickEnv env{rng, fx, shake};
        pool.tick(env);
        state.PauseTiming();
        refill(pool, rng, fx, next);
        for (auto& j : fx.joints)
            j.alive = false;
        for (auto& p : fx.particles)
            p.live = 0;
        state.ResumeTiming();
    }
    state.counters["live"] = static_cast<double>(pool.live());
}
BENCHMARK(BM_ModelEffectsCascade)->Unit(benchmark::kMicrosecond);

}  // namespace
