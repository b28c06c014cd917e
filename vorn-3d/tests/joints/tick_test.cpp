// The joint tick's frame: the forward move, the common step's push and ageing, slot order for
// joints made during the tick, and scenes without terrain.
#include "fixture.hpp"

using namespace joint_test;
namespace fx = vorn_3d::effects;

TEST(JointTick, CommonStepPushesAndAges) {
    Scene s;
    // 2061/8 has no behaviour of its own.
    auto& j = s.at(s.make(2061, 8, {10, 20, 30}));
    j.speed = 0.0f;
    j.life = 2;
    s.tick();
    EXPECT_EQ(j.trail_used, 1);
    EXPECT_EQ(j.life, 1);
    s.tick();
    EXPECT_TRUE(j.alive);
    EXPECT_EQ(j.trail_used, 1);  // trail_len 2 holds two sections
    EXPECT_EQ(j.trail[0].corners[0], j.trail[1].corners[0]);
    EXPECT_EQ(j.position, glm::vec3(10, 20, 30));
    s.tick();
    EXPECT_FALSE(j.alive);

    // The forward move follows local −y; 2292 and 1957 do not move forward.
    auto& mover = s.at(s.make(2061, 8, {0, 0, 0}, {}, {0, 0, 90}));
    mover.speed = 10.0f;
    mover.life = 5;
    auto& strike = s.at(s.make(2292, 0, {0, 0, 0}, {}, {0, 0, 0}));
    const glm::vec3 strike_start = strike.position;
    strike.life = 3;  // past its first tick: no sections laid
    s.tick();
    EXPECT_NEAR(mover.position.x, 10.0f, 1e-4f);
    EXPECT_EQ(strike.position, strike_start);
}

TEST(JointTick, LifeZeroEndsAfterOneTick) {
    Scene s;
    const auto slot = s.make(2061, 14, {0, 0, 0}, {0, 500, 0});
    EXPECT_EQ(s.at(slot).life, 0);
    s.tick();
    EXPECT_FALSE(s.at(slot).alive);
    EXPECT_EQ(s.at(slot).trail_used, 9);
}

TEST(JointTick, JointsMadeDuringTheTickMoveWhenInLaterSlots) {
    Scene s;
    s.make(2061, 8);                              // slot 0, freed below
    const auto arc = s.make(2069, 0, {0, 0, 0});  // slot 1
    s.at(0).alive = false;
    s.tick();
    // The first branch of the sweep took slot 0: not moved yet. The rest came after slot 1.
    EXPECT_EQ(s.at(0).bitmap, 2061u);
    EXPECT_EQ(s.at(0).life, 5);
    EXPECT_EQ(s.at(0).trail_used, 0);
    EXPECT_EQ(s.at(2).bitmap, 2061u);
    EXPECT_EQ(s.at(2).life, 4);
    EXPECT_GT(s.at(2).trail_used, 0);
    EXPECT_TRUE(s.at(arc).alive);
}

TEST(JointTick, WithoutTerrainNoLightAndNothingElseChanges) {
    const auto run = [](fx::Ground* ground) {
        Scene s;
        s.world.terrain = ground;
        s.make(2068, 0, {0, 0, 0}, {3000, 0, 0}, {}, Owner::none(), 60);
        s.make(2061, 18, {0, 0, 0}, {0, 3000, 0}, {}, Owner::none(), 60);
        s.make(2060, 0, {0, 0, 500}, {0, 3000, 500}, {}, Owner::none(), 20);
        s.make(2065, 0, {0, 0, 0}, {0, 3000, 0});
        for (int i = 0; i < 3; ++i)
            s.tick();
        std::vector<glm::vec3> out;
        for (const Joint& j : s.fx.joints)
            if (j.alive)
                out.push_back(j.position);
        out.push_back(glm::vec3(float(s.rng)));
        return out;
    };
    testkit::FakeGround ground;
    ground.ground = 300.0f;  // the wisp's ground: 200 below it either way
    const auto lit = run(&ground);
    EXPECT_GT(ground.lights.size(), 20u);
    EXPECT_EQ(run(nullptr), lit);
}
