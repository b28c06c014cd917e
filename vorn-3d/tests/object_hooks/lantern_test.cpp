// Maps 31, 33, 54 and 34: buoys, lamps, lanterns, vents and the weather clock, checked through
// the recorded effect calls, the generator steps and the draw commands of the body hooks.
#include "meshes.hpp"
#include "stand.hpp"

#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace hook_test;
using objects::Object;
namespace mrec = vorn_3d::model_effects::recording;

TEST(Map33Lanterns, OnlyThePointsWhoseBonesExist) {
    struct Case {
        std::uint32_t kind;
        std::size_t bones;
        std::size_t pairs;
    };
    for (const Case k : {Case{30, 6, 0}, Case{30, 7, 1}, Case{71, 14, 5}, Case{71, 18, 6},
                         Case{30, 18, 6}}) {
        for (const std::uint8_t map : {33, 54}) {
            Stand st(map);
            st.set_bones(k.bones);
            Object o = seen_object(k.kind);
            auto c = st.after_ctx(o);
            st.objects.effects_map33(o, c);
            const auto s = st.effects.recording.of<rec::Sprite>();
            ASSERT_EQ(s.size(), 2 * k.pairs) << k.kind << " " << k.bones;
            if (k.pairs == 0)
                continue;
            // Entry 0: bone 6 with offset (0, -3, 1); bone k sits k units along x.
            EXPECT_EQ(s[0].position, glm::vec3(6.0f, -3.0f, 1.0f));
            EXPECT_EQ(s[0].scale, k.kind == 30 ? 5.5f : 6.0f);
            EXPECT_EQ(s[1].scale, 3.0f);
            if (k.kind == 71) {
                EXPECT_EQ(s[0].colour, glm::vec3(0.5f, 0.0f, 0.0f));
                EXPECT_EQ(s[2].colour, glm::vec3(0.25f, 0.0f, 0.0f));
                EXPECT_EQ(s[3].colour, glm::vec3(0.15f, 0.0f, 0.0f));
            } else {
                EXPECT_EQ(s[0].colour, glm::vec3(0.1f, 0.1f, 0.3f));
                EXPECT_EQ(s[1].colour, glm::vec3(0.15f));
            }
            if (k.pairs == 6) {
                EXPECT_EQ(s[10].position, glm::vec3(17.0f, 2.0f, -8.0f));
            }
        }
    }
}

TEST(Map34Weather, ClockCountsObjectsInViewPerTick) {
    Stand st(34);
    terrain::Terrain ground;
    terrain::Frustum2D frustum;
    frustum.quad_x = {10, 10, 20, 20};
    frustum.quad_y = {10, 20, 20, 10};
    auto frame = testkit::blank_frame(16, 16);
    const auto frame_with = [&](std::size_t in_view, std::uint32_t ticks) {
        st.objects.objects.clear();
        for (std::size_t i = 0; i < 4; ++i) {
            const float cell = i < in_view ? 15.0f : 60.0f;
            st.objects.objects.push_back(seen_object(5, {cell * 100.0f, 1500.0f, 0.0f}));
        }
        st.objects.render(frame, ground, frustum, st.rng, st.effects, nullptr, ticks, 0.0f);
    };
    frame_with(3, 1);
    EXPECT_EQ(st.objects.smoke_state.count, 3u);
    frame_with(1, 2);
    EXPECT_EQ(st.objects.smoke_state.count, 5u);
    frame_with(0, 5);
    EXPECT_EQ(st.objects.smoke_state.count, 5u);  // nothing in view: the clock stands

    // Past 70000 a new weather kind is drawn and the count starts again.
    st.objects.smoke_state.count = 69999;
    st.rng = 7;
    frame_with(2, 1);
    std::uint32_t probe = 7;
    draw(probe);  // the first object's flicker value; its count reaches 70000
    draw(probe);  // the second object's, whose count passes it
    const std::int32_t r = draw(probe);
    EXPECT_EQ(st.effects.weather_kind(), r % 3);
    EXPECT_EQ(st.objects.smoke_state.count, 0u);
}

TEST(Map34Ring, TurnsPerTickAndFloatsWithTheDrawCycle) {
    Stand st(34);
    Object ring = seen_object(41, {0.0f, 0.0f, 10.0f});
    st.objects.smoke_state.angle = 359.0f;
    st.objects.draw_cycle = 25;
    auto c = st.after_ctx(ring, false);
    c.ticks = 2;
    st.objects.effects_map34(ring, c);
    EXPECT_EQ(st.objects.smoke_state.angle, 1.0f);
    const auto s = st.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].position.z, 10.0f + 350.0f + 15.0f);
    EXPECT_EQ(s[0].rotation, 0.0f);
    EXPECT_EQ(s[1].rotation, 1.0f);

    // Kind 84 only advances the generator, once per tick, while the switch is 0.
    Object vent = seen_object(84);
    const std::uint32_t start = st.rng;
    auto v = st.after_ctx(vent, false);
    v.ticks = 3;
    st.objects.effects_map34(vent, v);
    EXPECT_EQ(st.rng, Stand::after_draws(start, 3));
    st.objects.smoke_switch = 1;
    st.effects.recording.calls.clear();
    st.rng = Stand::seed_where([](std::int32_t x) { return x % 3 == 0; });
    v.ticks = 1;
    st.objects.effects_map34(vent, v);
    ASSERT_EQ(st.effects.recording.of<rec::Particle>().size(), 1u);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>()[0].kind, 21u);
}

TEST(Map34Body, EmittersPerTickAndTheSwitch) {
    Meshes boxes(2);
    Stand st(34);
    st.made.recording.on = true;
    {
        // Kind 56: the whole body, then per tick two draws and, on r2 mod 3 = 0, effect 2070.
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 0.0f, &st.rng, &st.effects);
        c.model_effects = &st.made;
        // A seed whose second draw is divisible by 3.
        std::uint32_t seed = 1;
        for (;; ++seed) {
            std::uint32_t p = seed;
            draw(p);
            if (draw(p) % 3 == 0)
                break;
        }
        st.rng = seed;
        Object o = seen_object(56);
        EXPECT_TRUE(st.objects.draw_map34(o, boxes.model, c));
        EXPECT_EQ(boxes.drawn(frame), (std::vector<int>{0, 1}));
        std::uint32_t probe = seed;
        const std::int32_t r1 = draw(probe);
        const auto made = st.made.recording.of<mrec::Create>();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].made.kind, 2070u);
        EXPECT_EQ(made[0].made.sub_kind, 3);
        EXPECT_EQ(made[0].made.light, glm::vec3(static_cast<float>(r1 % 10000) * 0.0001f));
        st.objects.smoke_switch = 1;
        st.made.recording.calls.clear();
        const std::uint32_t before = st.rng;
        EXPECT_TRUE(st.objects.draw_map34(o, boxes.model, c));
        EXPECT_EQ(st.rng, before);  // no effects and no draws with the switch at 1
        EXPECT_TRUE(st.made.recording.calls.empty());
        st.objects.smoke_switch = 0;
    }
    // Kinds 73 and 81 are not drawn; kind 36 is drawn at light 0.4; other kinds fall through.
    for (const std::uint32_t kind : {73u, 81u, 36u, 5u}) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 0.0f, &st.rng, &st.effects);
        Object o = seen_object(kind);
        const bool drew = st.objects.draw_map34(o, boxes.model, c);
        EXPECT_EQ(drew, kind != 5u) << kind;
        EXPECT_EQ(boxes.drawn(frame).size(), kind == 36u ? 2u : 0u) << kind;
    }
    // Kind 74 advances the generator once per tick; the later pass (no generator) does nothing.
    {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 0.0f, &st.rng, &st.effects);
        c.ticks = 3;
        Object o = seen_object(74);
        const std::uint32_t start = st.rng;
        st.objects.draw_map34(o, boxes.model, c);
        EXPECT_EQ(st.rng, Stand::after_draws(start, 3));
        auto later = boxes.body(frame, 0.0f);
        st.objects.draw_map34(o, boxes.model, later);
        EXPECT_EQ(st.rng, Stand::after_draws(start, 3));
    }
}

TEST(Map31, BuoysBobOnlyWhileSeen) {
    Stand st(31);
    st.objects.objects = {seen_object(27, {0, 0, 100}), seen_object(27, {0, 0, 100})};
    st.objects.objects[0].phase = 1.0f;
    st.objects.objects[1].seen = false;
    float out = 0.0f;
    st.time = 500.0f;
    st.objects.tick(st.hero_position, nullptr, 0, st.rng, nullptr, st.effects, nullptr, st.time,
                    out);
    EXPECT_FLOAT_EQ(st.objects.objects[0].position.z,
                    100.0f + 0.3f * std::sin(500.0f * 0.0024f + 1.0f));
    EXPECT_EQ(st.objects.objects[1].position.z, 100.0f);
}

TEST(Map31, SpoutsLampAndWarningLight) {
    Stand st(31);
    // Kinds 1, 44 and 45 make effect 174 (sub kinds 0, 1, 2) in the first 10 ms of each 1024.
    std::int32_t sub = 0;
    for (const std::uint32_t kind : {1u, 44u, 45u}) {
        Object o = seen_object(kind);
        o.scale = 2.0f;
        for (const float time : {1024.0f + 9.0f, 1024.0f + 10.0f}) {
            st.time = time;
            auto c = st.tick_ctx(&st.made);
            st.objects.tick_map31(o, c);
        }
        EXPECT_EQ(o.hidden_mesh, -2);
        const auto made = st.made.recording.of<mrec::Create>();
        ASSERT_EQ(made.size(), static_cast<std::size_t>(sub + 1));
        EXPECT_EQ(made.back().made.kind, 174u);
        EXPECT_EQ(made.back().made.sub_kind, sub);
        if (made.back().result.created) {
            const auto& slot = st.made.slots[made.back().result.slot];
            EXPECT_EQ(slot.latched, 1);
            EXPECT_EQ(slot.velocity.y, -10.0f);
        }
        ++sub;
    }
    // Kind 42: one draw, a light only with a terrain, hidden.
    Object lamp = seen_object(42);
    const std::uint32_t start = st.rng;
    auto c = st.tick_ctx();
    st.objects.tick_map31(lamp, c);
    EXPECT_EQ(st.rng, Stand::after_draws(start, 1));
    EXPECT_EQ(lamp.hidden_mesh, -2);

    // Kind 49 needs bone 3: three sprites, the last turned by a fresh draw.
    Object warn = seen_object(49);
    st.set_bones(3);
    auto a3 = st.after_ctx(warn);
    const std::uint32_t before = st.rng;
    st.objects.effects_map31(warn, a3);
    EXPECT_TRUE(st.effects.recording.calls.empty());
    EXPECT_EQ(st.rng, before);
    st.set_bones(4);
    st.time = 0.0f;
    auto a4 = st.after_ctx(warn);
    st.objects.effects_map31(warn, a4);
    std::uint32_t probe = before;
    const std::int32_t r = draw(probe);
    const auto s = st.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].position, glm::vec3(3.0f, -10.0f, 0.0f));
    EXPECT_FLOAT_EQ(s[0].scale, 0.65f * 1.2f + 0.3f);
    EXPECT_EQ(s[1].scale, 0.5f);
    EXPECT_EQ(s[2].bitmap, 2038u);
    EXPECT_EQ(s[2].rotation, static_cast<float>(r % 360));
}

TEST(Map31Body, LightsOfTheLitKinds) {
    Meshes boxes(1);
    objects::Objects s;
    s.map = 31;
    for (const std::uint32_t kind : {10u, 27u, 52u, 7u}) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 0.0f);
        Object o = seen_object(kind);
        EXPECT_EQ(s.draw_map31(o, boxes.model, c), kind != 7u);
        if (kind == 7u)
            continue;
        const auto v = testkit::command_vertices(frame, 0);
        ASSERT_FALSE(v.empty());
        // k = 0.5 sin(0) + 0.9 at time 0 and phase 0 for the dimmed kinds.
        const float red = kind == 10u ? 0.56f : 0.9f;
        EXPECT_NEAR(v[0].color[0], red, 0.01f) << kind;
    }
}

TEST(Map33, TickAndVents) {
    Stand st(33);
    Object fall = seen_object(25);
    auto c = st.tick_ctx();
    st.objects.tick_map33(fall, c);
    st.objects.tick_map33(fall, c);
    EXPECT_FLOAT_EQ(fall.blend_v, -0.03f);
    for (const std::uint32_t kind : {56u, 57u, 58u, 59u, 62u, 63u, 67u, 70u}) {
        Object o = seen_object(kind);
        st.objects.tick_map33(o, c);
        EXPECT_EQ(o.hidden_mesh, -2) << kind;
    }

    // Kind 60: backdated, effect 174 only in the ticks whose time has (t & 0x3FE) < 10.
    Object spout = seen_object(60);
    auto a = st.after_ctx(spout, false, &st.made);
    a.time = 2048.0f + 40.0f;
    a.ticks = 3;  // ticks at 2008, 2048, 2088: only 2048 passes
    st.objects.effects_map33(spout, a);
    EXPECT_EQ(st.made.recording.of<mrec::Create>().size(), 1u);
    EXPECT_EQ(spout.hidden_mesh, -2);

    // Kind 57: one white particle per tick, all with the frame's time.
    Object vent = seen_object(57);
    auto v = st.after_ctx(vent, false);
    v.time = 400.0f;
    v.ticks = 2;
    st.objects.effects_map33(vent, v);
    const auto p = st.effects.recording.of<rec::Particle>();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].clock, 400.0f);
    EXPECT_EQ(p[1].clock, 400.0f);
    EXPECT_EQ(p[0].type, 2303u);
}
