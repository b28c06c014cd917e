// One scene tick of a model-effect pool kept full of summoning markers (kind 325, sub kind 1)
// and ground strikes (kind 279) with fake models: the markers send out dragon heads, the
// strikes swing, smash into the ground and lay their quake pieces, so every tick creates
// follow-ups into a crowded pool. Slots that end are refilled outside the timing, and the
// joints and particles the behaviours make are freed so their pools never saturate.
// The frame variants add the drawing of each tick's result: `tick` plus `render` into a frame,
// first with the fake models (posing one bone, nothing to skin), then with every effect model
// and the strikes' item replaced by a skinned 16-bone model of 96 triangles. They report the
// heap allocations of the last frame's drawing: none with the posed models once the frame and
// the shared pose buffers have grown; the fake-model frame allocates a little, as the shared
// buffers lose and regain their mesh lists between mesh-less effect models and the item.

#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"

#include "terrain/frustum.hpp"

#include <testkit/alloc_count.hpp>
#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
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
        if (strike)
            m.item = Item{0, 1};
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

// 16 bones in a chain, each carrying a box of six quads.
model::Model posed_model() {
    testkit::ModelBuilder b("Chain");
    b.action(10);
    for (std::size_t k = 0; k < 16; ++k) {
        b.bone(static_cast<std::int16_t>(k) - 1);
        for (std::size_t key = 0; key < 10; ++key)
            b.key(k, 0, key, {k == 0 ? 0.0f : 8.0f, 0.0f, 0.0f},
                  {0.0f, 0.0f, 0.05f * static_cast<float>(key)});
    }
    const std::size_t mesh = b.mesh("chain.jpg", 0);
    for (std::size_t k = 0; k < 16; ++k)
        b.box(mesh, {-4.0f, -4.0f, 0.0f}, {4.0f, 4.0f, 8.0f}, static_cast<std::int16_t>(k));
    model::Model m;
    m.bmd = b.build();
    m.textures = {gfx::TexId{1}};
    m.alpha = {false};
    m.kinds = {model::TexKind::Plain};
    return m;
}

void cascade_frames(benchmark::State& state, bool real_posing) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    models.frames = 30;
    ModelEffects pool = ModelEffects::load(models, textures, 0);
    const model::Model item = posed_model();
    if (real_posing)
        for (KindModel& k : pool.models)
            k.model = item;
    effects::Effects fx = effects::Effects::load(textures, 0);
    std::uint32_t rng = 1;
    float shake = 0.0f;
    std::size_t next = 0;
    gfx::Frame frame;
    model::Posed posed;
    const terrain::Frustum2D frustum;
    float clock = 0.0f;
    refill(pool, rng, fx, next);
    for (auto _ : state) {
        clock += 40.0f;
        TickEnv tick{rng, fx, shake};
        tick.clock = clock;
        pool.tick(tick);
        RenderEnv env{.frame = frame,
                      .pose = posed,
                      .frustum = frustum,
                      .effects = fx,
                      .item_model = [&](std::uint8_t, std::uint8_t) { return &item; },
                      .clock = clock,
                      .rng = rng,
                      .ticks = 1};
        const std::uint64_t before = testkit::allocation_count();
        pool.render(env);
        const std::uint64_t allocations = testkit::allocation_count() - before;
        state.PauseTiming();
        state.counters["render_allocs"] = static_cast<double>(allocations);
        state.counters["vertices"] = static_cast<double>(frame.vertices.size());
        frame.vertices.clear();
        frame.cmds.clear();
        refill(pool, rng, fx, next);
        for (auto& j : fx.joints)
            j.alive = false;
        for (auto& p : fx.particles)
            p.live = 0;
        for (auto& s : fx.sprites)
            s.live = 0;
        state.ResumeTiming();
    }
    state.counters["live"] = static_cast<double>(pool.live());
}

void BM_ModelEffectsCascadeFrame(benchmark::State& state) { cascade_frames(state, false); }
BENCHMARK(BM_ModelEffectsCascadeFrame)->Unit(benchmark::kMicrosecond);

void BM_ModelEffectsCascadeFramePosed(benchmark::State& state) { cascade_frames(state, true); }
BENCHMARK(BM_ModelEffectsCascadeFramePosed)->Unit(benchmark::kMicrosecond);

}  // namespace
