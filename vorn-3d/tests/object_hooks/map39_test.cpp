// Map 39: the flashing lamps and their draws, the passes of the body and later hooks, and the
// emitters, checked through the draw commands, the recorded effects and the generator steps.
#include "meshes.hpp"
#include "stand.hpp"

#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace hook_test;
using objects::Object;

TEST(Map39Tick, FlashesDrawOneOrTwoValues) {
    const std::uint32_t pass = Stand::seed_where([](std::int32_t v) { return v % 3 == 0; });
    const std::uint32_t fail = Stand::seed_where([](std::int32_t v) { return v % 3 != 0; });
    for (const std::uint32_t kind : {45u, 50u}) {
        for (const std::uint32_t seed : {pass, fail}) {
            Stand st(39);
            st.objects.variant = objects::VariantTextures{};
            st.rng = seed;
            Object o = seen_object(kind);
            auto c = st.tick_ctx();
            st.objects.tick_variant(o, c);
            EXPECT_EQ(st.rng, Stand::after_draws(seed, seed == pass ? 2 : 1)) << kind;
            EXPECT_EQ(o.hidden_mesh, kind == 45 && seed == pass ? -2 : -1) << kind;
        }
    }
    // Kind 54 without a terrain: hidden and one value drawn while shown; nothing once hidden.
    Stand st(39);
    st.objects.variant = objects::VariantTextures{};
    Object flash = seen_object(54);
    auto c = st.tick_ctx();
    const std::uint32_t start = st.rng;
    st.objects.tick_variant(flash, c);
    EXPECT_EQ(flash.hidden_mesh, -2);
    EXPECT_EQ(st.rng, Stand::after_draws(start, 1));
    st.objects.tick_variant(flash, c);
    EXPECT_EQ(st.rng, Stand::after_draws(start, 1));
    // Every object asks for the ambience after its own clip.
    st.sounds.clear();
    for (const std::uint32_t kind : {25u, 71u, 73u, 41u, 3u}) {
        Object o = seen_object(kind);
        st.objects.tick_variant(o, c);
    }
    EXPECT_EQ(st.sounds,
              (std::vector<std::uint16_t>{711, 712, 710, 712, 709, 712, 707, 712, 712}));

    // The after-draw flash shows it again with a joint, on 1 in 3.
    st.rng = Stand::seed_where([](std::int32_t v) { return v % 3 == 0; });
    auto a = st.after_ctx(flash, false);
    st.objects.effects_variant(flash, a);
    EXPECT_EQ(flash.hidden_mesh, -1);
    const auto j = st.effects.recording.of<rec::Joint>();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].bitmap, 2061u);
    EXPECT_EQ(j[0].sub_kind, 19u);
}

TEST(Map39Body, PassesByKind) {
    Meshes boxes(8);
    objects::Objects s;
    s.map = 39;
    s.variant = objects::VariantTextures{};
    s.variant->swirl = std::pair{boxes.chrome, false};
    s.variant->tower = std::pair{boxes.tower, false};
    s.variant->sheen[0] = boxes.chrome;
    struct Case {
        std::uint32_t kind;
        bool later;
        std::vector<int> meshes;  // -1 the swirl texture, -2 the tower texture
    };
    const std::vector<Case> cases = {
        {0, false, {}},
        {2, false, {-1, 0}},
        {15, false, {0, 1}},
        {40, false, {-1, 0}},
        {43, false, {2, -2, 0, 1}},
        {8, true, {1, 2, 3, 4, 5, 0}},
        {10, true, {1, 2, 3, 4, 5, 6, 7, 0}},
        {19, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {20, true, {0, 1, 2, 3, 4, 5, 7, 6}},
        {24, true, {0, 2, 3, 1}},
        {73, true, {0}},  // two passes of mesh 0 in one command (same texture and state)
    };
    for (const Case& k : cases) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, 700.0f);
        Object o = seen_object(k.kind);
        EXPECT_TRUE(s.draw_variant(o, boxes.model, c)) << k.kind;
        if (k.later) {
            EXPECT_TRUE(boxes.drawn(frame).empty()) << k.kind;
            effects::Effects fx;
            s.draw_later_variant(o, boxes.model, c, std::nullopt, fx);
        }
        EXPECT_EQ(boxes.drawn(frame), k.meshes) << k.kind;
    }
    // A kind with no passes of its own is drawn plainly by the caller.
    auto frame = testkit::blank_frame(16, 16);
    auto c = boxes.body(frame, 0.0f);
    Object plain = seen_object(3);
    EXPECT_FALSE(s.draw_variant(plain, boxes.model, c));
    // Without the tower texture kind 43 draws its second pass with the mesh's own texture.
    s.variant->tower.reset();
    auto f43 = testkit::blank_frame(16, 16);
    auto c43 = boxes.body(f43, 0.0f);
    Object tower = seen_object(43);
    s.draw_variant(tower, boxes.model, c43);
    EXPECT_EQ(boxes.drawn(f43), (std::vector<int>{2, 0, 0, 1}));
}

TEST(Map39Later, Kind19ScrollsItsMeshAndKind73ScrollsUByTheFirstV) {
    Meshes boxes(8);
    objects::Objects s;
    s.map = 39;
    s.variant = objects::VariantTextures{};
    const float time = 2500.0f;
    const auto uv_of = [&](std::uint32_t kind, std::size_t command, std::size_t vertex = 0) {
        auto frame = testkit::blank_frame(16, 16);
        auto c = boxes.body(frame, time);
        Object o = seen_object(kind);
        effects::Effects fx;
        s.draw_later_variant(o, boxes.model, c, std::nullopt, fx);
        const auto v = testkit::command_vertices(frame, command);
        return vertex < v.size() ? v[vertex].uv : glm::vec2(-100.0f);
    };
    auto plain = testkit::blank_frame(16, 16);
    boxes.body(plain, time);
    boxes.model.render_body_lit(plain, boxes.posed, boxes.draw, boxes.light);
    const glm::vec2 base0 = testkit::command_vertices(plain, 0)[0].uv;
    const glm::vec2 base7 = testkit::command_vertices(plain, 7)[0].uv;

    // Kind 19, second pass (command 7): mesh 7 scrolled along v by ((-t) mod 10000) × 0.0001.
    const glm::vec2 scrolled = uv_of(19, 7);
    EXPECT_NEAR(scrolled.y - base7.y, -0.25f, 1e-4f);
    EXPECT_NEAR(scrolled.x, base7.x, 1e-6f);
    // Kind 73: the first pass moves v by (t mod 10000) × 0.0002, the second u by the same.
    // Both passes share one command: the second starts after the first's 36 box vertices.
    const glm::vec2 first = uv_of(73, 0), second = uv_of(73, 0, 36);
    EXPECT_NEAR(first.y - base0.y, 0.5f, 1e-4f);
    EXPECT_NEAR(first.x, base0.x, 1e-6f);
    EXPECT_NEAR(second.x - base0.x, 0.5f, 1e-4f);
    EXPECT_NEAR(second.y, base0.y, 1e-6f);
}

TEST(Map39After, OnceEmittersAndBackdatedSmoke) {
    Stand st(39);
    st.objects.variant = objects::VariantTextures{};
    Object o = seen_object(1);
    auto a = st.after_ctx(o, false);
    st.objects.effects_variant(o, a);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 10u);
    EXPECT_EQ(o.hidden_mesh, -2);
    st.objects.effects_variant(o, a);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 10u);

    // Kind 53 sets its light and smokes on 1 in 3 per tick, backdated.
    Stand fx(39);
    fx.objects.variant = objects::VariantTextures{};
    fx.rng = Stand::seed_where([](std::int32_t v) { return v % 3 == 0; });
    Object smoke = seen_object(53);
    auto c = fx.after_ctx(smoke, false);
    c.ticks = 3;
    c.time = 1000.0f;
    fx.objects.effects_variant(smoke, c);
    const auto p = fx.effects.recording.of<rec::Particle>();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].clock, 920.0f);
    EXPECT_EQ(p[0].kind, 46u);
    EXPECT_EQ(p[0].colour, glm::vec3(0.3f));
    EXPECT_EQ(smoke.extra_light, glm::vec3(0.3f));

    // Kind 5 needs bone 1: three sprites of size E / 2.4.
    Stand sp(39);
    sp.objects.variant = objects::VariantTextures{};
    Object lamp = seen_object(5);
    sp.set_bones(1);
    auto b1 = sp.after_ctx(lamp);
    sp.objects.effects_variant(lamp, b1);
    EXPECT_TRUE(sp.effects.recording.calls.empty());
    sp.set_bones(2);
    auto b2 = sp.after_ctx(lamp);
    sp.objects.effects_variant(lamp, b2);
    const auto s = sp.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].position, glm::vec3(0.0f, 0.0f, 0.0f));  // bone 1 at x 1, offset -1
    EXPECT_FLOAT_EQ(s[0].scale, 1.0f / 2.4f);
    EXPECT_EQ(s[1].bitmap, 2038u);
}
