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

TEST(JointTick, EveryRowRunsItsLifeWithFinitePositions) {
    struct Row {
        std::uint32_t bitmap;
        std::vector<std::uint32_t> subs;
    };
    const Row rows[] = {
        {300, {0, 2, 4}},
        {1957, {1}},
        {1973, {0, 1, 3}},
        {2068, {0, 1, 2, 3}},
        {2027, {0}},
        {2056, {0, 2, 7, 11, 12, 18}},
        {2057, {0, 1, 2, 3, 5, 6, 7, 12, 14, 15}},
        {2060, {0, 1, 2, 3, 4, 6, 7, 8, 9, 13, 14, 15, 18}},
        {2299, {3, 8, 9, 13, 14, 15, 18}},
        {2061, {0, 1, 2, 3, 6, 7, 8, 14, 16, 18, 19, 21}},
        {2062, {0, 2, 5, 6, 8, 9, 10, 11}},
        {2064, {0, 3}},
        {2065, {0, 5, 10, 11, 16}},
        {2066, {1, 2, 3, 8, 9}},
        {2069, {0}},
        {2084, {19}},
        {2085, {0, 1, 2, 3, 4}},
        {2292, {0}},
    };
    for (const Row& row : rows)
        for (const std::uint32_t sub : row.subs)
            for (const Owner owner : {Owner::actor(4), Owner::made(2), Owner::none()}) {
                Scene s;
                testkit::FakeGround ground;
                s.world.terrain = &ground;
                s.world.actors[4] = {900, 900, 0};
                s.world.points[4] = {1000, 1000, 200};
                s.world.flags[4] = 8;
                fx::joints::MadeView m;
                m.position = {600, 300, 100};
                m.point_a = {500, 300, 100};
                s.world.made[2] = m;
                const auto slot =
                    s.make(row.bitmap, sub, {500, 500, 100}, {700, 700, 0}, {0, 0, 45}, owner, 50);
                SCOPED_TRACE(testing::Message()
                             << row.bitmap << "/" << sub << " owner " << owner.tag);
                for (int t = 0; t < 150 && s.live() > 0; ++t) {
                    s.tick();
                    s.fx.carried.clear();
                    for (const Joint& j : s.fx.joints)
                        if (j.alive) {
                            ASSERT_TRUE(std::isfinite(j.position.x) &&
                                        std::isfinite(j.position.y) && std::isfinite(j.position.z));
                            ASSERT_LE(j.trail_used, 49);
                        }
                }
                // Only the auras and glued beams outlive 150 ticks, as long as their owner.
                const Joint& j = s.at(slot);
                if (j.alive) {
                    EXPECT_GE(j.life, 99);
                }
            }
}

// The spark burst 1957 has a speed but no forward move: only its own five section walks (while
// its variant is 0 or its life above 3) move it, along −y of the axes at the start of the tick.
TEST(JointTick, SparkBurstMovesOnlyByItsOwnWalks) {
    const struct {
        std::uint8_t variant;
        std::int32_t life;
        bool walks;
    } cases[] = {{0, 10, true}, {0, 2, true}, {3, 4, true}, {3, 3, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " life " << c.life);
        Scene s;
        auto& j = s.at(s.make(1957, 1, {100, 200, 300}));
        j.variant = c.variant;
        j.life = c.life;
        j.speed = 3.0f;
        j.angles = {30, 0, 50};
        const glm::vec3 start = j.position, colour = j.colour;
        const int trail = j.trail_used;
        s.tick();
        const float sx = std::sin(30 * fx::DEG), cx = std::cos(30 * fx::DEG);
        const float sz = std::sin(50 * fx::DEG), cz = std::cos(50 * fx::DEG);
        const glm::vec3 minus_y{-sz * cx, cz * cx, sx};  // column 1 of R(30, 0, 50)
        // Five walks at speeds 3, 3.5, .. 5: 20 units in all; none without the walks.
        const glm::vec3 want = c.walks ? start - 20.0f * minus_y : start;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(j.position[k], want[k], 1e-3f) << k;
        EXPECT_FLOAT_EQ(j.speed, c.walks ? 5.5f : 3.0f);
        EXPECT_EQ(j.trail_used - trail, c.walks ? 5 : 0);
        EXPECT_EQ(j.life, c.life - 1);
        EXPECT_NEAR(j.colour.r, colour.r / 1.2f, 1e-6f);
    }
}
