// Lasers, energy bolts, the ring, the strike and the auras ticked against a fake scene.
#include "fixture.hpp"

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace rec = fx::recording;
using fx::joints::MadeView;

TEST(JointLasers, HomingLaserRisesTwentyOneTicksThenHomes) {
    Scene s;
    auto& j = s.at(s.make(2065, 0, {0, 0, 0}, {0, 5000, 0}, {0, 0, 0}));
    // The rise is linear at 6 units and 10 degrees a tick, so tick 21 ends at height 126 and angle
    // 210, still at speed 3. The jump to speed 8 on tick 22 marks the switch to homing.
    for (int t = 1; t <= 21; ++t) {
        s.tick();
        EXPECT_FLOAT_EQ(j.position.z, 6.0f * float(t));
        EXPECT_FLOAT_EQ(j.angles.z, 10.0f * float(t));
        EXPECT_EQ(j.speed, 3.0f);
    }
    s.tick();
    EXPECT_EQ(j.speed, 8.0f);
    // It leaves a small flash each tick.
    std::size_t flashes = 0;
    // The whole pool is searched because a flash can land in any slot. At least one is asked for,
    // not 22, since these flashes are short-lived and earlier ones may have ended.
    for (const auto& p : s.fx.particles)
        flashes += p.live && p.type == 1998 && p.kind == 0 ? 1 : 0;
    EXPECT_GE(flashes, 1u);
}

TEST(JointLasers, LaserArrivalLeavesAFlashAndSound35) {
    Scene s;
    auto& j = s.at(s.make(2065, 0, {0, 0, 0}, {0, 0, 0}));
    j.life = 99;
    j.colour = {0.1f, 0.2f, 0.3f};
    // The world entry is set after the joint is made, so the laser learns of the height from its
    // owner during the tick: −100 + 120 = 20, close enough to arrive at once.
    s.world.actors[4] = {0, 0, -100};
    j.owner = Owner::actor(4);  // target 120 above the actor: 20 above the laser
    s.tick();
    EXPECT_FALSE(j.alive);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{35});
    const auto& p = s.fx.particles[0];
    EXPECT_EQ(p.live, 1);
    EXPECT_EQ(p.type, 1998u);
    EXPECT_EQ(p.drawn, 1998u);
    EXPECT_EQ(p.kind, 1u);
    EXPECT_EQ(p.life, 10);
    EXPECT_EQ(p.scale, 0.0f);
    // The arrival flash takes the laser's colour plus 0.5 in each channel, so 0.1, 0.2, 0.3
    // becomes 0.6, 0.7, 0.8. It sits in slot 0, ahead of the tick's own flash in slot 1.
    EXPECT_NEAR(glm::length(p.colour - glm::vec3(0.6f, 0.7f, 0.8f)), 0.0f, 1e-6f);
    EXPECT_EQ(p.origin, p.position);
    EXPECT_EQ(s.fx.particles[1].kind, 0u);  // the tick's own flash
    EXPECT_EQ(s.fx.particles[1].life, 2);
}

TEST(JointLasers, GluedBeamsEndAtOnceWithTheirOwner) {
    Scene s;
    MadeView m;
    m.point_b = {1, 2, 3};
    m.point_c = {4, 5, 6};
    s.world.made[1] = m;
    auto& b = s.at(s.make(2065, 10, {}, {}, {}, Owner::made(1)));
    auto& c = s.at(s.make(2065, 11, {}, {}, {}, Owner::made(1)));
    // Slot 2 has no entry in world.made, so this beam names an owner that cannot be found. The
    // next one names no owner at all, and both must end.
    auto& gone = s.at(s.make(2065, 10, {}, {}, {}, Owner::made(2)));
    auto& none = s.at(s.make(2065, 5, {}, {}, {}, Owner::none()));
    const std::int32_t life = gone.life;
    s.tick();
    EXPECT_EQ(b.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(c.position, glm::vec3(4, 5, 6));
    // The glued beams do go through the common step, which adds one section to the trail. The beam
    // without its effect keeps its life and its empty trail, which shows that it left before that
    // step.
    EXPECT_EQ(b.trail_used, 1);
    EXPECT_FALSE(gone.alive);
    EXPECT_EQ(gone.life, life);  // no common step
    EXPECT_EQ(gone.trail_used, 0);
    EXPECT_FALSE(none.alive);
}

TEST(JointLasers, RingShrinksWithItsOwnerAndEndsAtTick51) {
    Scene s;
    s.world.actors[2] = {100, 100, 0};
    auto& j = s.at(s.make(2066, 9, {}, {100, 100, 0}, {}, Owner::actor(2)));
    for (int t = 0; t < 5; ++t)
        s.tick();
    // Taken before the actor moves, because the next tick pushes section 0 down to section 1,
    // where it is compared.
    const auto before = j.trail[0].corners[1];
    s.world.actors[2] = {130, 100, 0};
    s.tick();
    // Section 1 is the old section 0, carried 30 along x.
    EXPECT_NEAR(j.trail[1].corners[1].x, before.x + 30.0f, 1e-3f);
    EXPECT_EQ(j.target, glm::vec3(130, 100, 0));
    // Five ticks and the moving one have already run. The limit of 100 keeps the loop from hanging
    // if the ring fails to end.
    int ticks = 6;
    while (j.alive && ticks < 100) {
        s.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 51);
}

TEST(JointLasers, EnergyBoltsColourWithAge) {
    Scene s;
    s.fx.recording.on = true;
    auto& j = s.at(s.make(2066, 3, {}, {0, 300, 0}));
    s.tick();
    EXPECT_FLOAT_EQ(j.colour.r, 0.0f);
    s.tick();
    EXPECT_FLOAT_EQ(j.colour.r, 0.1f);
    EXPECT_FLOAT_EQ(j.colour.b, 0.04f);
    EXPECT_EQ(j.speed, 8.0f);
    // There is no limit on this loop, so it relies on the bolt ending by itself. Recording was on
    // from the start, so the single sprite below is the count for the bolt's whole life.
    while (j.alive)
        s.tick();
    const auto sprites = s.fx.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 1u);  // at life 1, on the target
    EXPECT_EQ(sprites[0].position, glm::vec3(0, 300, 0));
}

TEST(JointLasers, StrikeLaysThirtySectionsOnItsFirstTick) {
    Scene s;
    auto& j = s.at(s.make(2292, 0, {0, 0, 0}, {}, {0, 0, 90}));
    s.tick();
    // The index of the last of thirty sections, since trail_used counts from 0.
    EXPECT_EQ(j.trail_used, 29);
    // Pitch −90 turns local z into the ground plane: 30 steps of 20 against it.
    EXPECT_NEAR(std::hypot(j.position.x, j.position.y), 600.0f, 1e-2f);
    EXPECT_EQ(j.speed, 18.0f);
    const auto p = j.position;
    // The strike is laid once: although its speed is 18, a second tick leaves the head where the
    // first put it.
    s.tick();
    EXPECT_EQ(j.position, p);
}

TEST(JointLasers, FlaggedAuraLivesWhileTheFlagHolds) {
    Scene s;
    s.world.actors[3] = {0, 0, 0};
    // With flag value 8 the life is set back to 99 on each tick, so it never counts down. Value 1
    // does not satisfy sub kind 4, and the aura ends with its life at 0 although its actor is
    // still there.
    s.world.flags[3] = 8;
    auto& j = s.at(s.make(300, 4, {}, {}, {}, Owner::actor(3)));
    for (int t = 0; t < 5; ++t) {
        s.tick();
        EXPECT_EQ(j.life, 99);
    }
    s.world.flags[3] = 1;
    s.tick();
    EXPECT_FALSE(j.alive);
    EXPECT_EQ(j.life, 0);

    // Sub kind 0 needs only the actor.
    auto& plain = s.at(s.make(300, 0, {}, {}, {}, Owner::actor(3)));
    s.tick();
    EXPECT_TRUE(plain.alive);
    s.world.actors.clear();
    s.tick();
    EXPECT_FALSE(plain.alive);
}

TEST(JointLasers, AuraKeepsItsShapeOnAWalkingActor) {
    Scene s;
    s.world.actors[3] = {1000, 1000, 0};
    auto& j = s.at(s.make(300, 0, {}, {}, {}, Owner::actor(3)));
    for (int t = 0; t < 10; ++t)
        s.tick();
    EXPECT_EQ(j.target, glm::vec3(1000, 1000, 10));
    // A full copy of the trail, because the next tick both shifts the sections and carries them
    // along with the actor.
    const auto before = j.trail;
    // The head wanders within 80 across and 120 up and down of 110 above the target.
    EXPECT_LE(std::hypot(j.position.x - 1000, j.position.y - 1000), 80.0f + 1e-3f);
    s.world.actors[3] = {1040, 1000, 5};  // one walking step
    s.tick();
    // Compares nine pairs, old section 0 with new section 1 up to old 8 with new 9. New section 0
    // is the fresh head and has nothing older to match.
    for (int i = 0; i + 1 < 10; ++i)
        for (int c = 0; c < 4; ++c) {
            // The actor goes from (1000, 1000, 0) to (1040, 1000, 5), so old corners must move by
            // exactly that step and the aura does not smear behind it.
            const glm::vec3 want = before[i].corners[c] + glm::vec3(40, 0, 5);
            EXPECT_NEAR(glm::length(j.trail[i + 1].corners[c] - want), 0.0f, 1e-3f) << i;
        }
}

TEST(JointLasers, AuraSparkFliesToTheSecondPoint) {
    Scene s;
    s.world.actors[3] = {0, 0, 0};
    s.world.points[3] = {500, 0, 0};
    auto& j = s.at(s.make(300, 2, {}, {0, 0, 0}, {}, Owner::actor(3)));
    j.life = 5;  // f = 0: all the way at the point
    s.tick();
    EXPECT_EQ(j.position, glm::vec3(500, 0, 0));
    EXPECT_EQ(j.scale, 15.0f);
    // Losing the second point is not the same as losing the actor: the spark lets go of its owner
    // and lives on.
    s.world.points.clear();
    s.tick();
    EXPECT_EQ(j.owner.tag, fx::joints::OWNER_NONE);
    EXPECT_TRUE(j.alive);
}
