// Map 38: the pulsing and scrolling kinds, the passes of the body and later hooks, and the
// emitters, checked through the draw commands, the recorded effects and the generator steps.
#include "meshes.hpp"
#include "stand.hpp"

#include "objects/variant.hpp"

#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace hook_test;
using objects::Object;

namespace {

// Chrome and swirl share one texture here, so a -1 in the list from drawn() stands for either of
// them. The variant has to be assigned before its fields are filled through the arrow.
objects::Objects variant_map(std::uint8_t map, const Meshes& boxes) {
    objects::Objects s;
    s.map = map;
    s.variant = objects::VariantTextures{};
    s.variant->chrome = std::pair{boxes.chrome, false};
    s.variant->swirl = std::pair{boxes.chrome, false};
    s.variant->tower = std::pair{boxes.tower, false};
    return s;
}

}  // namespace

TEST(Map38Tick, SoundsPulseAndHiddenEmitters) {
    Stand st(38);
    st.objects.variant = objects::VariantTextures{};
    // Covers 0 to 7960 ms in steps of 40 ms. Each step takes a fresh object, so the pulse must
    // come from the time and not from a value built up over earlier ticks.
    for (int step = 0; step < 200; ++step) {
        st.time = static_cast<float>(step) * 40.0f;
        Object o = seen_object(10);
        auto c = st.tick_ctx();
        st.objects.tick_variant(o, c);
        ASSERT_GE(o.blend_light, 0.1f);
        ASSERT_LE(o.blend_light, 0.9f);
        EXPECT_EQ(o.anim_speed, 0.04f);
    }
    // Drops what the kind 10 loop asked for, so that the list compared at the end holds the
    // requests of the eight kinds below and no others.
    st.sounds.clear();
    for (const std::uint32_t kind : {9u, 31u, 37u, 44u, 45u, 56u, 65u, 57u}) {
        Object o = seen_object(kind);
        auto c = st.tick_ctx();
        st.objects.tick_variant(o, c);
        // Kinds 44 and 57 are in the list as the neighbours just outside the hidden range 45 to
        // 56.
        const bool hidden = (kind >= 45 && kind <= 56) || kind == 65;
        EXPECT_EQ(o.hidden_mesh, hidden ? -2 : -1) << kind;
    }
    // These are raw requests in loop order, repeats included: 661 for each of the eight kinds,
    // followed by 658 for kind 9 and by 659 for kinds 31 and 37.
    EXPECT_EQ(st.sounds, (std::vector<std::uint16_t>{661, 658, 661, 659, 661, 659, 661, 661, 661,
                                                     661, 661}));
}

// Checks the order of the draws as well as the set, since a mesh with its own pass comes after the
// rest of the body. Kind 1, for example, draws 0, 2, 3, 4 and then mesh 1.
TEST(Map38Body, PassesByKind) {
    Meshes boxes(5);
    auto s = variant_map(38, boxes);
    struct Case {
        std::uint32_t kind;
        bool later;
        std::vector<int> meshes;  // -1: the chrome texture
    };
    const std::vector<Case> cases = {
        {1, false, {0, 2, 3, 4, 1}},
        {12, false, {1, 2, 3, 4, 0, -1}},
        {13, false, {0, 1, 2, 3, 4}},
        {27, false, {0, 1, 3, 4, 2}},
        {5, false, {}},  // the plain draw
        {8, true, {0, 1, 2, 3, 4, -1}},
        {10, true, {0, 1, 3, 4, -1}},  // mesh 2 only as the chrome sheen
        {31, true, {1, 2, 3, 4, 0}},
        {36, true, {0, 2, 3, 4, 1}},
        {80, true, {0, 1, 2, 3, 4}},
        {76, true, {0, -1}},
    };
    for (const Case& k : cases) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 500.0f);
        Object o = seen_object(k.kind);
        const bool answered = s.draw_variant(o, boxes.model, c);
        // A kind kept for the later pass still answers true although it has drawn nothing, which
        // stops the plain draw from adding it early. Kind 5 answers false and is left to that
        // plain draw.
        EXPECT_EQ(answered, k.later || !k.meshes.empty()) << k.kind;
        if (k.later) {
            EXPECT_TRUE(boxes.drawn(frame).empty()) << k.kind;  // left to the later pass
            effects::Effects fx;
            s.draw_later_variant(o, boxes.model, c, std::nullopt, fx);
        }
        // The later kinds were checked to have an empty frame after the first pass, so for them
        // this list comes wholly from draw_later_variant.
        EXPECT_EQ(boxes.drawn(frame), k.meshes) << k.kind;
    }
}

TEST(Map38Body, Kind12ScrollsBackWhileItsGlowScrollsForward) {
    Meshes boxes(2);
    auto s = variant_map(38, boxes);
    Object o = seen_object(12);
    // The times surround the wrap of the 2000 ms cycle: the phase is 0, 0.25, 0.9995 and then 0
    // again at 2000.
    for (const float time : {0.0f, 500.0f, 1999.0f, 2000.0f}) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, time);
        s.draw_variant(o, boxes.model, c);
        // Command 0 is mesh 1 of the streaming body (mesh 0 hidden); command 1 the mesh-0 glow.
        ASSERT_EQ(boxes.drawn(frame), (std::vector<int>{1, 0, -1}));
        const auto body = testkit::command_vertices(frame, 0);
        const auto glow = testkit::command_vertices(frame, 1);
        // An unscrolled body drawn at the same time is the reference, so the differences below are
        // the scroll alone, whatever coordinates the boxes have.
        auto plain = testkit::blank_frame(16, 16);
        boxes.body(plain, time);
        boxes.model.render_body_lit(plain, boxes.posed, boxes.draw, boxes.light);
        // The plain body draws its meshes in index order, so mesh 1 is command 1 here but command
        // 0 in the hook's frame. The pairs compared below are crossed for that reason.
        const auto base1 = testkit::command_vertices(plain, 1);
        const auto base0 = testkit::command_vertices(plain, 0);
        ASSERT_FALSE(body.empty());
        ASSERT_FALSE(glow.empty());
        const float phase = std::fmod(time, 2000.0f) * 0.0005f;
        EXPECT_NEAR(body[0].uv.y - base1[0].uv.y, -phase, 1e-4f) << time;
        EXPECT_NEAR(glow[0].uv.y - base0[0].uv.y, phase, 1e-4f) << time;
    }
}

TEST(Map38After, EmittersOnceHiddenAndBackdated) {
    Stand st(38);
    st.objects.variant = objects::VariantTextures{};
    terrain::Terrain ground;
    terrain::Frustum2D frustum;
    // The frustum is given in cells of 100 units and spans 10 to 20 on both axes. Position 1500 is
    // cell 15, inside it; 9000 is cell 90, outside.
    frustum.quad_x = {10, 10, 20, 20};
    frustum.quad_y = {10, 20, 20, 10};
    st.objects.objects = {seen_object(45, {1500.0f, 1500.0f, 0.0f})};
    // Starts unseen so that the render call itself has to bring the emitter into view.
    st.objects.objects[0].seen = false;
    auto frame = testkit::blank_frame(16, 16);
    float out = 0.0f;
    // Render runs before tick, and that order counts: the burst belongs to the first frame that
    // sees the emitter, and after the tick the object is found hidden, which holds back later
    // bursts.
    const auto frame_and_tick = [&]() {
        st.objects.render(frame, ground, frustum, st.rng, st.effects, nullptr, 1, 0.0f);
        st.objects.tick(glm::vec3(0.0f), nullptr, 0, st.rng, nullptr, st.effects, nullptr, 0.0f,
                        out);
    };
    frame_and_tick();
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 20u);
    EXPECT_EQ(st.objects.objects[0].hidden_mesh, -2);
    st.objects.objects[0].position.x = 9000.0f;  // out of view
    frame_and_tick();
    EXPECT_FALSE(st.objects.objects[0].seen);
    st.objects.objects[0].position.x = 1500.0f;  // seen again: stays hidden, no second burst
    frame_and_tick();
    frame_and_tick();
    // The recording spans all four frames, so 20 is the first burst with nothing added when the
    // emitter came back into view.
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 20u);

    // Ten ticks in one frame: up to ten kind-48 particles, 40 ms apart, the last at the frame's.
    Stand fx(38);
    fx.objects.variant = objects::VariantTextures{};
    Object smoke = seen_object(48);
    auto c = fx.after_ctx(smoke, false);
    c.ticks = 10;
    c.time = 5000.0f;
    fx.objects.effects_variant(smoke, c);
    std::vector<float> clocks;
    for (const auto& p : fx.effects.recording.of<rec::Particle>()) {
        clocks.push_back(p.clock);
        EXPECT_EQ(p.colour, glm::vec3(0.2f));
        EXPECT_EQ(p.type, 2075u);
    }
    ASSERT_FALSE(clocks.empty());
    // Not every tick has to emit, so neighbouring clocks may lie 80 or 120 ms apart; only a
    // multiple of 40 is required.
    for (std::size_t i = 1; i < clocks.size(); ++i)
        EXPECT_EQ(std::fmod(clocks[i] - clocks[i - 1], 40.0f), 0.0f);
    EXPECT_LE(clocks.size(), 10u);
    EXPECT_LE(clocks.back(), 5000.0f);
    // The first of ten ticks lies nine steps before the frame: 5000 - 9 * 40 = 4640.
    EXPECT_GE(clocks.front(), 5000.0f - 360.0f);
}

TEST(Map38After, ModelEffectAndLightning) {
    Stand st(38);
    st.objects.variant = objects::VariantTextures{};
    // Kind 55 draws its value every tick, with or without the pool.
    Object o = seen_object(55);
    auto c = st.after_ctx(o, false);
    c.ticks = 4;
    const std::uint32_t start = st.rng;
    st.objects.effects_variant(o, c);
    // Four ticks take exactly four draws even though no effect can be made without the pool, so
    // the random sequence does not depend on whether the pool is there.
    EXPECT_EQ(st.rng, Stand::after_draws(start, 4));
    // Picks a seed whose next draw is divisible by 5, the case in which kind 55 makes its effect,
    // so the test does not rely on luck.
    st.rng = Stand::seed_where([](std::int32_t v) { return v % 5 == 0; });
    auto m = st.after_ctx(o, false, &st.made);
    st.objects.effects_variant(o, m);
    const auto made = st.made.recording.of<vorn_3d::model_effects::recording::Create>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].made.kind, 363u);
    EXPECT_EQ(made[0].made.light, glm::vec3(0.0f, 0.0f, 1.0f));

    // Kind 54: a lightning joint on 1 in 20, scale (l mod 10) + 30.
    st.rng = Stand::seed_where([](std::int32_t v) { return v % 20 == 0; });
    // Replays the draws on a copy, leaving the stand's generator where the hook will start. The
    // first draw is the 1 in 20 test and the second gives the scale: a value of 47 would make 7 +
    // 30 = 37.
    std::uint32_t probe = st.rng;
    draw(probe);
    const std::int32_t l = draw(probe);
    Object spark = seen_object(54, {1.0f, 2.0f, 3.0f});
    auto j = st.after_ctx(spark, false);
    st.objects.effects_variant(spark, j);
    const auto joints = st.effects.recording.of<rec::Joint>();
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_EQ(joints[0].bitmap, 2062u);
    EXPECT_EQ(joints[0].sub_kind, 8u);
    EXPECT_EQ(joints[0].target, spark.position);
    EXPECT_EQ(joints[0].scale, static_cast<float>(l % 10 + 30));
}

TEST(Map38Tick, TwoObjectsAskingForTheAmbienceQueueItOnce) {
    Stand st(38);
    st.objects.variant = objects::VariantTextures{};
    st.objects.objects = {seen_object(5), seen_object(31), seen_object(36)};
    float out = 0.0f;
    st.objects.tick(glm::vec3(0.0f), nullptr, 0, st.rng, nullptr, st.effects, nullptr, 0.0f, out);
    // The queue keeps one entry per sound, in the order first asked for. Kind 31 asks for both 661
    // and 659, and the other two objects add no further entry.
    EXPECT_EQ(st.effects.sound_queue, (std::vector<std::uint16_t>{661, 659}));
}
