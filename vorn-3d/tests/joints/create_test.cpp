// Joint creation by (bitmap, sub kind): the pool's refusals, the rows' starting values and
// their random draws, the living variant, and deletion by owner.
#include "fixture.hpp"

#include <glm/gtc/epsilon.hpp>

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace rec = fx::recording;

TEST(JointCreate, FullPoolAndMissingPairsCreateNothing) {
    Scene s;
    for (auto& j : s.fx.joints)
        j.alive = true;
    std::uint32_t before = s.rng;
    EXPECT_EQ(s.fx.create_joint(s.rng, 2061, {}, {}, {}, 1, Owner::none(), 5),
              std::make_pair(false, std::size_t{500}));
    EXPECT_EQ(s.rng, before);

    for (auto& j : s.fx.joints)
        j.alive = false;
    s.fx.joints[0].alive = true;
    for (const auto& [bitmap, sub] : {std::pair{2060u, 5u},
                                      {2299u, 0u},
                                      {2084u, 0u},
                                      {300u, 1u},
                                      {2085u, 5u},
                                      {1957u, 0u},
                                      {2062u, 3u},
                                      {9999u, 0u}}) {
        before = s.rng;
        const auto [ok, slot] = s.fx.create_joint(s.rng, bitmap, {}, {}, {}, sub, Owner::none(), 5);
        EXPECT_FALSE(ok) << bitmap << "/" << sub;
        EXPECT_EQ(slot, 1u);
        EXPECT_FALSE(s.fx.joints[1].alive);
        EXPECT_EQ(s.rng, before);
    }

    // The living variant on a missing pair writes no life and starts nothing.
    s.fx.joints[1].life = 77;
    EXPECT_FALSE(s.fx.create_joint_living(s.rng, 2060, {}, {}, {}, 5, Owner::none(), 5, 1234));
    EXPECT_NE(s.fx.joints[1].life, 1234);
    EXPECT_EQ(s.live(), 1u);
    EXPECT_TRUE(s.fx.create_joint_living(s.rng, 2057, {}, {}, {}, 6, Owner::none(), 5, 40));
    EXPECT_EQ(s.fx.joints[1].life, 40);
}

TEST(JointCreate, RowsSetTheirStart) {
    struct Row {
        std::uint32_t bitmap, sub;
        std::uint64_t trail_len;
        std::int32_t life;
        float speed, scale;
        std::uint32_t texture;
        glm::vec3 colour;
        std::uint8_t mode, strips;
        bool auto_trail, scroll;
    };
    const glm::vec3 W{1.0f};
    // Rows without random draws, made with scale argument 20.
    const Row rows[] = {
        {300, 0, 30, 999999, 0, 20, 2084, W, 1, 3, true, false},
        {300, 2, 5, 20, 0, 20, 2085, {1, 0.3f, 0.3f}, 1, 3, true, false},
        {300, 4, 30, 10000, 0, 20, 2084, {0.4f, 0.8f, 0.2f}, 1, 3, true, false},
        {1973, 0, 50, 2, 40, 60, 1973, W, 1, 3, true, false},
        {1973, 5, 50, 2, 40, 60, 1973, {0, 0.3f, 1}, 1, 3, true, false},
        {2068, 3, 50, 20, 0, 60, 2068, W, 1, 3, true, true},
        {2068, 1, 50, 2, 40, 60, 2068, {0.35f, 0.1f, 1}, 1, 3, true, true},
        {2027, 0, 20, 20, 0, 20, 2056, W, 1, 3, true, false},
        {2057, 2, 50, 30, 180, 20, 2057, glm::vec3(0.5f), 1, 3, true, false},
        {2057, 5, 8, 50, 3, 20, 2057, W, 4, 2, true, false},
        {2057, 15, 16, 40, 70, 20, 2057, {0.4f, 0.9f, 0.5f}, 1, 3, true, false},
        {2060, 0, 6, 49, 70, 20, 2060, W, 3, 3, true, false},
        {2060, 7, 5, 20, 10, 20, 2060, {0.3f, 0.3f, 1}, 1, 0, true, false},
        {2299, 3, 10, 49, 140, 20, 2299, W, 3, 3, true, false},
        {2060, 3, 10, 49, 140, 20, 2060, {1, 0.5f, 0.1f}, 1, 3, true, false},
        {2299, 13, 10, 20, 40, 20, 2299, {1, 0.6f, 0.4f}, 3, 3, true, false},
        {2060, 14, 1, 10, 0, 20, 2060, W, 3, 3, true, false},
        {2299, 18, 15, 39, 50, 20, 2299, glm::vec3(0.7f), 1, 3, true, false},
        {2061, 21, 50, 2, 50, 20, 2061, {1, 0.5f, 0.4f}, 1, 3, true, false},
        {2061, 19, 30, 2, 60, 20, 2061, W, 1, 3, true, false},
        {2062, 9, 50, 20, 0, 20, 2061, W, 1, 3, false, false},
        {2065, 11, 20, 999999999, 0, 20, 2065, W, 1, 3, true, false},
        {2066, 2, 2, 12, 0, 20, 2066, W, 1, 3, true, false},
    };
    for (const Row& r : rows) {
        Scene s;
        const std::uint32_t before = s.rng;
        const auto& j =
            s.at(s.make(r.bitmap, r.sub, {1, 2, 3}, {4, 5, 6}, {0, 0, 0}, Owner::none(), 20));
        SCOPED_TRACE(testing::Message() << r.bitmap << "/" << r.sub);
        EXPECT_EQ(s.rng, before);
        EXPECT_EQ(j.trail_len, r.trail_len);
        EXPECT_EQ(j.life, r.life);
        EXPECT_FLOAT_EQ(j.speed, r.speed);
        EXPECT_FLOAT_EQ(j.scale, r.scale);
        EXPECT_EQ(j.texture, r.texture);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(j.colour, r.colour, 1e-6f)));
        EXPECT_EQ(j.mode, r.mode);
        EXPECT_EQ(j.strips, r.strips);
        EXPECT_EQ(j.auto_trail, r.auto_trail);
        EXPECT_EQ(j.scroll, r.scroll);
        EXPECT_EQ(j.trail_used, 0);
        EXPECT_EQ(j.phase, -1);
    }
}

TEST(JointCreate, RandomRowsDrawInOrder) {
    Scene s;
    std::uint32_t st = s.rng;
    auto d = [&](int n) { return nth_draw(st, n); };

    // 1957/1: variant, then speed, then heading.
    auto* j = &s.at(s.make(1957, 1, {7, 8, 9}));
    EXPECT_EQ(j->variant, d(1) % 5);
    EXPECT_FLOAT_EQ(j->speed, float(d(2) % 5 + 1));
    EXPECT_EQ(j->angles, glm::vec3(30, 0, float(d(3) % 360)));
    EXPECT_EQ(j->origin, glm::vec3(7, 8, 9));
    EXPECT_FALSE(j->auto_trail);
    EXPECT_EQ(draws_between(st, s.rng), 3);

    // 2056/0: climb and orbit; a scale above 10 draws the climb again and halves the life.
    st = s.rng;
    j = &s.at(s.make(2056, 0, {}, {}, {}, Owner::none(), 5));
    EXPECT_FLOAT_EQ(j->climb, float(d(1) % 150) / 100.0f);
    EXPECT_FLOAT_EQ(j->orbit, float(d(2) % 500 - 250));
    EXPECT_EQ(j->life, 100);
    EXPECT_EQ(draws_between(st, s.rng), 2);
    st = s.rng;
    j = &s.at(s.make(2056, 18, {}, {}, {}, Owner::none(), 20));
    EXPECT_EQ(j->life, 50);
    EXPECT_EQ(j->mode, 4);
    EXPECT_FLOAT_EQ(j->climb, float(d(3) % 250 + 200) / 100.0f);

    // 2061/1: speed first, life second; 2061/6: life, speed, grey.
    st = s.rng;
    j = &s.at(s.make(2061, 1));
    EXPECT_FLOAT_EQ(j->speed, float(d(1) % 10 + 20));
    EXPECT_EQ(j->life, (d(2) & 7) | 8);
    st = s.rng;
    j = &s.at(s.make(2061, 6, {3, 3, 3}));
    EXPECT_EQ(j->life, d(1) % 20 + 6);
    EXPECT_FLOAT_EQ(j->speed, float(d(2) % 10 + 15));
    EXPECT_FLOAT_EQ(j->colour.g, float(d(3) % 10) / 15.0f + 0.1f);
    EXPECT_FALSE(j->auto_trail);

    // 2056/7: turn first, its life follows it.
    st = s.rng;
    j = &s.at(s.make(2056, 7));
    EXPECT_EQ(j->turn, d(1) % 10);
    EXPECT_EQ(j->life, j->turn + 30);
    EXPECT_FLOAT_EQ(j->jitter.x, float(d(2) % 3000));
    EXPECT_FLOAT_EQ(j->scale, 30.0f);

    // 2057/7: two angles in radians place it on a ring around the target.
    st = s.rng;
    j = &s.at(s.make(2057, 7, {0, 0, 55}, {100, 200, 0}));
    EXPECT_FLOAT_EQ(j->position.x, 100.0f + 40.0f * std::cos(float(d(1) % 360)));
    EXPECT_FLOAT_EQ(j->position.y, 200.0f - 40.0f * std::sin(float(d(2) % 360)));
    EXPECT_EQ(j->position.z, 55.0f);
    EXPECT_EQ(j->origin, j->position);

    // 2062/6: 800 up, the origin taken, then 700 more.
    st = s.rng;
    j = &s.at(s.make(2062, 6, {0, 0, 100}));
    EXPECT_EQ(j->origin.z, 900.0f);
    EXPECT_EQ(j->position.z, 1600.0f);
    EXPECT_EQ(j->origin.x, float(d(1) % 10 - 5));
    EXPECT_FLOAT_EQ(j->speed, 0.3f);

    // 2065/16: the first draw's parity picks the turn.
    st = s.rng;
    j = &s.at(s.make(2065, 16));
    EXPECT_EQ(j->turn, d(1) % 2 == 1 ? 1 : -1);
    EXPECT_EQ(j->angles, glm::vec3(float(d(2) % 45), float(d(3) % 45), 0));

    // 2060/6: the phase decides whether the common step pushes.
    st = s.rng;
    j = &s.at(s.make(2060, 6));
    EXPECT_EQ(j->phase, d(1) % 5);
    EXPECT_EQ(j->auto_trail, j->phase == 0);

    // 2292: one draw picks the colour; the pitch turns straight down.
    st = s.rng;
    j = &s.at(s.make(2292, 0, {}, {}, {10, 20, 30}));
    EXPECT_EQ(j->colour, d(1) % 2 == 0 ? glm::vec3(1, 0.8f, 0.6f) : glm::vec3(1));
    EXPECT_EQ(j->angles, glm::vec3(-90, 0, 30));

    // 2066/9 starts on its target with the heading as its turn.
    j = &s.at(s.make(2066, 9, {1, 1, 1}, {50, 60, 70}, {0, 0, 123.7f}));
    EXPECT_EQ(j->position, glm::vec3(50, 60, 70));
    EXPECT_EQ(j->turn, 123);
    EXPECT_FLOAT_EQ(j->jitter.x, 50.0f);
}

TEST(JointCreate, SweepSpiralAndHomingSetUps) {
    Scene s;
    // 2069: the start becomes the centre, the head 180 units out along the heading + 30.
    auto& arc = s.at(s.make(2069, 0, {100, 100, 50}, {}, {0, 0, 60}));
    EXPECT_EQ(arc.trail_used, -1);
    EXPECT_EQ(arc.target, glm::vec3(100, 100, 50));
    EXPECT_EQ(arc.jitter, glm::vec3(0, 0, 90));
    EXPECT_NEAR(arc.position.x, 100.0f + 180.0f, 1e-3f);  // heading 90: local −y is +x
    EXPECT_NEAR(arc.position.y, 100.0f, 1e-3f);

    // 2085: sub kind 0 stays on its origin; others wait 2 to 4 ticks (not 3 and 4) and start
    // 80 units along pitch 80.
    const std::uint32_t st = s.rng;
    auto& s0 = s.at(s.make(2085, 0, {0, 0, 10}));
    EXPECT_EQ(s.rng, st);
    EXPECT_EQ(s0.position, glm::vec3(0, 0, 160));
    EXPECT_EQ(s0.texture, 2061u);
    EXPECT_EQ(s0.life, 20);
    EXPECT_EQ(s0.trail_len, 30u);
    auto& s1 = s.at(s.make(2085, 1, {0, 0, 10}));
    EXPECT_EQ(s1.delay, nth_draw(st, 1) % 3 + 2);
    EXPECT_EQ(s1.life, s1.delay + 20);
    EXPECT_EQ(s1.target, glm::vec3(80, 180, 0));
    EXPECT_EQ(s1.origin, glm::vec3(0, 0, 160));
    EXPECT_NEAR(s1.position.y, -78.785f, 1e-3f);
    EXPECT_NEAR(s1.position.z, 160.0f - 13.892f, 1e-3f);
    auto& s4 = s.at(s.make(2085, 4));
    EXPECT_EQ(s4.delay, 0);
    EXPECT_EQ(s4.life, 20);
    EXPECT_EQ(s4.target.y, -180.0f);

    // 2061/7 points straight at its target at once.
    auto& ray = s.at(s.make(2061, 7, {0, 0, 0}, {100, 0, 0}));
    EXPECT_FLOAT_EQ(ray.angles.z, 90.0f);
    EXPECT_TRUE(ray.scroll);
}

TEST(JointCreate, DeleteByBitmapOwnerAndSubKind) {
    Scene s;
    s.make(2061, 0, {}, {}, {}, Owner::actor(7));
    s.make(2061, 2, {}, {}, {}, Owner::actor(8));
    s.make(2061, 0, {}, {}, {}, Owner::made(7));
    s.make(2060, 0, {}, {}, {}, Owner::actor(7));
    s.make(2061, 0, {}, {}, {}, Owner::none());

    s.fx.delete_joints(2061, Owner::actor(7), false, 0);  // an even tag compares keys
    EXPECT_FALSE(s.at(0).alive);
    EXPECT_TRUE(s.at(1).alive);
    EXPECT_TRUE(s.at(2).alive);
    EXPECT_TRUE(s.at(3).alive);

    s.fx.delete_joints(2061, Owner::made(7), true, 2);  // sub kind 2 only
    EXPECT_TRUE(s.at(2).alive);
    s.fx.delete_joints(2061, {1, 99, 7}, true, 0);  // an odd tag compares slots, not keys
    EXPECT_FALSE(s.at(2).alive);

    s.fx.delete_joints(2061, Owner::none(), false, 0);  // tag 2: whatever the owner
    EXPECT_FALSE(s.at(1).alive);
    EXPECT_FALSE(s.at(4).alive);
    EXPECT_TRUE(s.at(3).alive);

    // The freed slots are taken again from the lowest.
    EXPECT_EQ(s.make(2061, 0), 0u);
}

TEST(JointCreate, LivingCreationIsRecordedAsItsCreateCall) {
    Scene s;
    s.fx.recording.on = true;
    s.fx.create_joint_living(s.rng, 2057, {1, 2, 3}, {4, 5, 6}, {0, 0, 7}, 6, Owner::made(3), 9,
                             44);
    ASSERT_EQ(s.fx.recording.calls.size(), 1u);
    EXPECT_EQ(std::get<rec::Joint>(s.fx.recording.calls[0]),
              (rec::Joint{2057, {1, 2, 3}, {4, 5, 6}, {0, 0, 7}, 6, Owner::made(3), 9}));
}
