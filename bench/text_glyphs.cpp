// The text renderer's two paths: a frame of 1,000 CJK strings whose glyphs are all in the
// atlas (lookup and quads only), and 3,000 glyphs never drawn before (rasterise, place, upload),
// enough to run the atlas full and start it afresh.

#include "assets/text.hpp"

#include <testkit/render.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace vorn_3d;

namespace {

const std::string FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc#0";

std::string utf8(char32_t c) {
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// A windowless renderer, or none after marking the benchmark skipped.
std::unique_ptr<gfx::Gfx> renderer(benchmark::State& bench) {
    auto made = testkit::windowless_gfx();
    if (!made) {
        bench.SkipWithError(made.error().c_str());
        return nullptr;
    }
    return std::move(*made);
}

}  // namespace

static void BM_WarmCjkStrings(benchmark::State& bench) {
    const auto made = renderer(bench);
    if (!made)
        return;
    gfx::Gfx& g = *made;
    text::Text text(g, FONT, 1.0f, {});
    // 1,000 strings of eight ideographs drawn from a pool of 400, at the interface's sizes.
    std::vector<std::string> strings(1000);
    for (std::size_t i = 0; i < strings.size(); ++i)
        for (std::size_t k = 0; k < 8; ++k)
            strings[i] += utf8(0x4E00 + char32_t((i * 7 + k * 13) % 400));
    const float sizes[] = {12, 14, 16};

    gfx::Frame frame = testkit::blank_frame(1024, 768);
    auto draw_all = [&] {
        frame.vertices.clear();
        frame.cmds.clear();
        frame.text_view();
        for (std::size_t i = 0; i < strings.size(); ++i)
            text.draw(frame, strings[i], {1, 1, 1, 1}, false, float(i % 20) * 50.0f,
                      float(i / 20) * 15.0f, sizes[i % 3]);
        text.flush(g);
    };
    draw_all();  // warm: every glyph placed and uploaded
    for (auto _ : bench) {
        draw_all();
        benchmark::DoNotOptimize(frame.vertices.data());
    }
    bench.counters["glyphs_cached"] = double(text.glyph_count());
    bench.counters["draws"] = double(frame.cmds.size() - 1);
    bench.SetItemsProcessed(bench.iterations() * std::int64_t(strings.size()));
}
BENCHMARK(BM_WarmCjkStrings)->Unit(benchmark::kMicrosecond);

static void BM_ColdGlyphsWithReset(benchmark::State& bench) {
    const auto made = renderer(bench);
    if (!made)
        return;
    gfx::Gfx& g = *made;
    text::Text text(g, FONT, 1.0f, {});
    // At 40 pixels the atlas holds about 2,700 glyphs: 3,000 new ones run it full. They come
    // ten frames of 300, each flushed, walking through the 20,992 unified ideographs so that no
    // glyph is still cached when it comes round again.
    constexpr char32_t FIRST = 0x4E00, COUNT = 20992;
    char32_t next = 0;
    gfx::Frame frame = testkit::blank_frame(1024, 768);
    const std::uint64_t resets_before = text.resets();
    for (auto _ : bench) {
        for (int f = 0; f < 10; ++f) {
            frame.vertices.clear();
            frame.cmds.clear();
            frame.text_view();
            for (int i = 0; i < 300; ++i) {
                text.draw(frame, utf8(FIRST + next), {1, 1, 1, 1}, false, float(i % 25) * 40.0f,
                          float(i / 25) * 40.0f, 41);
                next = (next + 1) % COUNT;
            }
            text.flush(g);
        }
    }
    bench.counters["resets_per_iteration"] = benchmark::Counter(
        double(text.resets() - resets_before), benchmark::Counter::kAvgIterations);
    bench.SetItemsProcessed(bench.iterations() * 3000);
}
BENCHMARK(BM_ColdGlyphsWithReset)->Unit(benchmark::kMillisecond);
