// Item looks and base passes, read back as the passes they draw (flags, alpha, light, hidden
// mesh, texture) and, for a few, as the frame's draw commands.

#include "items/look.hpp"

#include <gtest/gtest.h>
#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <cmath>

using namespace vorn_3d;
using namespace vorn_3d::model::DrawFlags;
using items::look::TracedPass;

namespace {

constexpr std::uint32_t item_id(std::uint32_t group, std::uint32_t index) {
    return group * 512 + index + 634;
}
constexpr std::uint32_t SET1 = 1u << 16;
constexpr std::uint32_t EXCELLENT = 0x100;
const glm::vec3 L{0.8f, 0.6f, 0.4f};

// A model of four one-quad meshes, its instance, and the base Draw of an item.
struct Fixture {
    testkit::TextureSlots slots;
    model::Model m;
    model::Posed posed;
    gfx::Frame frame;
    items::passes::ItemMaps maps;
    model::Draw draw;
    gfx::TexId sheen = 0, bab = 0;

    Fixture() {
        testkit::ModelBuilder b("Item");
        b.bone(-1);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
            const auto i = b.mesh(name, static_cast<std::int16_t>(b.model().meshes.size()));
            b.rectangle(i, 0.0f, 0.0f, 10.0f, 10.0f, static_cast<float>(i));
        }
        m = model::Model::with_textures(b.build(), slots, "", 1, 1);
        m.pose(posed.bones, {}, model::IDENTITY, {0, 0}, 0.0f);
        m.transform_inflated(posed, {0.0f, 0.0f, 0.0f}, true, 1.0f, 1.0f);
        sheen = slots.add("sheen.jpg", false);
        bab = slots.add("bab2.jpg", false);
        maps.passes[0] = {bab, 0};
        draw.flags = TEXTURED;
        draw.alpha = 1.0f;
        draw.light = L;
        draw.lit = true;
        draw.sheen_texture = sheen;
    }

    items::look::Trace look(std::uint32_t id, std::uint32_t word) {
        items::look::Trace trace;
        frame = {};
        items::look::render_by_level(m, id, frame, posed, draw, word, maps, nullptr, &trace);
        return trace;
    }
    items::look::LookCtx ctx(items::look::Trace& trace) {
        return {draw, draw.light, maps, std::nullopt, &trace};
    }
};

void expect_light(const TracedPass& p, glm::vec3 want, const char* what) {
    EXPECT_NEAR(p.light.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(p.light.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(p.light.b, want.b, 1e-5f) << what;
}

}  // namespace

TEST(Look, LowLevelsAreTheBasePassAlone) {
    Fixture f;
    const auto t = f.look(item_id(0, 3), 2);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].mesh);
    EXPECT_EQ(t[0].spec.flags, TEXTURED);
    EXPECT_EQ(t[0].spec.alpha, 1.0f);
    EXPECT_EQ(t[0].spec.hidden_mesh, -1);
    EXPECT_FALSE(t[0].texture);
    expect_light(t[0], L, "base light");
    // Drawn: four opaque textured meshes.
    EXPECT_EQ(testkit::commands(f.frame).size(), 4u);
}

TEST(Look, LevelThreePulsesRed) {
    Fixture f;
    // S = 0.6 + 0.15 × sin(0.004 t): 0.75 at the peak, 0.45 at the trough.
    for (const auto& [time, s] : {std::pair{392.699f, 0.75f}, std::pair{1178.097f, 0.45f}}) {
        f.draw.time = time;
        const auto t = f.look(item_id(0, 3), 3);
        ASSERT_EQ(t.size(), 1u);
        expect_light(t[0], {L.r * s, L.g * 0.6f * s, L.b * 0.6f * s}, "level 3");
    }
}

TEST(Look, LevelGlowPasses) {
    Fixture f;
    // (4, 7) stored at level 4 shows level 9: 0.9 × light and two glows in colour 0.
    auto t = f.look(item_id(4, 7), 4);
    ASSERT_EQ(t.size(), 3u);
    expect_light(t[0], 0.9f * L, "level light");
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN);
    EXPECT_EQ(t[2].spec.flags, GLOW | SHEEN_STILL);
    expect_light(t[1], {1.0f, 0.5f, 0.0f}, "colour 0");
    EXPECT_FALSE(t[1].texture);  // the Draw's own sheen serves

    // Level 13: the orbit glow in record light (times the current light), then two glows in
    // the item's colour; the armour (8, 9) has colour 2 in table A.
    t = f.look(item_id(8, 9), 13);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN_ORBIT);
    expect_light(t[1], 0.9f * L, "record 0");
    EXPECT_EQ(t[2].spec.flags, GLOW | SHEEN_STILL);
    expect_light(t[2], {0.0f, 0.5f, 1.0f}, "colour 2");

    // Bit 0x100 goes into the glows from level 9 and picks table B.
    f.draw.flags = TEXTURED | 0x100;
    t = f.look(430, 9);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN | 0x100);
    expect_light(t[1], {0.8f, 0.8f, 1.0f}, "table B: colour 8");
    t = f.look(430, 7);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN);
    expect_light(t[1], {1.0f, 0.2f, 0.0f}, "table A: colour 1");

    // Level 15 shows no glow but keeps the final pass.
    f.draw.flags = TEXTURED;
    t = f.look(item_id(0, 3), 15 | SET1);
    ASSERT_EQ(t.size(), 2u);
    expect_light(t[0], L, "level 15");
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN_LIT);
}

TEST(Look, FinalPassSetOrExcellent) {
    Fixture f;
    f.draw.time = 0.0f;
    const std::uint32_t armour = item_id(9, 9);
    auto t = f.look(armour, SET1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN_LIT);
    EXPECT_FLOAT_EQ(t[1].spec.alpha, 0.4f);
    expect_light(t[1], {1.0f, 0.7f, 0.2f}, "gold set glow");
    // Another index of the same group: the blue set glow.
    t = f.look(item_id(9, 8), 2u << 16);
    expect_light(t.back(), {0.1f, 0.6f, 1.0f}, "blue set glow");
    // An excellent bit turns it into the excellent glow.
    t = f.look(armour, SET1 | EXCELLENT);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].spec.flags, TEXTURED | GLOW);
    EXPECT_EQ(t[1].spec.alpha, 1.0f);
    expect_light(t[1], {0.5f, 0.15f, 0.5f}, "excellent glow at time 0");
    // Wings keep the set glow even when excellent; set mark 3 shows nothing.
    EXPECT_EQ(f.look(item_id(12, 2), SET1 | EXCELLENT).back().spec.flags, GLOW | SHEEN_LIT);
    EXPECT_EQ(f.look(armour, 3u << 16).size(), 1u);
    EXPECT_EQ(f.look(armour, 0).size(), 1u);
}

TEST(Look, TintsReplaceLevelLightButKeepTheFinalPass) {
    Fixture f;
    struct Case {
        std::uint32_t marks;
        glm::vec3 light;
    };
    for (const Case c :
         {Case{1, {0.3f, 1.0f, 0.5f}}, Case{3, {0.3f, 1.0f, 1.0f}}, Case{2, {0.3f, 0.5f, 1.0f}}}) {
        f.draw.marks = c.marks;
        const auto t = f.look(item_id(8, 9), 9 | SET1);
        ASSERT_EQ(t.size(), 2u) << c.marks;  // no level glows
        expect_light(t[0], c.light, "tint");
        EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN_LIT);
    }
}

TEST(Look, TablesAndModelIdsBeyondThem) {
    using namespace items::look;
    EXPECT_EQ(shown_level(item_id(4, 7), 0), 0);
    EXPECT_EQ(shown_level(item_id(4, 15), 15), 31);
    EXPECT_EQ(shown_level(item_id(16, 110), 0), -15);
    EXPECT_EQ(shown_level(item_id(14, 20), 3), 7);
    EXPECT_EQ(shown_level(item_id(14, 20), 6), 9);
    EXPECT_EQ(shown_level(item_id(16, 106), 13), 13);
    EXPECT_EQ(shown_level(item_id(12, 38), 11), 0);
    EXPECT_EQ(shown_level(item_id(14, 51), 2), 13);
    EXPECT_EQ(shown_level(item_id(0, 3), 11), 11);
    EXPECT_EQ(shown_level(65536 + item_id(4, 7), 4), 4);
    EXPECT_EQ(colour_index(430, false), 1);
    EXPECT_EQ(colour_index(430, true), 8);
    EXPECT_EQ(colour_index(item_id(11, 38), false), 28);
    EXPECT_EQ(colour_index(65536 + 430, false), 0);
    EXPECT_EQ(glow_record(item_id(10, 21)).times_light, false);
    EXPECT_EQ(glow_record(item_id(7, 18)).colour, glm::vec3(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(glow_record(65536 + item_id(7, 18)).colour, glm::vec3(1.0f));

    // An id beyond 16 bits keeps its level and takes colour 0 and record 0.
    Fixture f;
    const auto t = f.look(70000, 11);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].spec.flags, GLOW | SHEEN_SWIRL);
    expect_light(t[1], 0.9f * L, "record 0");
    expect_light(t[2], {1.0f, 0.5f, 0.0f}, "colour 0");
}

TEST(Look, SpecialModels) {
    Fixture f;
    // (12, 21): three mesh passes in white and nothing after, not even the set glow.
    auto t = f.look(item_id(12, 21), SET1);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].mesh, 0u);
    EXPECT_EQ(t[2].mesh, 2u);
    EXPECT_EQ(t[1].spec.flags, TEXTURED | GLOW);
    EXPECT_EQ(t[1].colour, glm::vec4(1.0f));
    // (13, 7) at level 0 hides mesh 1, so its base draws mesh 0; at level 2 nothing.
    t = f.look(item_id(13, 7), 0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].mesh, 0u);
    EXPECT_TRUE(f.look(item_id(13, 7), 2).empty());
    // (13, 15): two passes over the bab2 map, lit by the level's colour.
    t = f.look(item_id(13, 15), 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].texture, (std::pair{f.bab, false}));
    expect_light(t[0], {1.0f, 0.2f, 0.0f}, "level 1 colour");
    // (14, 1) above level 0 counts as level 7: one glow.
    EXPECT_EQ(f.look(item_id(14, 1), 2).size(), 2u);
}

TEST(BasePasses, OrdinaryItemsDrawOneBodyPassWithoutTheHiddenMesh) {
    Fixture f;
    f.draw.hidden_mesh = 2;
    f.draw.alpha = 0.5f;
    items::look::Trace trace;
    auto ctx = f.ctx(trace);
    items::look::base_passes(f.m, item_id(0, 3), f.frame, f.posed, ctx, TEXTURED | SHEEN, 0.5f);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].spec.flags, TEXTURED | SHEEN);
    EXPECT_EQ(trace[0].spec.alpha, 0.5f);
    EXPECT_EQ(trace[0].spec.hidden_mesh, -1);
}

TEST(BasePasses, EdgeRows) {
    struct Row {
        const char* what;
        std::uint32_t id;
        std::uint32_t flags;
        glm::vec3 light;
        std::int32_t hidden;
        std::size_t passes;
        glm::vec3 light_after;
    };
    const glm::vec3 white(1.0f);
    const Row rows[] = {
        {"(12, 40) under white light: the whole body", item_id(12, 40), TEXTURED, white, 2, 1,
         white},
        {"(12, 40) under other light: mesh 0 in white", item_id(12, 40), TEXTURED, L, 2, 1, white},
        {"(4, 3) with 0x100: a pass in light 0.1", item_id(4, 3), TEXTURED | 0x100, L, -1, 1,
         glm::vec3(0.1f)},
        {"(4, 3) without: the default pass", item_id(4, 3), TEXTURED, L, -1, 1, L},
        {"588 without sheen: the plain pass", 588, TEXTURED, L, -1, 1, L},
        {"588 with sheen: plain, orbiting and textured sheens", 588, TEXTURED | SHEEN, L, -1, 3,
         white},
        {"(13, 7) hiding mesh 0 draws mesh 1", item_id(13, 7), TEXTURED, L, 0, 1, white},
        {"(13, 7) without a hidden mesh draws nothing", item_id(13, 7), TEXTURED, L, -1, 0, L},
        {"(14, 7) hiding mesh 1 draws mesh 0 three times",
         item_id(14, 7),
         TEXTURED,
         L,
         1,
         3,
         {0.1f, 0.5f, 1.0f}},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.draw.light = r.light;
        f.draw.hidden_mesh = r.hidden;
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, r.id, f.frame, f.posed, ctx, r.flags, 1.0f);
        ASSERT_EQ(trace.size(), r.passes) << r.what;
        EXPECT_EQ(ctx.light, r.light_after) << r.what;
        if (r.id == item_id(12, 40)) {
            EXPECT_EQ(trace[0].mesh.has_value(), r.light != white) << r.what;
            expect_light(trace[0], white, r.what);
        }
        if (r.id == item_id(4, 3)) {
            EXPECT_EQ(trace[0].spec.flags, TEXTURED) << r.what;
        }
        if (r.id == item_id(13, 7) && r.passes > 0) {
            EXPECT_EQ(trace[0].mesh, 1u) << r.what;
        }
        if (r.id == item_id(14, 7)) {
            EXPECT_EQ(trace[0].mesh, 0u);
            EXPECT_EQ(trace[1].spec.flags, SHEEN_STILL | GLOW);
        }
        // The lit sheen pass of 588 is flag word 0x1040.
        if (r.id == 588 && r.passes == 3) {
            EXPECT_EQ(trace[1].spec.flags, 0x1040u) << r.what;
        }
    }
}

TEST(BasePasses, Staff3205EndsWithTheOrbitingSheen) {
    Fixture f;
    items::look::Trace trace;
    auto ctx = f.ctx(trace);
    items::look::base_passes(f.m, 3205, f.frame, f.posed, ctx, TEXTURED, 1.0f);
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[3].spec.flags, 0x1040u);
    EXPECT_EQ(trace[3].spec.flags, GLOW | SHEEN_ORBIT);
}

TEST(BasePasses, Index36StepsItsOffsetEveryFourCalls) {
    Fixture f;
    std::vector<float> offsets;
    for (int call = 0; call < 16; ++call) {
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, item_id(12, 36), f.frame, f.posed, ctx, TEXTURED, 1.0f);
        ASSERT_EQ(trace.size(), 3u);
        EXPECT_EQ(trace[2].mesh, 1u);
        offsets.push_back(trace[2].spec.blend_u);
        EXPECT_EQ(ctx.light, glm::vec3(1.0f));
    }
    EXPECT_EQ(offsets, (std::vector<float>{0, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f,
                                           0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 0}));
    EXPECT_EQ(f.posed.counter, 0u);
}

TEST(BasePasses, RowsThatChangeTheCopy) {
    Fixture f;
    f.draw.time = 1000.0f;
    // (0, 21) leaves stream mesh 1 and hidden mesh 0.
    {
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, item_id(0, 21), f.frame, f.posed, ctx, TEXTURED, 1.0f);
        EXPECT_EQ(ctx.copy.stream_mesh, 1);
        EXPECT_EQ(ctx.copy.hidden_mesh, 0);
        ASSERT_EQ(trace.size(), 3u);
    }
    // (0, 22), (2, 14), (4, 21) and (5, 12) leave stream mesh −1.
    for (const std::uint32_t id :
         {item_id(0, 22), item_id(2, 14), item_id(4, 21), item_id(5, 12)}) {
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, id, f.frame, f.posed, ctx, TEXTURED, 1.0f);
        EXPECT_EQ(ctx.copy.stream_mesh, -1) << id;
    }
    // (2, 11): the glow mesh pass at offset 0 while the body scrolls; the copy keeps the scroll.
    {
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, item_id(2, 11), f.frame, f.posed, ctx, TEXTURED, 1.0f);
        ASSERT_EQ(trace.size(), 2u);
        EXPECT_FLOAT_EQ(trace[0].spec.blend_u, 0.8f);
        EXPECT_EQ(trace[1].spec.blend_u, 0.0f);
        EXPECT_FLOAT_EQ(ctx.copy.blend_u, 0.8f);
    }
    // (0, 19) scrolls its multiply pass up at alpha A with mesh 1 on blend 0; (4, 18) and
    // (5, 10) scroll down at alpha 1 with mesh 1 on blend −1.
    struct Scroll {
        std::uint32_t id;
        float v, alpha;
        std::int32_t mesh1_blend;
    };
    for (const Scroll s :
         {Scroll{item_id(0, 19), 0.1f, 0.5f, 0}, Scroll{item_id(4, 18), -0.1f, 1.0f, -1},
          Scroll{item_id(5, 10), -0.1f, 1.0f, -1}}) {
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, s.id, f.frame, f.posed, ctx, TEXTURED, 0.5f);
        ASSERT_EQ(trace.size(), 3u) << s.id;
        EXPECT_EQ(trace[1].spec.flags, TEXTURED | MULTIPLY);
        EXPECT_FLOAT_EQ(trace[1].spec.blend_v, s.v) << s.id;
        EXPECT_EQ(trace[1].spec.alpha, s.alpha) << s.id;
        EXPECT_EQ(trace[1].texture, (std::pair{f.sheen, false})) << s.id;
        EXPECT_EQ(trace[2].spec.blend_mesh, s.mesh1_blend) << s.id;
    }
}

TEST(BasePasses, RandomRowsAdvanceTheInstanceStateTwice) {
    Fixture f;
    // The random pass is the fourth of (6, 15) and the fifth of (6, 16).
    for (const auto& [id, at] : {std::pair{item_id(6, 15), 3u}, std::pair{item_id(6, 16), 4u}}) {
        f.posed.rng = 5;
        std::uint32_t want = 5;
        want = want * 214013u + 2531011u;
        const std::int32_t r1 = static_cast<std::int32_t>((want >> 16) & 0x7fff);
        want = want * 214013u + 2531011u;
        const std::int32_t r2 = static_cast<std::int32_t>((want >> 16) & 0x7fff);
        items::look::Trace trace;
        auto ctx = f.ctx(trace);
        items::look::base_passes(f.m, id, f.frame, f.posed, ctx, TEXTURED, 1.0f);
        EXPECT_EQ(f.posed.rng, want) << id;
        ASSERT_GT(trace.size(), at) << id;
        EXPECT_EQ(trace[at].mesh, at == 3u ? 1u : 3u) << id;
        EXPECT_FLOAT_EQ(trace[at].spec.blend_u, 0.1f * float(r2 % 10)) << id;
        EXPECT_FLOAT_EQ(trace[at].spec.blend_v, 0.1f * float(r1 % 10)) << id;
    }
}

TEST(Look, GlowPassesDrawAdditiveSheenAndSeeTheChangedCopy) {
    Fixture f;
    f.draw.still_texture = f.bab;
    f.look(item_id(4, 7), 4);  // shown as level 9
    const auto cmds = testkit::commands(f.frame);
    // Four opaque meshes, then each glow: four additive meshes over its sheen texture.
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[4],
              (testkit::Command{
                  f.sheen, testkit::st(false, true, false, false, gfx::state::BLEND_ADD), 24}));
    EXPECT_EQ(cmds[5].state, cmds[4].state);
    EXPECT_EQ(cmds[5].tex, f.bab);

    // (14, 17) doubles its alpha for the rest of the call: its glow is twice colour 0.
    const auto t = f.look(item_id(14, 17), 4);  // stored 4 shows 8
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].spec.alpha, 2.0f);
    expect_light(t[1], {2.0f, 1.0f, 0.0f}, "colour 0 × 2");
    EXPECT_EQ(t[1].spec.blend_mesh, 1);
}
