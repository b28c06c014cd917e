// The initial values of the kinds: a table of fixed values, and the kinds whose draws and
// placement matter.

#include "fixture.hpp"

#include <cmath>

using namespace me_test;

// These tests pin the values a slot holds right after creation, before any tick. Kinds with fixed
// values go through a table; kinds with random values are checked by replaying the generator from
// the state saved before the call, where nth_draw counts from 1. Such an expectation holds only
// while the draws keep their order, so moving one draw breaks the checks after it. Later tests
// cover placement on terrain and the children and joints made along with a slot.
TEST(ModelEffectsInit, FixedValuesByKind) {
    struct Row {
        std::uint16_t kind;
        std::int32_t sub;
        std::int32_t life;
        float scale;
        std::int32_t texture;
        float anim_speed;
        glm::vec3 velocity;
    };
    // The sub kind can change the values within one kind: 225 moves by (7, -6, 0) with sub kind 4
    // and by (-4, 5, 0) with 7. A row left at {} expects no velocity.
    const Row rows[] = {
        {211, 0, 50, 0.8f, 0, 1.0f, {}},
        {213, 5, 40, 1.0f, 1, 0.3f, {}},
        {221, 1, 45, 1.0f, 0, 0.3f, {}},
        {222, 4, 20, 1.0f, 0, 0.3f, {}},
        {224, 2, 20, 0.9f, 0, 0.3f, {0, -60, 0}},
        {225, 4, 60, 1.0f, -1, 0.3f, {7, -6, 0}},
        {225, 7, 60, 1.0f, -1, 0.3f, {-4, 5, 0}},
        {254, 2, 40, 1.0f, 0, 1.0f, {0, -30, 0}},
        {255, 0, 30, 1.8f, 0, 1.0f, {0, -50, 0}},
        {274, 9, 13, 0.45f, -2, 0.5f, {}},
        {281, 0, 20, 0.0f, 0, 0.3f, {}},
        {282, 0, 35, 0.0f, -1, 0.3f, {}},
        {288, 0, 15, 0.5f, 0, 0.3f, {}},
        {311, 0, 20, 0.4f, -2, -40.0f, {0, -40, 0}},
        {312, 1, 49, 2.0f, -2, 0.3f, {0, -45, 0}},
        {324, 0, 200, 1.8f, -2, 0.08f, {}},
        {338, 0, 100, 0.9f, -1, 0.3f, {}},
        {1957, 3, 30, 0.9f, -1, 0.0f, {}},
        {2017, 1, 20, 3.0f, -1, 0.3f, {0, -50, 0}},
        {2071, 2, 20, 0.9f, -1, 0.3f, {}},
        {2095, 1, 30, 0.9f, -1, 0.3f, {}},
    };
    for (const Row& r : rows) {
        // Each row gets its own scene, so children and draws of earlier rows can't affect it.
        Scene s;
        const Created c = s.make(made_of(r.kind, r.sub));
        ASSERT_TRUE(c.created) << r.kind << "/" << r.sub;
        const MadeSlot& m = s.pool.slots[c.slot];
        EXPECT_EQ(m.life, r.life) << r.kind;
        EXPECT_FLOAT_EQ(m.scale, r.scale) << r.kind;
        EXPECT_EQ(m.texture, r.texture) << r.kind;
        EXPECT_FLOAT_EQ(m.anim_speed, r.anim_speed) << r.kind;
        // Velocity is compared with a tolerance, by component, while the scale and animation speed
        // must match to float precision.
        EXPECT_NEAR(m.velocity.x, r.velocity.x, 1e-4) << r.kind;
        EXPECT_NEAR(m.velocity.y, r.velocity.y, 1e-4) << r.kind;
        EXPECT_NEAR(m.velocity.z, r.velocity.z, 1e-4) << r.kind;
    }
}

TEST(ModelEffectsInit, DebrisLaunchDraws) {
    Scene s;
    const std::uint32_t before = s.rng;
    ASSERT_TRUE(s.make(made_of(218, 0)).created);
    EXPECT_EQ(draws_between(before, s.rng), 5);
    const MadeSlot& m = s.pool.slots[0];
    // The ranges follow from the masks: speed 6.4 to 31.9, life 32 to 47, scale 0.8 to 1.1 and
    // fall 8 to 23. A first draw of 300, for instance, gives (44 + 64) * 0.1 = 10.8.
    const float speed = static_cast<float>((nth_draw(before, 1) & 255) + 64) * 0.1f;
    EXPECT_EQ(m.life, 32 + (nth_draw(before, 2) & 15));
    EXPECT_FLOAT_EQ(m.scale, static_cast<float>(8 + (nth_draw(before, 3) & 3)) * 0.1f);
    EXPECT_EQ(m.angles.z, static_cast<float>(nth_draw(before, 4) % 360));
    // Only the length is checked, which leaves the launch direction open.
    EXPECT_NEAR(glm::length(m.velocity), speed, 1e-3);
    EXPECT_EQ(m.fall, static_cast<float>(8 + (nth_draw(before, 5) & 15)));

    // Sub kind 1 falls without speed and skips that draw.
    const std::uint32_t still = s.rng;
    const Created c = s.make(made_of(219, 1));
    EXPECT_EQ(draws_between(still, s.rng), 4);
    EXPECT_EQ(s.pool.slots[c.slot].velocity, glm::vec3(0.0f));
}

TEST(ModelEffectsInit, TheDragonHeadsJointLiesOnTheGround) {
    Scene s;
    const std::uint32_t before = s.rng;
    const Made m = made_of(322, 0, {3000, 4000, 250}, {1, 2, 3});
    ASSERT_TRUE(s.make(m).created);
    const auto joints = s.joints();
    ASSERT_EQ(joints.size(), 1u);
    // The joint's two draws come before the head's own heading draw. They put it 200 to 799 away
    // from the requested point.
    const auto v = static_cast<float>(nth_draw(before, 1) % 360);
    const auto d = static_cast<float>(nth_draw(before, 2) % 600 + 200);
    EXPECT_EQ(joints[0].bitmap, 2299u);
    EXPECT_EQ(joints[0].sub_kind, 18u);
    // The requested height of 250 is dropped for the joint, while the head is raised by 100 to
    // 350.
    EXPECT_EQ(joints[0].position.z, 0.0f);
    EXPECT_FLOAT_EQ(joints[0].position.x, 3000.0f + std::sin(v) * d);
    EXPECT_FLOAT_EQ(joints[0].position.y, 4000.0f + std::cos(v) * d);
    // The joint gets the angles of the request, although the head itself ends up with new ones.
    EXPECT_EQ(joints[0].angles, m.angles);
    const MadeSlot& head = s.pool.slots[0];
    EXPECT_EQ(head.angles, glm::vec3(-30, 0, static_cast<float>(nth_draw(before, 3) % 360)));
    EXPECT_EQ(head.position.z, 350.0f);
    EXPECT_EQ(head.alpha, 0.0f);
}

TEST(ModelEffectsInit, CoffinLidsAndTheirExtraDraw) {
    Scene s;
    std::uint32_t before = s.rng;
    ASSERT_TRUE(s.make(made_of(295, 0)).created);
    const int plain = draws_between(before, s.rng);
    EXPECT_EQ(plain, 8);
    // The saved state has to be renewed before each creation, or the count would include the draws
    // of the lid before.
    before = s.rng;
    const Created c = s.make(made_of(296, 0));
    EXPECT_EQ(draws_between(before, s.rng), plain + 1);
    // Kind 296 with sub kind 0 is stored as sub kind 1, but costs one draw more than asking for
    // sub kind 1 directly.
    EXPECT_EQ(s.pool.slots[c.slot].sub_kind, 1);
    // The fall adds two separate draws and lies between 2 and 10. Draws of 7 and 9 give 2 + 2 + 4
    // = 8.
    EXPECT_EQ(s.pool.slots[c.slot].fall,
              static_cast<float>(nth_draw(before, 5) % 5 + 2 + nth_draw(before, 6) % 5));
    before = s.rng;
    s.make(made_of(296, 1));
    EXPECT_EQ(draws_between(before, s.rng), plain);
}

TEST(ModelEffectsInit, TheFallingSparksSpread) {
    for (const std::int32_t sub : {0, 1, 3}) {
        Scene s;
        const std::uint32_t before = s.rng;
        const Created c = s.make(made_of(2078, sub, {1000, 1000, 0}));
        const MadeSlot& m = s.pool.slots[c.slot];
        const int spread = sub == 1 ? 300 : 200, centre = sub == 1 ? 150 : 100;
        // Sub kind 1 uses one more draw before the position, so x and y come from draws 4 and 5
        // instead of 3 and 4.
        const int first = sub == 1 ? 4 : 3;
        EXPECT_EQ(m.scale, sub == 1 ? 0.5f : 0.0f) << sub;
        // The extra 100 shifts x alone. For sub kind 1 that gives x from 950 to 1249 but y from
        // 850 to 1149; for the others x runs from 1000 to 1199 and y from 900 to 1099.
        EXPECT_EQ(m.position.x,
                  1000.0f + static_cast<float>(nth_draw(before, first) % spread - centre + 100));
        EXPECT_EQ(m.position.y,
                  1000.0f + static_cast<float>(nth_draw(before, first + 1) % spread - centre));
        EXPECT_EQ(m.position.z, 500.0f);
        // The start is kept in point_a as well, so it has to be stored after the random shift and
        // the rise to 500.
        EXPECT_EQ(m.point_a, m.position);
        EXPECT_EQ(m.life, 15 + nth_draw(before, 1) % 15);
    }
}

TEST(ModelEffectsInit, BossPiecesStandOnTheGround) {
    Scene s;
    const auto ground = flat_terrain(120.0f);
    Made piece = made_of(316, 2, {500, 600, 900});
    piece.param = 30;
    const Created a = s.pool.create(s.rng, &ground, &s.fx, piece);
    // The requested height of 900 plays no part: the ground at 120, less the param of 30, less 80,
    // gives 10.
    EXPECT_EQ(s.pool.slots[a.slot].point_a, glm::vec3(500, 600, 120 - 30 - 80));
    EXPECT_EQ(s.pool.slots[a.slot].life, 500);
    EXPECT_EQ(s.pool.slots[a.slot].param, -1);
    piece.sub_kind = 4;
    const Created b = s.pool.create(s.rng, nullptr, &s.fx, piece);
    // Without terrain the ground counts as 0, and sub kind 4 has no drop of 80, which leaves -30.
    // The param of 30 is still in the reused request; only the slot's copy was reset to -1.
    EXPECT_EQ(s.pool.slots[b.slot].point_a, glm::vec3(500, 600, -30));
    piece.sub_kind = 0;
    const Created c = s.pool.create(s.rng, &ground, &s.fx, piece);
    EXPECT_EQ(s.pool.slots[c.slot].life, 0);
    EXPECT_EQ(s.pool.slots[c.slot].param, -1);

    const Created storm = s.pool.create(s.rng, &ground, &s.fx, made_of(225, 0, {10, 10, 999}));
    // The storm too takes its height from the ground and ignores the 999 it was given.
    EXPECT_EQ(s.pool.slots[storm.slot].position.z, 120.0f);
}

TEST(ModelEffectsInit, ChildKindsAndShotJoints) {
    Scene s;
    // The boss's vanishing summons its kind-324 body as a child.
    ASSERT_TRUE(s.make(made_of(325, 2)).created);
    EXPECT_EQ(s.pool.slots[0].param, 0);
    EXPECT_EQ(s.pool.slots[1].kind, 324);
    EXPECT_EQ(s.pool.slots[1].parent, std::optional<std::uint64_t>(0));

    // A double arrow: its joint, then the piercing child.
    s.fx.recording.calls.clear();
    const Created d = s.make(made_of(275, 1));
    EXPECT_EQ(s.pool.slots[d.slot].piercing, 1);
    EXPECT_EQ(s.pool.slots[d.slot + 1].kind, 290);
    const auto joints = s.joints();
    // One joint of the arrow itself plus four of its trail. The arrow's comes first in the log, so
    // it is made before the child.
    ASSERT_EQ(joints.size(), 5u);
    EXPECT_EQ(joints[0].bitmap, 2065u);
    EXPECT_EQ(joints[1].bitmap, 2057u);

    // The bolt's four joints stand at its front point, not at the effect.
    s.fx.recording.calls.clear();
    const Created b = s.make(made_of(276, 0, {100, 100, 0}, {0, 0, 90}));
    const MadeSlot& bolt = s.pool.slots[b.slot];
    EXPECT_EQ(bolt.position, glm::vec3(100, 100, 130));
    const auto bolt_joints = s.joints();
    // Exactly four joints, all with the bolt's own bitmap, also means that no piercing trail was
    // made for sub kind 0.
    ASSERT_EQ(bolt_joints.size(), 4u);
    for (const auto& j : bolt_joints) {
        EXPECT_EQ(j.position, bolt.point_a);
        EXPECT_EQ(j.angles, glm::vec3(0, 0, 90));
        EXPECT_EQ(j.bitmap, 2056u);
    }
}
