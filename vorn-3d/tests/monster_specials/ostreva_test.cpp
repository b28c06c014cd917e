// The ostreva family: the boss's glow charge and attack stages, its death and break, the red and
// white sprites of model 470 and the burst of model 472.

#include "monster/ostreva.hpp"
#include "fixture.hpp"
#include "objects/objects.hpp"
#include "terrain/water.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace specials_test;
using monster::ostreva::boss_glow;

namespace {

// Keeps one boss and its surroundings across several frames, so stage, stones, ripples and shake
// carry over from one frame() call to the next. The order of members matters: m is a reference
// obtained from s, so s must be built first. A copied Boss would still have its m pointing into
// the original's Stage.
struct Boss {
    Stage s;
    monster::Monster& m = s.monster(467);
    objects::Objects objects;
    float shake = 0.0f;

    explicit Boss(bool water) {
        // Without water the optional stays empty, and the render call receives it that way.
        if (water)
            objects.water.emplace();
    }
    // One frame with `ticks` ticks in `action` at `frame`.
    void frame(std::uint32_t action, float f, std::int32_t ticks = 1, bool stone_map = true) {
        // Only action and frame are set here. The stage is left as the previous frame made it, so
        // the order of frame() calls is part of a test.
        m.anim.action = action;
        m.anim.frame = f;
        auto d = s.draw(ticks);
        m.render_ostreva(s.models, s.players, s.bones, d,
                         {shake, objects.water, objects.stones, stone_map});
    }
    // Ripple height at the boss's water point, cell (10, 20) × 2.
    std::int32_t ripple() const {
        // Needs a Boss built with water, since the optional is dereferenced unchecked.
        const auto& w = *objects.water;
        // The monster stands in cell (10, 20), which doubles to column 20, row 40. At 256 entries
        // a row that is index 40 × 256 + 20 = 10260 of the buffer currently in use.
        return w.ripple[w.current][40 * 256 + 20];
    }
};

}  // namespace

TEST(Ostreva, BossGlowChargesInTheWindowsOfActionFive) {
    struct Case {
        std::uint16_t swell;
        std::uint8_t pulse;
        float frame;
        std::int32_t ticks;
        monster::ostreva::BossGlow out;
    };
    // First row traced: two ticks take swell from 3 to 5 and pulse from 6 by threes to 12, so the
    // factor is 0.75 + 1.8 = 2.55. In the second row pulse goes 7, 4, 1 and the factor is 0.9. A
    // pulse of exactly 3 no longer drops, as the third row shows.
    const Case cases[]{
        {3, 6, 4.5f, 2, {5, 12, 0.15f * 5 + 0.15f * 12}},  // first half of a window: pulse rises
        {3, 7, 5.5f, 2, {5, 1, 0.15f * 5 + 0.15f * 1}},    // second half: pulse drops while > 3
        {3, 3, 9.5f, 1, {4, 3, 0.15f * 4 + 0.15f * 3}},
        {3, 9, 7.0f, 2, {5, 0, 0.15f * 5}},  // between the windows
        {3, 9, 2.0f, 1, {10, 0, 1.5f}},      // before them: swell 10
        {10, 0, 11.0f, 1, {11, 0, 0.15f * 11}},
        {12, 0, 11.0f, 1, {11, 0, 0.15f * 11}},
        // No tick: the factor of the next tick, swell and pulse kept.
        {3, 6, 4.5f, 0, {3, 6, 0.15f * 4 + 0.15f * 9}},
        {3, 9, 2.0f, 0, {3, 9, 1.5f}},
    };
    for (const Case& c : cases) {
        // boss_glow returns the new values and is given the old ones by value, so storing them is
        // left to the caller. That is how a frame without a tick can use the coming factor and
        // still keep swell and pulse.
        const auto g = boss_glow(c.swell, c.pulse, c.frame, c.ticks);
        EXPECT_EQ(g.swell, c.out.swell) << c.frame;
        EXPECT_EQ(g.pulse, c.out.pulse) << c.frame;
        EXPECT_FLOAT_EQ(g.factor, c.out.factor) << c.frame;
    }
}

TEST(Ostreva, BossInActionFiveWithoutATickGlowsAtTheNextFactorAndStoresNothing) {
    Boss b(true);
    b.m.swell = 3;
    b.m.pulse = 6;
    // 77 is a marker that none of the stages in these tests uses. With a tick, frame 4.5 would
    // move the stage to 101 and drop stones, so a change here would show that the zero tick count
    // was ignored.
    b.m.stage = 77;
    b.frame(5, 4.5f, 0);
    EXPECT_EQ(b.m.swell, 3);
    EXPECT_EQ(b.m.pulse, 6);
    EXPECT_EQ(b.m.stage, 77u);
    EXPECT_TRUE(b.s.of<fxr::Particle>().empty());
    EXPECT_TRUE(b.objects.stones.empty());
    // At clock 1000 the sine of 1 is about 0.841, so h is about 1.452. The factor is 0.6 + 1.35 =
    // 1.95, which gives a scale of about 2.83.
    const float h = 0.3f * std::sin(1000.0f * 0.001f) + 1.2f;
    const auto sprites = b.s.of<fxr::Sprite>();
    const auto glow = std::find_if(sprites.begin(), sprites.end(),
                                   [](const fxr::Sprite& s) { return s.bitmap == 2086; });
    // Must stop the test when no such sprite exists, because the iterator is dereferenced next.
    ASSERT_NE(glow, sprites.end());
    EXPECT_FLOAT_EQ(glow->scale, h * (0.15f * 4 + 0.15f * 9));
    EXPECT_EQ(glow->position, bone_at(100));
}

TEST(Ostreva, BossStagesOfActionFiveWithWaterAndStones) {
    Boss b(true);
    // 103 is where action 4 ends, so this also checks that a stage left by the other attack does
    // not block the start of action 5.
    b.m.stage = 103;
    b.frame(5, 1.0f);
    EXPECT_EQ(b.s.fx.sound_queue, std::vector<std::uint16_t>{475});
    EXPECT_EQ(b.m.stage, 100u);
    b.frame(5, 1.5f);
    EXPECT_EQ(b.s.fx.sound_queue.size(), 1u);  // already 100: no second cry
    EXPECT_EQ(b.ripple(), 0);
    b.frame(5, 4.5f);
    EXPECT_EQ(b.m.stage, 101u);
    EXPECT_GT(b.ripple(), 0);
    EXPECT_EQ(b.objects.stones.size(), 2u);
    // shake started at 0, so the upper bound of -0.2 proves that the stage moved it.
    EXPECT_LE(b.shake, -0.2f);
    EXPECT_GE(b.shake, -1.6f);
    for (const auto& stone : b.objects.stones) {
        const glm::vec3 p = stone.object.position;
        EXPECT_FLOAT_EQ(p.z, 800.0f);
        // Distance on the ground from the boss at (1000, 2000): the stones fall in a ring around
        // it, not on top of it.
        const float r = std::hypot(p.x - 1000.0f, p.y - 2000.0f);
        EXPECT_GE(r, 199.0f);
        EXPECT_LE(r, 800.0f);
    }
    // Three ticks would give late stones three chances to appear, yet the total stays at the two
    // from frame 4.5.
    b.frame(5, 14.5f, 3);
    EXPECT_EQ(b.objects.stones.size(), 2u);  // no stones from frame 14 on
    // Off the stone maps: no ripple, no stones, the same stages.
    Boss dry(true);
    // This boss has water, so the flat surface below is due to the map flag and not to an empty
    // optional.
    dry.frame(5, 4.5f, 1, false);
    EXPECT_EQ(dry.m.stage, 101u);
    EXPECT_EQ(dry.ripple(), 0);
    EXPECT_TRUE(dry.objects.stones.empty());
}

TEST(Ostreva, BossStagesOfActionFourWithAndWithoutWater) {
    for (const bool water : {true, false}) {
        Boss b(water);
        b.frame(4, 1.0f);
        EXPECT_EQ(b.m.stage, 100u);
        // Creations and joints are never cleared in this test, so the counts are running totals.
        // The single creation must come from this step, and the 24 joints of the next one must
        // still be 24 after frame 9.5.
        b.frame(4, 5.5f);
        EXPECT_EQ(b.m.stage, 101u);
        const auto made = b.s.created();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].kind, 325);
        EXPECT_EQ(made[0].sub_kind, 1);
        EXPECT_EQ(made[0].param, -1);
        EXPECT_EQ(made[0].position, glm::vec3(1000.0f, 2000.0f, 400.0f));
        EXPECT_EQ(made[0].actor, std::nullopt);
        b.frame(4, 6.5f);
        EXPECT_EQ(b.m.stage, 102u);
        const auto joints = b.s.of<fxr::Joint>();
        ASSERT_EQ(joints.size(), 24u);
        // Joint 23 at 690 degrees fits a step of 30, as 23 × 30 = 690; 24 such steps make two full
        // turns. The angle is not wrapped at 360.
        EXPECT_EQ(joints[23].angles, glm::vec3(0.0f, 0.0f, 690.0f));
        EXPECT_EQ(joints[0].bitmap, 2299u);
        EXPECT_EQ(joints[0].sub_kind, 14u);
        EXPECT_EQ(joints[0].owner, effects::joints::Owner::none());
        // ripple() may only be called with water. The stages and joints above are expected in both
        // cases.
        if (water) {
            EXPECT_GT(b.ripple(), 0);
        }
        b.frame(4, 9.5f);
        EXPECT_EQ(b.m.stage, 103u);
        EXPECT_EQ(b.s.of<fxr::Joint>().size(), 24u);
    }
    // Off the stone maps a late first burst goes straight to stage 103.
    Boss late(false);
    late.m.stage = 101;
    late.frame(4, 9.5f, 1, false);
    EXPECT_EQ(late.m.stage, 103u);
}

TEST(Ostreva, BossDeathBurstsOnceThenBreaksItsBody) {
    Boss b(false);
    // An unusual light is set so that the pieces made much later can be shown to carry it.
    b.m.light = {0.2f, 0.3f, 0.4f};
    auto d = b.s.draw(1);
    float shake = 0.0f;
    // The same action is followed through three frames: 9.0 bursts and sets stage 90, 12.0 finds
    // that stage and adds nothing, 15.0 sets stage 10 and raises after_death for the body pass.
    b.m.anim.action = 6;
    b.m.anim.frame = 9.0f;
    b.m.zorvath_dying(d, shake);
    EXPECT_EQ(b.m.stage, 90u);
    EXPECT_EQ(b.s.fx.sound_queue, std::vector<std::uint16_t>{478});
    const auto joints = b.s.of<fxr::Joint>();
    ASSERT_EQ(joints.size(), 172u);
    EXPECT_EQ(joints[0].bitmap, 2060u);
    EXPECT_EQ(joints[1].bitmap, 2299u);
    EXPECT_EQ(joints[0].position, glm::vec3(1000.0f, 2000.0f, 200.0f));
    b.m.anim.frame = 12.0f;  // a second frame past 8: no second burst
    b.m.zorvath_dying(d, shake);
    EXPECT_EQ(b.s.of<fxr::Joint>().size(), 172u);
    b.m.anim.frame = 15.0f;
    b.m.zorvath_dying(d, shake);
    EXPECT_EQ(b.m.stage, 10u);
    EXPECT_EQ(b.m.after_death, 1);
    EXPECT_EQ(b.s.fx.sound_queue, (std::vector<std::uint16_t>{478, 477}));

    // The next body pass takes the flag and makes the eight pieces and the fall.
    model::Posed posed;
    gfx::Frame frame;
    const model::Model& model = b.s.models.class_model(467)->model;
    // The pose fills the bones and the transform fills the vertex positions from them, so the two
    // calls must stay in this order ahead of the body pass.
    model.pose(posed.bones, b.m.anim, model::IDENTITY, {0.0f, 0.0f}, 0.0f);
    model.transform_inflated(posed, b.m.walker.position, true, 1.0f, 1.0f);
    // The draw context goes in by pointer because this pass creates effects as well as drawing. It
    // clears after_death as it does so, which is why the second call below still finds nine
    // creations.
    EXPECT_TRUE(b.m.render_ostreva_body(model, b.s.models, {}, posed, frame, model::Draw{}, 1.0f,
                                        b.m.walker.position, nullptr, &d, 0.0f));
    EXPECT_EQ(b.m.after_death, 0);
    const auto made = b.s.created();
    ASSERT_EQ(made.size(), 9u);
    EXPECT_EQ(made[0].kind, 321);
    EXPECT_EQ(made[0].param, -130);
    EXPECT_EQ(made[0].counter, 3);
    EXPECT_EQ(made[0].actor, std::optional<std::uint16_t>(7));
    // The offset is taken from bone 4, at z 4, so the first piece starts at (1039, 1992.5, 3.5).
    EXPECT_EQ(made[0].position, bone_at(4, {39.0f, -7.5f, -0.5f}));
    EXPECT_EQ(made[0].light, glm::vec3(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(made[6].kind, 319);
    EXPECT_EQ(made[6].param, -10);
    EXPECT_EQ(made[8].kind, 325);
    EXPECT_EQ(made[8].sub_kind, 2);
    // The last creation, unlike the first, is tied to no actor and sits at the boss's feet.
    EXPECT_EQ(made[8].actor, std::nullopt);
    EXPECT_EQ(made[8].position, b.m.walker.position);
    // Broken, the boss's body draws no mesh but still reports itself drawn.
    gfx::Frame after;
    EXPECT_TRUE(b.m.render_ostreva_body(model, b.s.models, {}, posed, after, model::Draw{}, 1.0f,
                                        b.m.walker.position, nullptr, &d, 0.0f));
    EXPECT_TRUE(after.cmds.empty());
    EXPECT_EQ(b.s.created().size(), 9u);
}

TEST(Ostreva, Model470OfNumber145ShowsTheRedSpriteOthersTheWhite) {
    for (const std::uint16_t number : {145, 146}) {
        Stage s;
        // Both monsters have variant 9, so the class number is what decides the sprite.
        monster::Monster& m = s.monster(470, number, 9);
        auto d = s.draw(0);
        float shake = 0.0f;
        objects::Objects objects;
        m.render_ostreva(s.models, s.players, s.bones, d,
                         {shake, objects.water, objects.stones, false});
        const auto sprites = s.of<fxr::Sprite>();
        ASSERT_EQ(sprites.size(), 3u);
        // The clock of 1000 enters as 1.0. The red sprite's scale is then about 0.252 + 2.0 = 2.25
        // and the white one's about 1.45.
        const float v = std::sin(1.0f);
        EXPECT_EQ(sprites[0].bitmap, 2084u);
        EXPECT_EQ(sprites[0].position, bone_at(0, {0.0f, 0.0f, 30.0f}));
        if (number == 145) {
            EXPECT_EQ(sprites[0].colour, glm::vec3(1.0f, 0.0f, 0.0f));
            EXPECT_FLOAT_EQ(sprites[0].scale, 0.3f * v + 2.0f);
        } else {
            EXPECT_EQ(sprites[0].colour, glm::vec3(1.0f));
            EXPECT_FLOAT_EQ(sprites[0].scale, 0.3f * v + 1.2f);
        }
    }
}

TEST(Ostreva, BurstCodeThrowsPiecesFromMeshSixWhenThereIsOne) {
    for (const bool mesh6 : {true, false}) {
        Stage s;
        s.model(472, 120, 0.5f, mesh6);
        monster::Monster& m = s.monster(472);
        // The burst is requested through spare, and the body pass resets it to 0, so one request
        // gives one burst. Code 34 leads to sub-kind 3; the test below uses 33 and gets 2.
        m.spare = 34;
        auto d = s.draw(1);
        model::Posed posed;
        gfx::Frame frame;
        const model::Model& model = s.models.class_model(472)->model;
        model.pose(posed.bones, m.anim, model::IDENTITY, {0.0f, 0.0f}, 0.0f);
        model.transform_inflated(posed, m.walker.position, true, 1.0f, 1.0f);
        EXPECT_TRUE(m.render_ostreva_body(model, s.models, {}, posed, frame, model::Draw{}, 1.0f,
                                          m.walker.position, nullptr, &d, 0.0f));
        EXPECT_EQ(m.spare, 0);
        EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{136});
        // Mesh 6 is one quad, and its four corners give four pieces. Without that mesh the request
        // is still cleared and the sound still queued.
        EXPECT_EQ(s.created_kind(296), mesh6 ? 4u : 0u);
        for (const auto& made : s.created())
            EXPECT_EQ(made.sub_kind, 3);
        EXPECT_FALSE(frame.cmds.empty());
    }
}

TEST(Ostreva, CornersBeyondThePosedBuffersAreSkipped) {
    // The dissolve sparks of mesh 0 and the burst of mesh 6 read the posed positions; a corner
    // they do not hold is left out.
    Stage s;
    s.model(472, 120, 0.5f, true);
    monster::Monster& m = s.monster(472);
    m.spare = 33;
    m.anim.action = 6;
    m.alpha = 0.2f;
    model::Posed posed;
    gfx::Frame frame;
    const model::Model& model = s.models.class_model(472)->model;
    model.pose(posed.bones, m.anim, model::IDENTITY, {0.0f, 0.0f}, 0.0f);
    model.transform_inflated(posed, m.walker.position, true, 1.0f, 1.0f);
    // The buffers are cut after the transform, which would otherwise fill them again. One corner
    // of mesh 6 and none of mesh 0 remain.
    posed.positions[6].resize(1);
    posed.positions[0].clear();
    // Zero is a marker: the creation records the random state it saw, so a 0 there shows that
    // nothing was drawn before it.
    s.rng = 0;
    // With full buffers, 200 ticks over four corners would be 800 tries at 1 in 30, or about 27
    // sparks, so an empty result is no accident.
    auto d = s.draw(200);
    EXPECT_TRUE(m.render_ostreva_body(model, s.models, {}, posed, frame, model::Draw{}, 1.0f,
                                      m.walker.position, nullptr, &d, 0.0f));
    EXPECT_EQ(s.created_kind(296), 1u);
    EXPECT_EQ(s.created()[0].sub_kind, 2);
    EXPECT_TRUE(s.of<fxr::Particle>().empty());
    EXPECT_EQ(s.made.recording.of<mer::Create>()[0].rng, 0u);  // no draw for the sparks
}

TEST(Ostreva, ADissolvingBodySparksFromItsCorners) {
    Stage s;
    s.model(468, 120, 0.5f, false);
    monster::Monster& m = s.monster(468);
    m.anim.action = 6;
    model::Posed posed;
    gfx::Frame frame;
    const model::Model& model = s.models.class_model(468)->model;
    model.pose(posed.bones, m.anim, model::IDENTITY, {0.0f, 0.0f}, 0.0f);
    model.transform_inflated(posed, m.walker.position, true, 1.0f, 1.0f);
    // The opaque case comes first, while the recording is empty. Above 0.5 not even a random
    // number may be used; at 0.4 the sparks begin.
    for (const float alpha : {0.6f, 0.4f}) {
        m.alpha = alpha;
        const std::uint32_t before = s.rng;
        auto d = s.draw(300);
        m.render_ostreva_body(model, s.models, {}, posed, frame, model::Draw{}, 1.0f,
                              m.walker.position, nullptr, &d, 0.0f);
        if (alpha > 0.5f) {
            EXPECT_EQ(s.rng, before);
            continue;
        }
        const auto sparks = s.of<fxr::Particle>();
        // 300 ticks over four corners give about 40 sparks with a spread of about 6, so both
        // bounds lie at least four deviations away.
        EXPECT_GT(sparks.size(), 15u);  // 1200 corners at 1 in 30
        EXPECT_LT(sparks.size(), 70u);
        for (const auto& p : sparks) {
            EXPECT_EQ(p.type, 2048u);
            EXPECT_EQ(p.kind, 2u);
            // The quad of mesh 0 reaches from -40 to 40, so a spark at exactly 40 from the centre
            // sits on a corner.
            EXPECT_EQ(std::abs(p.position.x - 1000.0f), 40.0f);
        }
    }
}

TEST(Ostreva, EveryModelOfTheFamilyDrawsItsOwnBody) {
    for (std::uint16_t id = 466; id <= 472; ++id) {
        Stage s;
        s.model(id, 120, 0.5f, true);
        monster::Monster& m = s.monster(id);
        // Stage 90 is the boss after its burst but before it breaks, so model 467 must still draw.
        // At stage 10 its body would be empty.
        m.stage = 90;
        model::Posed posed;
        gfx::Frame frame;
        const model::Model& model = s.models.class_model(id)->model;
        model.pose(posed.bones, m.anim, model::IDENTITY, {0.0f, 0.0f}, 0.0f);
        model.transform_inflated(posed, m.walker.position, true, 1.0f, 1.0f);
        // No draw context is passed here: the body must be drawn without one.
        EXPECT_TRUE(m.render_ostreva_body(model, s.models, {}, posed, frame, model::Draw{}, 1.0f,
                                          m.walker.position, nullptr, nullptr, 0.0f));
        EXPECT_FALSE(frame.cmds.empty()) << id;
    }
}

TEST(Ostreva, TickSmokeOfTheBossAndModel472) {
    struct Case {
        std::uint16_t id;
        std::uint16_t variant;
        std::uint32_t action;
        std::size_t bone;
        glm::vec3 colour;
    };
    // Model 472 appears twice because its variant picks the smoke colour, red for 9 and blue for
    // 0. The boss smokes in action 6, the very action in which 472 must not.
    const Case cases[]{{467, 0, 6, 6, {1.0f, 0.2f, 0.0f}},
                       {472, 9, 0, 31, {1.0f, 0.0f, 0.0f}},
                       {472, 0, 0, 31, {0.0f, 0.3f, 1.0f}}};
    for (const Case& c : cases) {
        Stage s;
        monster::Monster& m = s.monster(c.id, 1, c.variant);
        m.anim.action = c.action;
        auto t = s.tick();
        std::size_t smoke = 0;
        // The smoke is left to chance on each tick, so 40 ticks are run on one random sequence and
        // only a broad range is expected.
        for (int i = 0; i < 40; ++i)
            m.tick_ostreva(s.models, s.players, s.bones, t);
        for (const auto& p : s.of<fxr::Particle>()) {
            EXPECT_EQ(p.position, bone_at(c.bone, {2.0f, 30.0f, 0.0f}));
            EXPECT_EQ(p.colour, c.colour);
            EXPECT_EQ(p.kind, 17u);
            ++smoke;
        }
        EXPECT_GT(smoke, 5u);
        EXPECT_LT(smoke, 35u);
    }
    Stage s;
    monster::Monster& m = s.monster(472);
    m.anim.action = 6;
    auto t = s.tick();
    m.tick_ostreva(s.models, s.players, s.bones, t);
    EXPECT_TRUE(s.fx.recording.calls.empty());
}
