// The tamsel family: attack effects, swing trails, cries and the per-model effects.

#include "fixture.hpp"
#include "monster/tamsel.hpp"

#include <gtest/gtest.h>

using namespace specials_test;
using monster::tamsel::attack_effects;
using monster::tamsel::AttackEffect;

// These tests check the tamsel family at three levels: attack_effects as a plain lookup,
// render_tamsel for what a drawn frame emits, and swing_trails for the weapon blurs. The lookup
// needs no stage, while the other two run on a monster whose action and frame are set by hand, and
// their output is read back from the Stage. render_tamsel also takes an optional target pose and a
// tick count, and with zero ticks it draws sprites but emits nothing else. Attack cries are held
// back by a flag on the monster, which a frame in action 0 or 1 releases.
TEST(Tamsel, AttackEffectsByNumberTimerAndAction) {
    using List = std::vector<AttackEffect>;
    EXPECT_EQ(attack_effects(304, 10, 4), (List{{2069, 1}}));
    EXPECT_EQ(attack_effects(308, 10, 4), (List{{350, 0}}));
    EXPECT_EQ(attack_effects(309, 10, 3),
              (List{{225, 3}, {225, 4}, {225, 5}, {225, 6}, {225, 7}}));
    // Their other moments give an empty list, not none.
    EXPECT_EQ(attack_effects(309, 10, 4), List{});
    EXPECT_EQ(attack_effects(309, 9, 3), List{});
    EXPECT_EQ(attack_effects(304, 11, 4), List{});
    EXPECT_EQ(attack_effects(308, 10, 3), List{});
    // Timer 10 with action 4 triggers both 304 and 308, so nullopt here depends on the number
    // alone. A caller can thus tell a number with no rule from one that has nothing to do at this
    // moment.
    for (const std::uint16_t other : {305, 306, 307, 1})
        EXPECT_EQ(attack_effects(other, 10, 4), std::nullopt);
}

TEST(Tamsel, ReturningToActionZeroOrOneAllowsANewCry) {
    Stage s;
    monster::Monster& m = s.monster(504);
    const auto frame = [&](std::uint32_t action, std::int32_t ticks = 1) {
        m.anim.action = action;
        m.anim.frame = 1.0f;
        auto d = s.draw(ticks);
        m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
    };
    // Action 3 sounds 585 and action 4 right after it is silent. After a frame in action 1, even
    // one without a tick, action 4 sounds 586 and action 6 is silent in turn.
    frame(3);
    frame(4);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{585});
    frame(1, 0);
    frame(4);
    frame(6);
    EXPECT_EQ(s.fx.sound_queue, (std::vector<std::uint16_t>{585, 586}));
    // Model 503's attack of action 4 sounds a pair clip first; 508 cries in action 8.
    Stage t;
    monster::Monster& a = t.monster(503);
    a.anim.action = 4;
    auto d = t.draw(1);
    a.render_tamsel(t.models, t.players, t.bones, std::nullopt, d);
    ASSERT_EQ(t.fx.sound_queue.size(), 2u);
    // Either clip of the pair may be picked, so both are accepted, but it must be queued ahead of
    // the cry 611.
    EXPECT_TRUE(t.fx.sound_queue[0] == 156 || t.fx.sound_queue[0] == 157);
    EXPECT_EQ(t.fx.sound_queue[1], 611);
    monster::Monster& b = t.monster(508);
    b.anim.action = 8;
    // The second monster shares the stage and the draw with the first, so the queue is emptied to
    // leave only its own sound.
    t.fx.sound_queue.clear();
    b.render_tamsel(t.models, t.players, t.bones, std::nullopt, d);
    EXPECT_EQ(t.fx.sound_queue, std::vector<std::uint16_t>{605});
}

TEST(Tamsel, WalkingCriesIgnoreTheFlag) {
    Stage s;
    monster::Monster& m = s.monster(505);
    m.anim.action = 2;
    // This is the same flag that silences a repeated attack cry. It is set beforehand to show that
    // walking cries do not look at it.
    m.pellgard = true;
    // Walking cries come by chance, so 150 draws are made and the count is only held between 4 and
    // 24.
    for (int i = 0; i < 150; ++i) {
        auto d = s.draw(1);
        m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
    }
    EXPECT_GT(s.fx.sound_queue.size(), 3u);
    EXPECT_LT(s.fx.sound_queue.size(), 25u);
    for (const std::uint16_t clip : s.fx.sound_queue)
        EXPECT_EQ(clip, 588);
}

TEST(Tamsel, Model504sJointNeedsFrame6Point9AndATargetPose) {
    const monster::TargetPose target{{1200.0f, 2100.0f, 5.0f}, 30.0f};
    struct Case {
        float frame;
        bool target;
        std::size_t joints;
    };
    // Each of the first two rows fails one condition, the frame or the target. The third meets
    // both and shows that 6.9 itself is inside the window.
    for (const Case& c : {Case{6.8f, true, 0}, Case{6.9f, false, 0}, Case{6.9f, true, 1}}) {
        Stage s;
        monster::Monster& m = s.monster(504);
        m.anim.action = 3;
        m.anim.frame = c.frame;
        auto d = s.draw(1);
        m.render_tamsel(s.models, s.players, s.bones,
                        c.target ? std::optional(target) : std::nullopt, d);
        const auto joints = s.of<fxr::Joint>();
        ASSERT_EQ(joints.size(), c.joints) << c.frame;
        if (c.joints == 0)
            continue;
        // The target's position is raised by 100, so z goes from 5 to 105, and its angle of 30
        // becomes the z part of the joint's rotation. The monster's own position is the other end.
        EXPECT_EQ(joints[0], (fxr::Joint{2065, {1200.0f, 2100.0f, 105.0f}, m.walker.position,
                                         {0.0f, 0.0f, 30.0f}, 16,
                                         effects::joints::Owner::actor(7), 20.0f}));
        EXPECT_EQ(s.particles_of(2027), 1u);
        EXPECT_EQ(s.particles_of(2302), 3u);
    }
}

TEST(Tamsel, AFrameWithoutTicksStillDrawsTheSprites) {
    for (const auto& [id, sprites] : {std::pair<std::uint16_t, std::size_t>{503, 5}, {505, 1},
                                      {507, 6}, {508, 5}, {504, 0}, {506, 0}}) {
        Stage s;
        monster::Monster& m = s.monster(id);
        // Action 4 at frame 9.5 is inside 508's strike window, so the empty lists below are due to
        // the zero ticks and not to a badly chosen moment.
        m.anim.action = 4;
        m.anim.frame = 9.5f;
        auto d = s.draw(0);
        m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
        EXPECT_EQ(s.sprites_of(1958), sprites) << id;
        EXPECT_TRUE(s.of<fxr::Particle>().empty()) << id;
        EXPECT_TRUE(s.fx.sound_queue.empty()) << id;
        EXPECT_TRUE(s.made.recording.calls.empty()) << id;
    }
    // With a tick, 508's strike of action 4 at frames 9 to 10.
    Stage s;
    monster::Monster& m = s.monster(508);
    m.anim.action = 4;
    m.anim.frame = 9.5f;
    auto d = s.draw(1);
    m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
    const auto made = s.created();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, 2017);
    EXPECT_EQ(made[0].position, bone_at(39));
    const auto p = s.of<fxr::Particle>();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].scale, 5.0f);
    // The second particle is offset by -10 along the bone's own z axis, not the world's.
    EXPECT_EQ(p[1].position, bone_at(39, {0.0f, 0.0f, -10.0f}));
}

TEST(Tamsel, SwingTrailsOfThreeModels) {
    struct Case {
        std::uint16_t id;
        std::uint32_t action;
        float frame;
        std::size_t blurs;
    };
    // The rows with 0 probe the limits: 505 has no trail in action 3 at 2.9 or in action 4 at 5.1,
    // 507 has none in action 4, and 503 has none at all.
    const Case cases[]{{505, 3, 4.0f, 20}, {505, 4, 5.1f, 0}, {506, 4, 6.0f, 30},
                       {507, 3, 4.0f, 10}, {507, 4, 4.0f, 0}, {505, 3, 2.9f, 0},
                       {503, 3, 4.0f, 0}};
    for (const Case& c : cases) {
        Stage s;
        s.model(c.id, 120, 0.5f);
        monster::Monster& m = s.monster(c.id);
        m.anim.action = c.action;
        m.anim.frame = c.frame;
        m.swing_trails(s.models, s.players, s.bones, s.fx, 9);
        const auto blurs = s.of<fxr::Blur>();
        ASSERT_EQ(blurs.size(), c.blurs) << c.id;
        if (blurs.empty())
            continue;
        EXPECT_EQ(blurs[0].owner, 9u);
        EXPECT_EQ(blurs[0].kind, 3);
        EXPECT_TRUE(blurs[0].short_life);
        // Model 507 uses key 24 where the other two use 23.
        EXPECT_EQ(blurs[0].key, c.id == 507 ? 24 : 23);
    }
    Stage s;
    monster::Monster& m = s.monster(505);
    m.anim.action = 3;
    m.anim.frame = 4.0f;
    m.swing_trails(s.models, s.players, s.bones, s.fx, 9);
    // The first blur is compared whole. Its two ends hang on different bones, 18 and 20, each
    // pushed out along its bone's x axis.
    EXPECT_EQ(s.of<fxr::Blur>()[0],
              (fxr::Blur{9, 0, bone_at(18, {20.0f, 0.0f, 0.0f}), bone_at(20, {100.0f, 0.0f, 0.0f}),
                         glm::vec3(1.0f), 3, true, 23}));
}
