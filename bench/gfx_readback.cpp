// Gfx::render_to_pixels at 1024 × 768: render, wait and read the picture back.

#include "gfx/gfx.hpp"

#include <testkit/render.hpp>

#include <benchmark/benchmark.h>

using namespace vorn_3d::gfx;

static void BM_RenderToPixels(benchmark::State& bench) {
    auto made = testkit::windowless_gfx();
    if (!made) {
        bench.SkipWithError(made.error().c_str());
        return;
    }
    Gfx& gfx = **made;
    Frame frame = testkit::blank_frame(1024, 768, {0.1f, 0.2f, 0.3f, 1.0f});
    frame.screen_view();
    for (int i = 0; i < 16; ++i)
        frame.bitmap(WHITE, {.blend = state::BLEND_ALPHA}, {float(i) * 40, float(i) * 30, 160, 120},
                     {0, 0, 1, 1}, {1, 0.5f, 0.25f, 0.5f});
    for (auto _ : bench) {
        auto pixels = gfx.render_to_pixels(frame);
        benchmark::DoNotOptimize(pixels.data());
    }
    bench.SetBytesProcessed(bench.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_RenderToPixels)->Unit(benchmark::kMillisecond);
