// The world frame of the offline scenario, windowless on the sample world: a light load (a few
// figures) and a heavy one (about 50 monsters, 20 dressed players, repeated casts, monster casts
// and strolls, one swing, full effect pools, standing by the lake), each at 800 × 600, 1024 × 768
// and 1600 × 1200 with 20 ms frames from random state 1. Each reports the median, 95th and 99th
// percentile frame time, the time split into intake (the offline step), tick, draw-list build and
// GPU submit with read-back, the submitting thread's own CPU time in the submit (on the software
// rasteriser that is its serial front end: the vertex stage, set-up and binning, which a loaded
// machine's other work hardly moves), and the vertices, commands and state changes of a frame; the
// run's bench line goes to standard error. Beside them: a frame that replays 12 ticks, the tick
// alone, the walk-grid rebuild over the 65,536 cells, and the heavy frame with its whole 2D layer
// (the pointing, the overlays and the interface with every window open and an item's tooltip
// shown), which reports the interface's share of the frame's CPU time, and the heavy frame's CPU
// side without the GPU submit.
//
// The light and heavy frames also report the page faults a frame (and those of its CPU side
// alone, before the submit) and, as their label, a hash of every frame's pixels: the frames are
// the same from run to run, so a change to how the frame's geometry reaches the GPU must leave
// the hash as it was. With VORN_BENCH_PIXELS set to a
// folder, every 25th frame's pixels are written there as raw RGBA too, to find what differs.

#include "sample_world.hpp"
#include "scenes/world/scene.hpp"

#include "assets/text.hpp"
#include "headless/run.hpp"
#include "start/heap.hpp"
#include "tables/texts.hpp"

#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/sample_monsters.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace vorn_3d;
using scenes::world::WorldScene;

namespace {

// The heap kept as the program keeps it, set before the benchmarks allocate.
const bool heap_kept = startup::keep_heap();

using sample_world::Clock;
using sample_world::ms_since;
using sample_world::world;

app::Dressed dressed(std::uint8_t class_byte, std::uint8_t x, std::uint8_t y, std::uint8_t dir) {
    app::Dressed d;
    d.class_ = class_byte;
    d.x = x;
    d.y = y;
    d.dir = dir;
    const std::pair<std::uint8_t, std::uint8_t> items[] = {{0, 1}, {6, 0},  {7, 0}, {8, 0},
                                                           {9, 0}, {10, 0}, {11, 0}};
    for (std::size_t i = 0; i < std::size(items); ++i)
        d.slots[i] = {true, items[i].first, items[i].second, 9, 0, 0};
    return d;
}

constexpr std::uint16_t CLASSES[] = {0, 2, 34};

std::unique_ptr<WorldScene> light_scene(Ctx& ctx) {
    auto s = std::make_unique<WorldScene>(ctx, 0);
    s->rng = 1;
    s->view_cell = std::pair{134.0f, 134.0f};
    s->put_player(ctx, 0x4000, 2 << 5, 131, 136, 4, dressed(2 << 5, 131, 136, 4));
    s->put_player(ctx, 0x4001, 0, 137, 133, 6, dressed(0, 137, 133, 6));
    s->spawn(ctx, 0, 0, 133, 132, "beast");
    s->spawn(ctx, 1, 2, 135, 135, "brute");
    s->spawn(ctx, 2, 34, 132, 135, "guard");
    s->scenario.stroll = {{2, 1, 200.0f}, {-2, -1, 2500.0f}};
    s->scenario.swing_at = 1000.0f;
    s->scenario.cast = {{9, 1500.0f}};
    return s;
}

std::unique_ptr<WorldScene> heavy_scene(Ctx& ctx) {
    auto s = std::make_unique<WorldScene>(ctx, 0);
    s->rng = 1;
    // By the sample map's lake.
    constexpr int CX = 160;
    constexpr int CY = 100;
    s->view_cell = std::pair{static_cast<float>(CX), static_cast<float>(CY)};
    for (std::uint16_t i = 0; i < 50; ++i)
        s->spawn(ctx, i, CLASSES[i % 3], static_cast<std::uint8_t>(CX - 7 + (i * 7) % 15),
                 static_cast<std::uint8_t>(CY - 7 + (i * 11) % 15), "m");
    for (std::uint16_t i = 0; i < 20; ++i) {
        const auto x = static_cast<std::uint8_t>(CX - 5 + (i * 3) % 11);
        const auto y = static_cast<std::uint8_t>(CY - 5 + (i * 5) % 11);
        const auto cls = static_cast<std::uint8_t>((i % 5) << 5);
        s->put_player(ctx, static_cast<std::uint16_t>(0x4000 + i), cls, x, y,
                      static_cast<std::uint8_t>(1 + i % 8), dressed(cls, x, y, 1 + i % 8));
    }
    for (int k = 0; k < 10; ++k) {
        const float t = 200.0f + 500.0f * static_cast<float>(k);
        s->scenario.cast.push_back({static_cast<std::uint8_t>(k % 2 ? 9 : 1), t});
        s->scenario.monster_cast.push_back({static_cast<std::uint8_t>(1 + k % 3), t + 250.0f});
        s->scenario.stroll.push_back({static_cast<std::int8_t>(k % 2 ? 3 : -3),
                                      static_cast<std::int8_t>(k % 3 - 1), t + 100.0f});
    }
    s->scenario.swing_at = 1000.0f;
    // Full pools: sparks and ribbons everywhere.
    const glm::vec3 at{(CX + 0.5f) * 100.0f, (CY + 0.5f) * 100.0f, 0.0f};
    for (int i = 0; i < 200; ++i)
        s->effects.burst(s->rng, at + glm::vec3(static_cast<float>(i % 10) * 50.0f,
                                                static_cast<float>(i / 10) * 50.0f, 0.0f),
                         0.0f);
    for (int i = 0; i < 500; ++i)
        s->effects.create_joint(s->rng, 300, at, at, glm::vec3(0.0f), 0,
                                {0, static_cast<std::uint16_t>(0x4000 + i % 20)}, 50.0f);
    return s;
}

struct Split {
    double intake = 0, tick = 0, draw = 0, submit = 0, submit_thread = 0;
    double vertices = 0, commands = 0, states = 0;
};

std::size_t state_changes(const gfx::Frame& f) {
    std::size_t n = 0;
    std::optional<gfx::state::State> last;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c)) {
            if (!last || !(*last == d->state))
                ++n;
            last = d->state;
        }
    return n;
}

// The minor page faults of the process so far.
std::uint64_t page_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<std::uint64_t>(u.ru_minflt);
}

// The CPU time the calling thread has spent so far, in milliseconds.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A hash of a run's pixels, eight bytes at a step so it costs little beside the frame.
struct PixelHash {
    std::uint64_t value = 0x9e3779b97f4a7c15u;

    void add(const std::vector<std::uint8_t>& pixels) {
        std::size_t i = 0;
        for (; i + 8 <= pixels.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixels.data() + i, 8);
            mix(word);
        }
        for (; i < pixels.size(); ++i)
            mix(pixels[i]);
        mix(pixels.size());
    }

private:
    void mix(std::uint64_t word) {
        value = (value ^ word) * 0xff51afd7ed558ccdu;
        value ^= value >> 29;
    }
};

// Writes a frame's pixels to the folder VORN_BENCH_PIXELS names, when it is set.
void keep_pixels(const char* load, std::uint32_t w, std::uint32_t h, std::uint64_t n,
                 const std::vector<std::uint8_t>& pixels) {
    const char* folder = std::getenv("VORN_BENCH_PIXELS");
    if (folder == nullptr || n % 25 != 0)
        return;
    std::ofstream out(fmt::format("{}/{}-{}x{}-{:03}.rgba", folder, load, w, h, n),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

constexpr glm::vec4 SKY{0.2f, 0.3f, 0.5f, 1.0f};  // the frames' clear colour

// One 20 ms frame: the offline step, a tick every other frame, the draw list and, when `submit`
// is set, the GPU.
template <class Make>
void run_frames(benchmark::State& state, Make make, const char* load, bool submit = true) {
    Ctx& ctx = *world().ctx;
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    auto scene = make(ctx);
    std::vector<double> frame_ms;
    Split sum;
    float clock = 0.0f;
    std::uint64_t n = 0;
    PixelHash hash;
    std::uint64_t faults = 0, cpu_faults = 0;
    const auto start = Clock::now();
    gfx::Frame f;  // kept from frame to frame, as the program keeps its own
    std::vector<std::uint8_t> pixels;  // and the pixels, as the windowless run keeps them
    for (auto _ : state) {
        const std::uint64_t faults0 = page_faults();
        const auto t0 = Clock::now();
        if (submit)
            ctx.gfx.begin_frame(SKY, w, h);
        if (n % 2 == 0) {
            scene->tick(clock);
            sum.tick += ms_since(t0);
        }
        auto t = Clock::now();
        scene->offline(ctx, clock);
        sum.intake += ms_since(t);
        t = Clock::now();
        testkit::blank_frame(f, w, h, SKY);
        scene->draw_pass(f, clock);
        scene->frame_ticks = 0;
        sum.draw += ms_since(t);
        sum.vertices += static_cast<double>(f.vertices.size());
        sum.commands += static_cast<double>(f.cmds.size());
        sum.states += static_cast<double>(state_changes(f));
        cpu_faults += page_faults() - faults0;
        if (submit) {
            t = Clock::now();
            const double thread0 = thread_cpu_ms();
            ctx.gfx.render_to_pixels(f, pixels);
            benchmark::DoNotOptimize(pixels.data());
            sum.submit += ms_since(t);
            sum.submit_thread += thread_cpu_ms() - thread0;
            frame_ms.push_back(ms_since(t0));
            faults += page_faults() - faults0;
            hash.add(pixels);
            keep_pixels(load, w, h, n, pixels);
        } else {
            benchmark::DoNotOptimize(f.vertices.data());
            frame_ms.push_back(ms_since(t0));
            faults += page_faults() - faults0;
        }
        clock += 20.0f;
        ++n;
    }
    const double seconds = ms_since(start) / 1000.0;
    fmt::print(stderr, "{} {}x{}: {}\n", load, w, h, headless::bench_line(n, seconds));
    const double k = n ? 1.0 / static_cast<double>(n) : 0.0;
    state.counters["median_ms"] = percentile(frame_ms, 0.5);
    state.counters["p95_ms"] = percentile(frame_ms, 0.95);
    state.counters["p99_ms"] = percentile(frame_ms, 0.99);
    state.counters["intake_ms"] = sum.intake * k;
    state.counters["tick_ms"] = sum.tick * k;
    state.counters["draw_ms"] = sum.draw * k;
    state.counters["submit_ms"] = sum.submit * k;
    state.counters["submit_thread_ms"] = sum.submit_thread * k;
    state.counters["vertices"] = sum.vertices * k;
    state.counters["commands"] = sum.commands * k;
    state.counters["states"] = sum.states * k;
    state.counters["cpu_ms"] = (sum.intake + sum.tick + sum.draw) * k;
    state.counters["faults"] = static_cast<double>(faults) * k;
    state.counters["cpu_faults"] = static_cast<double>(cpu_faults) * k;
    if (submit)
        state.SetLabel(fmt::format("pixels {:016x}", hash.value));
}

void LightFrame(benchmark::State& state) {
    run_frames(state, light_scene, "light");
}
BENCHMARK(LightFrame)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Args({1600, 1200})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond);

void HeavyFrame(benchmark::State& state) {
    run_frames(state, heavy_scene, "heavy");
}
BENCHMARK(HeavyFrame)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Args({1600, 1200})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond);

// The heavy frame's CPU side alone: intake, tick and the draw list, never handed to the GPU, so
// a profile of it shows the list's building without the driver's submit.
void HeavyDrawList(benchmark::State& state) {
    run_frames(state, heavy_scene, "heavy, no submit", false);
}
BENCHMARK(HeavyDrawList)->Args({800, 600})->Iterations(250)->Unit(benchmark::kMillisecond);

// A frame drawn after 12 ticks, so the drawing pass replays all of them.
void HeavyFrameReplaying12Ticks(benchmark::State& state) {
    Ctx& ctx = *world().ctx;
    auto scene = heavy_scene(ctx);
    float clock = 0.0f;
    gfx::Frame f;  // kept from frame to frame, as the program keeps its own
    for (auto _ : state) {
        for (int i = 0; i < 12; ++i)
            scene->tick(clock);
        scene->offline(ctx, clock);
        testkit::blank_frame(f, 1024, 768, {0.2f, 0.3f, 0.5f, 1.0f});
        scene->draw_pass(f, clock);
        scene->frame_ticks = 0;
        auto pixels = ctx.gfx.render_to_pixels(f);
        benchmark::DoNotOptimize(pixels);
        clock += 480.0f;
    }
}
BENCHMARK(HeavyFrameReplaying12Ticks)->Iterations(40)->Unit(benchmark::kMillisecond);

// Every window of the interface open (the party, character, inventory, guild and move list, and
// a vault beside them), a full bag and vault, a party of five, and the pointer resting on the
// vault's first item so its tooltip shows.
void open_every_window(WorldScene& s, std::uint32_t w, std::uint32_t h) {
    auto& ui = s.interface;
    ui.windows.party = ui.windows.character = ui.windows.inventory = 1;
    ui.windows.guild = ui.windows.move_list = ui.windows.npc_panel = 1;
    ui::interface::warehouse::Vault vault;
    for (std::uint8_t i = 0; i < 40; ++i) {
        vorn_client::items::Item item;
        item.group = static_cast<std::uint8_t>(i % 12);
        item.index = static_cast<std::uint8_t>(i % 3);
        item.level = static_cast<std::uint8_t>(i % 10);
        item.durability = 20;
        vault.items.push_back({static_cast<std::uint8_t>(i * 3), item});
        s.offline_inventory.push_back({static_cast<std::uint8_t>(12 + i), item});
    }
    ui.npc_window = vault;
    for (int i = 0; i < 5; ++i)
        ui.party_members.push_back({fmt::format("member{}", i), 50, 100, true, 0, 134, 134, 5});
    s.effective_input = {};
    s.effective_input.mouse = {285.0f * static_cast<float>(w) / 640.0f,
                               60.0f * static_cast<float>(h) / 480.0f};
}

void HeavyFrameEveryWindow(benchmark::State& state) {
    Ctx& ctx = *world().ctx;
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    auto scene = heavy_scene(ctx);
    open_every_window(*scene, w, h);
    text::Text text(ctx.gfx, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1.0f);
    const texts::Texts texts = texts::Texts::load(ctx.data);
    double world_ms = 0, layer_ms = 0, interface_ms = 0, submit_ms = 0;
    float clock = 0.0f;
    std::uint64_t n = 0;
    gfx::Frame f;  // kept from frame to frame, as the program keeps its own
    for (auto _ : state) {
        auto t = Clock::now();
        if (n % 2 == 0)
            scene->tick(clock);
        scene->offline(ctx, clock);
        scene->hero_facts(nullptr);
        testkit::blank_frame(f, w, h, {0.2f, 0.3f, 0.5f, 1.0f});
        scene->draw_pass(f, clock);
        world_ms += ms_since(t);
        t = Clock::now();
        scene->pointing_pass(f);
        scene->overlay_pass(f, text, texts);
        layer_ms += ms_since(t);
        t = Clock::now();
        scene->load_slot_models(ctx);
        scene->interface_render(f, text, texts);
        text.flush(ctx.gfx);
        interface_ms += ms_since(t);
        t = Clock::now();
        auto pixels = ctx.gfx.render_to_pixels(f);
        benchmark::DoNotOptimize(pixels);
        submit_ms += ms_since(t);
        clock += 20.0f;
        ++n;
    }
    const double k = n ? 1.0 / static_cast<double>(n) : 0.0;
    const double cpu = world_ms + layer_ms + interface_ms;
    state.counters["world_ms"] = world_ms * k;
    state.counters["layer_ms"] = layer_ms * k;
    state.counters["interface_ms"] = interface_ms * k;
    state.counters["submit_ms"] = submit_ms * k;
    state.counters["interface_share"] = cpu > 0.0 ? (layer_ms + interface_ms) / cpu : 0.0;
}
BENCHMARK(HeavyFrameEveryWindow)
    ->Args({1024, 768})
    ->Args({1600, 1200})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

void HeavyTick(benchmark::State& state) {
    Ctx& ctx = *world().ctx;
    auto scene = heavy_scene(ctx);
    float clock = 0.0f;
    for (auto _ : state) {
        scene->tick(clock);
        clock += 40.0f;
    }
}
BENCHMARK(HeavyTick)->Unit(benchmark::kMicrosecond);

void WalkGridRebuild(benchmark::State& state) {
    Ctx& ctx = *world().ctx;
    auto scene = heavy_scene(ctx);
    for (auto _ : state) {
        scene->refresh_walk_grid();
        benchmark::DoNotOptimize(scene->walk_grid.data());
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(WalkGridRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
