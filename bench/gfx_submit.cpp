// Gfx::submit CPU time for a 50,000-vertex frame with about 20 state changes, and the heap
// allocations it makes once warm (expected: none).

#include "gfx/gfx.hpp"

#include <testkit/alloc_count.hpp>
#include <testkit/render.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>

using namespace vorn_3d::gfx;

// Draws 20 runs into one frame up front, then submits that same frame in each iteration, so
// recording the draws costs nothing in the timed part. Without a windowless device the benchmark
// is skipped before its loop starts.
static void BM_Submit(benchmark::State& bench) {
    auto made = testkit::windowless_gfx();
    if (!made) {
        bench.SkipWithError(made.error().c_str());
        return;
    }
    Gfx& gfx = **made;
    std::vector<std::uint8_t> px(64 * 64 * 4, 0xC0);
    TexId tex[4];
    for (auto& t : tex)
        t = gfx.create_texture(64, 64, 64, 64, px, true, Filter::Linear, Wrap::Repeat);

    Frame frame = testkit::blank_frame(1024, 768);
    frame.screen_view();
    const state::State states[5] = {{},
                                    {.blend = 1},
                                    {.alpha_test = true, .blend = 1},
                                    {.depth_test = true, .depth_write = true},
                                    {.blend = 2}};
    // 20 runs of 2,500 vertices, each with another texture or state.
    std::vector<Vertex> run(2500);
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Columns repeat every 50 vertices and rows wrap after 40, so positions stay within 600 by
        // 474, inside the 1024 by 768 view. The first three vertices land at (0,0), (18,0) and
        // (36,6), which keeps them off one line.
        const float x = float(i % 50) * 12.0f, y = float(i / 50 % 40) * 12.0f;
        run[i] = Vertex{{x + float(i % 3) * 6.0f, y + float(i % 3 == 2) * 6.0f, 0},
                        {0.5f, 0.5f},
                        {1, 1, 1, 0.5f}};
    }
    for (int r = 0; r < 20; ++r) {
        if (r == 10)
            frame.view({0, 0, 512, 384}, screen_matrix());
        // Neighbouring runs differ in both texture and state, since r % 4 and r % 5 each change at
        // every step. The pairs repeat only after 20 runs, so no pair occurs twice.
        frame.draw(tex[r % 4], states[r % 5], run);
    }
    for (int warm = 0; warm < 3; ++warm)
        gfx.submit(frame, Target::offscreen(), 0, 0, 1024, 768);
    gfx.wait_idle();

    std::uint64_t allocated = 0;
    for (auto _ : bench) {
        // The two readings enclose the submit alone, so allocations by the benchmark library or by
        // the wait stay out of the sum.
        const std::uint64_t before = testkit::allocation_count();
        gfx.submit(frame, Target::offscreen(), 0, 0, 1024, 768);
        allocated += testkit::allocation_count() - before;
        // Waiting with the clock stopped keeps the wait for earlier work out of both this timing
        // and the next submit.
        bench.PauseTiming();
        gfx.wait_idle();
        bench.ResumeTiming();
    }
    bench.counters["draws"] = 20;
    bench.counters["allocs_per_submit"] =
        benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
    bench.SetItemsProcessed(bench.iterations() * 50000);
}
BENCHMARK(BM_Submit)->Unit(benchmark::kMicrosecond);
