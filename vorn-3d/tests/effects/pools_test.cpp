// The joint and blur pools, the homing turn, and the call recording.
#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d;
using effects::Effects;
using effects::joints::Owner;
namespace rec = effects::recording;

// Checks how headings turn toward a target, how joints and blur trails claim and reuse pool slots,
// and what the call log keeps. The turning functions need no pool, while the other tests create
// through Effects and then read the slots or the log directly. Pools are filled by setting the
// live flags by hand, which tests the full case without hundreds of creations. Logging must be
// switched on before the calls it should hold, and an outer call is logged ahead of the particles
// it creates.
TEST(EffectsJoints, HomeTurnsTowardTheTarget) {
    glm::vec3 angles{0, 0, 0};
    // The distance counts all three axes: 300 and 400 give 500. A step limit of 360 lets the
    // heading reach its target in one call.
    EXPECT_FLOAT_EQ(effects::joints::home({0, 0, 0}, angles, {0, 300, 400}, 360), 500.0f);
    EXPECT_FLOAT_EQ(angles.z, 180.0f);

    angles = {0, 0, 0};
    // Straight above, there is no sideways distance to take a bearing from, so the pitch is what
    // matters: 270 is up and 90 is down.
    EXPECT_FLOAT_EQ(effects::joints::home({5, 5, 0}, angles, {5, 5, 250}, 360), 250.0f);
    EXPECT_FLOAT_EQ(angles.x, 270.0f);
    angles = {0, 0, 0};
    effects::joints::home({5, 5, 0}, angles, {5, 5, -250}, 360);
    EXPECT_FLOAT_EQ(angles.x, 90.0f);

    // A small step turns by the step only, the shorter way round.
    angles = {0, 0, 10};
    effects::joints::home({0, 0, 0}, angles, {100, 0, 0}, 5);  // bearing 90
    EXPECT_FLOAT_EQ(angles.z, 15.0f);
    angles = {0, 0, 10};
    // From 10 to 270 is 100 degrees going down and 260 going up, so the heading drops by the step
    // to 5.
    effects::joints::home({0, 0, 0}, angles, {-100, 0, 0}, 5);  // bearing 270: turn down
    EXPECT_FLOAT_EQ(angles.z, 5.0f);
}

TEST(EffectsJoints, HeadingHelpers) {
    using effects::joints::create_angle;
    using effects::joints::turn_angle;
    // The bearing is 0 toward negative y and grows through positive x at 90, positive y at 180 and
    // negative x at 270.
    EXPECT_EQ(create_angle(0, 0, 0, -5), 0.0f);
    EXPECT_EQ(create_angle(0, 0, 0, 5), 180.0f);
    EXPECT_EQ(create_angle(0, 0, -5, 0), 270.0f);
    EXPECT_EQ(create_angle(0, 0, 5, 0), 90.0f);
    EXPECT_NEAR(create_angle(0, 0, 5, 5), 135.0f, 1e-4f);
    EXPECT_NEAR(create_angle(0, 0, -5, 5), 225.0f, 1e-4f);
    // The rows cover the wrap at 0 and the end of a turn. From 2 toward 300 the short way is down,
    // and 2 - 5 wraps to 357. From 10 to 12 only 2 degrees are left, so the result is 12 and not
    // 15. A current angle of -10 counts as 350. From 270, a target of 80 is 170 degrees upward,
    // while 100 is 170 degrees downward.
    const struct {
        float current, target, step, want;
    } turns[] = {
        {10, 90, 5, 15},    {10, 300, 5, 5},    {2, 300, 5, 357}, {2, 100, 5, 7},
        {200, 100, 5, 195}, {200, 300, 5, 205}, {358, 10, 5, 3},  {358, 100, 5, 3},
        {10, 12, 5, 12},    {-10, 340, 5, 345}, {90, 90, 5, 90},  {270, 80, 5, 275},
        {270, 100, 5, 265},
    };
    for (const auto& t : turns)
        EXPECT_FLOAT_EQ(turn_angle(t.current, t.target, t.step), t.want)
            << t.current << " -> " << t.target;
}

TEST(EffectsJoints, CreationTakesTheLowestFreeSlot) {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = 5;
    const auto a =
        fx.create_joint(rng, 2061, {1, 2, 3}, {4, 5, 6}, {0, 0, 90}, 0, Owner::actor(12), 20);
    const auto b =
        fx.create_joint(rng, 2061, {1, 2, 3}, {4, 5, 6}, {0, 0, 0}, 0, Owner::none(), 20);
    EXPECT_EQ(a.second, 0u);
    EXPECT_EQ(b.second, 1u);
    const auto& j = fx.joints[0];
    EXPECT_TRUE(j.alive);
    EXPECT_EQ(j.owner, Owner::actor(12));
    EXPECT_EQ(j.bitmap, 2061u);
    EXPECT_EQ(j.texture, 2061u);
    EXPECT_EQ(j.target, glm::vec3(4, 5, 6));
    EXPECT_EQ(j.colour, glm::vec3(1.0f));
    EXPECT_EQ(j.phase, -1);
    EXPECT_EQ(j.mode, 1);
    EXPECT_EQ(j.strips, 3);
    EXPECT_TRUE(j.auto_trail);
    // Section 0 lies across the local x axis: turned 90 degrees, that is world y.
    EXPECT_NEAR(j.trail[0].corners[0].y, 2.0f - 10.0f, 1e-4f);
    EXPECT_NEAR(j.trail[0].corners[1].y, 2.0f + 10.0f, 1e-4f);
    EXPECT_NEAR(j.trail[0].corners[3].z, 3.0f + 10.0f, 1e-4f);

    // Slot 1 is still taken, so getting 0 back shows that a freed slot is reused before slot 2 is
    // touched.
    fx.joints[0].alive = false;
    EXPECT_EQ(fx.create_joint(rng, 2060, {}, {}, {}, 0, Owner::none(), 1).second, 0u);

    for (auto& x : fx.joints)
        x.alive = true;
    const std::uint32_t before = rng;
    // A full pool answers false with 500, so callers have to look at the flag before using the
    // slot.
    EXPECT_EQ(fx.create_joint(rng, 2060, {}, {}, {}, 0, Owner::none(), 1),
              std::make_pair(false, std::size_t{500}));
    // A refused creation draws nothing, so later random results do not shift.
    EXPECT_EQ(rng, before);
}

TEST(EffectsBlurs, TrailsByOwnerAndKey) {
    Effects fx = fx_test::loaded();
    const glm::vec3 c{1, 0.5f, 0.25f};
    // Only the low 16 bits of the owner are kept: 0x10007 is stored as 7, and the later calls for
    // owner 7 find this trail.
    fx.create_blur(0x10007, 0, {0, 0, 0}, {0, 0, 1}, c, 1, false, 3);
    fx.create_blur(8, 0, {0, 0, 0}, {0, 0, 1}, c, 1, true, 3);   // same key, other owner
    fx.create_blur(7, 0, {1, 0, 0}, {1, 0, 1}, c, 2, false, 0);  // key 0: the first trail
    fx.create_blur(7, 0, {0, 0, 0}, {0, 0, 1}, c, 1, false, 4);  // another key: a new trail
    const auto& t0 = fx.blurs[0];
    EXPECT_EQ(t0.owner, 7);
    // The two lifetimes follow the flag before the key: false gives 30, true gives 15.
    EXPECT_EQ(t0.life, 30);
    EXPECT_EQ(t0.count, 2);
    EXPECT_EQ(t0.kind, 2);
    // New pairs go in at the front, so index 0 is the newest.
    EXPECT_EQ(t0.a[0], glm::vec3(1, 0, 0));
    EXPECT_EQ(t0.a[1], glm::vec3(0, 0, 0));
    EXPECT_EQ(fx.blurs[1].owner, 8);
    EXPECT_EQ(fx.blurs[1].life, 15);
    EXPECT_EQ(fx.blurs[2].key, 4);
    EXPECT_EQ(fx.blurs[3].live, 0);

    // At most 29 pairs.
    for (int i = 0; i < 40; ++i)
        fx.create_blur(7, 0, {float(i), 0, 0}, {0, 0, 1}, c, 1, false, 3);
    EXPECT_EQ(t0.count, 29);
    EXPECT_EQ(t0.a[0].x, 39.0f);
    // The newest of the 40 pairs has x = 39 at index 0, so index 28 holds 39 - 28 = 11 and
    // everything older has dropped out.
    EXPECT_EQ(t0.a[28].x, 11.0f);

    for (auto& t : fx.blurs)
        t.live = 1;
    fx.create_blur(99, 0, {}, {}, c, 1, false, 0);  // a full pool drops the trail
    EXPECT_TRUE(std::ranges::none_of(fx.blurs, [](auto& t) { return t.owner == 99; }));
}

TEST(EffectsRecording, LogsCreateCallsInOrderWhenOn) {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = 3;
    fx.create_particle(rng, 2002, {1, 1, 1}, {}, {1, 1, 1}, 0, 5, 1);
    EXPECT_TRUE(fx.recording.calls.empty());

    fx.recording.on = true;
    testkit::FakeGround ground;
    fx.create_fire(rng, &ground, 1, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 9}, 40);
    fx.burst(rng, {5, 5, 5}, 80);
    fx.create_joint(rng, 2061, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 4, Owner::actor(9), 6);
    fx.create_blur(7, 0, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, 2, true, 1);
    fx.add_sprite(1958, 2, 0.5f, {1, 2, 3}, {1, 1, 1}, 45);

    const auto& calls = fx.recording.calls;
    ASSERT_GE(calls.size(), 24u);
    // std::get throws when an entry holds another kind of call, so a wrong order fails the test at
    // once.
    EXPECT_EQ(std::get<rec::Fire>(calls[0]),
              (rec::Fire{1, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 9}, 40, true}));
    std::size_t i = 1;
    if (std::holds_alternative<rec::Particle>(calls[i])) {  // the smoke, when the draw was even
        EXPECT_EQ(std::get<rec::Particle>(calls[i++]).type, 2027u);
    }
    EXPECT_EQ(std::get<rec::Burst>(calls[i++]), (rec::Burst{{5, 5, 5}, 80}));
    for (int k = 0; k < 20; ++k) {
        const auto& p = std::get<rec::Particle>(calls[i++]);
        EXPECT_EQ(p.type, 1982u);
        EXPECT_EQ(p.position, glm::vec3(5, 5, 85));
        EXPECT_EQ(p.clock, 80.0f);
    }
    EXPECT_EQ(std::get<rec::Joint>(calls[i++]),
              (rec::Joint{2061, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 4, Owner::actor(9), 6}));
    EXPECT_EQ(std::get<rec::Blur>(calls[i++]),
              (rec::Blur{7, 0, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, 2, true, 1}));
    EXPECT_EQ(std::get<rec::Sprite>(calls[i++]),
              (rec::Sprite{1958, 2, 0.5f, {1, 2, 3}, {1, 1, 1}, 45}));
    // Ending exactly at the size catches extra entries: 25 in all, or 26 when the smoke was made.
    EXPECT_EQ(i, calls.size());
    EXPECT_EQ(fx.recording.of<rec::Burst>().size(), 1u);
}

TEST(EffectsRecording, JointFieldsWrittenAfterCreation) {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = 1;
    const auto [ok, slot] =
        fx.create_joint(rng, 2056, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 18, Owner::none(), 20);
    ASSERT_TRUE(ok);
    // A reference into the pool lets a caller set fields that create_joint has no argument for.
    // The check below reads through the slot again to show that the write reached the pool.
    auto& j = fx.joints[slot];
    j.colour = {0.2f, 0.3f, 0.4f};
    j.variant = 1;  // turn the other way
    j.phase = 12;   // orbit divisor
    j.life = 300;   // lifetime
    EXPECT_EQ(fx.joints[slot].phase, 12);
    EXPECT_EQ(fx.weather_kind(), 2);
    fx.set_weather_kind(1);
    EXPECT_EQ(fx.leaf_state[1], 1u);
}
