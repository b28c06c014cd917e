// The water maps: falling stones, the ambience around the hero, floating objects and the
// shimmer pass of their bodies.
#include "stand.hpp"

#include "objects/ostreva.hpp"
#include "terrain/terrain.hpp"

#include <algorithm>
#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

using namespace hook_test;
using objects::Object;
namespace ostreva = vorn_3d::objects::ostreva;

namespace {

// A seed whose ambience (on a tick that is neither a 100th nor a 50th) passes the sparkle and
// the stone chances.
std::uint32_t stone_seed() {
    // The loop repeats the ambience's draws in order: the first value is free, the second must be
    // a multiple of 5 for the sparkle, the third and fourth are skipped, and the fifth must be a
    // multiple of 15 for the stone. If the ambience draws in another order, this search has to
    // follow it.
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t p = s;
        draw(p);
        if (draw(p) % 5 != 0)
            continue;
        draw(p), draw(p);
        if (draw(p) % 15 == 0)
            return s;
    }
}

}  // namespace

// Runs the same seed one stone below the limit and at the limit, so a difference between the two
// runs comes from the length of the list and not from the random values.
TEST(OstrevaAmbience, AFullStoneListStillSoundsButDrawsNoScale) {
    const std::uint32_t seed = stone_seed();
    for (const std::size_t alive : {199u, 200u}) {
        Stand st(25);
        for (auto& p : st.effects.particles)
            p.live = 1;  // the sparkle finds no slot and so draws nothing
        std::vector<ostreva::Stone> stones(alive);
        st.rng = seed;
        // Tick 7 is neither a 50th nor a 100th, which keeps the draws in the order that
        // stone_seed() searched for.
        ostreva::ambient(7, {{3000.0f, 6000.0f, 100.0f}, {}, std::nullopt, 0}, st.rng, st.effects,
                         stones, 0.0f);
        // 199 stones grow by one and 200 stay as they are, so both runs end at the limit.
        EXPECT_EQ(stones.size(), 200u);
        // Five draws settle the chances and the sixth gives the new stone its scale. A full list
        // stops after the fifth.
        EXPECT_EQ(st.rng, Stand::after_draws(seed, alive == 200 ? 5 : 6));
        EXPECT_EQ(st.effects.sound_queue, (std::vector<std::uint16_t>{467, 471}));
        if (alive == 199) {
            const auto& s = stones.back();
            EXPECT_EQ(s.object.kind, 9u);
            EXPECT_EQ(s.object.position.z, 900.0f);
            EXPECT_GE(s.object.scale, 0.6f);
            EXPECT_EQ(s.object.extra_light, glm::vec3(0.3f, 0.8f, 1.0f));
        }
        // The recording notes the request itself, so the sparkle shows up here once although the
        // pool had no free slot for it.
        const auto sparkle = st.effects.recording.of<rec::Particle>();
        ASSERT_EQ(sparkle.size(), 1u);
        EXPECT_EQ(sparkle[0].type, 1957u);
        EXPECT_EQ(sparkle[0].kind, 7u);
    }
}

TEST(OstrevaAmbience, BossCallsNeedAKnownLevelOutsideTheEntryRanges) {
    struct Case {
        std::optional<std::uint16_t> level;
        std::uint8_t class_byte;
        bool calls;
    };
    // The rows sit on the edges of the ranges: class byte 0 calls at 39 and not at 40, class byte
    // 0x60 calls at 19 and not at 20. An unknown level stays silent, and level 1000 calls while
    // 999 does not.
    const Case cases[] = {
        {std::nullopt, 0, false}, {1000, 0, true}, {39, 0, true},  {40, 0, false},
        {19, 0x60, true},         {20, 0x60, false}, {999, 0x60, false},
    };
    for (const Case& k : cases) {
        Stand st(26);
        std::vector<ostreva::Stone> stones;
        // Tick 50 is a 50th tick but not a 100th. The position is inside the boss's area, so the
        // level and the class byte decide the outcome.
        ostreva::ambient(50, {{3000.0f, 5000.0f, 0.0f}, {}, k.level, k.class_byte}, st.rng,
                         st.effects, stones, 0.0f);
        const auto& q = st.effects.sound_queue;
        // Either of the two ids counts as a call, and other ambience sounds may be in the queue
        // beside them.
        const bool called =
            std::find_if(q.begin(), q.end(), [](auto id) { return id == 473 || id == 474; }) !=
            q.end();
        EXPECT_EQ(called, k.calls) << (k.level ? *k.level : -1);
    }
    // Out of the boss's area: no call even at level 1000.
    Stand away(26);
    std::vector<ostreva::Stone> stones;
    ostreva::ambient(50, {{1000.0f, 5000.0f, 0.0f}, {}, 1000, 0}, away.rng, away.effects, stones,
                     0.0f);
    const auto& heard = away.effects.sound_queue;
    // The queue must hold something, or the none_of check below would pass on an empty list.
    EXPECT_FALSE(heard.empty());
    EXPECT_TRUE(std::none_of(heard.begin(), heard.end(),
                             [](auto id) { return id == 473 || id == 474; }));
}

TEST(OstrevaStones, FallThirtyTicksAndSplashOnceBelow350) {
    std::vector<ostreva::Stone> stones;
    std::uint32_t rng = 3;
    ostreva::drop_stone(stones, {500.0f, 500.0f, 400.0f}, rng);
    ASSERT_EQ(stones.size(), 1u);
    // The reference stays valid because no stone is added to this list after it is taken.
    ostreva::Stone& s = stones[0];
    EXPECT_TRUE(s.advance(rng, nullptr));
    // 10 × (−0.5) down, then the tumble adds the turned direction.
    EXPECT_LT(s.object.position.z, 395.5f);
    EXPECT_FALSE(s.splashed);
    // The fall gets faster from tick to tick: the first step used a speed of 10 and leaves 13 for
    // the next one.
    EXPECT_EQ(s.speed, 13.0f);
    int ticks = 1;
    int splashes = 0;
    bool was = false;
    while (s.advance(rng, nullptr)) {
        ++ticks;
        // Counts the change from dry to splashed, not the ticks spent splashed, so a flag that was
        // cleared and set again would give 2.
        splashes += (s.splashed && !was) ? 1 : 0;
        was = s.splashed;
    }
    // The loop ends on the call that returns false, which the counter misses. 29 calls return true
    // and the 30th ends the stone, hence the added one.
    EXPECT_EQ(ticks + 1, 30);
    EXPECT_EQ(splashes, 1);

    // A stone that stays high never splashes.
    std::vector<ostreva::Stone> high;
    ostreva::drop_stone(high, {0.0f, 0.0f, 100000.0f}, rng);
    while (high[0].advance(rng, nullptr)) {
    }
    EXPECT_FALSE(high[0].splashed);
}

TEST(OstrevaFloating, SitsAt180WithoutWaterAndIsPushedByBlows) {
    Stand st(27);
    Object o;
    o.kind = 29;
    o.position = {1000.0f, 1000.0f, 0.0f};
    auto c = st.after_ctx(o, false);
    ostreva::effects(o, c, {1020.0f, 1000.0f, 0.0f, 5.0f}, nullptr);
    EXPECT_EQ(o.position, glm::vec3(1000.0f, 1000.0f, 180.0f));
    ostreva::effects(o, c, {1020.0f, 1000.0f, 0.0f, 20.0f}, nullptr);  // an attack action
    // The blow comes from x 1020, so the object moves the other way: 20 × 0.6 × 0.6 = 7.2, from
    // 1000 to 992.8. The call before it, with 5 as the last value, left x alone.
    EXPECT_FLOAT_EQ(o.position.x, 1000.0f - 20.0f * 0.6f * 0.6f);
    EXPECT_EQ(o.position.z, 180.0f);

    water::Water w;
    Object f = o;
    ostreva::effects(f, c, {0.0f, 0.0f, 0.0f, 0.0f}, &w);
    // A water cell is 50 units wide and a row holds 256 cells. An x of 992.8 gives column 19 and a
    // y of 1000 gives row 20, so the index is 20 × 256 + 19 = 5139.
    const glm::vec3 h = w.height_at(static_cast<std::size_t>(2 * f.position.x / 100) +
                                    256 * static_cast<std::size_t>(2 * f.position.y / 100));
    // The resting height of 180 stays the base and the water adds a quarter of its mix. A height
    // of (4, 2, 6) would give 180 + (4 + 4) / 4 = 182.
    EXPECT_FLOAT_EQ(f.position.z, 180.0f + (h.x + (h.y + h.z) / 2.0f) / 4.0f);
}

TEST(OstrevaEffects, FountainsPerTickAndGlowAtBoneFive) {
    Stand st(28);
    Object o;
    o.kind = 35;
    auto c = st.after_ctx(o, false);
    c.ticks = 3;
    ostreva::effects(o, c, {}, nullptr);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 3u);
    EXPECT_EQ(o.hidden_mesh, -2);
    Object fall;
    fall.kind = 37;
    // The context was built without bones and so holds nothing of the first object, which lets it
    // serve this one too.
    ostreva::effects(fall, c, {}, nullptr);
    EXPECT_EQ(st.effects.sound_queue.back(), 470);
    EXPECT_EQ(fall.scale, 0.5f);

    Stand glow(28);
    Object lamp;
    lamp.kind = 12;
    // Five bones are numbered 0 to 4, so bone 5 is just out of reach and the lamp must draw
    // nothing.
    glow.set_bones(5);
    auto g5 = glow.after_ctx(lamp);
    ostreva::effects(lamp, g5, {}, nullptr);
    EXPECT_TRUE(glow.effects.recording.calls.empty());
    glow.set_bones(6);
    // The context is built again because set_bones() has refilled the bone list it is made from.
    auto g6 = glow.after_ctx(lamp);
    ostreva::effects(lamp, g6, {}, nullptr);
    ASSERT_EQ(glow.effects.recording.of<rec::Sprite>().size(), 1u);
    EXPECT_EQ(glow.effects.recording.of<rec::Sprite>()[0].position.x, 5.0f);
}

TEST(OstrevaBody, ShimmerUsesTextureZeroWithoutAWaterFrame) {
    testkit::ModelBuilder b("Stone");
    b.action(1);
    b.bone(-1);
    const auto mesh = b.mesh("stone.jpg", 0);
    b.box(mesh, {-10, -10, 0}, {10, 10, 20});
    testkit::TextureSlots slots;
    const model::Model m = model::Model::with_textures(b.build(), slots, "", 1, 0);
    terrain::Terrain t;
    for (const std::uint32_t kind : {9u, 2u}) {
        // A new frame for each kind keeps the commands of one body out of the other's count.
        gfx::Frame frame;
        model::Posed posed;
        m.transform_inflated(posed, glm::vec3(0.0f), false, 1.0f, 1.0f);
        model::Draw d;
        d.flags = model::DrawFlags::TEXTURED;
        glm::vec3 light(1.0f);
        objects::BodyCtx body{frame, posed, d, light, std::nullopt, 2, t, 0.0f};
        Object o;
        o.kind = kind;
        EXPECT_TRUE(ostreva::draw_body(o, m, body, std::nullopt, 25));
        const auto cmds = testkit::commands(frame);
        if (kind == 2) {
            EXPECT_EQ(cmds.size(), 1u);  // no shimmer for this kind
            continue;
        }
        ASSERT_EQ(cmds.size(), 2u);
        // The model has one mesh, so the first command is the body with its own texture and the
        // second is the shimmer, which falls back to the white texture when no water frame is
        // given.
        EXPECT_EQ(cmds[1].tex, gfx::WHITE);
        EXPECT_NE(cmds[0].tex, gfx::WHITE);
    }
}
