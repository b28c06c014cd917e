// The rings, the nova rays, inferno pieces, the flash, the water spout and the homing skull.

#include "fixture.hpp"

#include <algorithm>

using namespace meb_test;

// The last ray tick is life 45 less the actor's value, so a value of 5 moves it to 40. Until then
// a call makes 36 joints of sub kind 6, one for every ten degrees of the circle. On the last tick
// each ray also gets a joint of sub kind 7, and below it nothing is made. Without an actor the
// value counts as 0.
TEST(ChargedNova, RaysUntilItsLastRayTick) {
    struct Case {
        bool actor;
        std::uint8_t value;
        std::int32_t life;
        std::size_t single, double_;  // joints of sub kind 6 and 7
    };
    for (const Case c : {Case{false, 0, 60, 36, 0}, Case{false, 0, 46, 36, 0},
                         Case{false, 0, 45, 36, 36}, Case{false, 0, 44, 0, 0},
                         Case{true, 5, 45, 36, 0}, Case{true, 5, 40, 36, 36},
                         Case{true, 5, 39, 0, 0}, Case{true, 0, 45, 36, 36}}) {
        SCOPED_TRACE(testing::Message() << c.actor << " " << int(c.value) << " life " << c.life);
        Bench b;
        MadeSlot m = slot_of(221, 1);
        if (c.actor)
            m.actor = 7;
        m.life = c.life;
        TickEnv e = b.env();
        const std::uint8_t value = c.value;
        // Answers only for the actor set above. A lookup with another key would get 0 and put the
        // last ray tick back at 45.
        e.actor_value = [value](std::uint16_t key) { return key == 7 ? value : std::uint8_t{0}; };
        bh::charged_nova(m, 4, {}, e, b.follow_ups, 1.0f);
        const auto joints = b.joints();
        const auto of = [&](std::uint32_t sub) {
            return static_cast<std::size_t>(
                std::count_if(joints.begin(), joints.end(),
                              [sub](const rec::Joint& j) { return j.sub_kind == sub; }));
        };
        EXPECT_EQ(of(6), c.single);
        EXPECT_EQ(of(7), c.double_);
        for (const rec::Joint& j : joints) {
            EXPECT_EQ(j.bitmap, 2060u);
            EXPECT_EQ(j.position, glm::vec3(500.0f, 500.0f, 200.0f));
            // The joints belong to the slot number passed in the call, here 4, so a wrong or fixed
            // slot would show.
            EXPECT_EQ(j.owner, vorn_3d::effects::joints::Owner::made(4));
            EXPECT_EQ(j.scale, 60.0f);
            EXPECT_EQ(j.angles.x, -10.0f);
        }
        if (c.double_ > 0) {  // the second set follows each ray, ten degrees apart
            // Joints come in pairs, sub kind 6 then 7, so indexes 0 and 1 are the ray at 0 degrees
            // and index 3 is the second joint of the ray at 10.
            EXPECT_EQ(joints[3].angles.z, 10.0f);
        }
    }
}

TEST(Rings, LightningRingBrightnessAndSparks) {
    for (std::int32_t life = 0; life <= 20; ++life) {
        SCOPED_TRACE(life);
        Bench b;
        b.with_ground = true;
        // Sparks come by chance, so the recordings of 60 seeds are gathered for each life. From
        // life 6 at least one must turn up, and below it none may.
        for (std::uint32_t seed = 0; seed < 60; ++seed) {
            b.rng = seed * 104729u;
            MadeSlot m = slot_of(222, 4);
            m.life = life;
            b.run(m);
            EXPECT_LE(m.brightness, 0.5f);
            EXPECT_FLOAT_EQ(m.scroll, life * -0.01f);
        }
        const auto sparks = b.particles();
        EXPECT_EQ(sparks.empty(), life < 6);
        for (const rec::Particle& p : sparks) {
            EXPECT_EQ(p.type, 2084u);
            EXPECT_LT(glm::length(glm::vec2(p.position) - glm::vec2(500.0f)), 100.0f);
        }
        // The joints are not required to appear; those that do must start 600 above the ring's
        // height of 100 and have no owner.
        for (const rec::Joint& j : b.joints()) {
            EXPECT_EQ(j.sub_kind, 19u);
            EXPECT_EQ(j.position.z, 700.0f);
            EXPECT_EQ(j.owner, vorn_3d::effects::joints::Owner::none());
        }
    }
}

TEST(Rings, FadingAndGroundRings) {
    struct Case {
        std::int32_t sub;
        std::int32_t life;
        float brightness;
    };
    // Sub kind 3 is not a plain fade by life: it has 1.0 at life 10 but 1.8 at 12, where sub kind
    // 0 has 1.2.
    for (const Case c : {Case{0, 12, 1.2f}, Case{3, 10, 1.0f}, Case{3, 12, 1.8f}}) {
        Bench b;
        MadeSlot m = slot_of(221, c.sub);
        m.life = c.life;
        b.run(m);
        EXPECT_FLOAT_EQ(m.brightness, c.brightness) << c.sub << " " << c.life;
    }
    // The ground ring shakes the camera and throws stones of sub kind 1 within 300.
    Bench b;
    bool shaken_below = false;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        b.rng = seed;
        // Set again for every seed to a value above the allowed range, so a call that left the
        // shake alone would fail.
        b.shake = 1.0f;
        MadeSlot m = slot_of(222, 0);
        m.life = 35;
        b.run(m);
        EXPECT_FLOAT_EQ(m.brightness, 0.5f);
        EXPECT_GE(b.shake, -0.6f - 1e-6f);
        EXPECT_LE(b.shake, -0.1f + 1e-6f);
        // The bounds alone would also accept a shake that never varied. This makes sure that some
        // seed comes close to the lower end of −0.6.
        shaken_below = shaken_below || b.shake < -0.55f;
    }
    EXPECT_TRUE(shaken_below);
    // Stones from all 100 seeds are gathered here; without any, the loop below would check
    // nothing.
    ASSERT_FALSE(b.follow_ups.empty());
    for (const Made& s : b.follow_ups) {
        EXPECT_EQ(s.sub_kind, 1);
        EXPECT_LT(glm::length(glm::vec2(s.position) - glm::vec2(500.0f)), 300.0f);
    }
    // Other sub kinds do nothing.
    Bench quiet;
    MadeSlot m = slot_of(222, 2);
    const std::uint32_t before = quiet.rng;
    quiet.run(m);
    // Neither a random draw nor a change of brightness: the slot keeps the 1 it started with.
    EXPECT_EQ(quiet.rng, before);
    EXPECT_EQ(m.brightness, 1.0f);
}

TEST(InfernoPieces, SubKinds) {
    Bench b;
    b.with_ground = true;
    MadeSlot nine = slot_of(274, 9);
    nine.life = 40;
    nine.fall = -3.0f;
    b.run(nine);
    // The fall of −3 is added to the height of 100 in the same call.
    EXPECT_FLOAT_EQ(nine.position.z, 97.0f);
    EXPECT_FLOAT_EQ(nine.brightness, 0.5f);
    // Red and blue are divided by 1.04 while green stays, so the piece turns greener as it goes
    // on.
    EXPECT_FLOAT_EQ(nine.light.x, 0.8f / 1.04f);
    EXPECT_FLOAT_EQ(nine.light.y, 0.6f);
    EXPECT_FLOAT_EQ(nine.light.z, 0.4f / 1.04f);
    EXPECT_FLOAT_EQ(nine.alpha, 0.99f);
    EXPECT_EQ(light_added(b.ground), glm::vec3(0.0f));

    MadeSlot two = slot_of(274, 2);
    two.life = 20;
    b.run(two);
    EXPECT_FLOAT_EQ(two.scale, 1.04f);
    EXPECT_FLOAT_EQ(two.brightness, 1.0f);
    EXPECT_EQ(light_added(b.ground), glm::vec3(0.0f));

    // Sub kind 5 has to come last. All three pieces share one light grid and light_added sums
    // everything since the start, so its light would spoil the zero checks of the other two.
    MadeSlot five = slot_of(274, 5);
    b.run(five);
    EXPECT_FLOAT_EQ(five.position.z, 102.0f);
    EXPECT_FLOAT_EQ(five.angles.z, 20.0f);
    EXPECT_GT(light_added(b.ground).z, 0.0f);
}

TEST(FlashAndSpout, Steps) {
    Bench b;
    MadeSlot f = slot_of(288);
    f.life = 15;
    // The first call grows the scale by 1.2 and moves x back by the same amount, while the second
    // grows it by only 0.1. The height drops by 1.8 and then by 1.5.
    b.run(f);  // 1 -> 2.2: the quick start
    EXPECT_FLOAT_EQ(f.scale, 2.2f);
    EXPECT_FLOAT_EQ(f.position.x, 498.8f);
    EXPECT_EQ(f.brightness, 1.0f);
    b.run(f);
    EXPECT_FLOAT_EQ(f.scale, 2.3f);
    EXPECT_FLOAT_EQ(f.position.z, 100.0f - 1.8f - 1.5f);
    EXPECT_FLOAT_EQ(f.brightness, 0.5f);

    MadeSlot s = slot_of(311);
    s.point_a = {0.0f, 0.0f, 40.0f};
    s.fall = 100.0f;
    s.anim_speed = 0.3f;
    b.run(s);
    // The height is point_a.z plus the fall as it was before this call lowered it, 40 + 100, not
    // 40 + 80.
    EXPECT_FLOAT_EQ(s.position.z, 140.0f);
    EXPECT_FLOAT_EQ(s.fall, 80.0f);
    EXPECT_FLOAT_EQ(s.velocity.y, -9.7f);
    b.run(s);
    b.run(s);
    // Steps of 20 take the fall from 100 to 80 and then 60, where the third call leaves it.
    EXPECT_FLOAT_EQ(s.fall, 60.0f);  // never below 60
    // The flash shares this bench, so the 12 covers its two calls as well as the spout's three.
    EXPECT_EQ(b.particles().size(), 12u);
    EXPECT_EQ(b.particles()[0].type, 2305u);
}

// With an actor number that leads nowhere, the skull must skip its steering and smoke and merely
// coast by its velocity, from 500 to 504. Counting draws also catches random numbers used up
// before the actor was looked for.
TEST(HomingSkull, InertWithoutItsActor) {
    for (const bool sub_zero : {true, false}) {
        Bench b;
        b.pool.slots[0] = slot_of(312, sub_zero ? 0 : 1);
        b.pool.slots[0].actor = 3;  // actor_at finds nobody
        b.pool.slots[0].velocity = {0.0f, 4.0f, 0.0f};
        const std::uint32_t before = b.rng;
        b.tick();
        EXPECT_EQ(draws_between(before, b.rng), 1);  // only the glow
        EXPECT_FLOAT_EQ(b.pool.slots[0].position.y, 504.0f);
        EXPECT_TRUE(b.particles().empty());
    }
}

TEST(HomingSkull, KeepsItsHeightBand) {
    struct Case {
        bool ground;
        float z;
        std::int32_t life;
        float pitch;  // NAN: the turned pitch with its wobble
    };
    // Over ground at height 0, a skull at 50 is too low and gets −5, one at 600 is too high and
    // gets 5, and one at 200 steers freely. Without ground the pitch is 5 at either height.
    for (const Case c : {Case{false, 100.0f, 20, 5.0f}, Case{false, -5000.0f, 10, 5.0f},
                         Case{true, 50.0f, 20, -5.0f}, Case{true, 600.0f, 20, 5.0f},
                         Case{true, 200.0f, 20, NAN}}) {
        SCOPED_TRACE(testing::Message() << c.ground << " z " << c.z);
        Bench b;
        b.with_ground = c.ground;
        MadeSlot m = slot_of(312, 1, c.z);
        m.actor = 3;
        m.life = c.life;
        TickEnv e = b.env();
        // Bench::run builds its own environment, so a test that needs an actor to be found has to
        // set this up and call the behaviour directly.
        e.actor_at = [](std::uint16_t) { return std::optional<glm::vec4>({800, 500, 0, 0}); };
        bh::homing_skull(m, 0, {}, e, b.follow_ups, 1.0f);
        // The skull aims 200 above the actor's position, not at it.
        EXPECT_EQ(m.point_a, glm::vec3(800.0f, 500.0f, 200.0f));
        // NAN compares unequal even to itself, so it has to be recognised with isnan and can't go
        // through EXPECT_EQ.
        if (std::isnan(c.pitch)) {
            EXPECT_NE(m.angles.x, 5.0f);
            EXPECT_NE(m.angles.x, -5.0f);
        } else {
            EXPECT_EQ(m.angles.x, c.pitch);
            EXPECT_EQ(m.angles2.x, 0.0f);
        }
        const auto p = b.particles();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].type, 2002u);
        EXPECT_EQ(p[0].kind, 5u);
        EXPECT_FLOAT_EQ(p[0].scale, 1.2f);
    }
    // Its last ticks: it fades and rears up.
    Bench b;
    MadeSlot m = slot_of(312, 1);
    m.actor = 3;
    m.life = 9;
    TickEnv e = b.env();
    // With the 200 added to its height, this target is exactly where the skull already is, so
    // there is no distance left to home over.
    e.actor_at = [](std::uint16_t) { return std::optional<glm::vec4>({500, 500, -100, 0}); };
    bh::homing_skull(m, 0, {}, e, b.follow_ups, 1.0f);
    // At life 9 one call divides alpha by 1.1 and brightness by 1.2, both starting from 1.
    EXPECT_FLOAT_EQ(m.alpha, 0.909091f);
    EXPECT_FLOAT_EQ(m.brightness, 0.833333f);
}
