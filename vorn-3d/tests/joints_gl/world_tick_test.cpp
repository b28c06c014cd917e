// The world scene's tick hands what the joints asked for back to the model effects: the carried
// entries move, mark and level the model effects they name, and each returned request becomes a
// model effect of its own.
#include "scenes/world/scene.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorn_3d;
using effects::joints::Owner;

namespace {

using JointWorldTick = testkit::SampleWorldTest;

}  // namespace

TEST_F(JointWorldTick, CarriedEntriesAndReturnedRequestsReachTheModelEffects) {
    scenes::world::WorldScene s(*ctx, 0);
    const terrain::Terrain* ground = s.terrain ? &*s.terrain : nullptr;
    s.hero.emplace(0, 136, 136, 4, s.map, ground);
    s.focus = s.hero->walker.position;
    const glm::vec3 at = s.focus + glm::vec3(0, 0, 100);

    // Two model effects far from the joints that carry them, long-lived and faded.
    for (const std::size_t i : {5, 6}) {
        auto& m = s.model_effects.slots[i];
        m.alive = 1;
        m.life = 100;
        m.alpha = 0.2f;
        m.angles = {10, 20, 30};
        m.position = {1, 1, 1};
    }
    // A rising stream carries slot 5 (marked, angles kept); a pulling stream carries slot 6
    // (marked and levelled); a low wisp of scale 80 asks for a laser model effect every tick.
    const auto rising = s.effects.create_joint(s.rng, 2060, at, at, {}, 18, Owner::made(5), 20);
    const auto pulling = s.effects.create_joint(s.rng, 2060, at, at, {}, 15, Owner::made(6), 20);
    ASSERT_TRUE(s.effects.create_joint(s.rng, 2060, at, at, {}, 0, Owner::none(), 80).first);
    ASSERT_TRUE(rising.first && pulling.first);
    s.model_effects.recording.on = true;

    s.tick(40.0f);

    EXPECT_TRUE(s.effects.carried.empty());
    const auto& five = s.model_effects.slots[5];
    const auto& six = s.model_effects.slots[6];
    EXPECT_EQ(five.alive, 1);
    EXPECT_EQ(five.position, s.effects.joints[rising.second].position);
    EXPECT_EQ(five.alpha, 1.0f);
    EXPECT_EQ(glm::vec2(five.angles), glm::vec2(10, 20));
    EXPECT_EQ(six.alive, 1);
    EXPECT_EQ(six.position, s.effects.joints[pulling.second].position);
    EXPECT_NE(six.position, at);
    EXPECT_EQ(six.alpha, 1.0f);
    EXPECT_EQ(glm::vec2(six.angles), glm::vec2(0, 0));

    // The wisp's request: a laser with no parent, no actor and parameter 0, made in a free slot.
    const auto creates = s.model_effects.recording.of<model_effects::recording::Create>();
    const auto laser =
        std::ranges::find_if(creates, [](const auto& c) { return c.made.kind == 226; });
    ASSERT_NE(laser, creates.end());
    EXPECT_FALSE(laser->made.parent);
    EXPECT_FALSE(laser->made.actor);
    EXPECT_EQ(laser->made.param, 0);
    EXPECT_EQ(laser->made.sub_kind, 0);
    ASSERT_TRUE(laser->result.created);
    EXPECT_EQ(s.model_effects.slots[laser->result.slot].kind, 226);
    EXPECT_EQ(s.model_effects.slots[laser->result.slot].alive, 1);
}

// A tick's lights last one tick: the next tick starts the ground's light from its base again.
TEST_F(JointWorldTick, GroundLightsLastOneTick) {
    scenes::world::WorldScene s(*ctx, 0);
    ASSERT_TRUE(s.terrain);
    terrain::Terrain& ground = *s.terrain;
    s.tick(40.0f);
    const auto around = [&](auto check) {
        for (std::size_t r = 198; r <= 202; ++r)
            for (std::size_t c = 28; c <= 32; ++c)
                check(r * terrain::SIDE + c);
    };
    around([&](std::size_t i) { ASSERT_EQ(ground.light[i], ground.base_light[i]) << i; });
    for (const float clock : {80.0f, 120.0f}) {
        ground.add_light({0.5f, 0.4f, 0.3f}, 2, 3050.0f, 20050.0f);
        EXPECT_NE(ground.light[200 * terrain::SIDE + 30],
                  ground.base_light[200 * terrain::SIDE + 30]);
        s.tick(clock);
        around([&](std::size_t i) { EXPECT_EQ(ground.light[i], ground.base_light[i]) << i; });
    }
}
