// The main object pass over a large map: 4000 objects spread over the whole map, of which the
// ground view holds a few dozen. The block test rejects most of them before any posing.
#include "objects/objects.hpp"
#include "effects/effects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/render.hpp>
#include <testkit/texture_slots.hpp>

#include <benchmark/benchmark.h>

namespace {

using namespace vorn_3d;

void BM_RenderLargeMap(benchmark::State& state) {
    testkit::TextureSlots slots;
    testkit::ModelBuilder b("Tree");
    b.action(10);
    b.bone(-1);
    b.box(b.mesh("tree.jpg", 0), {-40, -40, 0}, {40, 40, 300});
    objects::Objects s;
    s.map = 1;
    s.models.resize(objects::SLOTS);
    s.hold_actions.resize(objects::SLOTS);
    s.models[0] = model::Model::with_textures(b.build(), slots, "", 1, 0);
    for (int i = 0; i < 4000; ++i) {
        objects::Object o;
        o.position = {static_cast<float>((i * 7919) % 25600),
                      static_cast<float>((i * 104729) % 25600), 0.0f};
        s.objects.push_back(o);
    }
    terrain::Terrain land;
    land.heights.assign(terrain::POINTS, 0.0f);
    land.attributes.assign(terrain::POINTS, 0);
    land.light.assign(terrain::POINTS, glm::vec3(1.0f));
    terrain::Frustum2D frustum;
    frustum.quad_x = {100, 100, 130, 130};
    frustum.quad_y = {100, 130, 130, 100};
    testkit::FakeTextures fake;
    auto effects = effects::Effects::load(fake, 1);
    std::uint32_t rng = 1;
    std::size_t seen = 0;
    for (auto _ : state) {
        auto frame = testkit::blank_frame(64, 64);
        s.render(frame, land, frustum, rng, effects, nullptr, 1, 0.0f);
        benchmark::DoNotOptimize(frame);
    }
    for (const auto& o : s.objects)
        seen += o.seen;
    state.counters["seen"] = static_cast<double>(seen);
}
BENCHMARK(BM_RenderLargeMap);

}  // namespace
