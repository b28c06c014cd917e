// Per-frame and per-tick costs of the world's ground: Terrain::render over a view of the whole
// map (base tiles, overlays and grass), a pick over the whole map, one Water::update, and the
// worst path search (the exact search's 500 expansions, then the nearest search's 50).

#include "terrain/path.hpp"
#include "terrain/terrain.hpp"
#include "terrain/water.hpp"

#include <benchmark/benchmark.h>

using namespace vorn_3d;

namespace {

terrain::Terrain busy_terrain() {
    terrain::Terrain t;
    const std::size_t n = terrain::POINTS;
    t.heights.resize(n);
    t.light.assign(n, glm::vec3(0.8f));
    t.base_light = t.light;
    t.layer1.resize(n);
    t.layer2.resize(n);
    t.alpha.resize(n);
    t.jitter.assign(n, 0.25f);
    t.attributes.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        t.heights[i] = static_cast<float>((i * 7919) % 300);
        t.layer1[i] = static_cast<std::uint8_t>(i % 7);
        t.layer2[i] = static_cast<std::uint8_t>((i / 3) % 9);
        // A third of the points carry some overlay.
        t.alpha[i] = (i % 3 == 0) ? 0.5f : 0.0f;
    }
    for (std::size_t k = 0; k < 30; ++k) {
        t.tiles[k] = static_cast<gfx::TexId>(k + 1);
        t.tile_sizes[k] = {256.0f, 256.0f};
    }
    t.grass = {40, 41, 42};
    t.grass_heights = {64.0f, 64.0f, 64.0f};
    t.map = 1;
    return t;
}

terrain::Frustum2D whole_map() {
    terrain::Frustum2D f;
    f.quad_x = {-1.0f, 257.0f, 257.0f, -1.0f};
    f.quad_y = {257.0f, 257.0f, -1.0f, -1.0f};
    return f;
}

}  // namespace

static void BM_TerrainRenderWholeMap(benchmark::State& bench) {
    auto t = busy_terrain();
    const auto view = whole_map();
    gfx::Frame frame;
    float time = 0.0f;
    for (auto _ : bench) {
        frame.vertices.clear();
        frame.cmds.clear();
        t.render(frame, view, time);
        time += 16.0f;
        benchmark::DoNotOptimize(frame.vertices.data());
    }
    bench.counters["vertices"] = static_cast<double>(frame.vertices.size());
}
BENCHMARK(BM_TerrainRenderWholeMap)->Unit(benchmark::kMillisecond);

static void BM_TerrainPickWholeMap(benchmark::State& bench) {
    const auto t = busy_terrain();
    const auto view = whole_map();
    // A slanted ray across the far corner of the map: every cell is tested.
    const pick::Ray ray{{25000.0f, 25000.0f, 3000.0f}, {25400.0f, 25400.0f, -3000.0f}};
    for (auto _ : bench)
        benchmark::DoNotOptimize(t.pick(view, ray));
}
BENCHMARK(BM_TerrainPickWholeMap)->Unit(benchmark::kMillisecond);

static void BM_WaterUpdate(benchmark::State& bench) {
    water::Water w;
    std::uint32_t rng = 1;
    std::int32_t tick = 0;
    for (auto _ : bench) {
        w.update(tick, 60, 60, rng, static_cast<float>(tick) * 40.0f);
        ++tick;
        benchmark::DoNotOptimize(w.ripple[w.current].data());
    }
}
BENCHMARK(BM_WaterUpdate)->Unit(benchmark::kMicrosecond);

static void BM_PathFindWorst(benchmark::State& bench) {
    const std::vector<std::uint16_t> grid(terrain::POINTS, 0);
    path::PathFinder finder;
    for (auto _ : bench)
        benchmark::DoNotOptimize(finder.find(grid, 10, 10, 40, 40));
}
BENCHMARK(BM_PathFindWorst)->Unit(benchmark::kMicrosecond);
