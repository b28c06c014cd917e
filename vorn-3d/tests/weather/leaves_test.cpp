// The ambient weather: the per-map spawn and motion of the leaf records, seeded and followed
// tick by tick, the splashes and puffs they make, and their drawing on a CPU frame.
#include "../effects/fixture.hpp"

#include <testkit/weather_fakes.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace vorn_3d;
using effects::Effects;
using effects::leaves::Leaf;
using fx_test::draws_between;
using fx_test::nth_draw;
namespace rec = effects::recording;
namespace st = gfx::state;

namespace {

// Only the leaf pictures come from a folder that depends on the map; the rain pictures sit in
// fixed folders. With `textures_present` false nothing is registered, so the effects have no
// streak picture to draw.
Effects loaded(std::uint8_t map, bool textures_present = true) {
    testkit::FakeTextures t;
    if (textures_present) {
        t.add(fmt::format("World{}\\leaf01.tga", effects::leaf_folder(map)), 16, 16);
        t.add(fmt::format("World{}\\leaf02.jpg", effects::leaf_folder(map)), 16, 16);
        t.add("World1\\rain01.tga", 8, 32);
        t.add("World1\\rain011.tga", 8, 32);
        t.add("World1\\rain02.tga", 16, 16);
        t.add("World10\\rain03.tga", 16, 16);
    }
    return Effects::load(t, map);
}

// One map's effects with a seed, a fake ground, a hero and a clock that the tests set by hand.
// `rng` is kept here so that a test can read it before and after a tick and count or predict the
// draws taken.
struct Weather {
    Effects fx;
    std::uint32_t rng;
    testkit::FakeLand land;
    effects::leaves::HeroView hero;
    float clock = 0.0f;

    // The hero's 5000, 5000 is the centre from which the tests work out spawn positions. Recording
    // has to be on before the first tick, or `made()` would miss the particles of that tick.
    Weather(std::uint8_t map, std::uint32_t seed) : fx(loaded(map)), rng(seed) {
        hero.position = {5000.0f, 5000.0f, 0.0f};
        fx.recording.on = true;
    }
    void tick(bool terrain = true) {
        fx.move_leaves(rng, hero, terrain ? &land : nullptr, hero.position.y - 1000.0f, clock);
    }
    // Records from `from` on are live and lie on the ground with a colour that never fades
    // out: their fall, slide and rain steps take no draws, so the records before `from` are
    // the only ones that draw.
    void park(std::size_t from) {
        for (std::size_t i = from; i < fx.leaves.size(); ++i) {
            Leaf& l = fx.leaves[i];
            l = Leaf{};
            l.live = 1;
            // Near 1e9 neighbouring floats are 64 apart, so taking a fade of 0.05 from it rounds
            // back to the same value and the record stays live through any number of ticks.
            l.colour = glm::vec3(1e9f);
        }
    }
    std::vector<rec::Particle> made() const { return fx.recording.of<rec::Particle>(); }
};

// The first seed from `start` whose first draw is (or is not) a multiple of 30.
std::uint32_t seed_with_puff(bool puff, std::uint32_t start = 1) {
    // The search has no upper bound; for a puff about one seed in thirty fits. The result is the
    // seed itself, so a `Weather` built with it and parked from 1 gives that first draw to record
    // 0.
    for (std::uint32_t s = start;; ++s)
        if ((nth_draw(s, 1) % 30 == 0) == puff)
            return s;
}

}  // namespace

TEST(Weather, WindOfTheRainyMaps) {
    const auto w0 = effects::leaves::wind_at(0.0f);
    EXPECT_EQ(w0.a, 30);
    EXPECT_EQ(w0.b, static_cast<std::int32_t>(std::sin(50.0f) * 20.0f));
    EXPECT_EQ(w0.b, -5);
    // The sine part is cut to a whole number before it joins the 30: −7.57 becomes −7 and 30 − 7 =
    // 23. Cutting the sum 22.43 instead would give 22.
    const auto w1 = effects::leaves::wind_at(4000.0f);  // sin 4 ≈ −0.757: toward zero
    EXPECT_EQ(w1.a, 23);
    EXPECT_EQ(w1.b, 19);
}

TEST(Weather, Map10RampLetsTwoMoreRecordsRainEachTick) {
    Weather w(10, 99);
    std::vector<bool> ever(effects::LEAVES, false);
    // Two records a tick reach the 80 that this map uses after 40 ticks, so the loop ends just as
    // the ramp has let in the last of them.
    for (int t = 1; t <= 40; ++t) {
        w.tick();
        EXPECT_EQ(w.fx.leaf_state[0], static_cast<std::uint32_t>(t));
        for (std::size_t i = 0; i < effects::LEAVES; ++i) {
            const Leaf& l = w.fx.leaves[i];
            if (l.bitmap == 132)
                ever[i] = true;
            // At tick 3 records 0 to 5 may rain, and record 6 onward must still have the bitmap 0
            // of an untouched record. A record below the limit may turn to rain later than its
            // first chance, which is why `ever` gathers over the ticks.
            if (i >= 2 * static_cast<std::size_t>(t)) {
                EXPECT_EQ(l.bitmap, 0u) << "tick " << t << " record " << i;
            }
            if (i >= 80) {
                EXPECT_EQ(l.live, 0);
            }
        }
        if (t == 1) {
            EXPECT_EQ(w.fx.leaves[0].live, 1);
            EXPECT_EQ(w.fx.leaves[1].live, 1);
            EXPECT_EQ(w.fx.leaves[2].live, 0);
            EXPECT_EQ(w.fx.leaves[0].angles, glm::vec3(-30.0f, 0.0f, 0.0f));
        }
    }
    for (std::size_t i = 0; i < 80; ++i)
        EXPECT_TRUE(ever[i]) << i;
    // With the 40 ticks above this makes 140, enough to show that the counter stops at 100 instead
    // of running on.
    for (int t = 0; t < 100; ++t)
        w.tick();
    EXPECT_EQ(w.fx.leaf_state[0], 100u);
    // Drops only slide: nothing is splashed on map 10.
    EXPECT_TRUE(w.made().empty());
}

// Predicts a whole drop from its seed: the spawn tick, the fall, the landing with its splash, and
// the reuse of the record. The order of the draws is part of what is checked, so an added or moved
// draw breaks the expected values.
TEST(Weather, Map9RainDropFallsAndSplashes) {
    const std::uint32_t seed = 31337;
    Weather w(9, seed);
    w.park(1);
    w.tick();
    // A reference into the pool, not a copy: it shows the same slot after each later tick, also
    // once the slot holds a new drop.
    const Leaf& l = w.fx.leaves[0];
    // Six draws in this order: x, y, height, the choice of tilt range, the tilt and the speed. The
    // other records are parked, so none of the six belongs to them.
    ASSERT_EQ(draws_between(seed, w.rng), 6);
    const auto d = [&](int n) { return nth_draw(seed, n); };
    // An odd fourth draw gives a tilt of 25 to 44 degrees, an even one 20 to 39.
    const float tilt = (d(4) & 1) != 0 ? static_cast<float>(-5 + d(5) % 20 + 30)
                                       : static_cast<float>(d(5) % 20 + 20);
    const float v = static_cast<float>(30 + d(6) % 40);
    glm::vec3 pos{5000.0f + static_cast<float>(d(1) % 1600) - 800.0f,
                  5000.0f + static_cast<float>(d(2) % 1400) - 500.0f,
                  static_cast<float>(d(3) % 200) + 300.0f};
    // The speed is split by the tilt, so the drop moves along its own streak. A speed of 40 at 30
    // degrees gives about −20 in y and −34.6 in z.
    const glm::vec3 vel{0.0f, -v * std::sin(tilt * effects::DEG),
                        -v * std::cos(tilt * effects::DEG)};
    EXPECT_EQ(l.bitmap, 132u);
    EXPECT_EQ(l.live, 1);
    EXPECT_EQ(l.position, pos);
    EXPECT_EQ(l.angles, glm::vec3(-tilt, 0.0f, 0.0f));
    EXPECT_NEAR(l.velocity.y, vel.y, 1e-4f);
    EXPECT_NEAR(l.velocity.z, vel.z, 1e-4f);

    // Per tick: the drop falls by its velocity and takes no draw until it is below the ground.
    int ticks = 0;
    while (true) {
        const std::uint32_t before = w.rng;
        // The prediction is made before the tick, from the velocity the drop has then. The spawn
        // tick itself did not move the drop, so the count starts from the spawn position.
        pos += l.velocity;
        w.tick();
        ++ticks;
        // Stops a drop that would not land. The slowest fall is 30 × cos 44°, about 21.6 a tick,
        // so even from 499 the ground is passed within 24 ticks.
        ASSERT_LT(ticks, 100);
        if (pos.z >= 0.0f) {
            EXPECT_EQ(w.rng, before);
            EXPECT_EQ(l.position, pos);
            EXPECT_EQ(l.live, 1);
            continue;
        }
        EXPECT_EQ(l.live, 0);
        // The landing keeps x and y but lifts the drop from below the ground to 10 above it, and
        // the splash is made at that lifted place.
        EXPECT_EQ(l.position, glm::vec3(pos.x, pos.y, 10.0f));
        // `before` is the generator as it stood ahead of the landing tick, so its first draw is
        // the one that picks the splash: 133 for one value in four, otherwise 134.
        const std::uint32_t splash = (nth_draw(before, 1) & 3) == 0 ? 133 : 134;
        const auto made = w.made();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0],
                  (rec::Particle{splash, l.position, l.angles, glm::vec3(1.0f), 0, 0.0f, 1.0f}));
        EXPECT_EQ(w.fx.particles[0].type, splash);
        EXPECT_EQ(w.fx.particles[0].life, 20);
        // The count includes the draw that picked the splash, so making a 133 takes one more draw
        // and making a 134 four more.
        EXPECT_EQ(draws_between(before, w.rng), splash == 133 ? 2 : 5);
        break;
    }
    // Its record is free again and makes the next drop at the next tick.
    w.tick();
    EXPECT_EQ(l.live, 1);
    EXPECT_GE(l.position.z, 300.0f);
}

// Rebuilds the place of a puff from the draws: one decides that there is a puff, one picks among
// eight sides, and one or two give the distance. The place is then moved ahead of the walking
// hero.
TEST(Weather, Map34CloudPuffNearAWalkingHero) {
    const std::uint32_t seed = seed_with_puff(true);
    Weather w(34, seed);
    ASSERT_EQ(w.fx.leaf_state[1], 2u);
    w.park(1);
    w.hero.moving = 1;
    w.hero.heading = 90.0f;
    w.hero.speed = 15.0f;
    w.clock = 123.0f;
    w.tick();
    const auto d = [&](int n) { return nth_draw(seed, n); };
    const int k = d(2) & 7;
    float px = 5000.0f;
    float py = 5000.0f;
    // Sides 0 to 3 are the diagonal ones and take a draw for each axis. For k = 0 both offsets are
    // 300 − 200 + 0..249, so 100 to 349; k = 2 can come as near as 0.
    if (k < 4) {
        const int T = std::array{300, 250, 200, 300}[static_cast<std::size_t>(k)];
        const auto h = static_cast<float>(T - 200 + d(3) % 250);
        const auto l = static_cast<float>(T - 200 + d(4) % 250);
        px += k < 2 ? h : -h;
        py += k % 2 == 0 ? l : -l;
    } else {
        // Sides 4 to 7 lie straight along one axis, 200 to 449 away, and take a single draw. The
        // draws that follow therefore sit one place earlier than for a diagonal side.
        const auto f = static_cast<float>(200 + d(3) % 250);
        const float dx[] = {f, -f, 0, 0};
        const float dy[] = {0, 0, f, -f};
        px += dx[k - 4];
        py += dy[k - 4];
    }
    // The lead is 45 × speed along the heading in degrees. Here it is 675, and at heading 90
    // nearly all of it goes to x.
    px += 45.0f * 15.0f * std::sin(90.0f * effects::DEG);
    py += -45.0f * 15.0f * std::cos(90.0f * effects::DEG);
    const auto made = w.made();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, 2075u);
    EXPECT_EQ(made[0].kind, 8u);
    EXPECT_EQ(made[0].colour, glm::vec3(0.07f));
    EXPECT_EQ(made[0].scale, 0.4f);
    EXPECT_EQ(made[0].clock, 123.0f);
    EXPECT_EQ(made[0].position, glm::vec3(px, py, 400.0f));
    // A puff is a particle only: the record that made it stays free and can try again at the next
    // tick.
    EXPECT_EQ(w.fx.leaves[0].live, 0);
}

TEST(Weather, Map34UnusedRecordFallsAndFadesInTwentyTicks) {
    const std::uint32_t seed = seed_with_puff(false);
    Weather w(34, seed);
    w.park(1);
    w.tick();
    const Leaf& l = w.fx.leaves[0];
    EXPECT_EQ(l.live, 1);
    EXPECT_EQ(draws_between(seed, w.rng), 1);
    // It lies at height 0 on ground 0: it fades 0.05 a tick, drawing nothing.
    std::vector<int> live;
    for (int t = 0; t < 20; ++t) {
        const std::uint32_t before = w.rng;
        w.tick();
        EXPECT_EQ(w.rng, before);
        live.push_back(l.live);
    }
    // At 0.05 a tick a colour of 1 lasts 20 ticks: the record is live after the first 19 and freed
    // by the twentieth.
    EXPECT_EQ(std::count(live.begin(), live.end(), 1), 19);
    EXPECT_EQ(live.back(), 0);
    EXPECT_TRUE(w.made().empty());
}

TEST(Weather, Map34StillHeroMakesAboutHalfThePuffs) {
    int chosen = 0;
    int made_still = 0;
    for (std::uint32_t s = 1; chosen < 200; ++s) {
        // Only seeds whose first draw makes a puff count; each is then run once with a still hero
        // and once with a walking one.
        if (nth_draw(s, 1) % 30 != 0)
            continue;
        ++chosen;
        for (const bool walking : {false, true}) {
            Weather w(34, s);
            w.park(1);
            w.hero.moving = walking ? 1 : 0;
            w.hero.speed = 12.0f;
            w.tick();
            EXPECT_EQ(w.fx.leaves[0].live, 0);
            const int k = nth_draw(s, 2) & 7;
            // The deciding bit comes after the distance draws: draw 5 for a diagonal side, draw 4
            // for a straight one. A still hero gets the puff only when the bit is even, while a
            // walking one gets it regardless.
            const int bit_at = 2 + (k < 4 ? 2 : 1) + 1;
            const bool want = walking || (nth_draw(s, bit_at) & 1) == 0;
            EXPECT_EQ(w.made().size(), want ? 1u : 0u) << s << (walking ? " walking" : " still");
            if (!walking && want)
                ++made_still;
        }
    }
    // About 100 of the 200 are expected, with a spread near 7, so 70 to 130 is a wide band. The
    // seeds are fixed, and so is the result from run to run.
    EXPECT_GT(made_still, 70);
    EXPECT_LT(made_still, 130);
}

TEST(Weather, Map31PuffsOnlyInTheCloudArea) {
    {
        Weather w(31, 5);
        w.hero.position = {1000.0f, 1000.0f, 0.0f};
        // The records start at height 0, so ground at −100 keeps them in the air, and the second
        // tick runs the fall step for 80 × 3 = 240 draws.
        w.land.ground = -100.0f;
        const std::uint32_t before = w.rng;
        w.tick();
        EXPECT_EQ(w.rng, before);  // nothing spawned, nothing drawn
        for (std::size_t i = 0; i < 80; ++i)
            EXPECT_EQ(w.fx.leaves[i].live, 1);
        EXPECT_EQ(w.fx.leaves[80].live, 0);
        // The records then run the fall step: three draws each while above the ground.
        const std::uint32_t second = w.rng;
        w.tick();
        EXPECT_EQ(draws_between(second, w.rng), 240);
        EXPECT_TRUE(w.made().empty());
    }
    const std::uint32_t seed = seed_with_puff(true);
    Weather w(31, seed);
    w.hero.position = {10000.0f, 10000.0f, 0.0f};
    w.hero.moving = 1;
    w.land.ground = 250.0f;
    w.park(1);
    w.tick();
    const auto made = w.made();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].colour, glm::vec3(0.05f, 0.05f, 0.1f));
    const int k = nth_draw(seed, 2) & 7;
    // The height is drawn straight after the distance, at draw 5 or 4. It adds 0 to 19 to the
    // ground of 250.
    const int height_at = 2 + (k < 4 ? 2 : 1) + 1;
    EXPECT_EQ(made[0].position.z, static_cast<float>(nth_draw(seed, height_at) % 20) + 250.0f);
    const glm::vec2 off = glm::vec2(made[0].position) - glm::vec2(10000.0f, 10000.0f);
    EXPECT_GE(std::max(std::fabs(off.x), std::fabs(off.y)), 200.0f);  // map 31's farther ring
}

TEST(Weather, RoofedRainPassesCellsWithTheOutsideBit) {
    struct Case {
        const char* what;
        glm::vec3 start, velocity;
        std::vector<std::pair<std::int32_t, std::int32_t>> roofed;
        int ends_on;  // tick on which the drop ends
    };
    // Cells are 100 units wide. In the first case the drop is at −5 above cell 10, 50 after one
    // tick and the roof lets it pass; a tick later it is over cell 11 and ends. The cases beyond
    // the grid roof the cells that a truncated, wrapped or clamped index would hit, so such a drop
    // must count as being over open ground.
    const Case cases[] = {
        {"roof, then open ground", {950, 5000, 5}, {100, 0, -10}, {{10, 50}}, 2},
        {"open ground", {950, 5000, 5}, {0, 0, -10}, {}, 1},
        {"west of the grid", {-50, 5000, 5}, {0, 0, -10}, {{0, 50}}, 1},
        {"east of the grid", {25650, 5050, 5}, {0, 0, -10}, {{0, 51}, {256, 50}}, 1},
        {"north of the grid", {1050, 25650, 5}, {0, 0, -10}, {{10, 0}, {10, 255}}, 1},
        {"under a roof", {1050, 5000, 5}, {0, 0, -10}, {{10, 50}}, 0},
    };
    for (std::uint8_t map = 18; map <= 23; ++map)
        for (const Case& c : cases) {
            Weather w(map, 1);
            w.park(1);
            for (const auto& cell : c.roofed)
                w.land.cells[cell] = effects::leaves::ROOFED | 0x01;
            w.land.cells[{10, 49}] = 0x04;  // other bits do not hold rain
            Leaf& l = w.fx.leaves[0];
            l = Leaf{};
            // A record already live skips the spawn, so the first tick moves the drop from exactly
            // the start given.
            l.live = 1;
            l.colour = glm::vec3(1.0f);
            l.position = c.start;
            l.velocity = c.velocity;
            int ended = 0;
            for (int t = 1; t <= 5 && ended == 0; ++t) {
                w.tick();
                if (l.live == 0)
                    ended = t;
            }
            EXPECT_EQ(ended, c.ends_on) << c.what << " on map " << int{map};
            if (ended != 0) {
                EXPECT_EQ(l.position.z, 10.0f) << c.what;
                EXPECT_EQ(w.made().size(), 1u) << c.what;
            }
        }
}

TEST(Weather, RoofedMapsRampAndDropSize) {
    Weather w(21, 8);
    w.tick();
    EXPECT_EQ(w.fx.leaf_state[0], 1u);
    for (std::size_t i = 0; i < 80; ++i) {
        const Leaf& l = w.fx.leaves[i];
        EXPECT_EQ(l.bitmap, 132u);
        EXPECT_EQ(l.half_width, 1.0f);
        EXPECT_GE(l.half_height, 30.0f);
        EXPECT_LE(l.half_height, 39.0f);
    }
    EXPECT_EQ(w.fx.leaves[80].live, 0);
}

TEST(Weather, LeavesFlutterUntilTheyStray) {
    Weather w(0, 77);
    w.tick();
    // A copy, since the next tick moves the record.
    const Leaf first = w.fx.leaves[0];
    EXPECT_EQ(first.bitmap, 130u);
    EXPECT_EQ(first.origin, first.position);
    EXPECT_GE(first.position.z, 50.0f);
    const std::uint32_t before = w.rng;
    w.tick();
    // Each of the 80 fluttering leaves takes six draws a tick, 480 in all.
    EXPECT_EQ(draws_between(before, w.rng), 6 * 80);
    Leaf& l = w.fx.leaves[0];
    // Straying is measured from `origin`, the spawn place. With the velocity at zero, the distance
    // of 500 is what ends the leaf.
    l.position = l.origin + glm::vec3(500.0f, 0.0f, 0.0f);
    l.velocity = glm::vec3(0.0f);
    w.tick();
    EXPECT_EQ(l.live, 0);
}

TEST(Weather, FlakesOfMap2) {
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        Weather w(2, seed);
        w.park(1);
        w.tick();
        const Leaf& l = w.fx.leaves[0];
        const bool big = nth_draw(seed, 1) % 10 == 0;
        EXPECT_EQ(l.bitmap, big ? 131u : 130u);
        EXPECT_EQ(l.size, big ? 10.0f : 5.0f);
        const auto s = static_cast<float>((nth_draw(seed, 5) & 15) + 8);
        // The fall leans 30 degrees from the vertical at a speed of 8 to 23. The odd last digit of
        // 0.5000002 matters because the vectors are compared exactly; 0.5 would not match.
        EXPECT_EQ(l.velocity, glm::vec3(0.0f, -0.5000002f * s, -0.8660253f * s));
    }
}

TEST(Weather, NoWeatherOnOtherMaps) {
    Weather w(1, 3);
    const std::uint32_t before = w.rng;
    w.tick();
    EXPECT_EQ(w.rng, before);
    for (const Leaf& l : w.fx.leaves)
        EXPECT_EQ(l.live, 0);
}

TEST(WeatherDraw, StreaksTurnedByTheirAngles) {
    Weather w(9, 1);
    // Slot 3, with the slots before it free, shows that drawing goes on past free records.
    Leaf& l = w.fx.leaves[3];
    l.live = 1;
    l.bitmap = 132;
    l.position = {100.0f, 200.0f, 300.0f};
    l.angles = {-90.0f, 0.0f, 0.0f};
    gfx::Frame frame;
    w.fx.render_leaves(frame, glm::mat4(1.0f));
    ASSERT_EQ(frame.cmds.size(), 1u);
    const auto& cmd = std::get<gfx::Draw>(frame.cmds[0]);
    EXPECT_EQ(cmd.tex, w.fx.bitmap(132)->tex);
    EXPECT_EQ(cmd.state, (st::State{true, true, true, false, st::BLEND_ALPHA}));
    ASSERT_EQ(frame.vertices.size(), 6u);
    // Corner (−1, −1, −20) turned −90° about x: (−1, −20, 1).
    const glm::vec3 c0 = frame.vertices[0].pos - l.position;
    EXPECT_NEAR(c0.x, -1.0f, 1e-3f);
    EXPECT_NEAR(c0.y, -20.0f, 1e-3f);
    EXPECT_NEAR(c0.z, 1.0f, 1e-3f);
    EXPECT_EQ(frame.vertices[0].uv, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(frame.vertices[2].uv, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(frame.vertices[5].uv, glm::vec2(0.0f, 0.0f));
    // The quad is two triangles that share the diagonal from corner 0 to corner 2, hence the two
    // repeated vertices.
    EXPECT_EQ(frame.vertices[3].pos, frame.vertices[0].pos);
    EXPECT_EQ(frame.vertices[4].pos, frame.vertices[2].pos);
    EXPECT_EQ(frame.vertices[1].color, glm::vec4(1.0f));
}

TEST(WeatherDraw, WhatEachMapDraws) {
    struct Case {
        std::uint8_t map;
        std::uint32_t weather;
        std::uint32_t bitmap;
        std::size_t draws;
        std::uint8_t blend;
        float half_height;
    };
    const Case cases[] = {
        {31, 2, 130, 0, 0, 0},
        {34, 2, 132, 0, 0, 0},
        {34, 1, 132, 1, st::BLEND_ALPHA, 20},
        {34, 1, 130, 0, 0, 0},
        {7, 2, 130, 1, st::BLEND_ADD, 3},
        {10, 2, 132, 1, st::BLEND_ADD, 20},
        {20, 2, 132, 1, st::BLEND_ALPHA, 35},
        {3, 2, 130, 1, st::BLEND_ALPHA, 3},
    };
    for (const Case& c : cases) {
        Weather w(c.map, 1);
        w.fx.leaf_state[1] = c.weather;
        Leaf& l = w.fx.leaves[0];
        l.live = 1;
        l.bitmap = c.bitmap;
        l.half_width = 2.0f;
        // Only the map 20 row expects this 35 back. The other rows that draw expect 20 or 3, so
        // there the record's own height must be ignored.
        l.half_height = 35.0f;
        gfx::Frame frame;
        w.fx.render_leaves(frame, glm::mat4(1.0f));
        ASSERT_EQ(frame.cmds.size(), c.draws) << int{c.map};
        // With no draws there is no first command or vertex to look at.
        if (c.draws == 0)
            continue;
        EXPECT_EQ(std::get<gfx::Draw>(frame.cmds[0]).state.blend, c.blend) << int{c.map};
        // The leaf is at the origin and not turned, so the z of this corner is the half height
        // itself.
        EXPECT_NEAR(frame.vertices[2].pos.z, c.half_height, 1e-4f) << int{c.map};
    }
    // Without the streak texture nothing is drawn.
    Effects bare = loaded(9, false);
    bare.leaves[0].live = 1;
    gfx::Frame frame;
    bare.render_leaves(frame, glm::mat4(1.0f));
    EXPECT_TRUE(frame.cmds.empty());
}

TEST(WeatherDraw, FlakesAreBillboardsOfTheirSize) {
    Weather w(2, 1);
    Leaf& l = w.fx.leaves[0];
    l.live = 1;
    l.bitmap = 131;
    l.size = 10.0f;
    l.colour = glm::vec3(0.5f);
    // A live record whose bitmap is not loaded is left out, so the frame keeps a single command.
    Leaf& unknown = w.fx.leaves[1];
    unknown.live = 1;
    unknown.bitmap = 999;
    gfx::Frame frame;
    w.fx.render_leaves(frame, glm::mat4(1.0f));
    ASSERT_EQ(frame.cmds.size(), 1u);
    const auto& cmd = std::get<gfx::Draw>(frame.cmds[0]);
    EXPECT_EQ(cmd.state, (st::State{false, true, false, false, st::BLEND_ADD}));
    EXPECT_EQ(cmd.tex, w.fx.bitmap(131)->tex);
    // `size` is the full edge, unlike the half sizes of a streak. With an identity view the square
    // lies flat in x and y.
    EXPECT_EQ(frame.vertices[2].pos - frame.vertices[0].pos, glm::vec3(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(frame.vertices[0].color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));  // a JPEG: alpha 1
}
