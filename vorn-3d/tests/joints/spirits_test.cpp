// Spirits, flares and sparks ticked against a fake scene: orbiting and rising flares, the
// swirls around model effects, the carried list, and the wisp's model effect requests.
#include "fixture.hpp"

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace rec = fx::recording;
using fx::joints::Carried;
using fx::joints::MadeView;

TEST(JointSpirits, OrbitingFlareStopsWhenItsActorStrikes) {
    for (const float scale : {20.0f, 40.0f}) {
        Scene s;
        s.world.actors[9] = {0, 0, 0};
        auto& j = s.at(s.make(2056, 0, {0, 0, 0}, {500, 500, 0}, {}, Owner::actor(9), scale));
        s.tick();
        EXPECT_EQ(j.trail_used, 1);
        // On a ring of radius `speed` around the target.
        EXPECT_NEAR(std::hypot(j.position.x - 500, j.position.y - 500), 40.0f, 1e-3f);
        // Set after one ordinary tick, so the flare is already orbiting when action 57 appears. At
        // scale 20 this turns it into sub kind 1; at scale 40 it goes on orbiting.
        s.world.actions[9] = 57;
        s.tick();
        if (scale == 20.0f) {
            EXPECT_EQ(j.sub_kind, 1u);
            EXPECT_FALSE(j.auto_trail);
            EXPECT_LE(j.life, 10);
            const auto held = j.position;
            // The strike cut the life to 10 at most, so ten more ticks are enough to end it.
            for (int t = 0; t < 10; ++t)
                s.tick();
            EXPECT_FALSE(j.alive);
            // With auto_trail off the trail stays as it was, while the larger flare below has
            // gained its second section.
            EXPECT_EQ(j.trail_used, 1);
            EXPECT_EQ(j.position, held);  // sub kind 1 does not move forward
        } else {
            EXPECT_EQ(j.sub_kind, 0u);
            EXPECT_EQ(j.trail_used, 2);
        }
    }
}

TEST(JointSpirits, OrbitDivisorZeroTakesTheDefault) {
    Scene s;
    auto& a = s.at(s.make(2056, 0, {0, 0, 0}, {0, 0, 0}, {}, Owner::none(), 5));
    auto& b = s.at(s.make(2056, 0, {0, 0, 0}, {0, 0, 0}, {}, Owner::none(), 5));
    // The phase divides the sum of orbit and life, so a 0 used as it stands would give an infinite
    // angle and a position that is not a number. Flare b copies orbit and life from a, which
    // leaves the phase as the difference: equal positions show that 0 was replaced by the value a
    // was made with.
    b.phase = 0;
    b.orbit = a.orbit;
    b.life = a.life;
    auto& c = s.at(s.make(2056, 0, {0, 0, 0}, {0, 0, 0}, {}, Owner::none(), 5));
    c.phase = 4;
    c.orbit = 0;
    c.life = 20;
    s.tick();
    EXPECT_FALSE(std::isnan(b.position.x));
    EXPECT_FLOAT_EQ(b.position.x, a.position.x);
    // A phase other than 0 is used as given: the angle is 5 radians, and 40 × cos 5 is about
    // 11.35.
    EXPECT_FLOAT_EQ(c.position.x, 40.0f * std::cos(5.0f));  // (0 + 20) / 4
}

TEST(JointSpirits, RisingFlareWaitsUntilLife25) {
    Scene s;
    auto& j = s.at(s.make(2056, 2, {0, 0, 0}, {30, 40, 0}));
    // Derived from the life the flare was given, so the test holds for whatever life it starts
    // with above 25.
    const int still = j.life - 25;
    for (int t = 0; t < still; ++t) {
        s.tick();
        EXPECT_EQ(j.position, glm::vec3(0, 0, 0)) << t;
    }
    // Read before the tick that uses it. On that tick the flare jumps to the target's x and y,
    // with this jitter plus 5 as its height.
    const float z = j.jitter.z;
    s.tick();
    EXPECT_EQ(j.position, glm::vec3(30, 40, z + 5));
}

TEST(JointSpirits, SwirlNeedsItsModelEffect) {
    Scene s;
    MadeView m;
    m.position = {300, 0, 0};
    m.point_a = {0, 0, 0};
    s.world.made[4] = m;
    auto& kept = s.at(s.make(2057, 0, {}, {}, {}, Owner::made(4), 10));
    // Model effect 5 is not in the world, so this swirl has nothing to circle and must end on its
    // first tick.
    auto& lost = s.at(s.make(2057, 1, {}, {}, {}, Owner::made(5), 10));
    s.tick();
    EXPECT_FALSE(lost.alive);
    EXPECT_TRUE(kept.alive);
    EXPECT_EQ(kept.trail_used, 4);  // three swirl steps and the common push
    // The last step circles the effect's position at radius 1.5 × 10.
    EXPECT_NEAR(glm::length(kept.position - m.position), 15.0f, 1e-3f);
}

TEST(JointSpirits, BoundFlareEndsWithItsCarriedEffect) {
    Scene s;
    s.world.made[2] = MadeView{};
    s.world.made[3] = MadeView{};
    auto& ended = s.at(s.make(2057, 12, {}, {}, {}, Owner::made(2)));
    auto& kept = s.at(s.make(2057, 12, {}, {}, {}, Owner::made(3)));
    // Both effects exist in the world, so a missing owner cannot explain the result. The entries
    // differ in their first flag: false ends the flare bound to effect 2, true leaves the one
    // bound to effect 3 alone.
    s.fx.carried.push_back(Carried{2, {}, false, false, false});
    s.fx.carried.push_back(Carried{3, {}, true, false, false});
    s.tick();
    EXPECT_FALSE(ended.alive);
    EXPECT_TRUE(kept.alive);
}

TEST(JointSpirits, WispAtScale80RequestsDarkness) {
    for (const float scale : {80.0f, 79.0f}) {
        Scene s;
        auto& j =
            s.at(s.make(2060, 0, {0, 0, 500}, {0, 3000, 500}, {0, 0, 0}, Owner::none(), scale));
        for (int t = 0; t < 3; ++t) {
            // Predicted before the tick as a move of 70 along −y, which fits the starting angle of
            // 0. The wisp then turns toward its target at +y, so the position is compared on the
            // first tick alone.
            const glm::vec3 at = j.position - glm::vec3(0, 70, 0);  // after the first forward move
            // The request carries the colour from before the tick, so it has to be saved before
            // the colour changes.
            const glm::vec3 colour = j.colour;
            const auto made = s.tick();
            if (scale == 80.0f) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0].kind, 226);
                EXPECT_EQ(made[0].sub_kind, 0u);
                if (t == 0) {
                    EXPECT_NEAR(made[0].position.y, at.y, 1e-3f);
                }
                EXPECT_EQ(made[0].light, colour);
            } else {
                // Scale 79 is just under the limit and must give no request on any of the three
                // ticks.
                EXPECT_TRUE(made.empty());
            }
        }
        EXPECT_FLOAT_EQ(j.colour.r, 47 * 0.1f);
    }
}

TEST(JointSpirits, StreamAtLife19DropsAFlare) {
    Scene s;
    s.fx.recording.on = true;
    const auto slot = s.make(2060, 2, {100, 100, 500});
    s.tick();
    // The one recorded joint is the stream itself, as made by the test. The flare appears on the
    // second tick.
    EXPECT_TRUE(s.fx.recording.of<rec::Joint>().size() == 1);
    s.tick();
    const auto made = s.fx.recording.of<rec::Joint>();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].bitmap, 2056u);
    EXPECT_EQ(made[1].sub_kind, 2u);
    // The flare starts at height 300 and not at the stream's 500, and its target is its own
    // starting point. Across, it is scattered by up to 100 around the stream.
    EXPECT_EQ(made[1].position.z, 300.0f);
    EXPECT_EQ(made[1].position, made[1].target);
    EXPECT_EQ(made[1].scale, 40.0f);
    EXPECT_LE(std::abs(made[1].position.x - 100.0f), 100.0f);
    EXPECT_EQ(s.at(slot).speed, 60.0f);
}

TEST(JointSpirits, FountainKeepsAPitchAbove360) {
    Scene s;
    // Both joints get the same life and differ in pitch: 400 is left untouched, while 200 climbs
    // by 2 to 4 in a single tick.
    auto& high = s.at(s.make(2060, 8, {}, {}, {400, 0, 0}));
    auto& low = s.at(s.make(2060, 8, {}, {}, {200, 0, 0}));
    high.life = low.life = 40;
    s.tick();
    EXPECT_EQ(high.angles.x, 400.0f);
    EXPECT_GE(low.angles.x, 202.0f);
    EXPECT_LE(low.angles.x, 204.0f);
    EXPECT_EQ(high.speed, 50.0f);
}

TEST(JointSpirits, SparksCarryTheirModelEffect) {
    struct Case {
        std::uint8_t piercing;
        bool someone_near;
        bool keep;
    };
    // The three cases are nobody near, someone near, and someone near a piercing effect. Only the
    // second ends the effect; piercing lets it go on through the actor.
    for (const Case c : {Case{0, false, true}, Case{0, true, false}, Case{1, true, true}}) {
        Scene s;
        s.fx.recording.on = true;
        MadeView m;
        m.actor = 7;
        m.point_a = {0, 0, 0};
        m.piercing = c.piercing;
        s.world.made[6] = m;
        // Actor 7 stands at the centre in each case, so the first case also shows that the
        // effect's own actor is passed over in the search.
        s.world.standing = {{7, {0, 0, 0}}};  // the effect's own actor does not count
        if (c.someone_near)
            s.world.standing.push_back({8, {0, 0, 0}});
        auto& j = s.at(s.make(2056, 11, {}, {}, {}, Owner::made(6)));
        j.variant = 1;
        j.life = 15;  // 50 units out at most: within reach of an actor at the centre
        s.tick();
        // Fatal on purpose: the lines below index the list, which must hold an entry even when the
        // effect is kept.
        ASSERT_EQ(s.fx.carried.size(), 1u);
        EXPECT_EQ(s.fx.carried[0].slot, 6u);
        EXPECT_EQ(s.fx.carried[0].keep, c.keep);
        // A burst comes with a hit that ends the effect, so the piercing case has none although
        // someone is near.
        EXPECT_EQ(s.fx.recording.of<rec::Burst>().size(), c.someone_near && !c.piercing ? 1u : 0u);
        EXPECT_EQ(s.fx.recording.of<rec::Sprite>().size(), 3u);
        // A second spark of the same effect sees the ending and ends.
        if (!c.keep) {
            auto& late = s.at(s.make(2056, 11, {}, {}, {}, Owner::made(6)));
            s.tick();
            EXPECT_FALSE(late.alive);
        }
    }
}

TEST(JointSpirits, ActorSparksEndWithoutTheirActor) {
    Scene s;
    s.world.actors[1] = {0, 0, 0};
    auto& j = s.at(s.make(2056, 7, {}, {}, {}, Owner::actor(1)));
    // At this life the tick also queues sound 66, which is checked below together with the joint
    // staying alive.
    j.life = 30;
    s.tick();
    EXPECT_TRUE(j.alive);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{66});
    // Removing the actor ends the joint at once, with most of its 30 ticks of life still left.
    s.world.actors.clear();
    s.tick();
    EXPECT_FALSE(j.alive);
}

TEST(JointSpirits, StreamsPullTheirModelEffect) {
    Scene s;
    // Effects 2 and 3 have no entry in world.made, yet both joints must still leave an instruction
    // for them in the carried list.
    s.make(2060, 15, {0, 0, 0}, {}, {}, Owner::made(2));
    s.make(2299, 18, {0, 0, 0}, {}, {}, Owner::made(3));
    s.tick();
    // Fatal, because both entries are indexed below. They come in the order in which the joints
    // were made.
    ASSERT_EQ(s.fx.carried.size(), 2u);
    EXPECT_EQ(s.fx.carried[0].slot, 2u);
    // The two streams differ in the flags they set: 2060 with sub kind 15 sets keep, mark and
    // level, while 2299 with sub kind 18 sets mark but leaves level off.
    EXPECT_TRUE(s.fx.carried[0].keep && s.fx.carried[0].mark && s.fx.carried[0].level);
    EXPECT_EQ(s.fx.carried[1].slot, 3u);
    EXPECT_TRUE(s.fx.carried[1].mark && !s.fx.carried[1].level);
    // Phase counts up from −1 by 30: r = 2.9, so the pull is 32.9 along the heading (0 rad).
    EXPECT_NEAR(s.fx.carried[0].position.y, -32.9f, 1e-3f);
}

TEST(JointSpirits, SmokeFollowsOnlyItsKinds) {
    Scene s;
    MadeView m;
    m.position = {10, 20, 30};
    m.kind = 383;
    s.world.made[1] = m;
    // The same view is stored again with another kind, so the two effects share a position and
    // differ in kind alone. Smoke follows 383 and stays at its starting point for 300.
    m.kind = 300;
    s.world.made[2] = m;
    auto& glued = s.at(s.make(2027, 0, {}, {}, {}, Owner::made(1)));
    auto& loose = s.at(s.make(2027, 0, {}, {}, {}, Owner::made(2)));
    s.tick();
    EXPECT_EQ(glued.position, glm::vec3(10, 20, 30));
    EXPECT_EQ(loose.position, glm::vec3(0, 0, 0));
}
