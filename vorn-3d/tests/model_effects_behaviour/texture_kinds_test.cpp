// The texture-kind effects and the sprite line of kinds 2017 and 2018.

#include "fixture.hpp"

using namespace meb_test;

namespace {

// Key 9 is found 50 along x from the effect; another key stands for an actor that cannot be found.
std::optional<glm::vec4> actor_near(std::uint16_t key) {
    if (key != 9)
        return std::nullopt;
    return glm::vec4(550.0f, 500.0f, 0.0f, 0.0f);
}

}  // namespace

TEST(TextureKinds, SeekingLightReachesOnlyAnActor) {
    Bench b;
    b.pool.slots[0] = slot_of(1987);
    // The pool takes one life a tick, so a life of 10 outlasts nine ticks and ends on the tenth.
    b.pool.slots[0].life = 10;
    for (int t = 0; t < 9; ++t)
        b.tick();
    EXPECT_EQ(b.pool.slots[0].alive, 1);  // no actor: its full life
    b.tick();
    EXPECT_EQ(b.pool.slots[0].alive, 0);

    for (const std::uint16_t key : {9, 4}) {
        Bench a;
        MadeSlot m = slot_of(1987, 1);
        m.actor = key;
        m.life = 10;
        TickEnv e = a.env();
        e.actor_at = actor_near;
        bh::texture_kind(m, 0, {}, e, a.follow_ups, 1.0f);
        // Reaching the actor cuts the life to 1, so the light ends with that tick, and adds a
        // third particle. With key 4 the life stays at 10, as a direct call does not count it
        // down.
        EXPECT_EQ(m.life, key == 9 ? 1 : 10);
        const auto made = a.particles();
        ASSERT_EQ(made.size(), key == 9 ? 3u : 2u);
        EXPECT_EQ(made[0].colour, glm::vec3(1.0f, 0.7f, 0.2f));
    }
}

TEST(TextureKinds, LightningBurstOnLifeFourAndTwo) {
    for (std::int32_t life = 1; life <= 10; ++life) {
        Bench b;
        MadeSlot m = slot_of(2062);
        m.life = life;
        b.run(m);
        const auto joints = b.joints();
        // The burst comes only at these two lives. Its scale and place vary within ranges, 50 up
        // to but not including 60, and at most 32 to either side.
        EXPECT_EQ(joints.size(), life == 4 || life == 2 ? 1u : 0u) << life;
        for (const rec::Joint& j : joints) {
            EXPECT_EQ(j.sub_kind, 5u);
            EXPECT_GE(j.scale, 50.0f);
            EXPECT_LT(j.scale, 60.0f);
            EXPECT_LE(std::abs(j.position.x - 500.0f), 32.0f);
        }
    }
}

// Every second life from 10 down turns the offset by another 72 degrees, so five pairs close a
// full circle of 360. The first pair, at 72 degrees, lies near 904.9, 1030.9 around the point at
// 1000, 1000.
TEST(TextureKinds, StarPairsTurnSeventyTwoDegrees) {
    Bench b;
    MadeSlot m = slot_of(2069, 1);
    m.velocity = {0.0f, 100.0f, 0.0f};
    m.point_a = {1000.0f, 1000.0f, 0.0f};
    for (m.life = 12; m.life >= 1; --m.life)
        b.run(m, 6);
    const auto joints = b.joints();
    ASSERT_EQ(joints.size(), 10u);  // lives 10, 8, 6, 4, 2
    for (std::size_t i = 0; i < joints.size(); i += 2) {
        EXPECT_EQ(joints[i].position, joints[i + 1].position);
        EXPECT_EQ(joints[i].owner, vorn_3d::effects::joints::Owner::made(6));
        EXPECT_EQ(joints[i].angles, glm::vec3(90.0f, 0.0f, 0.0f));
        const float turn = 72.0f * static_cast<float>(i / 2 + 1) * 0.0174533f;
        EXPECT_NEAR(joints[i].position.x, 1000.0f - 100.0f * std::sin(turn), 1e-2f);
        EXPECT_NEAR(joints[i].position.y, 1000.0f + 100.0f * std::cos(turn), 1e-2f);
        EXPECT_EQ(joints[i].position.z, 100.0f);
    }
    EXPECT_FLOAT_EQ(m.angles2.z, 360.0f);
}

TEST(TextureKinds, CraterRange) {
    struct Case {
        float radius;
        bool darkens;
    };
    // The radius is read from point_a.x. The ground darkens from 2.0 on, 1.9 is still too small,
    // and a hugely negative radius must also leave it alone.
    for (const Case c : {Case{0.5f, false}, Case{1.0f, false}, Case{1.9f, false},
                         Case{2.0f, true}, Case{4.0f, true}, Case{-1e9f, false}}) {
        Bench b;
        b.with_ground = true;
        MadeSlot m = slot_of(2095);
        m.life = 5;
        m.point_a.x = c.radius;
        b.run(m);
        EXPECT_EQ(light_added(b.ground).x < 0.0f, c.darkens) << c.radius;
        // The effect's own light is the same for all radii, so a small crater skips only the
        // darkening.
        EXPECT_FLOAT_EQ(m.light.x, 0.5f);
    }
}

TEST(TextureKinds, FallingSparkEndsWhenFast) {
    Bench b;
    MadeSlot m = slot_of(1957, 0);
    // The fall speed starts just short of the limit. The first run leaves it under and renews the
    // life to 1000; the second passes it and sets the life to 0. Speed, not age, therefore ends
    // the spark.
    m.velocity = {1.0f, 0.0f, -1.985f};
    b.run(m);
    EXPECT_EQ(m.life, 1000);
    EXPECT_FLOAT_EQ(m.position.x, 501.0f);
    b.run(m);
    EXPECT_EQ(m.life, 0);
    EXPECT_EQ(b.particles().size(), 2u);
}

TEST(TextureKinds, GatheringSparksFlyIn) {
    Bench b;
    MadeSlot m = slot_of(2074, 0);
    // An uncommon life, so that finding 7 in the particles' countdown shows it was taken from the
    // effect.
    m.life = 7;
    b.run(m);
    const auto made = b.particles();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(b.fx.recording.of<rec::Sprite>().size(), 3u);
    // The live particles fly into the effect within ten ticks and last its life.
    int flying = 0;
    // The recording shows what was asked for, while this store holds the particles themselves with
    // their countdown. Unused entries and other types are skipped, and the count afterwards makes
    // sure the loop met all three.
    for (const auto& p : b.fx.particles) {
        if (p.live == 0 || p.type != 1983)
            continue;
        ++flying;
        EXPECT_EQ(p.countdown, 7);
    }
    EXPECT_EQ(flying, 3);
}

// Sprite number i stands at the position plus i times the velocity, so the twentieth is 19 steps
// out, at x 690 and z 119. Sub kind 2 draws nothing.
TEST(SpriteLine, SubKinds) {
    for (const std::int32_t sub : {0, 1, 2}) {
        SCOPED_TRACE(sub);
        Bench b;
        MadeSlot m = slot_of(2017, sub);
        m.velocity = {10.0f, 0.0f, 1.0f};
        m.angles.z = 5.0f;
        sprite_line(m, b.fx);
        const auto sprites = b.fx.recording.of<rec::Sprite>();
        ASSERT_EQ(sprites.size(), sub == 2 ? 0u : 20u);
        // With no sprites, the indexed checks below would read past the end.
        if (sub == 2)
            continue;
        EXPECT_EQ(sprites[0].position, m.position);
        EXPECT_EQ(sprites[19].position, m.position + 19.0f * m.velocity);
        EXPECT_EQ(sprites[0].bitmap, sub == 0 ? 1983u : 2003u);
        if (sub == 1) {
            // The angle falls by 0.1 before each sprite is drawn: the first has 4.9, the twentieth
            // 5.0 - 2.0 = 3.0. The last value stays in the slot, so the next call turns on from
            // there.
            EXPECT_FLOAT_EQ(sprites[0].rotation, 4.9f);
            EXPECT_FLOAT_EQ(sprites[19].rotation, 3.0f);
            EXPECT_FLOAT_EQ(m.angles.z, 3.0f);
            EXPECT_EQ(m.light, glm::vec3(0.2f, 0.0f, 0.0f));
        }
    }
}
