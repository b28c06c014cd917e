// Recording cost: Frame::draw for 100,000 vertices in 10,000 calls (ten vertices a call, a new
// texture every 100 calls, a new state every 500), into a frame that keeps its lists' capacity
// and into a fresh frame (which adds the growth of its lists).

#include "gfx/frame.hpp"

#include <benchmark/benchmark.h>

#include <array>

using namespace vorn_3d::gfx;

namespace {

void record(Frame& frame, const std::array<Vertex, 10>& run) {
    const state::State states[2] = {{}, {.blend = state::BLEND_ALPHA}};
    for (int call = 0; call < 10000; ++call)
        frame.draw(static_cast<TexId>(call / 100 % 4), states[call / 500 % 2], run);
}

std::array<Vertex, 10> sample_run() {
    std::array<Vertex, 10> run{};
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = Vertex{{float(i), float(i) * 2, 0}, {0.5f, 0.5f}, {1, 1, 1, 1}};
    return run;
}

void per_vertex(benchmark::State& bench) {
    bench.SetItemsProcessed(bench.iterations() * 100000);
    // Inverted rate of 100,000 vertices an iteration: seconds a vertex.
    bench.counters["per_vertex"] = benchmark::Counter(
        100000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_FrameDraw(benchmark::State& bench) {
    const auto run = sample_run();
    Frame frame;
    for (auto _ : bench) {
        frame.vertices.clear();
        frame.cmds.clear();
        record(frame, run);
        benchmark::DoNotOptimize(frame.vertices.data());
        benchmark::ClobberMemory();
    }
    per_vertex(bench);
}
BENCHMARK(BM_FrameDraw)->Unit(benchmark::kMicrosecond);

static void BM_FrameDrawFresh(benchmark::State& bench) {
    const auto run = sample_run();
    for (auto _ : bench) {
        Frame frame;
        record(frame, run);
        benchmark::DoNotOptimize(frame.vertices.data());
        benchmark::ClobberMemory();
    }
    per_vertex(bench);
}
BENCHMARK(BM_FrameDrawFresh)->Unit(benchmark::kMicrosecond);
