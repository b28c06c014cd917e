// One scene tick and frame of a full joint pool: move_joints, then render_joints into a frame
// that keeps its lists' capacity. 500 joints of trail length 50, a third each homing lightning
// (2061/0), chains (1973) and sweeping arcs (2069), homing on actors the scene answers for;
// freed slots are refilled each iteration so the pool stays full. Reports the vertices and
// merged draw commands of the frame and the heap allocations made once warm (expected: none).

#include "effects/effects.hpp"

#include <testkit/alloc_count.hpp>
#include <testkit/effects_fakes.hpp>

#include <benchmark/benchmark.h>

using namespace vorn_3d;
using effects::joints::Owner;

namespace {

// A ground that takes light and answers a flat height, keeping nothing.
class FlatGround final : public effects::Ground {
public:
    float height(float, float) const override { return 0.0f; }
    glm::vec3 light(float, float) const override { return glm::vec3(0.5f); }
    void add_light(glm::vec3, std::int32_t, float, float) override {}
};

// Sixteen actors spread over the map; every key answers one of them.
class Actors final : public effects::joints::JointWorld {
public:
    using JointWorld::JointWorld;
    std::optional<glm::vec3> owner_position(const Owner& owner) const override {
        const float k = float(owner.key % 16);
        return glm::vec3(k * 150.0f, 3000.0f - k * 100.0f, 0.0f);
    }
};

constexpr std::uint32_t KINDS[] = {2061, 1973, 2069};

void refill(effects::Effects& fx, std::uint32_t& rng) {
    for (std::size_t i = 0; i < fx.joints.size(); ++i) {
        if (fx.joints[i].alive)
            continue;
        const std::uint32_t bitmap = KINDS[i % 3];
        const glm::vec3 at{float(i % 25) * 100.0f, float(i / 25) * 100.0f, 200.0f};
        const auto [ok, slot] = fx.create_joint(rng, bitmap, at, at + glm::vec3(0, 2000, 0),
                                                {0, 0, 0}, 0, Owner::actor(std::uint16_t(i)), 50);
        if (ok)
            fx.joints[slot].trail_len = effects::joints::TRAIL;
    }
    fx.sound_queue.clear();
    fx.carried.clear();
}

testkit::FakeTextures textures() {
    testkit::FakeTextures t;
    for (const char* name :
         {"Effect\\JointThunder01.jpg", "Effect\\motion_blur.jpg", "Effect\\motion_blur_r2.jpg"})
        t.add(name, 64, 64);
    return t;
}

}  // namespace

static void BM_MoveAndDrawFullJointPool(benchmark::State& bench) {
    auto t = textures();
    effects::Effects fx = effects::Effects::load(t, 1);
    std::uint32_t rng = 1;
    float clock = 0.0f;
    std::int32_t tick = 0;
    FlatGround ground;
    gfx::Frame frame;
    for (int i = 0; i < 50; ++i) {  // warm up: lists reach their working capacity
        refill(fx, rng);
        Actors world(rng, &ground, clock, tick++);
        fx.move_joints(world);
        frame.vertices.clear();
        frame.cmds.clear();
        fx.render_joints(frame, clock);
        frame.vertices.reserve(frame.vertices.size() + 6 * 1000);
        frame.cmds.reserve(frame.cmds.size() + 500);
        clock += 40.0f;
    }
    std::uint64_t allocated = 0, vertices = 0, commands = 0;
    for (auto _ : bench) {
        const std::uint64_t before = testkit::allocation_count();
        refill(fx, rng);
        Actors world(rng, &ground, clock, tick++);
        const auto made = fx.move_joints(world);
        frame.vertices.clear();
        frame.cmds.clear();
        fx.render_joints(frame, clock);
        allocated += testkit::allocation_count() - before;
        vertices += frame.vertices.size();
        commands += frame.cmds.size();
        benchmark::DoNotOptimize(frame.vertices.data());
        benchmark::DoNotOptimize(made.data());
        clock += 40.0f;
    }
    bench.counters["vertices"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kAvgIterations);
    bench.counters["commands"] =
        benchmark::Counter(double(commands), benchmark::Counter::kAvgIterations);
    bench.counters["allocs_per_tick"] =
        benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
    bench.SetItemsProcessed(bench.iterations() * 500);
}
BENCHMARK(BM_MoveAndDrawFullJointPool)->Unit(benchmark::kMicrosecond);
