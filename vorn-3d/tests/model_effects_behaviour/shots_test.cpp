// The shot kinds: their light and sparks, the riding companion and the hit test.

#include "fixture.hpp"

#include <algorithm>

using namespace meb_test;

namespace {

// The position is flat because the hit test below leaves height out.
struct Actor {
    std::uint16_t key;
    glm::vec2 at;
};

// A `hits_actor` over a fixed list of actors, as the world scene answers it.
auto hits_among(std::vector<Actor> actors) {
    // The list is captured by value, since the callback is called after this function has
    // returned. A nonzero skip leaves out the actor whose key is skipped; with zero nobody is left
    // out. The comparison is strict, so an actor exactly on the radius is missed.
    return [actors](glm::vec3 p, std::uint16_t skip, std::uint16_t skipped, float radius) {
        return std::any_of(actors.begin(), actors.end(), [&](const Actor& a) {
            return !(skip != 0 && a.key == skipped) &&
                   glm::length(a.at - glm::vec2(p)) < radius;
        });
    };
}

// Hits whatever it is asked, so a shot that tests at all would end on its first tick.
bool always_hits(glm::vec3, std::uint16_t, std::uint16_t, float) {
    return true;
}

}  // namespace

// Each case runs through five kinds that share the same hit rule. The shot stands at 500, 500, so
// an actor at 590 is 90 away and hit, while one at 600 lies on the radius of 100 and is not. A
// piercing value of 1 skips the test, except with sub kind 99.
TEST(Shots, HitTest) {
    struct Case {
        std::optional<std::uint16_t> owner;
        std::vector<Actor> actors;
        std::uint8_t piercing;
        std::int32_t sub;
        bool hit;
    };
    const std::vector<Case> cases = {
        {5, {{5, {520, 500}}}, 0, 0, false},                    // its own shooter
        {std::nullopt, {{5, {520, 500}}}, 0, 0, true},          // no shooter: anyone
        {5, {{5, {520, 500}}, {6, {590, 500}}}, 0, 0, true},    // another actor
        {std::nullopt, {{5, {600, 500}}}, 0, 0, false},         // exactly 100 away
        {std::nullopt, {{5, {520, 500}}}, 1, 0, false},         // piercing
        {std::nullopt, {{5, {520, 500}}}, 1, 99, true},         // piercing 99 still tests
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        for (const std::uint16_t kind : {248, 277, 299, 313, 247}) {
            Bench b;
            MadeSlot m = slot_of(kind, c.sub);
            m.actor = c.owner;
            m.piercing = c.piercing;
            TickEnv e = b.env();
            e.hits_actor = hits_among(c.actors);
            bh::arrow_shot(m, 0, {}, e, b.follow_ups, 1.0f);
            EXPECT_EQ(m.alive == 0, c.hit) << kind;
        }
    }
    // A piercing shot spends one draw instead of testing.
    Bench b;
    MadeSlot m = slot_of(248);
    m.piercing = 1;
    // Counting draws matters because later effects read on from the same random sequence; one draw
    // more or less would change all that follows.
    const std::uint32_t before = b.rng;
    b.run(m);
    EXPECT_EQ(draws_between(before, b.rng), 1);
}

TEST(Shots, SomeNeverEndByHitting) {
    for (const std::uint16_t kind : {276, 290, 291}) {
        Bench b;
        MadeSlot m = slot_of(kind, 1);
        TickEnv e = b.env();
        e.hits_actor = always_hits;
        // A live parent is passed in because kind 290 ends with its parent, which would hide
        // whether the hit ended it.
        ParentView parent{1, {7, 8, 9}, {0, 0, 45}};
        bh::arrow_shot(m, 0, parent, e, b.follow_ups, 1.0f);
        EXPECT_EQ(m.alive, 1) << kind;
    }
    // Kind 302 with sub kind 1 or 3 does nothing at all.
    for (const std::int32_t sub : {1, 3}) {
        Bench b;
        MadeSlot m = slot_of(302, sub);
        TickEnv e = b.env();
        e.hits_actor = always_hits;
        const std::uint32_t before = b.rng;
        bh::arrow_shot(m, 0, {}, e, b.follow_ups, 1.0f);
        EXPECT_EQ(m.alive, 1);
        // An unchanged random state, no recorded calls and an unturned angle together show that
        // the tick returns before doing any work.
        EXPECT_EQ(b.rng, before);
        EXPECT_TRUE(b.fx.recording.calls.empty());
        EXPECT_EQ(m.angles.y, 0.0f);
    }
}

TEST(Shots, FireArrowLight) {
    struct Case {
        std::int32_t sub;
        std::optional<glm::vec3> fire;
    };
    for (const Case c : {Case{0, glm::vec3(0.8f, 0.5f, 0.2f)}, Case{3, std::nullopt},
                         Case{4, std::nullopt}, Case{5, glm::vec3(0.1f, 0.6f, 0.3f)}}) {
        SCOPED_TRACE(c.sub);
        Bench b;
        b.with_ground = true;
        MadeSlot m = slot_of(247, c.sub);
        b.run(m);
        const glm::vec3 l = light_added(b.ground);
        // The ratio of green to red is compared, not the amounts, so the strength of the light
        // does not matter. Orange gives 0.5 / 0.8 = 0.625, while the green fire of sub kind 5
        // would give 0.6 / 0.1 = 6 if it also coloured the light.
        EXPECT_NEAR(l.y / l.x, 0.5f / 0.8f, 1e-3f);  // always the orange light
        const auto made = b.particles();
        ASSERT_EQ(made.size(), c.fire ? 1u : 0u);
        if (c.fire) {
            EXPECT_EQ(made[0].type, 2002u);
            EXPECT_EQ(made[0].colour, *c.fire);
        }
    }
}

TEST(Shots, WithoutActorsTheyEndByLife) {
    for (const std::uint16_t kind : {247, 248, 253, 254, 255, 275, 277, 278, 299, 302, 313}) {
        Bench b;
        b.pool.slots[0] = slot_of(kind);
        // A life of 6 lasts six ticks: the shot is still there after five and gone after the
        // sixth. The kind is checked too, so that another effect in the same slot cannot pass for
        // the shot.
        b.pool.slots[0].life = 6;
        for (int t = 0; t < 5; ++t)
            b.tick();
        EXPECT_EQ(b.pool.slots[0].alive, 1) << kind;
        EXPECT_EQ(b.pool.slots[0].kind, kind);
        b.tick();
        EXPECT_EQ(b.pool.slots[0].alive, 0) << kind;
    }
}

TEST(Shots, PiercingBoltAndItsRider) {
    Bench b;
    b.pool.slots[0] = slot_of(276, 1);
    // A tick runs the effect at its present life and then takes one off, so the first tick is life
    // 31 and the second life 30, where the bolt starts to pierce. Seventeen more cover lives 29 to
    // 13, and the last of them sends out the rider.
    b.pool.slots[0].life = 31;
    b.tick();
    EXPECT_EQ(b.pool.slots[0].piercing, 0);
    b.tick();  // life 30
    EXPECT_EQ(b.pool.slots[0].piercing, 1);
    for (int t = 0; t < 17; ++t)  // down to life 13
        b.tick();
    ASSERT_EQ(b.pool.slots[1].kind, 290);
    EXPECT_EQ(b.pool.slots[1].parent, 0u);
    b.tick();
    EXPECT_EQ(b.pool.slots[1].position, b.pool.slots[0].position);  // rides on the bolt
    // The bolt is ended by hand, so the rider can only learn of it by looking at its parent on the
    // next tick.
    b.pool.slots[0].alive = 0;
    b.tick();
    EXPECT_EQ(b.pool.slots[1].alive, 0);  // and ends with it

    // Sub kind 0 sends out no rider and never pierces.
    Bench plain;
    plain.pool.slots[0] = slot_of(276, 0);
    plain.pool.slots[0].life = 31;
    // Twenty ticks cover lives 31 to 12, past both life 30 and life 13, where sub kind 1 would
    // have acted.
    for (int t = 0; t < 20; ++t)
        plain.tick();
    EXPECT_EQ(plain.pool.live(), 1u);
    EXPECT_EQ(plain.pool.slots[0].piercing, 0);
}

TEST(Shots, RiderWithLightning) {
    Bench b;
    MadeSlot m = slot_of(290, 1);
    m.fall = 10.0f;
    // The view holds whether the parent is alive, its position and its angles. The rider takes
    // over the last two, but first keeps its old position in point_a, which gives the lightning
    // two ends.
    const ParentView parent{1, {7, 8, 9}, {0, 0, 45}};
    TickEnv e = b.env();
    bh::arrow_shot(m, 0, parent, e, b.follow_ups, 1.0f);
    EXPECT_EQ(m.position, glm::vec3(7, 8, 9));
    EXPECT_EQ(m.point_a, glm::vec3(500, 500, 100));
    EXPECT_EQ(m.fall, 100.0f);
    EXPECT_EQ(m.angles, glm::vec3(0, 0, 45));
    // The angles are the parent's, with the new fall of 100 put in as y.
    EXPECT_EQ(m.angles2, glm::vec3(0, 100, 45));
    const auto joints = b.joints();
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_EQ(joints[0].bitmap, 2061u);
    EXPECT_EQ(joints[0].sub_kind, 3u);
    const auto sprites = b.fx.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 1u);
    // The scale varies within a range, so both ends are checked, with a small margin for rounding.
    EXPECT_GE(sprites[0].scale, 1.6f - 1e-5f);
    EXPECT_LE(sprites[0].scale, 3.0f + 1e-5f);
}

TEST(Shots, FireShotLandsAndBursts) {
    Bench b;
    b.with_ground = true;
    // The shot starts half a unit under flat terrain, so this tick must lift it to height 0.
    // Landing also cuts the forward speed to 0.4 of itself, from 10 to 4.
    MadeSlot m = slot_of(254, 0, -0.5f);
    m.velocity = {0, 10, 0};
    m.life = 2;
    b.run(m);
    EXPECT_EQ(m.position.z, 0.0f);
    EXPECT_FLOAT_EQ(m.fall, 0.4f);
    EXPECT_FLOAT_EQ(m.velocity.y, 4.0f);
    EXPECT_TRUE(b.fx.recording.of<rec::Burst>().empty());
    EXPECT_EQ(b.particles().size(), 4u);  // the smoke puff
    // The burst belongs to the last tick of life, not to the landing: at life 2 the shot lay on
    // the ground and made only smoke.
    m.life = 1;
    b.run(m);
    EXPECT_EQ(b.fx.recording.of<rec::Burst>().size(), 1u);
}
