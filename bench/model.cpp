// The per-instance cost of drawing a skeletal model each frame: posing 60 bones at a blended
// frame, skinning 5,000 vertices, and building the body pass into the frame's draw list.

#include "model/model.hpp"

#include <benchmark/benchmark.h>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <cmath>

using namespace vorn_3d;

namespace {

constexpr std::size_t BONES = 60;
constexpr std::size_t MESHES = 5;
// Split evenly by make_model: 5000 / 5 gives 1000 vertices a mesh.
constexpr std::size_t VERTICES = 5000;  // in all meshes together

// Builds the model in memory from sines and cosines, so every run measures the same data without
// reading an asset. Key counts in the loop below repeat the lengths given to the two actions, 12
// and 8, and must change together with them.
model::Model make_model() {
    testkit::ModelBuilder b("Bench");
    b.action(12);
    b.action(8);
    // The bones form a binary tree: bones 1 and 2 hang on bone 0, and bone 59 on bone 29. A
    // parent's index is always lower than its child's.
    for (std::size_t i = 0; i < BONES; ++i)
        b.bone(i == 0 ? std::int16_t{-1} : static_cast<std::int16_t>((i - 1) / 2));
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t k = 0; k < (a == 0 ? 12u : 8u); ++k)
            for (std::size_t i = 0; i < BONES; ++i) {
                const float f = static_cast<float>(k + i);
                b.key(i, a, k, {std::sin(f), 10.0f, std::cos(f)},
                      {0.1f * std::sin(f), 0.05f * f, 0.2f * std::cos(f)});
            }
    for (std::size_t m = 0; m < MESHES; ++m) {
        const auto mesh = b.mesh("Part" + std::to_string(m) + ".jpg", static_cast<std::int16_t>(m));
        const std::size_t per = VERTICES / MESHES;
        for (std::size_t v = 0; v < per; ++v) {
            const float t = static_cast<float>(v);
            // Since 7 and 60 share no factor, neighbouring vertices use different bones and each
            // mesh reaches all 60. In mesh 0 the first vertices take bones 0, 7 and 14.
            b.vertex(mesh, {std::sin(t) * 30.0f, std::cos(t) * 30.0f, t * 0.1f},
                     static_cast<std::int16_t>((v * 7 + m) % BONES),
                     glm::normalize(glm::vec3(std::sin(t), std::cos(t), 0.3f)), {t / per, 0.5f});
        }
        // Quads over consecutive vertices, so about as many triangles as vertices.
        for (std::size_t v = 0; v + 3 < per; v += 2) {
            const auto i = static_cast<std::uint16_t>(v);
            // The corners go round the outline, so v = 0 gives 0, 1, 3, 2; plain counting order
            // would cross the quad over itself. Each mesh gets 499 quads, the last starting at
            // vertex 996.
            b.quad(mesh, i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 3),
                   static_cast<std::uint16_t>(i + 2));
        }
    }
    testkit::TextureSlots slots;
    return model::Model::with_textures(b.build(), slots, "", 1, 1);
}

// Built on the first call and then shared read-only. Each benchmark calls this before its timed
// loop, so the build is not measured.
const model::Model& bench_model() {
    static const model::Model m = make_model();
    return m;
}

// One fixed animation state for all the benchmarks, so the cost of the separate stages can be
// compared with that of the whole instance.
const model::Anim ANIM{0, 1, 5.4f, 3.0f};

void BM_Pose(benchmark::State& state) {
    const auto& m = bench_model();
    // Kept outside the loop so that each pass writes into the same pose object instead of starting
    // from an empty one.
    model::Posed posed;
    for (auto _ : state) {
        m.animate(posed.bones, ANIM, {0.0f, 0.0f, 45.0f}, {0.0f, 0.0f}, 0.0f);
        benchmark::DoNotOptimize(posed.bones.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BONES));
}
BENCHMARK(BM_Pose);

void BM_Skin(benchmark::State& state) {
    const auto& m = bench_model();
    model::Posed posed;
    // Skinning works from the bones in `posed`, so they are posed once before the loop and only
    // the transform is timed.
    m.animate(posed.bones, ANIM, {0.0f, 0.0f, 45.0f}, {0.0f, 0.0f}, 0.0f);
    for (auto _ : state) {
        m.transform_inflated(posed, {1000.0f, 2000.0f, 0.0f}, true, 1.0f, 1.0f);
        benchmark::DoNotOptimize(posed.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(VERTICES));
}
BENCHMARK(BM_Skin);

void BM_BodyDraw(benchmark::State& state) {
    const auto& m = bench_model();
    model::Posed posed;
    // Posing and then skinning must come first, as the body pass draws from the result of both.
    // Neither is timed here.
    m.animate(posed.bones, ANIM, {0.0f, 0.0f, 45.0f}, {0.0f, 0.0f}, 0.0f);
    m.transform_inflated(posed, {1000.0f, 2000.0f, 0.0f}, true, 1.0f, 1.0f);
    model::Draw draw;
    draw.flags = model::DrawFlags::TEXTURED;
    draw.lit = true;
    gfx::Frame frame;
    for (auto _ : state) {
        // Clearing the lists keeps their capacity. Without it the frame would grow with each
        // iteration and the timing would include ever larger reallocations.
        frame.vertices.clear();
        frame.cmds.clear();
        // Set anew on each pass, so a change the call might make to it cannot carry over into the
        // next one.
        glm::vec3 light(1.0f);
        m.render_body_lit(frame, posed, draw, light);
        benchmark::DoNotOptimize(frame.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(VERTICES));
}
BENCHMARK(BM_BodyDraw);

// All three, as one drawn instance costs per frame.
void BM_Instance(benchmark::State& state) {
    const auto& m = bench_model();
    model::Posed posed;
    model::Draw draw;
    draw.flags = model::DrawFlags::TEXTURED;
    draw.lit = true;
    gfx::Frame frame;
    for (auto _ : state) {
        frame.vertices.clear();
        frame.cmds.clear();
        // The three calls depend on each other in this order: bones, then skinned vertices, then
        // the draw list.
        m.animate(posed.bones, ANIM, {0.0f, 0.0f, 45.0f}, {0.0f, 0.0f}, 0.0f);
        m.transform_inflated(posed, {1000.0f, 2000.0f, 0.0f}, true, 1.0f, 1.0f);
        glm::vec3 light(1.0f);
        m.render_body_lit(frame, posed, draw, light);
        benchmark::DoNotOptimize(frame.vertices.data());
    }
}
BENCHMARK(BM_Instance);

}  // namespace
