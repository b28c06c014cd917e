// The world frame on a crowded map, windowless on the sample world: 0, 1,000 and 10,000 dressed
// players in sight of the hero, spread over the map on a grid (few on the screen) or packed one
// to a cell about the hero (the screen full of them); one in ten carries a raven, and one in
// eight walks to the next cell and back, so the snapshot changes every ten frames. The CPU side
// of each 20 ms frame runs in the program's order: a tick every other frame, the hero's facts,
// the snapshot intake and the event pass, the interface's input, the pointer block, the draw
// list, the pointing, the overlays and the interface's drawing. `CrowdedFrame` does not ask the
// GPU to draw; it reports the time of a whole frame, its split into tick, intake (with the
// event pass), pointer (block and pointing), draw list, overlays and interface, and the actors
// drawn. `CrowdedFrameDrawn` is the whole frame as the program makes it, the GPU layer drawing
// it too (windowless, on the CPU renderer here): the process CPU time per frame (the
// renderer's threads included), the wall time, and the passes' and the GPU's shares of it.

#include "sample_world.hpp"
#include "scenes/world/scene.hpp"

#include "assets/text.hpp"
#include "session/session.hpp"
#include "tables/texts.hpp"

#include <testkit/render.hpp>

#include <vorn_client/client/snapshot.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace lib = vorn_client::client;
namespace msg = vorn_client::proto::msg;

namespace {

using sample_world::Clock;
using sample_world::ms_since;
using sample_world::world;

constexpr std::uint8_t HERO_X = 136;
constexpr std::uint8_t HERO_Y = 136;

msg::Gear gear(std::uint8_t group, std::uint8_t index) {
    return msg::Gear{false, false, group, index, 7};
}

lib::view::Player player(std::uint16_t id, std::uint8_t x, std::uint8_t y) {
    lib::view::Player p;
    p.name = "p" + std::to_string(id);
    p.id = id;
    p.class_ = static_cast<std::uint8_t>((id % 5) << 5);
    p.from_x = p.x = x;
    p.from_y = p.y = y;
    p.dir = static_cast<std::uint8_t>(1 + id % 8);
    p.look.right_hand = gear(0, 1);
    p.look.left_hand = id % 10 == 5 ? gear(13, 5) : gear(6, 0);  // one in ten has a raven
    p.look.helm = gear(7, 0);
    p.look.armour = gear(8, 0);
    p.look.pants = gear(9, 0);
    p.look.gloves = gear(10, 0);
    p.look.boots = gear(11, 0);
    return p;
}

// How the crowd stands: spread over the map on a square grid (few of them on the screen, so
// what grows with the players in sight shows apart from drawing them), or packed one to a cell
// about the hero (the screen full of figures).
enum Layout : int { SPREAD = 0, PACKED = 1 };

// `count` players on a square grid centred on the hero, in ascending id as the session lists
// them; on odd rounds every eighth one stands a cell further east.
std::vector<lib::view::Player> crowd(std::size_t count, Layout layout, std::uint64_t round) {
    std::vector<lib::view::Player> out;
    out.reserve(count);
    const auto side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int step = layout == PACKED || side == 0 ? 1 : std::max(1, 240 / side);
    for (std::size_t i = 0; i < count; ++i) {
        const int x = HERO_X + (static_cast<int>(i) % side - side / 2) * step;
        const int y = HERO_Y + (static_cast<int>(i) / side - side / 2) * step;
        const auto id = static_cast<std::uint16_t>(0x0100 + i);
        auto p = player(id, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
        if (i % 8 == 0 && round % 2 == 1)
            p.x = static_cast<std::uint8_t>(x + 1);
        out.push_back(std::move(p));
    }
    return out;
}

lib::Snapshot snapshot(std::size_t count, Layout layout, std::uint64_t round) {
    lib::Snapshot s = lib::Snapshot::empty(lib::ClientState::InWorld{});
    lib::Me me;
    me.name = "hero";
    me.level = 50;
    me.placements = 1;
    me.id = 0xF000;
    me.pos = {0, HERO_X, HERO_Y};
    me.dir = 3;
    s.me = me;
    s.pieces.players.assign(crowd(count, layout, round));
    return s;
}

struct Split {
    double tick = 0, intake = 0, pointer = 0, draw = 0, overlay = 0, interface = 0;
};

constexpr std::uint32_t W = 1024;
constexpr std::uint32_t H = 768;

// The scene with its crowd and the passes of one 20 ms frame in the program's order; the frame
// list is kept from frame to frame, as the program keeps its own.
struct CrowdedScene {
    Ctx& ctx;
    std::unique_ptr<WorldScene> scene;
    text::Text text;
    texts::Texts texts;
    session::Session session;  // idle: what the passes ask of it goes nowhere
    // Two snapshots, a walk apart, handed in turn every ten frames.
    lib::Snapshot snaps[2];
    std::vector<lib::Event> events;
    float clock = 0.0f;
    std::uint64_t n = 0;
    gfx::Frame f;

    CrowdedScene(Ctx& c, std::size_t count, Layout layout)
        : ctx(c),
          scene(std::make_unique<WorldScene>(c, 0)),
          text(c.gfx, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1.0f),
          texts(texts::Texts::load(c.data)),
          snaps{snapshot(count, layout, 0), snapshot(count, layout, 1)} {
        scene->effective_input.mouse = {W / 2.0f, H / 2.0f - 40.0f};
        // The crowd comes into view and its models load before the measured frames.
        for (int i = 0; i < 20; ++i)
            frame();
    }

    // The CPU side of one frame, split by passes.
    Split frame() {
        const lib::Snapshot& snap = snaps[(n / 10) % 2];
        Split t;
        auto at = Clock::now();
        if (n % 2 == 0)
            scene->tick(clock);
        t.tick = ms_since(at);
        testkit::blank_frame(f, W, H, {0.2f, 0.3f, 0.5f, 1.0f});
        at = Clock::now();
        scene->hero_facts(&snap);
        scene->intake(ctx, snap, events, clock);
        scene->event_pass(f, text, snap, events, texts, clock, &ctx);
        t.intake = ms_since(at);
        at = Clock::now();
        {
            scenes::world::requests::SessionBridge port(session);
            scene->interface_input(f, texts, &snap, port, {}, clock);
            scene->update_marks(ctx, &snap);
        }
        t.interface = ms_since(at);
        at = Clock::now();
        scenes::world::actions::SessionRequests requests(session);
        scene->pointer_pass(f, clock, &requests);
        t.pointer = ms_since(at);
        at = Clock::now();
        scene->draw_pass(f, clock);
        t.draw = ms_since(at);
        at = Clock::now();
        scene->pointing_pass(f);
        t.pointer += ms_since(at);
        at = Clock::now();
        scene->overlay_pass(f, text, texts);
        t.overlay = ms_since(at);
        at = Clock::now();
        scene->load_slot_models(ctx);
        scene->interface_render(f, text, texts);
        text.flush(ctx.gfx);
        t.interface += ms_since(at);
        clock += 20.0f;
        ++n;
        return t;
    }
};

void CrowdedFrame(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto layout = static_cast<Layout>(state.range(1));
    CrowdedScene c(*world().ctx, count, layout);
    Split sum;
    std::uint64_t measured = 0;
    double drawn = 0;
    for (auto _ : state) {
        const Split t = c.frame();
        sum.tick += t.tick;
        sum.intake += t.intake;
        sum.pointer += t.pointer;
        sum.draw += t.draw;
        sum.overlay += t.overlay;
        sum.interface += t.interface;
        ++measured;
        drawn += static_cast<double>(c.scene->drawn.size());
    }
    const double k = measured ? 1.0 / static_cast<double>(measured) : 0.0;
    state.counters["listed"] = static_cast<double>(c.scene->characters.size());
    state.counters["drawn"] = drawn * k;
    state.counters["tick_ms"] = sum.tick * k;
    state.counters["intake_ms"] = sum.intake * k;
    state.counters["pointer_ms"] = sum.pointer * k;
    state.counters["draw_ms"] = sum.draw * k;
    state.counters["overlay_ms"] = sum.overlay * k;
    state.counters["interface_ms"] = sum.interface * k;
}
BENCHMARK(CrowdedFrame)
    ->ArgNames({"players", "packed"})
    ->Args({0, SPREAD})
    ->Args({1000, SPREAD})
    ->Args({10000, SPREAD})
    ->Args({1000, PACKED})
    ->Args({10000, PACKED})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// The CPU time of the whole process (every thread: the renderer's included), in ms.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The whole frame as the program makes it: the same passes, then the frame drawn by the GPU
// layer into an offscreen target and waited for, as a window's frame is before its swap. On
// this machine the GPU is the CPU renderer, so the process CPU time per frame counts its
// threads too; the wall time is the frame's length.
void CrowdedFrameDrawn(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto layout = static_cast<Layout>(state.range(1));
    CrowdedScene c(*world().ctx, count, layout);
    c.ctx.gfx.submit(c.f, gfx::Target::offscreen(), 0, 0, W, H);
    c.ctx.gfx.wait_idle();
    double cpu = 0, wall = 0, passes = 0, submit = 0;
    std::uint64_t measured = 0;
    for (auto _ : state) {
        const double cpu0 = process_cpu_ms();
        const auto wall0 = Clock::now();
        const Split t = c.frame();
        passes += t.tick + t.intake + t.pointer + t.draw + t.overlay + t.interface;
        const auto at = Clock::now();
        c.ctx.gfx.submit(c.f, gfx::Target::offscreen(), 0, 0, W, H);
        c.ctx.gfx.wait_idle();
        submit += ms_since(at);
        wall += ms_since(wall0);
        cpu += process_cpu_ms() - cpu0;
        ++measured;
    }
    const double k = measured ? 1.0 / static_cast<double>(measured) : 0.0;
    state.counters["drawn"] = static_cast<double>(c.scene->drawn.size());
    state.counters["cpu_ms"] = cpu * k;
    state.counters["wall_ms"] = wall * k;
    state.counters["passes_ms"] = passes * k;
    state.counters["gpu_ms"] = submit * k;
}
BENCHMARK(CrowdedFrameDrawn)
    ->ArgNames({"players", "packed"})
    ->Args({0, SPREAD})
    ->Args({1000, SPREAD})
    ->Args({10000, SPREAD})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
