// The ticks the hero takes to walk a 15-cell path: the walk timing that paces every walk
// request, run on a copy of the hero over an open flat map.
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "terrain/terrain.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorn_3d;

void BM_WalkTicks15(benchmark::State& state) {
    terrain::Terrain flat;
    flat.heights.assign(256 * 256, 0.0f);
    flat.layer1.assign(256 * 256, 0);
    flat.attributes.assign(256 * 256, 0);
    const character::PlayerModels models;
    const character::Character hero(0, 100, 100, 1, 0, &flat);
    std::vector<walk::Cell> path;
    for (std::uint8_t i = 0; i < 15; ++i)
        path.emplace_back(static_cast<std::uint8_t>(100 + i),
                          static_cast<std::uint8_t>(100 + i / 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(hero.walk_ticks(path, models, &flat, 0));
}
BENCHMARK(BM_WalkTicks15);

}  // namespace
