// One scene tick of a full model-effect pool: 200 effects (shots, tumbling pieces, spell
// models) animated with their models, moved and aged; every slot that ends is refilled so the
// pool stays full. Reports the heap allocations of a warm tick (expected: none while no
// behaviour asks for follow-ups).

#include "model_effects/model_effects.hpp"
#include "effects/effects.hpp"

#include <testkit/alloc_count.hpp>
#include <testkit/effects_fakes.hpp>
#include <testkit/model_source.hpp>

#include <benchmark/benchmark.h>

using namespace vorn_3d;
using namespace vorn_3d::model_effects;

namespace {

constexpr std::uint16_t KINDS[] = {248, 218, 224, 212, 311, 221};

void refill(ModelEffects& pool, std::uint32_t& rng, effects::Effects& fx, std::size_t& next) {
    while (pool.live() < SLOTS) {
        Made m;
        m.kind = KINDS[next++ % std::size(KINDS)];
        m.position = {12800.0f, 12800.0f, 0.0f};
        m.angles = {0.0f, 0.0f, static_cast<float>(next % 360)};
        m.light = glm::vec3(1.0f);
        pool.create(rng, nullptr, &fx, m);
    }
}

void BM_ModelEffectsTick(benchmark::State& state) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    models.frames = 30;
    ModelEffects pool = ModelEffects::load(models, textures, 0);
    effects::Effects fx = effects::Effects::load(textures, 0);
    std::uint32_t rng = 1;
    float shake = 0.0f;
    std::size_t next = 0;
    refill(pool, rng, fx, next);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        TickEnv env{rng, fx, shake};
        const std::uint64_t before = testkit::allocation_count();
        pool.tick(env);
        allocations = testkit::allocation_count() - before;
        state.PauseTiming();
        refill(pool, rng, fx, next);
        for (auto& j : fx.joints)
            j.alive = false;
        state.ResumeTiming();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ModelEffectsTick)->Unit(benchmark::kMicrosecond);

}  // namespace
