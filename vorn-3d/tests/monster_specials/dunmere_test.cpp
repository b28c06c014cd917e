// The dunmere family: model 518's splash and beams, the sampled weapon trails, the death cries,
// the footprints of 518 and the light of 515.

#include "fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace specials_test;

// Target data reaches the two calls separately: tick_dunmere takes the pose as an argument, while
// dunmere_trails gets a position and also depends on m.target. The first pass therefore hands over
// a position with m.target still unset and expects nothing from either call. Map 39 runs beside
// map 0 because it thins out both the particles and the beams.
TEST(Dunmere, SplashAndBeamsOfModel518NeedATarget) {
    const monster::TargetPose target{{1300.0f, 2000.0f, 10.0f}, 45.0f};
    for (const std::uint8_t map : {0, 39}) {
        Stage s;
        monster::Monster& m = s.monster(518);
        m.map = map;
        m.anim.action = 4;
        m.anim.frame = 6.0f;
        auto t = s.tick();
        m.tick_dunmere(t, std::nullopt);
        m.dunmere_trails(s.models, s.players, s.bones, s.fx, s.rng, 7, target.position);
        EXPECT_TRUE(s.fx.recording.calls.empty());  // no target pose; no target flag

        m.target = 3;
        m.tick_dunmere(t, target);
        // The recording was empty just before this tick, so the counts belong to it alone: 5 + 2
        // particles on map 0 and 2 + 1 on map 39.
        EXPECT_EQ(s.particles_of(2027), map == 39 ? 2u : 5u);
        EXPECT_EQ(s.particles_of(2377), map == 39 ? 1u : 2u);
        for (const auto& p : s.of<fxr::Particle>()) {
            EXPECT_EQ(p.position, target.position);
            EXPECT_EQ(p.angles, glm::vec3(0.0f, 0.0f, 45.0f));
        }

        // Beams: each of the two tests passes one in two, one in four on map 39.
        std::size_t beams = 0;
        // clear() empties the recordings but leaves s.rng alone, so the runs continue one random
        // sequence instead of repeating the same draw. The seed is fixed, which makes the result
        // repeatable.
        const int runs = 400;
        for (int i = 0; i < runs; ++i) {
            s.clear();
            m.dunmere_trails(s.models, s.players, s.bones, s.fx, s.rng, 7, target.position);
            for (const auto& j : s.of<fxr::Joint>()) {
                // Owner 3 comes from m.target, not from the 7 passed to the call.
                EXPECT_EQ(j.owner, effects::joints::Owner::actor(3));
                EXPECT_EQ(j.target, target.position);
                EXPECT_TRUE(j.position == bone_at(16) || j.position == bone_at(24));
                ++beams;
            }
        }
        // Two beams can appear per run, so 400 runs give 800 chances. At one in two the rate
        // spreads by about 0.018, which makes the 0.07 margin roughly four deviations wide.
        const double rate = static_cast<double>(beams) / (2.0 * runs);
        EXPECT_NEAR(rate, map == 39 ? 0.25 : 0.5, 0.07) << int(map);
    }
}

TEST(Dunmere, TrailsSampleTheLastTickInSubSteps) {
    Stage s;
    // class_bmd gives a bone the same place in both keys, so the expected points do not depend on
    // which moment of the tick a sub-step samples.
    s.model(516, 120, 0.5f);
    monster::Monster& m = s.monster(516);
    m.anim.action = 3;
    m.anim.frame = 6.0f;
    m.dunmere_trails(s.models, s.players, s.bones, s.fx, s.rng, 7, std::nullopt);
    const auto blurs = s.of<fxr::Blur>();
    ASSERT_EQ(blurs.size(), 72u);  // 18 sub-steps of four pairs
    // With facing 0 and scale 1 an offset adds straight to the bone's place, so this pair spans x
    // 960 to 1010 at z 49.
    EXPECT_EQ(blurs[0], (fxr::Blur{7, 0, bone_at(49, {-40.0f, 0.0f, 0.0f}),
                                   bone_at(49, {10.0f, 0.0f, 0.0f}), {1.0f, 0.2f, 0.0f}, 0, true,
                                   0}));
    // Keys 1 and 3 at indices 1 and 3 show that the four pairs of a sub-step are recorded
    // together, before the next sub-step.
    EXPECT_EQ(blurs[1].key, 1);
    EXPECT_EQ(blurs[3].key, 3);
    // Outside the window, or before frame 3, and for the models without a trail: none.
    for (const auto& [id, action, frame] :
         {std::tuple<std::uint16_t, std::uint32_t, float>{516, 3, 7.0f}, {519, 4, 2.5f},
          {510, 3, 5.0f}, {518, 4, 4.0f}}) {
        // No target is set or passed, so model 518 cannot add beams here and the empty recording
        // speaks for the blurs.
        Stage t;
        monster::Monster& other = t.monster(id);
        other.anim.action = action;
        other.anim.frame = frame;
        other.dunmere_trails(t.models, t.players, t.bones, t.fx, t.rng, 7, std::nullopt);
        EXPECT_TRUE(t.fx.recording.calls.empty()) << id;
    }
    Stage r;
    monster::Monster& n = r.monster(519);
    n.anim.action = 4;
    n.anim.frame = 8.0f;
    n.dunmere_trails(r.models, r.players, r.bones, r.fx, r.rng, 9, std::nullopt);
    const auto b519 = r.of<fxr::Blur>();
    ASSERT_EQ(b519.size(), 10u);
    EXPECT_EQ(b519[0].kind, 4);
    EXPECT_FALSE(b519[0].short_life);
}

TEST(Dunmere, DyingModelsCryOnce) {
    for (const auto& [id, clip] :
         {std::pair<std::uint16_t, std::uint16_t>{517, 666}, {518, 671}, {519, 676}}) {
        Stage s;
        monster::Monster& m = s.monster(id);
        m.anim.action = 6;
        // Six ticks over three frames stay in action 6, so a cry tied to the tick or to the frame
        // would be queued more than once.
        for (const std::int32_t ticks : {1, 3, 2}) {
            auto d = s.draw(ticks);
            m.render_dunmere(s.models, s.players, s.bones, d);
        }
        EXPECT_EQ(std::count(s.fx.sound_queue.begin(), s.fx.sound_queue.end(), clip), 1) << id;
    }
}

TEST(Dunmere, WindowModeCriesEveryTickOfTheFirstFrames) {
    Stage s;
    monster::Monster& m = s.monster(519);
    m.anim.action = 4;
    m.anim.frame = 1.0f;
    for (int i = 0; i < 3; ++i)
        m.dunmere_cry(s.fx, s.rng, 672, true);
    m.anim.frame = 2.5f;
    m.dunmere_cry(s.fx, s.rng, 672, true);
    EXPECT_EQ(s.fx.sound_queue, (std::vector<std::uint16_t>{675, 675, 675}));
    s.fx.sound_queue.clear();
    // The once-only mode starts from a cleared pellgard. Its second call is silent although the
    // frame has not moved, so it is the state left by the first call that stops it.
    m.pellgard = false;
    m.anim.frame = 1.0f;
    m.dunmere_cry(s.fx, s.rng, 662, false);
    m.dunmere_cry(s.fx, s.rng, 662, false);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{665});
}

TEST(Dunmere, AFrameWithoutTicksDrawsNothingFor517And519ButKeeps515sGlow) {
    for (const std::uint16_t id : {517, 519}) {
        Stage s;
        monster::Monster& m = s.monster(id);
        auto d = s.draw(0);
        EXPECT_EQ(m.render_dunmere(s.models, s.players, s.bones, d), std::nullopt);
        EXPECT_TRUE(s.fx.recording.calls.empty());
        auto d1 = s.draw(1);
        m.render_dunmere(s.models, s.players, s.bones, d1);
        EXPECT_FALSE(s.fx.recording.calls.empty());
    }
    Stage s;
    monster::Monster& m = s.monster(515);
    auto d = s.draw(0, 1000.0f);
    const auto glow = m.render_dunmere(s.models, s.players, s.bones, d);
    // The light pulses with the clock: the sine of 50 is about -0.262, so w is about 0.795 and the
    // glow about (0.24, 0.40, 0.64). The comparison below is exact, so even a different order of
    // float operations could fail it.
    const float w = 0.4f * std::sin(1000.0f * 0.05f) + 0.9f;
    ASSERT_TRUE(glow);
    EXPECT_EQ(*glow, glm::vec3(0.3f * w, 0.5f * w, 0.8f * w));
    const auto sprites = s.of<fxr::Sprite>();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0], (fxr::Sprite{1957, 0, 3.0f, bone_at(7, {19.0f, -2.0f, 0.0f}),
                                       {0.4f, 0.6f, 0.8f}, 0.5f}));
    EXPECT_EQ(sprites[1].colour, *glow);
    // The same zero-tick context is used again, so the missing glow is due to action 6.
    m.anim.action = 6;
    EXPECT_EQ(m.render_dunmere(s.models, s.players, s.bones, d), std::nullopt);
}

TEST(Dunmere, FootprintsOfModel518AlternateEveryHalfSecond) {
    Stage s;
    monster::Monster& m = s.monster(518);
    m.anim.action = 2;
    // Gaps run from the last print: 1501 is 501 after 1000 and 2100 is 599 after 1501, while 1200
    // and 1900 come only 200 and 399 after one and leave nothing.
    for (const float clock : {1000.0f, 1200.0f, 1501.0f, 1900.0f, 2100.0f}) {
        auto d = s.draw(1, clock);
        m.render_dunmere(s.models, s.players, s.bones, d);
    }
    const auto made = s.created();
    ASSERT_EQ(made.size(), 3u);  // at 1000, 1501 and 2100
    EXPECT_EQ(made[0].position, bone_at(16));
    EXPECT_EQ(made[1].position, bone_at(24));
    EXPECT_EQ(made[2].position, bone_at(16));
    EXPECT_EQ(made[0].actor, std::optional<std::uint16_t>(7));
    EXPECT_EQ(m.trail, (std::pair<float, std::uint32_t>{2100.0f, 1}));
    ASSERT_EQ(s.fx.sound_queue.size(), 3u);
    for (const std::uint16_t clip : s.fx.sound_queue)
        EXPECT_TRUE(clip == 667 || clip == 668);
}

TEST(Dunmere, Model511SparksOrDiesAndTheWalkCriesOfTheTable) {
    Stage s;
    monster::Monster& m = s.monster(511);
    m.anim.action = 6;
    auto d = s.draw(2);
    m.render_dunmere(s.models, s.players, s.bones, d);
    // Two ticks give two sparks each, but the death cry is queued once for the whole frame.
    EXPECT_EQ(s.particles_of(2030), 4u);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{657});
    // Models 509, 515 and 516 cry again after standing; 510 never clears its flag.
    for (const auto& [id, cries] : {std::pair<std::uint16_t, std::size_t>{509, 2}, {515, 2},
                                    {516, 2}, {510, 1}}) {
        Stage t;
        monster::Monster& n = t.monster(id);
        // For 509 the first 3 cries, the second is held back, 0 clears the flag and 4 cries again,
        // which makes 2. For 510 the flag survives the 0, which leaves 1.
        for (const std::uint32_t action : {3u, 3u, 0u, 4u}) {
            n.anim.action = action;
            auto dd = t.draw(1);
            n.render_dunmere(t.models, t.players, t.bones, dd);
        }
        EXPECT_EQ(t.fx.sound_queue.size(), cries) << id;
    }
}
