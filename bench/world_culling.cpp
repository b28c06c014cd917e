// The world frame's culling: the camera and ground trapezoid built for a frame, and the
// actor visibility test over a busy map's 400 actors (one cross-product test each).

#include "scenes/world/view.hpp"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vorn_3d::scenes::world;

namespace {

void FrustumPerFrame(benchmark::State& state) {
    view::CameraState s;
    s.focus = {13000.0f, 13000.0f, 120.0f};
    s.yaw = 30.0f;
    for (auto _ : state) {
        const auto cam = view::scene_camera(s);
        auto f = view::scene_frustum(s, cam, 640.0f, {1024.0f, 768.0f});
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(FrustumPerFrame);

void ActorsInside(benchmark::State& state) {
    view::CameraState s;
    s.focus = {13000.0f, 13000.0f, 120.0f};
    const auto f = view::scene_frustum(s, view::scene_camera(s), 640.0f, {1024.0f, 768.0f});
    std::vector<glm::vec2> actors;
    for (int i = 0; i < 400; ++i)
        actors.push_back({10000.0f + static_cast<float>((i * 7919) % 6000),
                          10000.0f + static_cast<float>((i * 104729) % 6000)});
    for (auto _ : state) {
        int inside = 0;
        for (const auto& a : actors)
            inside += view::actor_inside(f, a.x, a.y) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(ActorsInside);

}  // namespace
