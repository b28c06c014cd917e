// Particle motion: the life rule, the common step, the wind walk and the type steps.
#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d;
using effects::Effects;
using fx_test::draws_between;

namespace {

// Ticks particles by hand and checks the records, the random draws, the ground lights and the
// sound queue against values worked out in advance. Scene holds what one test shares: the effect
// pools, the generator state, a fake ground and the clock. A test makes a particle, usually
// overwrites its fields through a reference into the pool, then ticks and reads the same record
// back. Creation and motion draw from one generator, so draws are counted from a copy of its state
// taken just before the step in question. The table test applies each row's function to a copy of
// the record that already had the life rule and the common step.
const effects::OwnerLookup NO_OWNERS = [](std::uint16_t) -> std::optional<std::uint64_t> {
    return std::nullopt;
};

// A fixed seed and start time make each run repeat the same draws, so a failure can be reproduced.
// Tests that need exact numbers still overwrite the fields after creation.
struct Scene {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = 12345;
    testkit::FakeGround ground;
    float time = 1000.0f;

    std::size_t make(std::uint32_t type, std::uint32_t kind, glm::vec3 pos = {500, 500, 100},
                     glm::vec3 angles = {0, 0, 0}, float scale = 1.0f) {
        const auto [ok, slot] =
            fx.create_particle(rng, type, pos, angles, glm::vec3(1.0f), kind, time, scale);
        // This has to be EXPECT: a fatal ASSERT returns without a value, which does not compile in
        // a function that returns the slot.
        EXPECT_TRUE(ok);
        return slot;
    }
    // The clock moves on after the call, so the first tick sees 1000 and the second 1040. Passing
    // false for terrain hands the mover a null ground.
    void tick(const effects::OwnerLookup& owners = NO_OWNERS, bool terrain = true) {
        fx.move_particles(rng, terrain ? &ground : nullptr, owners, nullptr, time);
        time += 40.0f;
    }
};

}  // namespace

TEST(ParticleMotion, LifeTwoLivesOneCallAndEndsOnTheSecond) {
    Scene s;
    const auto i = s.make(1987, 3);
    s.tick();
    EXPECT_EQ(s.fx.particles[i].live, 1);
    EXPECT_EQ(s.fx.particles[i].life, 1);
    s.tick();
    EXPECT_EQ(s.fx.particles[i].live, 0);
    EXPECT_EQ(s.fx.particles[i].life, 0);
    // An ended record is left alone.
    const auto before = s.fx.particles[i].position;
    s.tick();
    EXPECT_EQ(s.fx.particles[i].life, 0);
    EXPECT_EQ(s.fx.particles[i].position, before);
}

TEST(ParticleMotion, CommonStepTurnsTheVelocity) {
    Scene s;
    const auto i = s.make(1987, 3, {0, 0, 0}, {0, 0, 90});
    // The 90 degrees about z turn (2, 0, 0) into (0, 2, 0), so one tick from the origin ends at y
    // = 2. The comparison has a tolerance because the cosine of 90 degrees is not exactly 0 in
    // float.
    s.fx.particles[i].velocity = {2, 0, 0};
    s.tick();
    EXPECT_NEAR(s.fx.particles[i].position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(s.fx.particles[i].position.y, 2.0f, 1e-4f);
    s.fx.particles[i].moving = 0;
    // The particle had 1 life left and would end on the next tick. Raising it keeps the particle
    // alive, so a position that stays put is the work of the cleared moving flag.
    s.fx.particles[i].life = 5;
    s.tick();
    EXPECT_NEAR(s.fx.particles[i].position.y, 2.0f, 1e-4f);
}

TEST(ParticleMotion, FireShowsFourFramesOverItsLife) {
    Scene s;
    const auto i = s.make(2002, 0);
    ASSERT_EQ(s.fx.particles[i].life, 24);
    std::vector<int> frames;
    // The frame is read after each tick, when life runs from 23 down to 0. The expected list
    // matches (23 - life) / 6 in whole numbers: 23 to 18 give frame 0, and 5 to 0 give frame 3,
    // the ending tick included.
    for (int t = 0; t < 24; ++t) {
        s.tick();
        frames.push_back(s.fx.particles[i].frame);
    }
    std::vector<int> want;
    for (int f = 0; f < 4; ++f)
        want.insert(want.end(), 6, f);
    EXPECT_EQ(frames, want);
    EXPECT_EQ(s.fx.particles[i].live, 0);
}

TEST(ParticleMotion, SparkBouncesOffTheGround) {
    Scene s;
    s.ground.ground = 50.0f;
    const auto i = s.make(1982, 1, {0, 0, 60});
    auto& p = s.fx.particles[i];
    // Hand-set values replace those from creation, so the results below can be worked out on
    // paper.
    p.life = 20;
    p.gravity = -15.0f;
    p.velocity = {1, 2, 0};
    s.tick();
    // The life rule takes 1 and the bounce takes 4 more, which leaves 15. The burst test below
    // recognises a bounce by this drop of 5.
    EXPECT_EQ(p.life, 20 - 5);
    // Gravity first goes from -15 to -17, then the bounce turns it round at 0.6 of its size: 10.2,
    // now upward.
    EXPECT_FLOAT_EQ(p.gravity, (-15.0f - 2.0f) * -0.6f);
    EXPECT_FLOAT_EQ(p.position.z, 50.0f);
    // 19 / 16 also fixes the order: the colour is taken before the bounce removes its 4, or it
    // would be 15 / 16.
    EXPECT_FLOAT_EQ(p.colour.r, 19.0f / 16.0f);  // grey from the life after the decrement
    EXPECT_FLOAT_EQ(p.position.x, 2.0f);         // common step plus the spark's own
    // Without terrain it falls through.
    const auto j = s.make(1982, 7, {0, 0, 60});
    auto& q = s.fx.particles[j];
    q.life = 20;
    q.gravity = -15.0f;
    s.tick(NO_OWNERS, false);
    EXPECT_EQ(q.life, 19);
    // 60 - 15 = 45, so the height uses the gravity from before this tick's step to -15.6.
    EXPECT_FLOAT_EQ(q.position.z, 45.0f);
    EXPECT_FLOAT_EQ(q.gravity, -15.6f);
}

TEST(ParticleMotion, WindWalkAndTheDriftingSpark) {
    Scene s;
    // Wind and rate both start at their limits and point outward. As the x rate stays at 0 or
    // above, adding it to 1.7 is cut back to 1.7, which is why the wind can be compared exactly
    // although the rate is random.
    s.fx.wind = {1.7f, -1.7f};
    s.fx.wind_rate = {0.6f, -0.6f};
    const auto i = s.make(1957, 0, {0, 0, 0}, {0, 0, 0}, 5.0f);
    const std::uint32_t before = s.rng;
    s.tick();
    EXPECT_EQ(s.fx.wind, glm::vec2(1.7f, -1.7f));
    EXPECT_GE(s.fx.wind_rate.x, 0.0f);
    EXPECT_LE(s.fx.wind_rate.x, 0.6f);
    const auto& p = s.fx.particles[i];
    // 0.85 is half the wind of 1.7. The window leaves 0.2 either way for a random part, and the
    // last 0.0001 is for rounding.
    EXPECT_NEAR(p.position.x, 0.85f, 0.2001f);
    EXPECT_NEAR(p.position.y, -0.85f, 0.2001f);
    EXPECT_FLOAT_EQ(p.position.z, 2.5f);
    EXPECT_EQ(draws_between(before, s.rng), 4);  // two for the wind, two for the spark

    // The walk itself: two draws a call even with nothing live, rates and drift clamped.
    Scene calm;
    // Limits on a walk show only once many steps have added up, hence 500 ticks. The draw count
    // must not depend on what is alive, or every later draw from the shared generator would shift.
    for (int t = 0; t < 500; ++t) {
        const std::uint32_t r0 = calm.rng;
        calm.tick();
        ASSERT_EQ(draws_between(r0, calm.rng), 2);
        ASSERT_LE(std::abs(calm.fx.wind_rate.x), 0.6f);
        ASSERT_LE(std::abs(calm.fx.wind.y), 1.7f);
    }
}

TEST(ParticleMotion, FlareSwitchesWhenItsOwnerEntersAState) {
    // The switching states form two ranges, 13 to 33 and 56 to 60. Both ends of each are tested
    // along with the states just outside them, 12, 34, 55 and 61, and an owner that is not found.
    const struct {
        std::optional<std::uint64_t> state;
        bool switches;
    } cases[] = {{20, true},  {13, true},  {33, true},  {56, true},  {60, true},
                 {12, false}, {34, false}, {55, false}, {61, false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        Scene s;
        const auto i = s.make(2056, 0);
        auto& p = s.fx.particles[i];
        p.has_owner = 1;
        p.owner = 77;
        // Collecting the keys shows that a tick asks for the owner exactly once and with the
        // particle's own key.
        std::vector<std::uint16_t> asked;
        const effects::OwnerLookup owners = [&](std::uint16_t key) {
            asked.push_back(key);
            return c.state;
        };
        s.tick(owners);
        EXPECT_EQ(asked, std::vector<std::uint16_t>{77});
        EXPECT_EQ(p.kind, c.switches ? 1u : 0u);
        if (c.switches) {
            EXPECT_EQ(p.life, 20);
            EXPECT_EQ(p.velocity, glm::vec3(0.0f));
            EXPECT_EQ(p.origin, p.position);
            // Kind 1 no longer orbits: it stays where it is.
            const glm::vec3 at = p.position;
            s.tick(owners);
            // Only x and y are compared, so the flare is still free to rise or sink.
            EXPECT_EQ(glm::vec2(p.position), glm::vec2(at));
        } else {
            EXPECT_EQ(p.life, 59);
        }
    }
}

TEST(ParticleMotion, FlareOrbitsItsOrigin) {
    Scene s;
    const auto i = s.make(2056, 0, {100, 100, 0});
    auto& p = s.fx.particles[i];
    s.tick();
    // Here velocity.x is a phase offset, not a speed. Life is read after the decrement and drops
    // by 1 a tick, so the flare moves 0.1 radians a tick and needs about 63 ticks for a full
    // circle.
    const float a = (p.velocity.x + float(p.life)) * 0.1f;
    EXPECT_NEAR(p.position.x, 100 + 40 * std::sin(a), 1e-3f);
    EXPECT_NEAR(p.position.y, 100 - 40 * std::cos(a), 1e-3f);
    EXPECT_NEAR(glm::distance(glm::vec2(p.position), glm::vec2(100, 100)), 40.0f, 1e-3f);
}

TEST(ParticleMotion, LightningLightsTheGroundOnlyWithTerrain) {
    Scene s;
    const auto i = s.make(1998, 1, {300, 400, 0});
    // The expected rotation of 0.345 is 12345 modulo 1000, divided by 1000. The scene's start time
    // of 1000 would give 0, which could not be told from a rotation that was never set.
    s.time = 12345.0f;
    s.tick();
    ASSERT_EQ(s.ground.lights.size(), 1u);
    EXPECT_EQ(s.ground.lights[0].range, 3);
    EXPECT_FLOAT_EQ(s.ground.lights[0].colour.g, 0.1f * 9.0f);
    EXPECT_EQ(s.ground.lights[0].x, 300.0f);
    EXPECT_FLOAT_EQ(s.fx.particles[i].rotation, 0.345f);
    s.tick(NO_OWNERS, false);
    EXPECT_EQ(s.ground.lights.size(), 1u);
}

TEST(ParticleMotion, TypeSteps) {
    Scene s;
    // 1983 kind 2: its countdown cuts the life to 5.
    const auto a = s.make(1983, 2);
    // 2022: atlas frame from the life before the tick.
    const auto b = s.make(2022, 0);
    // 2013: frame and damped velocity.
    const auto c = s.make(2013, 0);
    // 1957 kind 9: life from the scale, then fading.
    const auto d = s.make(1957, 9, {0, 0, 0}, {0, 0, 0}, 2.0f);
    // 1983 kind 0: shrinks by 0.5 and ends below 0.2.
    const auto e = s.make(1983, 0, {0, 0, 0}, {0, 0, 0}, 0.6f);
    EXPECT_EQ(s.fx.particles[d].life, 80);
    s.tick();
    EXPECT_EQ(s.fx.particles[a].life, 5);
    EXPECT_FLOAT_EQ(s.fx.particles[a].colour.r, 1.0f);
    EXPECT_EQ(s.fx.particles[b].frame, 0);
    EXPECT_EQ(s.fx.particles[c].frame, 0);
    EXPECT_FLOAT_EQ(s.fx.particles[d].colour.r, 1.05f);  // life 79 > 74: brightening
    // 0.6 - 0.5 = 0.1, which is under 0.2, so a single tick ends it.
    EXPECT_EQ(s.fx.particles[e].live, 0);
    s.tick();
    // The second particle changes frame on tick two and the third on tick three. Reading life on
    // the wrong side of the decrement would move a change by one tick.
    EXPECT_EQ(s.fx.particles[b].frame, 1);
    EXPECT_EQ(s.fx.particles[c].frame, 0);
    s.tick();
    EXPECT_EQ(s.fx.particles[b].frame, 1);
    EXPECT_EQ(s.fx.particles[c].frame, 1);
}

// The composite creators ticked for 30 ticks: the explosion's frames, the sparks' bounces and
// the number of draws (two a tick for the wind; the fire flame and sparks draw none).
TEST(ParticleMotion, BurstAndFireOverThirtyTicks) {
    Scene s;
    s.ground.ground = 0.0f;
    const std::uint32_t seed = s.rng;
    // The burst goes first into an empty pool because the slot numbers below rely on it: sparks in
    // 0 to 19, the explosion in 20.
    s.fx.burst(s.rng, {1000, 1000, 0}, s.time);
    s.fx.create_fire(s.rng, &s.ground, 0, {900, 900, 0}, {0, 0, 0}, glm::vec3(1), {0, 0, 0},
                     s.time);
    const std::uint32_t made = s.rng;
    const int creation = draws_between(seed, made);
    EXPECT_GE(creation, 140 + 5);
    const auto& boom = s.fx.particles[20];
    std::vector<int> frames;
    int bounces = 0;
    for (int t = 1; t <= 30; ++t) {
        std::vector<std::int32_t> lives;
        for (int k = 0; k < 20; ++k)
            lives.push_back(s.fx.particles[std::size_t(k)].life);
        s.tick();
        for (int k = 0; k < 20; ++k) {
            const auto& p = s.fx.particles[std::size_t(k)];
            // An ordinary tick takes 1 life, so a drop of exactly 5 means a bounce. Sparks that
            // were already over are left out.
            if (lives[std::size_t(k)] >= 1 && p.life == lives[std::size_t(k)] - 5)
                ++bounces;
        }
        frames.push_back(boom.live ? boom.frame : -1);
    }
    EXPECT_EQ(draws_between(made, s.rng), 60);
    // Whole-number division gives frame 0 on tick 1, frame 1 on ticks 2 and 3, and frame 9 on tick
    // 19. From tick 20 the explosion has ended, which the loop above records as -1.
    std::vector<int> want;
    for (int t = 1; t <= 30; ++t)
        want.push_back(t < 20 ? t / 2 : -1);
    EXPECT_EQ(frames, want);
    EXPECT_GT(bounces, 0);
    EXPECT_EQ(s.fx.sound_queue, std::vector<std::uint16_t>{64});
}

namespace {

// One motion row: a particle of (type, kind) in a fixed state with `life` before the tick (and
// the gravity and upward speed given), and the changes the tick's row makes on top of the life
// rule and the common step.
struct MoveRow {
    std::uint32_t type, kind;
    // Life before the tick; the row's function sees one less.
    std::int32_t life;
    float gravity, vz;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*want)(effects::Particle& p);
};

float Lf(const effects::Particle& p) {
    return float(p.life);
}

// 1958 kinds 0, 1 and 5 up (gravity 3 before the tick).
void fall_1958(effects::Particle& p) {
    p.position.y -= 1;
    // The fall equals the old gravity of 3, and only then does gravity become 4. Both numbers are
    // fixed, so this function fits only rows that start with gravity 3.
    p.position.z -= 3;
    p.gravity = 4;
    p.scale *= 0.95f;
}

// 2056 with gravity 3: kinds 4, 5 and 6 circle 40 units about the origin, kind 10 sits on it,
// kind 7 does not move; kind 4 fades from life 30, the others from 20.
void flare_2056(effects::Particle& p) {
    const std::uint32_t k = p.kind;
    if (k == 4 || k == 5 || k == 6) {
        const float a = (p.velocity.x + Lf(p)) * 0.1f;
        // This overwrites x and y, so the common step's sideways move is lost for the orbiting
        // kinds, while its change in z stays.
        p.position.x = p.origin.x + 40.0f * std::sin(a);
        p.position.y = p.origin.y - 40.0f * std::cos(a);
    }
    if (k == 10)
        p.position = glm::vec3(p.origin.x, p.origin.y, p.position.z);
    if (k != 7) {
        p.position.z += k == 5 ? -3.0f : 3.0f;
        p.scale -= k == 4 ? 0.004f : 0.002f;
    }
    // The origin shifts after the position was computed from it, so the orbit follows one tick
    // later.
    if (k == 5)
        p.origin.x += 2.5f;
    // Life is already reduced here: the kind 4 row with life 31 arrives as 30 and fades, while the
    // one with 40 arrives as 39 and does not.
    if (p.life <= (k == 4 ? 30 : 20))
        p.colour /= 1.1f;
}

// Where a rule has a threshold, rows sit on both sides of it. A number taken from life uses the
// value after the decrement, so life 10 shows up as 9.
const MoveRow MOVE_ROWS[] = {
    {1958, 2, 10, 3, 0.75f, [](auto& p) { p.scale *= 0.92f; }},
    {1958, 3, 10, 3, 0.75f,
     [](auto& p) {
         p.scale *= 1.3f;
         p.colour *= 0.9f;
     }},
    {1958, 4, 10, 3, 0.75f, [](auto&) {}},
    {1958, 0, 10, 3, 0.75f, fall_1958},
    {1958, 1, 10, 3, 0.75f, fall_1958},
    {1958, 5, 10, 3, 0.75f, fall_1958},
    {1958, 12, 10, 3, 0.75f, fall_1958},
    {2003, 0, 10, 3, 0.75f,
     [](auto& p) {
         // Gravity grows by 0.02 before it is used, so the scale gains 3.02 and the height 3.02 *
         // 20 = 60.4. Kind 1 below leaves gravity at 3 and rises by 60.
         p.gravity = 3.02f;
         p.velocity *= 1.05f;
         p.scale += 3.02f;
         p.position.z += 3.02f * 20;
         p.colour = glm::vec3(9 * 0.2f);
     }},
    {2003, 1, 3, 3, 0.75f,
     [](auto& p) {
         p.velocity *= 1.05f;
         p.position.z += 60;
         p.colour = glm::vec3(2 * 0.2f);
     }},
    {2037, 0, 10, 3, 0.75f, [](auto& p) { p.scale = std::sin(90 * effects::DEG); }},
    {2037, 1, 4, 3, 0.75f,
     [](auto& p) {
         // Life 4 becomes 3, and 10 degrees for each gives 30. Kind 0 above reaches 90 from 9 in
         // the same way.
         p.scale = std::sin(30 * effects::DEG) * 0.75f;
         p.rotation -= 12;
     }},
    {2037, 3, 10, 3, 0.75f,
     [](auto& p) {
         p.colour /= 1.05f;
         p.scale -= 0.04f;
     }},
    {2037, 5, 10, -1.5f, 0.75f,
     [](auto& p) {
         p.rotation += 10;
         p.position.z -= 1.5f;
         p.colour /= 1.02f;
         p.scale -= 0.01f;
     }},
    {2041, 0, 7, 3, 0.75f,
     [](auto& p) {
         p.scale = std::sin(60 * effects::DEG) * 3 + 2;
         p.colour = glm::vec3(6 / 5.0f);
     }},
    {2041, 1, 12, 3, 0.75f,
     [](auto& p) {
         // The angle is the gravity from before the tick, 3 degrees here and 30 in the next row.
         // Gravity then grows by 4 * 6 to 27, where 4 fits 15 less the remaining life of 11.
         p.scale = std::sin(3 * effects::DEG) * 3 + 1.5f;
         p.gravity = 3 + 4 * 6;
     }},
    {2041, 1, 6, 30, 0.75f,
     [](auto& p) {
         p.scale = std::sin(30 * effects::DEG) * 3 + 1.5f;
         p.gravity = 90;  // 30 + 10 * 6 held at 90
         p.colour *= 0.5f;
     }},
    {2084, 0, 10, 3, 0.75f,
     [](auto& p) {
         p.scale = 0.2f;
         p.velocity.z = 1.15f;
     }},
    {2084, 0, 5, 3, 7.9f,
     [](auto& p) {
         p.scale = 0.2f;
         // 7.9 + 0.4 would be 8.3, so the speed is held at 8. The position still moved by 7.9, the
         // speed before the tick.
         p.velocity.z = 8;
         p.colour /= 1.2f;
     }},
    {2211, 0, 10, 3, 0.75f,
     [](auto& p) {
         p.colour = glm::vec3(9 / 20.0f);
         p.scale += 0.05f;
     }},
    {2211, 1, 10, 3, 0.75f,
     [](auto& p) {
         p.colour = glm::vec3(9 / 20.0f);
         p.scale += 0.19f;
         p.position.z += 5;
     }},
    {2238, 4, 8, 3, 0.75f,
     [](auto& p) {
         p.scale -= 0.04f;
         p.rotation += 5;
         p.frame = 2;
         p.gravity = 0;
     }},
    {2238, 0, 3, 3, 0.75f,
     [](auto& p) {
         p.scale -= 0.04f;
         p.rotation += 5;
         p.frame = 3;
         p.gravity = 0;
     }},
    {2296, 2, 5, 3, 0.75f,
     [](auto& p) {
         p.colour /= 1.8f;
         p.scale += 0.3f;
     }},
    // The flares: kind 4 fades from life 30, the others from 20.
    {2056, 4, 40, 3, 0.75f, flare_2056},
    {2056, 4, 31, 3, 0.75f, flare_2056},
    {2056, 5, 30, 3, 0.75f, flare_2056},
    {2056, 5, 21, 3, 0.75f, flare_2056},
    {2056, 10, 30, 3, 0.75f, flare_2056},
    {2056, 10, 21, 3, 0.75f, flare_2056},
    {2056, 6, 21, 3, 0.75f, flare_2056},
    {2056, 7, 21, 3, 0.75f, flare_2056},
};

}  // namespace

// Each motion row ticked once from a fixed state: every field against the row's changes on top
// of the life rule and the common step, and no draw beyond the wind's two.
TEST(ParticleMotion, TypeStepTable) {
    for (const auto& row : MOVE_ROWS) {
        // All rows share the same assertions, so the trace is what names the failing row.
        SCOPED_TRACE(testing::Message()
                     << row.type << " kind " << row.kind << " life " << row.life);
        Scene s;
        const auto i = s.make(row.type, row.kind);
        auto& p = s.fx.particles[i];
        p.position = {500, 500, 100};
        p.origin = {480, 510, 90};
        p.angles = glm::vec3(0);
        p.velocity = {0.5f, -0.25f, row.vz};
        p.scale = 1.2f;
        p.colour = {0.8f, 0.6f, 0.4f};
        p.gravity = row.gravity;
        p.rotation = 10;
        p.fade = 0.5f;
        p.frame = 0;
        p.life = row.life;
        // The copy is taken after every field is set, so fields a row does not mention are checked
        // for staying unchanged.
        effects::Particle want = p;
        // Life must drop before the row's function runs, since the flare function reads the
        // reduced value. The move also comes first, because some rows overwrite the position.
        want.life = row.life - 1;
        want.live = want.life >= 1 ? 1 : 0;
        want.position += want.velocity;  // angles 0: the velocity as it stands
        row.want(want);
        const std::uint32_t before = s.rng;
        s.tick();
        EXPECT_EQ(draws_between(before, s.rng), 2);
        fx_test::expect_same(p, want);
    }
}
