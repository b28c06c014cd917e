// One scene tick and frame of a full, mixed particle pool: move_particles, then
// render_particles_pass into a frame that keeps its lists' capacity. Freed slots are refilled
// each iteration so the pool stays full. Reports the vertices and the merged draw commands
// of the frame, and the heap allocations made once warm (expected: none).

#include "effects/effects.hpp"

#include <testkit/alloc_count.hpp>
#include <testkit/effects_fakes.hpp>

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <array>

using namespace vorn_3d;

namespace {

struct Mix {
    std::uint32_t type, kind;
};
// Fires, sparks, flares, flashes and rings, as a busy fight scene makes them.
constexpr std::array<Mix, 16> MIX{{{2002, 0},
                                   {2002, 1},
                                   {2004, 5},
                                   {1982, 2},
                                   {1982, 0},
                                   {1957, 7},
                                   {1957, 6},
                                   {1958, 2},
                                   {1983, 5},
                                   {1987, 0},
                                   {2003, 0},
                                   {2037, 5},
                                   {2041, 1},
                                   {2056, 0},
                                   {2211, 0},
                                   {2238, 0}}};

testkit::FakeTextures textures() {
    testkit::FakeTextures t;
    for (const char* name :
         {"Effect\\Fire01.jpg", "Effect\\Fire03.jpg", "Effect\\Spark02.jpg", "Effect\\flare01.jpg",
          "Object9\\Impack03.jpg", "Effect\\Spark03.jpg", "Effect\\Thunder01.jpg",
          "Effect\\Fire02.jpg", "Effect\\Shiny01.jpg", "Effect\\ring.jpg", "Effect\\Flare.jpg",
          "Skill\\SwordEff.jpg", "Effect\\energy02.jpg", "Effect\\Explotion01.jpg"})
        t.add(name, 64, 64);
    return t;
}

// Interleaved: every freed slot takes the next type of the mix, so neighbours differ.
// Clustered: slots come in runs of one type (the pool order of a scene whose effects start in
// groups), so neighbouring quads merge into one draw command.
void refill(effects::Effects& fx, std::uint32_t& rng, float clock, std::size_t& next,
            bool clustered) {
    for (std::size_t i = 0; i < fx.particles.size(); ++i) {
        if (fx.particles[i].live)
            continue;
        const Mix m = MIX[(clustered ? i / 188 : next++) % MIX.size()];
        const glm::vec3 at{float(i % 60) * 40.0f, float(i / 60) * 40.0f, 50.0f};
        fx.create_particle(rng, m.type, at, {0, 0, 0}, {1, 0.8f, 0.6f}, m.kind, clock, 1.0f);
    }
    fx.sound_queue.clear();
}

}  // namespace

static void BM_MoveAndDrawFullPool(benchmark::State& bench) {
    const bool clustered = bench.range(0) != 0;
    auto t = textures();
    const std::uint64_t at_start = testkit::allocation_count();
    effects::Effects fx = effects::Effects::load(t, 1);
    // Loading allocates the pools: a nonzero count shows the counter is in place.
    bench.counters["allocs_at_load"] = double(testkit::allocation_count() - at_start);
    std::uint32_t rng = 1;
    float clock = 0.0f;
    std::size_t next = 0;
    testkit::FakeGround ground;
    const effects::OwnerLookup owners = [](std::uint16_t) {
        return std::optional<std::uint64_t>{};
    };
    const glm::mat4 view =
        glm::lookAt(glm::vec3(1200, -800, 900), glm::vec3(1200, 1000, 0), glm::vec3(0, 0, 1));
    gfx::Frame frame;
    // Warm up: lists reach their working capacity.
    for (int i = 0; i < 50; ++i) {
        refill(fx, rng, clock, next, clustered);
        fx.move_particles(rng, &ground, owners, nullptr, clock);
        frame.vertices.clear();
        frame.cmds.clear();
        fx.render_particles_pass(frame, view, 0, clock);
        frame.vertices.reserve(frame.vertices.size() + 6 * 3000);
        frame.cmds.reserve(frame.cmds.size() + 3000);
        clock += 40.0f;
    }
    std::uint64_t allocated = 0, vertices = 0, commands = 0;
    for (auto _ : bench) {
        const std::uint64_t before = testkit::allocation_count();
        refill(fx, rng, clock, next, clustered);
        fx.move_particles(rng, &ground, owners, nullptr, clock);
        frame.vertices.clear();
        frame.cmds.clear();
        fx.render_particles_pass(frame, view, 0, clock);
        allocated += testkit::allocation_count() - before;
        vertices += frame.vertices.size();
        commands += frame.cmds.size();
        benchmark::DoNotOptimize(frame.vertices.data());
        clock += 40.0f;
    }
    bench.counters["vertices"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kAvgIterations);
    bench.counters["commands"] =
        benchmark::Counter(double(commands), benchmark::Counter::kAvgIterations);
    bench.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
    bench.SetItemsProcessed(bench.iterations() * 3000);
}
BENCHMARK(BM_MoveAndDrawFullPool)
    ->ArgName("clustered")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
