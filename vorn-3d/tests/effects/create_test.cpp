// Particle creation: slots, the common start, the per-type rows and their number of draws, and
// the composite creators (fire, burst).
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace vorn_3d;
using effects::Effects;
using fx_test::draws_between;
using fx_test::nth_draw;

namespace {

// The three components of each vector differ, and none is zero, so a swapped axis, a cleared field
// or a field left at its default shows up in the comparisons. The angles are in degrees.
constexpr glm::vec3 POS{1000, 2000, 300};
constexpr glm::vec3 ANG{10, 20, 30};
constexpr glm::vec3 COL{0.5f, 0.4f, 0.3f};

// Holds the particle by value, because the pool it came from is destroyed when make returns.
struct Made {
    effects::Particle p;
    int draws;
};

// Creates one particle in a freshly loaded Effects, which is why slot 0 is expected.
// create_particle advances rng in place, and draws_between turns the distance from the seed to the
// final state into a number of draws.
Made make(std::uint32_t type, std::uint32_t kind, std::uint32_t seed, float scale = 1.5f) {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = seed;
    const auto [ok, slot] = fx.create_particle(rng, type, POS, ANG, COL, kind, 1234.0f, scale);
    EXPECT_TRUE(ok);
    EXPECT_EQ(slot, 0u);
    return {fx.particles[slot], draws_between(seed, rng)};
}

}  // namespace

// The generator state is shared by whatever draws next, so one draw too many or too few in a row
// would shift every later random result. The rows listed here use the same number for all three
// seeds; those whose number depends on a drawn value, such as 1983 kind 6 and 2007 kind 7, have
// their own checks below.
TEST(ParticleCreate, DrawsPerRow) {
    const struct {
        std::uint32_t type, kind;
        int draws;
    } rows[] = {
        {1957, 0, 3},  {1957, 6, 3}, {1957, 1, 0},  {1957, 7, 3},  {1957, 9, 0},  {1958, 7, 1},
        {1958, 0, 1},  {1958, 1, 2}, {1958, 2, 2},  {1958, 3, 1},  {1958, 4, 2},  {1958, 12, 1},
        {1982, 0, 5},  {1982, 2, 5}, {1982, 1, 2},  {1982, 7, 2},  {1982, 3, 0},  {1983, 1, 3},
        {1983, 2, 0},  {1983, 5, 1}, {1983, 7, 4},  {1983, 10, 3}, {1987, 0, 2},  {1987, 3, 0},
        {1987, 12, 0}, {1998, 0, 0}, {1998, 1, 0},  {2002, 0, 3},  {2002, 1, 3},  {2002, 2, 2},
        {2004, 3, 2},  {2005, 5, 3}, {2002, 7, 4},  {2002, 12, 4}, {2002, 13, 4}, {2002, 4, 0},
        {2003, 0, 2},  {2003, 1, 2}, {2007, 0, 2},  {2007, 13, 0}, {2013, 5, 4},  {2022, 0, 0},
        {2037, 0, 0},  {2037, 3, 4}, {2037, 5, 5},  {2041, 0, 0},  {2041, 1, 1},  {2056, 0, 4},
        {2056, 4, 4},  {2056, 5, 4}, {2056, 10, 4}, {2056, 1, 0},  {2084, 0, 2},  {2211, 0, 3},
        {2211, 1, 3},  {2238, 9, 2}, {2296, 3, 0},
    };
    for (const auto& row : rows)
        for (std::uint32_t seed : {1u, 77u, 123456789u})
            EXPECT_EQ(make(row.type, row.kind, seed).draws, row.draws)
                << row.type << " kind " << row.kind << " seed " << seed;
}

// Type 1987 kind 3 changes nothing after the common start, so every field can be compared with the
// arguments or a fixed starting value. The scale is 2.5 instead of the default 1.5 to tell the
// argument apart from the helper's default.
TEST(ParticleCreate, CommonStartOfAnUnlistedKind) {
    const auto [p, draws] = make(1987, 3, 5, 2.5f);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(p.life, 2);
    EXPECT_EQ(p.scale, 2.5f);
    EXPECT_EQ(p.type, 1987u);
    EXPECT_EQ(p.drawn, 1987u);
    EXPECT_EQ(p.kind, 3u);
    EXPECT_EQ(p.position, POS);
    EXPECT_EQ(p.origin, POS);
    EXPECT_EQ(p.angles, ANG);
    EXPECT_EQ(p.colour, COL);
    EXPECT_EQ(p.velocity, glm::vec3(0.0f));
    EXPECT_EQ(p.gravity, 0.0f);
    EXPECT_EQ(p.rotation, 0.0f);
    EXPECT_EQ(p.live, 1);
    EXPECT_EQ(p.moving, 1);
    EXPECT_EQ(p.bound, 0u);
    EXPECT_EQ(p.has_owner, 0);
}

// Each expected value is rebuilt from the seed with nth_draw, whose index starts at 1, so the test
// pins which draw feeds which field as well as the formula. Reordering two draws in a row breaks
// it even if the total stays the same.
TEST(ParticleCreate, FieldsFromTheDraws) {
    for (std::uint32_t seed : {3u, 99u, 4242u}) {
        // 1958 kind 7: one draw, life 20..27, nothing else.
        auto a = make(1958, 7, seed);
        EXPECT_EQ(a.p.life, (nth_draw(seed, 1) & 7) + 20);
        EXPECT_EQ(a.p.scale, 1.5f);
        EXPECT_EQ(a.p.drawn, 1958u);

        // 1958 kind 4: life 4, rotation from the second draw, drawn with 2038.
        auto b = make(1958, 4, seed);
        EXPECT_EQ(b.p.life, 4);
        // The remainder is 0 to 179, so the rotation lies from -360 to -181.
        EXPECT_EQ(b.p.rotation, float(nth_draw(seed, 2) % 180 - 360));
        EXPECT_EQ(b.p.drawn, 2038u);

        // 1982 kind 2: doubled scale, heading from the third draw, speed tripled along it.
        auto c = make(1982, 2, seed);
        // The mask and the OR give 4 to 7, so the scale is 0.8 to 1.4 and the 1.5 passed in has no
        // part in it.
        EXPECT_FLOAT_EQ(c.p.scale, float((nth_draw(seed, 1) & 3) | 4) * 0.1f * 2.0f);
        EXPECT_EQ(c.p.life, (nth_draw(seed, 2) & 15) + 24);
        EXPECT_EQ(c.p.angles.z, float(nth_draw(seed, 3) % 360));
        EXPECT_EQ(c.p.gravity, float((nth_draw(seed, 4) & 15) + 6));
        const float speed = float(nth_draw(seed, 5) % 20 + 20) * 0.1f * 3.0f;
        // A rotation keeps length, so the speed can be checked without repeating the turn: 20 to
        // 39 becomes 6.0 to 11.7. The tolerance covers rounding in the sines and cosines.
        EXPECT_NEAR(glm::length(c.p.velocity), speed, 1e-3f);

        // Fire kind 12: the second rotation draw wins.
        auto d = make(2002, 12, seed);
        EXPECT_EQ(d.p.life, 24);
        // An earlier draw is overwritten here but still has to be consumed, or the scale and the
        // final rotation would come from the wrong positions in the sequence.
        EXPECT_EQ(d.p.rotation, float(nth_draw(seed, 4) % 360));
        EXPECT_FLOAT_EQ(d.p.scale, 1.5f * float((nth_draw(seed, 3) & 15) + 150) * 0.012f);

        // Fire kind 13 discards its first draw.
        auto e = make(2002, 13, seed);
        EXPECT_EQ(e.p.life, 20);
        EXPECT_FLOAT_EQ(e.p.velocity.z, float((nth_draw(seed, 2) & 127) | 128) * 0.15f);

        // 2211 kind 1 sinks 45 and draws with 2230.
        auto f = make(2211, 1, seed);
        // The height goes from 300 to 255. Only the drawn number changes to 2230; type keeps the
        // value the caller asked for.
        EXPECT_EQ(f.p.position.z, POS.z - 45.0f);
        EXPECT_EQ(f.p.drawn, 2230u);
        EXPECT_EQ(f.p.type, 2211u);

        // 2056 kind 0: angles cleared, anchored where it starts, life 60.
        auto g = make(2056, 0, seed);
        EXPECT_EQ(g.p.life, 60);
        EXPECT_EQ(g.p.angles, glm::vec3(0.0f));
        EXPECT_EQ(g.p.origin, POS);
        EXPECT_EQ(g.p.velocity.x, float(nth_draw(seed, 2) % 300 - 150));
    }
}

// A first draw divisible by 50 gives life 50 and two more draws; otherwise life is 0 and drawing
// stops after one. Even a spark with life 0 takes a slot and reports success, which make checks.
TEST(ParticleCreate, SparkOfKind6EndsAtOnceIn49Of50Cases) {
    int lasting = 0;
    for (std::uint32_t seed = 0; seed < 5000; ++seed) {
        const auto [p, draws] = make(1983, 6, seed);
        const bool lasts = nth_draw(seed, 1) % 50 == 0;
        EXPECT_EQ(p.life, lasts ? 50 : 0);
        EXPECT_EQ(draws, lasts ? 3 : 1);
        lasting += lasts;
    }
    // One in 50 of 5000 seeds is about 100, and the band allows for an uneven spread. The seeds
    // are fixed, so the count is the same on every run.
    EXPECT_GT(lasting, 60);
    EXPECT_LT(lasting, 140);
}

// A refusal returns false with 3000, the pool size, which is one past the last slot. The generator
// must stay at 42 and the clip that type 2022 normally queues must not appear, so a failed
// creation leaves no trace.
TEST(ParticleCreate, FullPoolRefusesWithoutDrawOrSound) {
    Effects fx = fx_test::loaded();
    fx_test::fill(fx);
    std::uint32_t rng = 42;
    const auto got = fx.create_particle(rng, 2022, POS, ANG, COL, 0, 0.0f, 1.0f);
    EXPECT_EQ(got, std::make_pair(false, std::size_t{3000}));
    EXPECT_EQ(rng, 42u);
    EXPECT_TRUE(fx.sound_queue.empty());
}

// Slots 0 to 2 start free and slot 1 is then taken by hand, so the two creations must land in 0
// and 2. Both explosion types queue clip 64, once per creation.
TEST(ParticleCreate, LowestFreeSlotAndExplosionClip) {
    Effects fx = fx_test::loaded();
    fx_test::fill(fx, 3);
    fx.particles[1].live = 1;
    std::uint32_t rng = 1;
    EXPECT_EQ(fx.create_particle(rng, 2022, POS, ANG, COL, 0, 0, 1).second, 0u);
    EXPECT_EQ(fx.create_particle(rng, 2023, POS, ANG, COL, 0, 0, 1).second, 2u);
    EXPECT_EQ(fx.particles[0].life, 20);
    EXPECT_EQ(fx.sound_queue, (std::vector<std::uint16_t>{64, 64}));
}

// Each spark costs seven draws: two for its angles in burst and five inside the creation of 1982
// kind 2, which gives 140 for twenty. The explosion adds none. Everything is centred 80 above the
// given position.
TEST(ParticleCreate, BurstMakesTwentySparksAndAnExplosion) {
    Effects fx = fx_test::loaded();
    std::uint32_t rng = 2024;
    fx.burst(rng, POS, 500.0f);
    EXPECT_EQ(std::ranges::count_if(fx.particles, [](auto& p) { return p.live == 1; }), 21);
    EXPECT_EQ(fx.sound_queue, std::vector<std::uint16_t>{64});
    EXPECT_EQ(draws_between(2024, rng), 20 * 7);
    const glm::vec3 c = POS + glm::vec3(0, 0, 80);
    for (int i = 0; i < 20; ++i) {
        const auto& s = fx.particles[std::size_t(i)];
        EXPECT_EQ(s.type, 1982u);
        EXPECT_EQ(s.kind, 2u);
        EXPECT_EQ(s.origin, c);
        EXPECT_GE(s.angles.x, 150.0f);
        EXPECT_LT(s.angles.x, 210.0f);
    }
    // Slots are handed out lowest first, so the explosion, created after the sparks in 0 to 19,
    // sits in slot 20.
    const auto& e = fx.particles[20];
    EXPECT_EQ(e.type, 2022u);
    EXPECT_EQ(e.drawn, 2022u);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.scale, 1.0f);
    EXPECT_EQ(e.position, c);
    // The angles drawn for the last spark (whose own heading its creation redraws).
    EXPECT_EQ(e.angles.x, fx.particles[19].angles.x);
    EXPECT_EQ(e.angles.y, 0.0f);
    EXPECT_LT(e.angles.z, 30.0f);
    EXPECT_EQ(e.colour, glm::vec3(0.7f));
    EXPECT_EQ(e.life, 20);
    EXPECT_EQ(e.moving, 1);
}

// With five free slots, five sparks cost seven draws each and the other fifteen still cost the two
// angle draws made before creation refuses them: 35 + 30 = 65. The total therefore depends on how
// full the pool is.
TEST(ParticleCreate, BurstIntoANearlyFullPool) {
    Effects fx = fx_test::loaded();
    fx_test::fill(fx, 5);
    std::uint32_t rng = 9;
    fx.burst(rng, POS, 0.0f);
    EXPECT_TRUE(std::ranges::all_of(fx.particles, [](auto& p) { return p.live == 1; }));
    EXPECT_TRUE(fx.sound_queue.empty());  // no room for the explosion
    EXPECT_EQ(draws_between(9, rng), 5 * 7 + 15 * 2);
}

// The first three draws are the position jitter for every kind. Smoke then uses the fourth to
// decide whether to create; a flame uses the fourth for brightness, the fifth for that decision
// and the sixth for the particle kind.
TEST(ParticleCreate, FireSteps) {
    testkit::FakeGround light;
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        // Any kind above 2 draws the jitter and creates nothing.
        {
            Effects fx = fx_test::loaded();
            std::uint32_t rng = seed;
            fx.create_fire(rng, &light, 3, POS, ANG, COL, {0, 0, 0}, 0.0f);
            EXPECT_EQ(draws_between(seed, rng), 3);
            EXPECT_EQ(fx.particles[0].live, 0);
            // Only the low byte counts: 256 is a flame.
            rng = seed;
            // The fake light is shared by all seeds and keeps what earlier calls added, so it is
            // emptied before the size is checked. Kind 256 has a low byte of 0.
            light.lights.clear();
            fx.create_fire(rng, &light, 256, POS, ANG, COL, {0, 0, 0}, 0.0f);
            EXPECT_EQ(light.lights.size(), 1u);
        }
        // Smoke: a 2027 particle of kind 2 every other time.
        {
            Effects fx = fx_test::loaded();
            std::uint32_t rng = seed;
            // Smoke is given a null light, so this path must work without one.
            fx.create_fire(rng, nullptr, 2, POS, {0, 0, 90}, COL, {10, 0, 0}, 7.0f);
            const bool made = nth_draw(seed, 4) % 2 == 0;
            EXPECT_EQ(fx.particles[0].live, made ? 1 : 0);
            // Only the three jitter draws and the decision have been used when nothing is made.
            // The total is left unchecked in the other case, where creation may draw as well.
            if (!made) {
                EXPECT_EQ(draws_between(seed, rng), 4);
            }
            if (made) {
                const auto& p = fx.particles[0];
                EXPECT_EQ(p.type, 2027u);
                EXPECT_EQ(p.kind, 2u);
                EXPECT_EQ(p.colour, COL);
                // The offset turned by 90 degrees about z points along +y.
                EXPECT_NEAR(p.position.x, POS.x + float((nth_draw(seed, 1) & 15) - 8), 1e-3f);
                // The offset (10, 0, 0) becomes (0, 10, 0) and each jitter is -8 to 7, so y runs
                // from 2002 to 2017. The tolerance is needed because the cosine of 90 degrees is
                // not exactly zero in floating point.
                EXPECT_NEAR(p.position.y, POS.y + 10 + float((nth_draw(seed, 2) & 15) - 8), 1e-3f);
            }
        }
        // Flame: the light is added whether or not a particle is made.
        {
            Effects fx = fx_test::loaded();
            light.lights.clear();
            std::uint32_t rng = seed;
            fx.create_fire(rng, &light, 0, POS, ANG, COL, {0, 0, 0}, 0.0f);
            // The brightness is 0.6 to 1.1 and scales both the light and the flame particle. A
            // remainder of 3 gives 0.9, hence a green of 0.54 in the light and a blue of 0.36 in
            // the particle.
            const float w = float(nth_draw(seed, 4) % 6 + 6) * 0.1f;
            // ASSERT stops the test here, before the first element of an empty list could be read.
            ASSERT_EQ(light.lights.size(), 1u);
            EXPECT_EQ(light.lights[0].range, 4);
            EXPECT_FLOAT_EQ(light.lights[0].colour.g, 0.6f * w);
            const bool made = nth_draw(seed, 5) % 2 == 0;
            ASSERT_EQ(fx.particles[0].live, made ? 1 : 0);
            if (made) {
                EXPECT_EQ(fx.particles[0].type, 2002u);
                EXPECT_EQ(fx.particles[0].kind, std::uint32_t(nth_draw(seed, 6) & 3));
                EXPECT_FLOAT_EQ(fx.particles[0].colour.b, 0.4f * w);
            }
        }
    }
}

// Remainders exclude the upper end, so x and y move by -10 to 9 and z by -20 to 19. Rand works on
// the caller's state, so rng itself must have advanced by three.
TEST(ParticleCreate, JitterPosition) {
    effects::Particle p;
    std::uint32_t rng = 31337;
    Rand r(rng);
    effects::jitter_position(p, r);
    EXPECT_EQ(p.position,
              glm::vec3(float(nth_draw(31337, 1) % 20 - 10), float(nth_draw(31337, 2) % 20 - 10),
                        float(nth_draw(31337, 3) % 40 - 20)));
    EXPECT_EQ(draws_between(31337, rng), 3);
}

// The three lambdas write the single-axis rotations out by hand, giving a check that does not go
// through the matrix code. The angles differ per axis, so a wrong order of multiplication gives a
// different vector.
TEST(ParticleCreate, RotationMatrixIsZThenYThenX) {
    const auto m = effects::rotation_matrix({30, 40, 50});
    auto rx = [](float d, glm::vec3 v) {
        const float c = std::cos(d * effects::DEG), s = std::sin(d * effects::DEG);
        return glm::vec3(v.x, c * v.y - s * v.z, s * v.y + c * v.z);
    };
    auto ry = [](float d, glm::vec3 v) {
        const float c = std::cos(d * effects::DEG), s = std::sin(d * effects::DEG);
        return glm::vec3(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
    };
    auto rz = [](float d, glm::vec3 v) {
        const float c = std::cos(d * effects::DEG), s = std::sin(d * effects::DEG);
        return glm::vec3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
    };
    for (glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0.3f, -2, 5)}) {
        // The innermost call acts first: the vector is turned about x, then y, then z.
        const glm::vec3 want = rz(50, ry(40, rx(30, v)));
        const glm::vec3 got = effects::turn(m, v);
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    }
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[2][3], 0.0f);
}

// The state advances before the value is taken: from 0 it becomes 2531011, and 2531011 / 65536
// rounds down to 38. Every expected value in these tests depends on this exact sequence.
TEST(ParticleCreate, TheRandomDraw) {
    std::uint32_t s = 0;
    EXPECT_EQ(effects::draw(s), 38);
    EXPECT_EQ(s, 2531011u);
    EXPECT_EQ(effects::draw(s), 7719);
    EXPECT_EQ(effects::draw(s), 21238);
}

namespace {

using Draws = std::array<std::int32_t, 8>;

// The record a creation must give before its row: the common start written out field by field.
effects::Particle common_start(std::uint32_t type, std::uint32_t kind, float sa) {
    // Fields not written here, such as velocity, gravity and rotation, keep the defaults of
    // Particle, so a row function states only what it changes.
    effects::Particle p;
    p.type = p.drawn = type;
    p.kind = kind;
    p.scale = sa;
    p.position = p.origin = POS;
    p.angles = ANG;
    p.colour = COL;
    p.life = 2;
    p.live = 1;
    p.moving = 1;
    return p;
}

// Uses the same rotation as the code under test, so the velocity expectations rely on
// RotationMatrixIsZThenYThenX for their independent check.
glm::vec3 turned(glm::vec3 angles, glm::vec3 v) {
    return effects::turn(effects::rotation_matrix(angles), v);
}

float f(std::int32_t v) {
    return float(v);
}

// One creation row: the fields it sets from the draws d (in the order drawn) on the common
// start, and how many numbers it draws.
using Want = int (*)(effects::Particle&, const Draws& d, float sa);

// The table mixes named functions and lambdas. The lambdas capture nothing, so they convert to
// this plain function pointer.
struct FieldRow {
    std::uint32_t type, kind;
    Want want;
};

// n is both the next unused draw and the running count. Kinds 2 and 3 take no scale draw, so their
// rotation comes from d[1] and they return 2; kinds 0, 1 and 5 return 3, and kind 7 returns 4.
int fire_row(effects::Particle& p, const Draws& d, std::uint32_t kind, float sa) {
    p.life = 24;
    p.velocity = {0, -f((d[0] & 15) | 32) * 0.1f, 0};
    int n = 1;
    if (kind == 0)
        p.scale = f((d[n++] & 63) | 128) * 0.01f;
    else if (kind == 1)
        p.scale = f((d[n++] & 3) + 10) * 0.01f;
    else if (kind == 5)
        p.scale = sa * f((d[n++] & 63) | 128) * 0.01f;
    else if (kind == 7) {
        // Replaces the velocity taken from d[0], which still counts as drawn. The new value runs
        // from -1.5 to 1.6, so this kind can move either way along y.
        p.velocity.y = f(16 - (d[n++] & 31)) * 0.1f;
        p.scale = sa + f((d[n++] & 63) | 128) * 0.008f;
    }
    p.rotation = f(d[n++] % 360);
    return n;
}

// Kinds 4 and 5 live 40 with a gravity of 1.0 to 5.95; the others live 60 with 1.0 to 4.96. The
// four draws are taken in the same order for each kind.
int flare_row(effects::Particle& p, const Draws& d, std::uint32_t kind, float sa) {
    p.life = kind == 4 || kind == 5 ? 40 : 60;
    p.gravity = (kind == 4 || kind == 5 ? 5.0f : 4.0f) * f(d[0] % 100) / 100.0f + 1.0f;
    p.velocity.x = f(d[1] % 300 - 150);
    p.scale = sa + f(d[2] % 6) * 0.01f;
    p.rotation = f(d[3] % 360);
    p.angles = glm::vec3(0);
    p.origin = p.position;
    if (kind == 10) {
        // Needs the velocity and life set above. The origin is moved to a point 40 away from the
        // particle: with velocity -60 and life 60 the angle is 0, so the origin becomes (1000,
        // 1960, 300) while the position stays.
        const float a = (p.velocity.x + f(p.life)) * 0.1f;
        p.origin.x += std::sin(a) * 40.0f;
        p.origin.y -= std::cos(a) * 40.0f;
    }
    return 4;
}

int ember_1957(effects::Particle& p, const Draws& d, float sa) {
    p.life = d[0] % 10 + 10;
    p.gravity = f(d[1] % 10 + 10);
    p.scale = sa * f(d[2] % 50 + 50) / 100.0f;
    return 3;
}

int shower_2013(effects::Particle& p, const Draws& d, float) {
    p.life = 12;
    p.scale = f((d[0] & 3) | 8) * 0.05f;
    p.angles.x = f(d[1] % 360);
    // Turned by the angles handed in, not the new heading.
    p.velocity = turned(ANG, {0, -f((d[2] & 15) + 8), f(d[3] % 6 - 3)});
    return 4;
}

// Only the x angle is replaced; y and z keep the 20 and 30 passed in.
int flash_2037(effects::Particle& p, const Draws&, float) {
    p.life = 18;
    p.angles.x = 45;
    return 0;
}

// The one-line rows use the comma operator: they assign life and then return the number of draws.
// For 1957 kind 9 life follows the scale, so 1.5 gives 60.
const FieldRow FIELD_ROWS[] = {
    {1957, 0, ember_1957},
    {1957, 6, ember_1957},
    {1957, 1, [](auto& p, const Draws&, float) { return p.life = 50, 0; }},
    {1957, 7,
     [](auto& p, const Draws& d, float sa) {
         p.life = d[0] % 10 + 30;
         p.gravity = f(d[1] % 10 + 10);
         p.scale = sa * f(d[2] % 15 + 30) / 100.0f;
         return 3;
     }},
    {1957, 9, [](auto& p, const Draws&, float sa) { return p.life = int(sa * 40), 0; }},
    {1958, 0, [](auto& p, const Draws& d, float) { return p.life = (d[0] & 7) + 20, 1; }},
    {1958, 12, [](auto& p, const Draws& d, float) { return p.life = (d[0] & 7) + 20, 1; }},
    {1958, 1,
     [](auto& p, const Draws& d, float) {
         // The first draw reaches no field but is counted, so the angle must come from the second.
         // It replaces the given angle with -2 to 1.
         p.life = 5;
         p.angles.x = f((d[1] & 3) - 2);
         return 2;
     }},
    {1958, 2,
     [](auto& p, const Draws& d, float) {
         p.life = 19;
         p.position.y += f(d[1] % 60 - 30);
         return 2;
     }},
    {1958, 3,
     [](auto& p, const Draws&, float) {
         p.life = 7;
         p.drawn = 2038;
         return 1;
     }},
    {1982, 0,
     [](auto& p, const Draws& d, float) {
         p.scale = f((d[0] & 3) | 4) * 0.1f;
         p.life = (d[1] & 15) + 24;
         p.angles.z = f(d[2] % 360);
         p.gravity = f((d[3] & 15) + 6);
         // The heading must be set before this turn, because the velocity follows the new z angle
         // together with the x and y angles passed in.
         p.velocity = turned(p.angles, {0, f(d[4] % 20 + 20) * 0.1f, 0});
         return 5;
     }},
    {1982, 1,
     [](auto& p, const Draws& d, float) {
         p.scale = f((d[0] & 3) | 4) * 0.1f;
         p.life = (d[1] & 7) | 8;
         return 2;
     }},
    {1982, 7,
     [](auto& p, const Draws& d, float) {
         p.scale = f((d[0] & 3) | 4) * 0.1f;
         p.life = d[1] % 12 + 12;
         return 2;
     }},
    {1983, 1,
     [](auto& p, const Draws& d, float) {
         p.angles = {f(d[0] % 360), f(d[1] % 360), f(d[2] % 360)};
         p.velocity = turned(p.angles, {0, -50, 0});
         return 3;
     }},
    {1983, 2,
     [](auto& p, const Draws&, float) {
         p.life = 15;
         p.angles = glm::vec3(0);
         return 0;
     }},
    {1983, 5,
     [](auto& p, const Draws& d, float) {
         p.life = 10;
         // Only the z angle survives, so the turned velocity stays level, with a speed of 2 or 3.
         p.angles = {0, 0, ANG.z};
         p.velocity = turned(p.angles, {-f((d[0] & 1) | 2), 0, 0});
         return 1;
     }},
    {1983, 7,
     [](auto& p, const Draws& d, float) {
         p.fade = 1.0f;
         // The shifts are added to the given position and angle, each from -30 to 29. The origin
         // is not moved with the position.
         p.position.y += f(d[0] % 60 - 30);
         p.position.z += f(d[1] % 60 - 30);
         p.angles.x += f(d[2] % 60 - 30);
         p.life = 30;
         p.gravity = 1.3f;
         p.scale = f(d[3] % 5) / 10.0f + 1.0f;
         return 4;
     }},
    {1983, 10,
     [](auto& p, const Draws& d, float) {
         p.velocity = {f((d[0] & 7) - 4), 0, f((d[1] & 7) - 4)};
         p.life = 20;
         p.scale = f(d[2] % 5) / 10.0f + 1.0f;
         return 3;
     }},
    {1987, 0,
     [](auto& p, const Draws& d, float sa) {
         p.scale = sa * f((d[0] & 7) + 6) * 0.1f;
         p.rotation = f(d[1] % 360);
         p.gravity = 20.0f;
         return 2;
     }},
    {1987, 12, [](auto&, const Draws&, float) { return 0; }},
    {1998, 0,
     [](auto& p, const Draws&, float) {
         p.scale = 0.15f;
         p.colour = COL + 0.5f;
         return 0;
     }},
    {1998, 1,
     [](auto& p, const Draws&, float) {
         p.life = 10;
         p.scale = 0.0f;
         p.colour = COL + 0.5f;
         return 0;
     }},
    {2002, 0, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 0, sa); }},
    {2004, 1, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 1, sa); }},
    {2005, 2, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 2, sa); }},
    {2002, 3, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 3, sa); }},
    {2005, 5, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 5, sa); }},
    {2004, 7, [](auto& p, const Draws& d, float sa) { return fire_row(p, d, 7, sa); }},
    {2003, 0,
     [](auto& p, const Draws& d, float) {
         p.life = 12;
         p.velocity = {0, -f((d[0] & 7) | 32) * 0.3f, 0};
         p.scale = 0.8f;
         p.rotation = f(d[1] % 360);
         return 2;
     }},
    {2003, 1,
     [](auto& p, const Draws& d, float) {
         p.life = 3;
         p.velocity = {0, -f((d[0] & 7) | 32) * 0.3f, 0};
         p.rotation = f(d[1] % 360);
         return 2;
     }},
    {2007, 0,
     [](auto& p, const Draws& d, float sa) {
         p.life = 20;
         p.velocity = {0, 0, f((d[0] & 127) | 128) * 0.15f};
         p.scale = sa * f((d[1] & 63) | 64) * 0.01f;
         return 2;
     }},
    {2007, 7,
     [](auto& p, const Draws& d, float sa) {
         p.life = 33;
         p.scale = sa - f(d[0] % 20) / 100.0f;
         p.rotation = f(d[1] % 360 - 180);
         // The shift is either zero or half the scale chosen just above, so the scale has to be
         // settled first. With scale 1.4 and an odd draw it is 0.7, giving x 1000.7 and y 2000.7
         // while the origin stays at 1000 and 2000.
         const float shift = p.scale * f(d[2] & 1) * 0.5f;
         p.origin.x = POS.x;
         p.position.x = POS.x + shift;
         p.gravity = p.scale * (f(d[3] % 100) / 100.0f + 1.8f);
         // Remainders 3 to 9 drift, seven in ten. Only then is a sixth number drawn, so the number
         // of draws depends on the fifth. The drift runs from -1.0 to 0.9 times the scale.
         const bool drifts = d[4] % 10 > 2;
         p.velocity = {0, drifts ? (f(d[5] % 20) / 10.0f - 1.0f) * p.scale : 0.0f, 0};
         p.position.y = POS.y + shift;
         return drifts ? 6 : 5;
     }},
    {2007, 13, [](auto&, const Draws&, float) { return 0; }},
    {2013, 5, shower_2013},
    {2013, 13, shower_2013},
    {2022, 1, [](auto& p, const Draws&, float) { return p.life = 20, 0; }},
    {2037, 0, flash_2037},
    {2037, 1, flash_2037},
    {2037, 3,
     [](auto& p, const Draws& d, float) {
         p.angles.x = 45;
         p.velocity = {f((d[0] & 7) - 4), f(d[1] & 3), f(d[2] & 3)};
         p.life = 30;
         p.scale = f(d[3] % 10) / 20.0f + 0.5f;
         return 4;
     }},
    {2037, 5,
     [](auto& p, const Draws& d, float sa) {
         p.angles.x = 45;
         p.life = d[0] % 10 + 10;
         p.scale = sa + f(d[1] % 10) * 0.02f;
         p.position.x += f(d[2] % 10 - 5);
         p.position.y += f(d[3] % 10 - 5);
         // Gravity is zero or negative here, down to -2.7.
         p.gravity = f(d[4] % 10) * -0.3f;
         return 5;
     }},
    {2041, 0, [](auto& p, const Draws&, float) { return p.life = 20, 0; }},
    {2041, 1,
     [](auto& p, const Draws& d, float) {
         p.life = 15;
         p.rotation = f(d[0] % 360);
         return 1;
     }},
    {2056, 3, [](auto& p, const Draws& d, float sa) { return flare_row(p, d, 3, sa); }},
    {2056, 4, [](auto& p, const Draws& d, float sa) { return flare_row(p, d, 4, sa); }},
    {2056, 5, [](auto& p, const Draws& d, float sa) { return flare_row(p, d, 5, sa); }},
    {2056, 6, [](auto& p, const Draws& d, float sa) { return flare_row(p, d, 6, sa); }},
    {2056, 10, [](auto& p, const Draws& d, float sa) { return flare_row(p, d, 10, sa); }},
    {2084, 0,
     [](auto& p, const Draws& d, float) {
         p.life = d[0] % 10 + 30;
         p.colour = glm::vec3(1);
         p.velocity = {0, 0, f(d[1] % 100) / 50.0f};
         return 2;
     }},
    {2211, 0,
     [](auto& p, const Draws& d, float) {
         p.life = 30;
         p.scale = f((d[0] & 63) | 64) * 0.01f;
         p.rotation = f(d[1] % 360);
         p.gravity = f((d[2] & 31) + 60) * 0.1f;
         return 3;
     }},
    {2238, 12,
     [](auto& p, const Draws& d, float sa) {
         p.life = 8;
         p.scale = sa * f((d[0] & 63) | 128) * 0.01f;
         p.rotation = f(d[1] % 360);
         return 2;
     }},
    {2296, 13, [](auto& p, const Draws&, float) { return p.life = 7, 0; }},
};

}  // namespace

// Every creation row against its fields worked out from the draws, over seeds that take both
// arms of the rows that branch on a draw.
TEST(ParticleCreate, FieldsOfEveryRow) {
    // One pool serves all rows, so each creation after the first overwrites a used particle. A
    // field that the common start forgot to reset would keep the previous row's value.
    Effects fx = fx_test::loaded();
    int drifting = 0, still = 0;
    for (const auto& row : FIELD_ROWS) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            // Names the row and seed in failures reported from inside expect_same as well.
            SCOPED_TRACE(testing::Message()
                         << row.type << " kind " << row.kind << " seed " << seed);
            // Eight draws are enough for the longest row, which uses six. The array counts from 0
            // and nth_draw from 1, so d[0] is the first draw.
            Draws d{};
            for (int i = 0; i < 8; ++i)
                d[std::size_t(i)] = nth_draw(seed, i + 1);
            const float sa = 1.5f;
            effects::Particle want = common_start(row.type, row.kind, sa);
            const int n = row.want(want, d, sa);
            // Frees slot 0 so that the next creation lands there again, where the comparison looks
            // for it.
            fx.particles[0].live = 0;
            std::uint32_t rng = seed;
            ASSERT_TRUE(
                fx.create_particle(rng, row.type, POS, ANG, COL, row.kind, 1234.0f, sa).first);
            EXPECT_EQ(draws_between(seed, rng), n);
            fx_test::expect_same(fx.particles[0], want);
            if (row.type == 2007 && row.kind == 7)
                ++(n == 6 ? drifting : still);
        }
    }
    // Both arms of 2007 kind 7 must have been taken by the twelve seeds; otherwise one of them
    // would pass without having been tested.
    EXPECT_GT(drifting, 0);
    EXPECT_GT(still, 0);
}
