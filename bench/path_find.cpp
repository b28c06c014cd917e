// The path finder across a whole 256 × 256 map: a goal on the far side behind rows of walls
// with gaps, so the search runs over most of the grid before it settles for the nearest cell.
#include "terrain/path.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_PathAcrossMap(benchmark::State& state) {
    std::vector<std::uint16_t> grid(256 * 256, 0);
    for (std::size_t y = 20; y < 256; y += 20)
        for (std::size_t x = 0; x < 256; ++x)
            if ((x + y) % 64 != 0)
                grid[y * 256 + x] = 4;  // a wall with one gap in 64 cells
    vorn_3d::path::PathFinder finder;
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.find(grid, 10, 10, 245, 245));
}
BENCHMARK(BM_PathAcrossMap);

void BM_PathShortOpen(benchmark::State& state) {
    const std::vector<std::uint16_t> grid(256 * 256, 0);
    vorn_3d::path::PathFinder finder;
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.find(grid, 100, 100, 110, 105));
}
BENCHMARK(BM_PathShortOpen);

}  // namespace
