// The per-tick lookups of a crowded scene: building every map from 300 monsters and 100
// players, and answering a pool's query by id from the maps against a scan of the actors.

#include "scenes/world/owners.hpp"

#include <testkit/effects_fakes.hpp>

#include <benchmark/benchmark.h>

#include <deque>

namespace {

using namespace vorn_3d;
namespace vis = vorn_3d::scenes::world::visuals;

// Owns all that a stage is made from, so each benchmark declares its Crowd first and keeps it
// alive as long as the stage.
struct Crowd {
    testkit::FakeTextures textures;
    // Loads from textures, which therefore has to stay declared above it.
    effects::Effects fx = effects::Effects::load(textures, 1);
    model_effects::ModelEffects mfx = model_effects::ModelEffects::without_models();
    std::optional<vorn_3d::character::Character> hero;
    std::map<std::uint16_t, vorn_3d::character::Character> characters;
    std::map<std::uint16_t, monster::Monster> monsters;
    monster::MonsterClass cls;
    std::uint32_t rng = 1;
    std::vector<std::uint16_t> sounds, stops;
    vis::VisualState state;
    vorn_3d::character::PlayerModels players;
    monster::MonsterModels monster_models;
    std::vector<math::Mat34> bones;
    points::Points points;

    Crowd() {
        cls.number = 10;
        // Monsters take ids 0 to 299. Both position arguments fit a byte: i % 200 stays under 200
        // and i / 2 ends at 149.
        for (std::uint16_t i = 0; i < 300; ++i)
            monsters.emplace(i, monster::Monster(cls, static_cast<std::uint8_t>(i % 200),
                                                 static_cast<std::uint8_t>(i / 2), nullptr));
        // Players take ids 1000 to 1099, clear of the monsters' range.
        for (std::uint16_t i = 0; i < 100; ++i)
            characters.emplace(
                static_cast<std::uint16_t>(1000 + i),
                vorn_3d::character::Character(0, static_cast<std::uint8_t>(i), 50, 1, 0, nullptr));
        // Outside both ranges and above every id the pose benchmarks ask for, which stop at 1099.
        state.hero_id = 2000;
        hero.emplace(0, 100, 100, 1, 0, nullptr);
    }
    vis::Stage stage() {
        // Filled by position, so the order must follow the fields of Stage; a field added in its
        // middle shifts all that come after it.
        return vis::Stage{hero, characters, monsters, fx,     mfx,     nullptr,        nullptr,
                          rng,  sounds,     stops,    state,  players, monster_models, bones,
                          points};
    }
};

void BuildLookups(benchmark::State& st) {
    Crowd c;
    auto s = c.stage();
    // The result is a temporary, so each iteration pays for building the maps and for releasing
    // them.
    for (auto _ : st)
        benchmark::DoNotOptimize(vis::build_lookups(s));
}
BENCHMARK(BuildLookups);

void PoseById(benchmark::State& st) {
    Crowd c;
    auto s = c.stage();
    // Built once before the timing starts, so the loop measures the queries alone.
    const auto l = vis::build_lookups(s);
    std::uint16_t id = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(vis::pose_of(l, id));
        // 37 and 1100 share no factor, so the walk visits all 1,100 ids before it repeats: 0, 37,
        // ... 1073, then 10. Of these, 400 belong to an actor and the 700 from 300 to 999 to none,
        // so hits and misses are both timed.
        id = static_cast<std::uint16_t>((id + 37) % 1100);
    }
}
BENCHMARK(PoseById);

void PoseByScan(benchmark::State& st) {
    Crowd c;
    auto s = c.stage();
    std::uint16_t id = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(vis::actor_pose(s, id));
        // The same steps as in PoseById: both benchmarks must ask for the same ids in the same
        // order for their times to be comparable.
        id = static_cast<std::uint16_t>((id + 37) % 1100);
    }
}
BENCHMARK(PoseByScan);

}  // namespace
