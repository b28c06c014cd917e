// The frame the specials share: which monsters they skip, bone points, sprites and the per-tick
// steps of frame specials.

#include "fixture.hpp"
#include "objects/objects.hpp"

#include <gtest/gtest.h>

using namespace specials_test;

namespace {

// Runs every special once, with one tick taken.
void run_all(Stage& s, monster::Monster& m, std::optional<monster::TargetPose> target) {
    // The tick calls and trails run first, then draw(1) lets the per-tick steps of the render
    // calls run as well. They share the Stage's random state, bones and effect pools, so the
    // caller can look there for traces of a special that was not skipped.
    auto t = s.tick();
    m.tick_pellgard(s.models, s.players, s.bones, t, 7);
    m.tick_ostreva(s.models, s.players, s.bones, t);
    m.tick_dunmere(t, target);
    m.swing_trails(s.models, s.players, s.bones, s.fx, 7);
    m.dunmere_trails(s.models, s.players, s.bones, s.fx, s.rng, 7,
                     target ? std::optional(target->position) : std::nullopt);
    auto d = s.draw(1);
    float shake = 0.0f;
    objects::Objects objects;
    m.zorvath_dying(d, shake);
    m.render_ostreva(s.models, s.players, s.bones, d, {shake, objects.water, objects.stones, true});
    m.render_tamsel(s.models, s.players, s.bones, target, d);
    m.render_pellgard(s.models, s.players, s.bones, d);
    // Model 515 returns a glow when drawn alive, so this expectation makes the helper fit only for
    // monsters that must be skipped.
    EXPECT_EQ(m.render_dunmere(s.models, s.players, s.bones, d), std::nullopt);
}

}  // namespace

TEST(SpecialFrame, FiguresAndGoneMonstersGetNoSpecial) {
    const monster::TargetPose target{{1100.0f, 2000.0f, 0.0f}, 90.0f};
    for (const std::uint16_t id :
         {467, 470, 472, 497, 498, 499, 503, 504, 505, 507, 508, 515, 516, 517, 518, 519}) {
        // The monster is either of kind 1 and not gone, or of kind 0 and gone, so each reason to
        // skip is tested without the other.
        for (const bool figure : {true, false}) {
            Stage s;
            monster::Monster& m = s.monster(id, 1, 9, figure ? 1 : 0);
            m.gone = !figure;
            // With a target set, a live model 518 does splash and beam at action 4, frame 6.0, so
            // its silence here cannot come from an idle pose.
            m.anim.action = 4;
            m.anim.frame = 6.0f;
            m.target = 3;
            m.stage = 100;
            // The specials share one random state. A skipped monster must not draw from it, or the
            // numbers that later users get would shift.
            const std::uint32_t before = s.rng;
            run_all(s, m, target);
            EXPECT_TRUE(s.fx.recording.calls.empty()) << id;
            EXPECT_TRUE(s.made.recording.calls.empty()) << id;
            EXPECT_TRUE(s.fx.sound_queue.empty()) << id;
            EXPECT_EQ(s.rng, before) << id;
        }
    }
}

TEST(SpecialFrame, BonePointsFallBackToThePositionPastTheLastBone) {
    // Model 498's sprite sits on bone 6: (0, 0, 6) with the full model, the position with two
    // bones; the monster's scale multiplies the bone's place.
    for (const auto& [bones, z] : {std::pair<std::size_t, float>{120, 12.0f}, {2, 0.0f}}) {
        Stage s;
        s.model(498, bones);
        monster::Monster& m = s.monster(498);
        // Bone 6 at scale 2 lands at z 2 × 6 = 12. With two bones index 6 does not exist, and the
        // sprite drops to the monster's own z of 0.
        m.scale = 2.0f;
        auto d = s.draw(0);
        m.render_pellgard(s.models, s.players, s.bones, d);
        const auto sprites = s.of<fxr::Sprite>();
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0],
                  (fxr::Sprite{1957, 0, 3.5f, {1000.0f, 2000.0f, z}, {0.9f, 0.2f, 0.1f}, 0.0f}));
    }
}

TEST(SpecialFrame, NoModelNoSpecial) {
    Stage s;
    monster::Monster& m = s.monster(505);
    // This has to follow monster(), which loads a model when it finds none. The two ticks below
    // would let per-tick particles show as well as sprites.
    s.models.models.insert_or_assign(505, std::nullopt);
    auto d = s.draw(2);
    m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
    EXPECT_TRUE(s.fx.recording.calls.empty());
}

TEST(SpecialFrame, AFrameWithoutATickAddsSpritesButNoPerTickStep) {
    for (const std::int32_t ticks : {0, 1, 3}) {
        Stage s;
        monster::Monster& m = s.monster(505);
        auto d = s.draw(ticks);
        m.render_tamsel(s.models, s.players, s.bones, std::nullopt, d);
        // A frame of 3 ticks gives one sprite but three particles: the sprite belongs to the
        // frame, the particle to the tick.
        EXPECT_EQ(s.sprites_of(1958), 1u);
        EXPECT_EQ(s.particles_of(1983), static_cast<std::size_t>(ticks));
        for (const auto& p : s.of<fxr::Particle>())
            EXPECT_EQ(p.clock, 1000.0f);  // every repetition carries the call's clock
    }
}

TEST(SpecialFrame, WithEverySpriteLiveNothingIsAddedButParticlesAndJointsStillAre) {
    Stage s;
    monster::Monster& m = s.monster(469);
    m.anim.action = 3;
    for (auto& sp : s.fx.sprites)
        sp.live = 1;
    // Taken once the whole pool is marked live. The pool must neither grow nor give up a live
    // slot; its first and last entries are compared as samples.
    const auto before = s.fx.sprites;
    auto d = s.draw(1);
    float shake = 0.0f;
    objects::Objects objects;
    m.render_ostreva(s.models, s.players, s.bones, d,
                     {shake, objects.water, objects.stones, false});
    EXPECT_EQ(s.fx.sprites.size(), before.size());
    EXPECT_EQ(s.fx.sprites.back().bitmap, before.back().bitmap);
    EXPECT_EQ(s.fx.sprites.front().bitmap, before.front().bitmap);
    EXPECT_EQ(s.of<fxr::Joint>().size(), 12u);
}
