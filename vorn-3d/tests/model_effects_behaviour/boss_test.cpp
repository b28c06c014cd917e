// The boss's body pieces, its vanishing form and the summoning marker.

#include "fixture.hpp"
#include "terrain/water.hpp"

#include <algorithm>

using namespace meb_test;

namespace {

// Looks through every grid in w.ripple for a cell that isn't zero. Either sign counts, since a
// disturbance may push the surface down as well as up.
bool rippled(const vorn_3d::water::Water& w) {
    return std::any_of(w.ripple.begin(), w.ripple.end(), [](const auto& g) {
        return std::any_of(g.begin(), g.end(), [](std::int32_t v) { return v != 0; });
    });
}

// The cast turns count_if's signed result into the unsigned type that the case tables and the 1u
// literals compare against.
std::size_t count_of(const std::vector<rec::Particle>& made, std::uint32_t type) {
    return static_cast<std::size_t>(std::count_if(
        made.begin(), made.end(), [type](const rec::Particle& p) { return p.type == type; }));
}

}  // namespace

// The cases fit a limit of 470 − 5 × counter, with the piece dropping only while its life is below
// it. Counter 93 gives 5, so life 5 holds and life 4 drops; counter 0 gives 470, so 469 drops.
// Counter 94 gives 0, which life 0 is not below. Counter 200 gives −530, so the limit must be
// worked out signed: an unsigned wrap would drop that piece.
TEST(BossPieces, HoldLimit) {
    struct Case {
        std::uint8_t counter;
        std::int32_t life;
        bool drops;
    };
    for (const Case c : {Case{94, 1, false}, Case{94, 0, false}, Case{200, 1, false},
                         Case{93, 5, false}, Case{93, 4, true}, Case{0, 469, true}}) {
        // The int() matters because a std::uint8_t streams as a character, which would make the
        // trace unreadable.
        SCOPED_TRACE(testing::Message() << int(c.counter) << " life " << c.life);
        Bench b;
        MadeSlot m = slot_of(316, 2, 800.0f);
        m.counter = c.counter;
        m.life = c.life;
        TickEnv e = b.env();
        bh::boss_piece(m, false, 0, e, b.follow_ups);
        EXPECT_EQ(m.velocity.z, c.drops ? -6.0f : 0.0f);
        if (c.drops) {
            // The sideways speed may be either value for a dropping piece, so both are accepted
            // and no particular random draw is pinned.
            EXPECT_TRUE(m.velocity.x == 0.0f || m.velocity.x == -2.0f);
        }
    }
}

// A fall speed of −6 marks a piece that has not landed yet, and landing slows it to −3. That speed
// is what stops a second splash: the third case has water below but already falls at −3, so it
// makes neither spray nor ripple. Spray does not depend on water; only the ripple does.
TEST(BossPieces, SplashOnlyOnTheFirstLanding) {
    struct Case {
        bool water;
        float vz;  // −3: landed before
        std::size_t spray;
        bool ripple;
    };
    for (const Case c : {Case{true, -6.0f, 100, true}, Case{false, -6.0f, 100, false},
                         Case{true, -3.0f, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.water << " " << c.vz);
        Bench b;
        vorn_3d::water::Water water;
        MadeSlot m = slot_of(318, 3, 340.0f);
        m.life = 50;
        m.velocity = {0.0f, 0.0f, c.vz};
        TickEnv e = b.env();
        // Without water the environment carries a null pointer, so the behaviour has to check it
        // before rippling. The local water then stays flat, which the ripple check confirms.
        e.water = c.water ? &water : nullptr;
        bh::boss_piece(m, false, 0, e, b.follow_ups);
        const auto made = b.particles();
        EXPECT_EQ(count_of(made, 2305), c.spray);
        // One particle of this type comes on every call, landed before or not, unlike the spray of
        // 100.
        EXPECT_EQ(count_of(made, 2048), 1u);
        EXPECT_EQ(rippled(water), c.ripple);
        EXPECT_EQ(m.velocity, glm::vec3(0.0f, 0.0f, -3.0f));
        EXPECT_FLOAT_EQ(m.alpha, 0.9f);
        EXPECT_LT(m.angles.x, 0.0f);  // starts rocking down
        for (const rec::Particle& p : made) {
            if (p.type == 2305) {
                // The spray starts 30 below the piece's own height of 340.
                EXPECT_EQ(p.position.z, 310.0f);
                EXPECT_LE(glm::length(glm::vec2(p.position) - glm::vec2(500.0f)), 60.0f);
                EXPECT_EQ(p.colour, glm::vec3(0.3f));
            }
        }
    }
    // Rocking turns over at −30.
    Bench b;
    MadeSlot m = slot_of(318, 3, 340.0f);
    m.life = 50;
    m.velocity = {0.0f, 0.0f, -3.0f};
    m.angles.x = -30.0f;
    TickEnv e = b.env();
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    // At the limit only the direction in angles2.x changes; the angle stays at −30 for this call.
    EXPECT_EQ(m.angles2.x, 1.0f);
    EXPECT_EQ(m.angles.x, -30.0f);
}

// Sub kind 4 waits while its life is 140 or more, with its animation held at frame 0 and full
// alpha. From 139 it falls at 3.5 and loses 0.01 alpha in the call, until it reaches the height in
// point_a.z.
TEST(BossPieces, WaitingSubKinds) {
    Bench b;
    MadeSlot four = slot_of(314, 4);
    four.life = 140;
    four.anim.frame = 3.0f;
    TickEnv e = b.env();
    bh::boss_piece(four, false, 0, e, b.follow_ups);
    EXPECT_EQ(four.anim.frame, 0.0f);
    EXPECT_EQ(four.alpha, 1.0f);
    four.life = 139;
    four.point_a.z = 50.0f;
    bh::boss_piece(four, false, 0, e, b.follow_ups);
    EXPECT_FLOAT_EQ(four.velocity.z, -3.5f);
    EXPECT_FLOAT_EQ(four.alpha, 0.99f);
    // The piece is put exactly on its stopping height of 50, where the whole velocity must be
    // cleared, not just the fall.
    four.position.z = 50.0f;
    bh::boss_piece(four, false, 0, e, b.follow_ups);
    EXPECT_EQ(four.velocity, glm::vec3(0.0f));
}

TEST(VanishingForm, HeldThenDriftsThenRises) {
    Bench b;
    MadeSlot m = slot_of(324);
    m.parent = 3;
    m.anim.frame = 2.0f;
    TickEnv e = b.env();
    e.hero = {0.0f, 0.0f, 0.0f};
    // With the second argument true the form is held at frame 0. It keeps its parent while the
    // third argument is 0 and lets go of it when that is 4.
    bh::boss_piece(m, true, 0, e, b.follow_ups);
    EXPECT_EQ(m.anim.frame, 0.0f);
    EXPECT_TRUE(m.parent);
    bh::boss_piece(m, true, 4, e, b.follow_ups);
    EXPECT_FALSE(m.parent);

    // Drifts to (300, −300) with steps growing with its counter, which wraps; a heading step
    // of 76.5 would pass 45, so the heading stays.
    m.counter = 254;
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    EXPECT_EQ(m.counter, 255);
    EXPECT_FLOAT_EQ(m.angles.z, 0.0f);
    EXPECT_FLOAT_EQ(m.position.x, 500.0f - 255 * 0.2f);
    EXPECT_FLOAT_EQ(m.position.y, 500.0f - 255 * 0.2f);
    const glm::vec3 at = m.position;
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    EXPECT_EQ(m.counter, 0);
    EXPECT_EQ(m.position, at);  // a step of 0
    // Stops the test here if the count is wrong, since the next lines index into the vector.
    ASSERT_EQ(b.follow_ups.size(), 2u);
    EXPECT_EQ(b.follow_ups[0].kind, 212);
    EXPECT_EQ(b.follow_ups[0].light, glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(m.scale, 1.04f);
    EXPECT_LE(b.shake, -0.1f + 1e-6f);

    // Once the animation is done each call raises param and lifts the form by param × 0.8, so two
    // calls add 0.8 and then 1.6.
    m.anim_done = 1;
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    EXPECT_EQ(m.param, 2);
    EXPECT_FLOAT_EQ(m.position.z, 100.0f + 0.8f + 1.6f);
    // The recording is never cleared, so this counts over every call made in the test.
    EXPECT_EQ(count_of(b.particles(), 2027), 6u);
}

TEST(VanishingForm, StepsGrowUnlessTheyWouldPassTheTarget) {
    // Step n × 0.3 on the heading (target 45), n × 0.2 on x and y (targets hero x + 300 and
    // hero y − 300): from below a step that would pass leaves the value; from above it shrinks
    // by the whole step, even past the target.
    struct Case {
        std::uint8_t counter;  // n − 1
        float heading, x, y;
        float want_heading, want_x, want_y;
    };
    // In the second case n is 50, so the steps are 15 and 10. Heading 40 + 15 passes 45 and stays;
    // x 290 + 10 lands exactly on 300 and is allowed; y −305 + 10 passes −300 and stays. In the
    // last case n is 20, and 47 − 6 = 41 overshoots downwards.
    for (const Case c : {Case{9, 40.0f, 290.0f, -310.0f, 43.0f, 292.0f, -308.0f},
                         Case{49, 40.0f, 290.0f, -305.0f, 40.0f, 300.0f, -305.0f},
                         Case{19, 44.0f, 299.0f, -301.0f, 44.0f, 299.0f, -301.0f},
                         Case{19, 47.0f, 302.0f, -298.0f, 41.0f, 298.0f, -302.0f}}) {
        SCOPED_TRACE(testing::Message() << int(c.counter) << " " << c.heading);
        Bench b;
        MadeSlot m = slot_of(324);
        m.counter = c.counter;
        m.angles.z = c.heading;
        // The table holds positions relative to the hero, so a behaviour that aimed at fixed world
        // points would fail here.
        m.position.x = c.x + 1000.0f;
        m.position.y = c.y + 2000.0f;
        TickEnv e = b.env();
        e.hero = {1000.0f, 2000.0f, 0.0f};
        bh::boss_piece(m, false, 0, e, b.follow_ups);
        EXPECT_FLOAT_EQ(m.angles.z, c.want_heading);
        EXPECT_FLOAT_EQ(m.position.x, c.want_x + 1000.0f);
        EXPECT_FLOAT_EQ(m.position.y, c.want_y + 2000.0f);
    }
}

TEST(SummoningMarker, SendsItsCreatures) {
    struct Case {
        std::int32_t sub;
        std::int16_t param;
        std::int32_t life;
        std::size_t specs;
        std::uint16_t kind;
    };
    // Sub kind 0 sends ten creatures at life 30 and none at 29. Sub kind 1 sends twenty at life
    // 30, and one more in the cases with param 6 and 9 but not with 0 or 10, which makes 21 for
    // param 6 at life 30. Where nothing is sent the kind of 0 is never compared.
    for (const Case c : {Case{0, 0, 30, 10, 323}, Case{0, 0, 29, 0, 0}, Case{1, 0, 30, 20, 322},
                         Case{1, 6, 30, 21, 322}, Case{1, 9, 12, 1, 322}, Case{1, 10, 12, 0, 0},
                         Case{3, 0, 30, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.sub << " " << c.param << " " << c.life);
        Bench b;
        MadeSlot m = slot_of(325, c.sub);
        m.param = c.param;
        m.life = c.life;
        b.run(m);
        ASSERT_EQ(b.follow_ups.size(), c.specs);
        for (const Made& s : b.follow_ups) {
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(s.param, -1);
        }
        // Sub kind 1 counts its calls in param, even on those that send nothing.
        if (c.sub == 1) {
            EXPECT_EQ(m.param, c.param + 1);
        }
    }
    // Sub kind 2 raises its flag near its end.
    Bench b;
    MadeSlot m = slot_of(325, 2);
    // Life 10 is the last value that leaves the flag down; 9 raises it.
    m.life = 10;
    TickEnv e = b.env();
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    EXPECT_EQ(m.param, 0);
    m.life = 9;
    bh::boss_piece(m, false, 0, e, b.follow_ups);
    EXPECT_EQ(m.param, 1);
}
