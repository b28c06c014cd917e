// The pellgard family: attack windows, dust, the owned effect of the larger model 498 and the
// cries, glow and sprite of the frame special on map 34.

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace specials_test;

// These tests drive a monster of the pellgard family through its two entry points, tick_pellgard
// for work done in a tick and render_pellgard for work done in a drawn frame, and then read back
// what the Stage recorded. A test sets the action and the animation frame by hand, makes the call
// and counts created effects, particles, sprites or queued sounds. The one state carried between
// calls is the monster's pellgard flag, which keeps a cry from sounding again until a standing
// frame clears it.
TEST(Pellgard, AWindowFiresOnceASwingWhateverThePlaySpeed) {
    for (const float speed : {0.15f, 0.25f, 0.4f, 0.7f, 1.3f, 2.9f}) {
        Stage s;
        s.model(497, 120, speed);
        monster::Monster& m = s.monster(497);
        m.anim.action = 3;
        // The frame advances by exactly the play speed, as the windows assume. At 2.9 only the
        // frames 0, 2.9, 5.8, 8.7 and 11.6 are visited, at 0.15 about eighty, yet the totals for
        // the whole swing must be equal.
        for (float f = 0.0f; f < 12.0f; f += speed) {
            m.anim.frame = f;
            auto t = s.tick();
            m.tick_pellgard(s.models, s.players, s.bones, t, 7);
        }
        EXPECT_EQ(s.created_kind(2095), 1u) << speed;
        EXPECT_EQ(s.created_kind(2296), 5u) << speed;
        EXPECT_EQ(s.created_kind(257), 4u) << speed;
        EXPECT_EQ(s.created_kind(219), 4u) << speed;
        EXPECT_EQ(s.particles_of(2211), 2u) << speed;
        EXPECT_EQ(s.particles_of(2028), 0u);  // no dust in the attack
        // Creation order matters here: the first effect of the swing is the one at bone 27.
        EXPECT_EQ(s.created()[0].position, bone_at(27));
    }
}

TEST(Pellgard, Model501PosesOneTickBackForItsHits) {
    Stage s;
    s.model(501, 120, 0.5f);
    monster::Monster& m = s.monster(501);
    m.anim.action = 4;
    m.anim.frame = 5.7f;
    auto t = s.tick();
    m.tick_pellgard(s.models, s.players, s.bones, t, 7);
    const auto made = s.created();
    // All twelve come from a single call, and the size must be asserted before the first two are
    // indexed.
    ASSERT_EQ(made.size(), 12u);
    EXPECT_EQ(made[0].position, bone_at(24));
    EXPECT_EQ(made[1].position, bone_at(16));
    EXPECT_EQ(made[0].light, m.light);
}

TEST(Pellgard, SmallModel498RaisesNoAttackEffect) {
    // The limit is strict: a scale of exactly 1.25 still counts as small and creates nothing,
    // while 1.3 creates one owned effect.
    for (const float scale : {1.0f, 1.25f, 1.3f}) {
        Stage s;
        monster::Monster& m = s.monster(498);
        m.scale = scale;
        m.anim.action = 3;
        m.anim.frame = 2.6f;
        auto t = s.tick();
        m.tick_pellgard(s.models, s.players, s.bones, t, 7);
        const auto owned = s.made.recording.of<mer::CreateOwned>();
        ASSERT_EQ(owned.size(), scale > 1.25f ? 1u : 0u);
        if (!owned.empty()) {
            EXPECT_EQ(owned[0].kind, 279);
            EXPECT_EQ(owned[0].actor, 7);
            EXPECT_EQ(owned[0].actor_model, 498);
            // The height grows with the scale in both parts: at 1.3 it is 26 + 130 = 156.
            EXPECT_EQ(owned[0].position, glm::vec3(1000.0f, 2000.0f, 20.0f * scale + 100.0f * scale));
        }
    }
}

TEST(Pellgard, WalkingDustOfTheTickSpecial) {
    struct Case {
        std::uint16_t id;
        std::uint32_t action;
        bool dust;
        glm::vec3 colour;
    };
    // Model 494 appears twice, with actions 2 and 0, to show that the action decides as well as
    // the model. It is also the only row with a tinted colour.
    const Case cases[]{{494, 2, true, {0.9f, 0.2f, 0.1f}}, {497, 10, true, glm::vec3(1.0f)},
                       {498, 2, true, glm::vec3(1.0f)},    {499, 2, false, {}},
                       {500, 2, false, {}},                {501, 2, true, glm::vec3(1.0f)},
                       {494, 0, false, {}}};
    for (const Case& c : cases) {
        Stage s;
        monster::Monster& m = s.monster(c.id);
        m.anim.action = c.action;
        auto t = s.tick();
        // Dust is left to chance, so a hundred calls are made and the count is only held between 3
        // and 29.
        for (int i = 0; i < 100; ++i)
            m.tick_pellgard(s.models, s.players, s.bones, t, 7);
        const auto dust = s.of<fxr::Particle>();
        if (!c.dust) {
            EXPECT_TRUE(dust.empty()) << c.id;
            continue;
        }
        EXPECT_GT(dust.size(), 2u) << c.id;
        EXPECT_LT(dust.size(), 30u) << c.id;
        for (const auto& p : dust) {
            EXPECT_EQ(p.type, 2028u);
            EXPECT_EQ(p.colour, c.colour);
            EXPECT_EQ(p.position, m.walker.position);
        }
    }
}

TEST(Pellgard, OneCryUntilTheMonsterStandsAgain) {
    Stage s;
    monster::Monster& m = s.monster(497);
    const auto frame = [&](std::uint32_t action, std::int32_t ticks = 1) {
        m.anim.action = action;
        auto d = s.draw(ticks);
        m.render_pellgard(s.models, s.players, s.bones, d);
    };
    // Action 3 queues 550 and sets the flag, so the next two calls stay silent although one of
    // them changes the action.
    frame(3);
    frame(3);
    frame(4);  // a second attack with no standing frame between
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{550});
    frame(0, 0);  // standing, even in a frame without a tick, clears the flag
    EXPECT_FALSE(m.pellgard);
    frame(4);
    frame(6);
    EXPECT_EQ(s.fx.sound_queue, (std::vector<std::uint16_t>{550, 551}));
    // Action 1 clears the flag just as action 0 does, so action 6, silent a moment ago, now sounds
    // 552.
    frame(1);
    frame(6);
    EXPECT_EQ(s.fx.sound_queue, (std::vector<std::uint16_t>{550, 551, 552}));
}

TEST(Pellgard, AFrameWithoutATickOnlyGlowsShowsAndClears) {
    for (const std::uint16_t id : {494, 497, 498, 499, 500, 501}) {
        for (const std::uint32_t action : {0u, 2u, 4u}) {
            Stage s;
            monster::Monster& m = s.monster(id);
            m.anim.action = action;
            m.anim.frame = 5.0f;
            // The flag starts set so that the last check can tell clearing (action 0) from leaving
            // alone (actions 2 and 4).
            m.pellgard = true;
            auto d = s.draw(0);
            m.render_pellgard(s.models, s.players, s.bones, d);
            EXPECT_TRUE(s.fx.sound_queue.empty());
            EXPECT_TRUE(s.of<fxr::Particle>().empty());
            EXPECT_TRUE(s.made.recording.calls.empty());
            EXPECT_EQ(s.sprites_of(1957), id == 499 ? 2u : id == 498 ? 1u : 0u) << id;
            EXPECT_EQ(s.sprites_of(2038), id == 499 ? 8u : 0u) << id;
            EXPECT_EQ(m.pellgard, action != 0);
        }
    }
    // With ticks, model 500's strike comes from the frame special too, with no pools.
    Stage s;
    monster::Monster& m = s.monster(500);
    m.anim.action = 4;
    m.anim.frame = 5.0f;
    auto d = s.draw(2);
    m.render_pellgard(s.models, s.players, s.bones, d);
    const auto made = s.made.recording.of<mer::Create>();
    ASSERT_EQ(made.size(), 2u);
    // Creation from a drawn frame passes neither terrain nor effects, so the receiver has to cope
    // with both being null.
    EXPECT_FALSE(made[0].terrain);
    EXPECT_FALSE(made[0].effects);
    EXPECT_EQ(made[0].made.kind, 306);
    EXPECT_EQ(made[0].made.light, glm::vec3(1.0f, 0.0f, 0.5f));
}
