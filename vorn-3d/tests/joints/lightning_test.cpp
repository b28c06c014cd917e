// Lightning, bolts, chains, the sweeping arc and the spiral, ticked against a fake scene.
#include "fixture.hpp"

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace rec = fx::recording;

namespace {
// Counts creations in the recording rather than live joints, so those that have already ended
// still count. Recording must be switched on before the joints of interest are made.
std::size_t joints_made(const Effects& e, std::uint32_t bitmap) {
    std::size_t n = 0;
    for (const auto& j : e.recording.of<rec::Joint>())
        n += j.bitmap == bitmap ? 1 : 0;
    return n;
}
// Also counts creations, so the caller has to turn recording on first.
std::size_t particles_made(const Effects& e, std::uint32_t type) {
    std::size_t n = 0;
    for (const auto& p : e.recording.of<rec::Particle>())
        n += p.type == type ? 1 : 0;
    return n;
}
}  // namespace

TEST(JointLightning, ChainFollowsItsOwnerOrKeepsItsTarget) {
    Scene s;
    // Actor 5 has no entry in the world, so this chain is asked to follow someone who cannot be
    // found and must fall back on the target it was made with.
    auto& lost = s.at(s.make(2068, 0, {0, 0, 0}, {5000, 0, 0}, {}, Owner::actor(5)));
    auto& led = s.at(s.make(1973, 1, {0, 0, 0}, {5000, 0, 0}, {}, Owner::actor(6)));
    s.world.actors[6] = {0, 4000, 0};
    s.tick();
    EXPECT_EQ(lost.target, glm::vec3(5000, 0, 0));
    EXPECT_EQ(lost.trail_used, 49);  // all fifty sections walked, none arrived
    // The given target is replaced by the actor's position raised by 80.
    EXPECT_EQ(led.target, glm::vec3(0, 4000, 80));
    // The owner is looked up once for each of the fifty sections walked, even though the lookup
    // keeps failing.
    EXPECT_EQ(std::count(s.world.asked.begin(), s.world.asked.end(), Owner::actor(5)), 50);
    // Walking 40 a section toward +x from the origin.
    EXPECT_GT(lost.position.x, 1500.0f);

    // Sub kind 2 never asks.
    lost.alive = false;
    // With the log cleared and the first chain retired, a question about actor 5 could come only
    // from the new joint. The other chain is still there but belongs to actor 6.
    s.world.asked.clear();
    s.make(2068, 2, {0, 0, 0}, {5000, 0, 0}, {}, Owner::actor(5));
    s.tick();
    EXPECT_EQ(std::count(s.world.asked.begin(), s.world.asked.end(), Owner::actor(5)), 0);
}

TEST(JointLightning, SubKind3EndsBeyond150) {
    Scene s;
    const auto far = s.make(2061, 3, {0, 0, 0}, {1000, 0, 0});
    const auto near = s.make(2061, 3, {0, 0, 0}, {100, 0, 0});
    // Distances of 1000 and 100 lie on either side of the limit. The near one takes the ordinary
    // life step and is left with 9.
    s.tick();
    EXPECT_FALSE(s.at(far).alive);
    EXPECT_TRUE(s.at(near).alive);
    EXPECT_EQ(s.at(near).life, 9);
}

TEST(JointLightning, ArrivalFlashesOnlyAtScale50) {
    for (const float scale : {50.0f, 49.9f}) {
        Scene s;
        s.fx.recording.on = true;
        // Start and target are the same point, so the bolt arrives on its first section. The two
        // scales show that 50 itself flashes and a value just below it does not.
        const auto slot = s.make(2061, 2, {0, 0, 0}, {0, 0, 0}, {}, Owner::none(), scale);
        s.tick();
        EXPECT_EQ(particles_made(s.fx, 1987) > 0, scale == 50.0f) << scale;
        EXPECT_EQ(s.at(slot).trail_used, 2);  // one section, then the common step's
    }
}

TEST(JointLightning, ArrivedSubKind0ForksInTheFirstHalfSecond) {
    int forks = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
        for (const float clock : {100.0f, 1600.0f}) {
            Scene s;
            s.rng = seed;
            s.world.clock = clock;
            s.make(2061, 0, {0, 0, 0}, {10, 10, 10}, {}, Owner::actor(3), 20);
            s.tick();
            const Joint& b = s.at(1);
            // The scene's own joint is in slot 0, so a fork lands in slot 1. An untouched slot is
            // dead with bitmap 0; testing both also counts a fork that was made and ended within
            // the same tick.
            if (!b.alive && b.bitmap == 0)
                continue;
            // A fork at clock 1600 fails here, so the seeds run at that clock serve as the control
            // group.
            ASSERT_EQ(clock, 100.0f);
            ++forks;
            EXPECT_EQ(b.bitmap, 2061u);
            EXPECT_EQ(b.sub_kind, 1u);
            EXPECT_EQ(b.owner, Owner::actor(3));
            EXPECT_EQ(b.target, glm::vec3(10, 10, 10));
            EXPECT_GE(b.scale, 6.0f);
            EXPECT_LE(b.scale, 13.0f);
        }
    // One in sixteen arrivals.
    EXPECT_GT(forks, 5);
    // Of the 300 seeds run at clock 100, one in sixteen gives about 19 forks. The bounds are wide
    // because the count depends on the random draws.
    EXPECT_LT(forks, 50);
}

TEST(JointLightning, BoltCounterHoldsThenFalls) {
    Scene s;
    auto& j = s.at(s.make(2062, 0, {0, 0, 0}, {0, 0, -800}));
    for (int t = 0; t < 5; ++t) {
        s.tick();
        // The blue channel serves as a counter here, not as a colour: it stays at 50 for five
        // ticks, then loses 10.12 a tick, giving 39.88 and 29.76.
        EXPECT_EQ(j.colour.b, 50.0f);
    }
    s.tick();
    EXPECT_FLOAT_EQ(j.colour.b, 50.0f - 10.12f);
    s.tick();
    EXPECT_FLOAT_EQ(j.colour.b, 50.0f - 2 * 10.12f);
}

TEST(JointLightning, FallingBoltsRedrawEveryTick) {
    Scene s;
    s.fx.recording.on = true;
    auto& j = s.at(s.make(2062, 2, {0, 0, 0}, {0, 0, 0}));
    s.tick();
    EXPECT_EQ(j.trail_used, 49);
    // Two flashes and a spark at the target.
    const auto sprites = s.fx.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].bitmap, 2038u);
    EXPECT_EQ(sprites[0].position, glm::vec3(0, 0, 0));
    EXPECT_EQ(particles_made(s.fx, 2298), 1u);

    // 9 and 10 lay straight runs along x and y toward the target.
    auto& x = s.at(s.make(2062, 9, {0, 0, 0}, {0, 0, 0}));
    s.tick();
    // Section 0 is the newest, so of the fifty sections number 5 is the 45th laid, at the end of
    // the straight run: 45 steps of 21 are 945 units from the origin. The last sections bend onto
    // the target.
    EXPECT_NEAR(x.trail[5].corners[2].x, x.origin.x + 45 * 21.0f, 1e-2f);
    EXPECT_EQ(x.position, glm::vec3(0, 0, 0));
}

TEST(JointLightning, ArcSweepsEightEightTwoThenFades) {
    Scene s;
    s.fx.recording.on = true;
    auto& arc = s.at(s.make(2069, 0, {0, 0, 0}, {}, {0, 0, 0}));
    // The sweep lays 8, 8 and 2 sections, and each section makes two branches of bitmap 2061,
    // hence 16, 16 and 4. The fourth tick lays nothing.
    const std::size_t want_branches[] = {16, 16, 4, 0};
    // The trail starts at −1, so 8 sections give index 7, 8 more give 15, and the last 2 give 17.
    const std::int32_t want_used[] = {7, 15, 17, 17};
    std::size_t before = 0;
    for (int t = 0; t < 4; ++t) {
        s.tick();
        const std::size_t now = joints_made(s.fx, 2061);
        EXPECT_EQ(now - before, want_branches[t]) << "tick " << t;
        EXPECT_EQ(arc.trail_used, want_used[t]);
        before = now;
    }
    EXPECT_FLOAT_EQ(arc.colour.g, 17.0f / 30.0f);
    // Every head lies 180 units from the centre.
    for (int i = 0; i <= 17; ++i) {
        // Corners 0 and 1 lie on opposite sides of a section's centre, so their midpoint gives the
        // centre whatever the scale.
        const glm::vec3 mid = (arc.trail[i].corners[0] + arc.trail[i].corners[1]) * 0.5f;
        EXPECT_NEAR(std::hypot(mid.x, mid.y), 180.0f, 1e-2f);
    }
}

TEST(JointLightning, SpiralPushesZeroTwoFourAfterItsDelay) {
    for (const std::uint32_t sub : {3u, 1u}) {
        Scene s;
        auto& j = s.at(s.make(2085, sub, {0, 0, 0}));
        // Read before the first tick, as the delay may be counted down. Sub kind 3 has none and
        // skips the waiting loop.
        const int wait = j.delay;
        EXPECT_EQ(wait == 0, sub == 3);
        for (int t = 0; t < wait; ++t) {
            s.tick();
            EXPECT_EQ(j.trail_used, 0);
        }
        // The pushes grow by two each tick, 0, 2, 4, then 6, and these are the running totals.
        const std::int32_t want[] = {0, 2, 6, 12};
        for (int t = 0; t < 4; ++t) {
            s.tick();
            EXPECT_EQ(j.trail_used, want[t]) << sub << " tick " << t;
        }
    }
}

TEST(JointLightning, HomingLightningReachesItsActor) {
    Scene s;
    s.fx.recording.on = true;
    s.world.actors[3] = {0, 2000, 0};
    // The scale matters: at 50 the bolt makes the arrival flash that stops the loop below. The
    // target given here is replaced by the actor's position.
    auto& j = s.at(s.make(2061, 0, {0, 0, 0}, {0, 0, 0}, {}, Owner::actor(3), 50));
    int ticks = 0;
    while (j.alive && particles_made(s.fx, 1987) == 0) {
        s.tick();
        ++ticks;
    }
    // Fifty sections at speed 50 cover 2500 units in a straight line, more than the 2000 to the
    // actor. A second tick leaves room for the bends.
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(j.target, glm::vec3(0, 2000, 80));
    EXPECT_LT(glm::length(j.position - j.target), 75.0f);  // 1.5 × speed
    EXPECT_NEAR(j.angles.z, 180.0f, 25.0f);                // heading +y
    EXPECT_LT(j.trail_used, 49);                           // stopped walking on arrival
    const auto flash = s.fx.recording.of<rec::Particle>().at(0);
    EXPECT_EQ(flash.position, j.position);
    EXPECT_EQ(flash.kind, 0u);
}
