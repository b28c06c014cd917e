// The smoke, cloud, rain, flower, water and magic particle rows: what creation sets and how many
// draws it takes, and the per-tick steps.
#include "../effects/fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d;
using effects::Effects;
using fx_test::draws_between;
using fx_test::nth_draw;

namespace {

// Answers every id with no owner, so a tick never finds an owner through this lookup.
const effects::OwnerLookup NO_OWNERS = [](std::uint16_t) -> std::optional<std::uint64_t> {
    return std::nullopt;
};

Effects loaded(std::uint8_t map) {
    auto textures = fx_test::common_textures();
    textures.add("Effect\\smoke05.tga", 32, 64);
    return Effects::load(textures, map);
}

// The shared setup of the tests: one Effects with its own generator, ground and clock. make and
// tick draw from the same rng, so a test that predicts values must save s.rng just before the call
// it checks; nth_draw then counts from that state.
struct Scene {
    Effects fx;
    std::uint32_t rng;
    testkit::FakeGround ground;
    float time = 1000.0f;

    explicit Scene(std::uint8_t map = 1, std::uint32_t seed = 4242) : fx(loaded(map)), rng(seed) {}

    // Creates at z 100 with zero angles, which is where the expected heights below start from. The
    // reference points into fx.particles, and tests keep it across later calls of make, so the
    // slots must not move when more particles are created.
    effects::Particle& make(std::uint32_t type, std::uint32_t kind,
                            glm::vec3 colour = glm::vec3(1.0f), float scale = 1.0f) {
        const auto [ok, slot] =
            fx.create_particle(rng, type, {1000, 1000, 100}, {0, 0, 0}, colour, kind, time, scale);
        EXPECT_TRUE(ok);
        return fx.particles[slot];
    }
    // The clock advances after the step, so the first tick runs at the same time value that make
    // used, and later ones follow 40 apart.
    void tick(effects::ObjectList* objects = nullptr, bool terrain = true) {
        fx.move_particles(rng, terrain ? &ground : nullptr, NO_OWNERS, objects, time);
        time += 40.0f;
    }
};

}  // namespace

TEST(SmokeWaterCreation, DrawCountsOfTheRows) {
    struct Row {
        std::uint32_t type, kind;
        int draws;
    };
    // The count depends on the kind as well as the type: 2027 takes 2 draws for kind 0 but 7 for
    // kind 1. It matters because one generator feeds everything, so an extra draw shifts every
    // value drawn after it.
    const Row rows[] = {
        {133, 0, 1},   {134, 0, 4},   {133, 3, 0},   {2027, 0, 2},  {2027, 1, 7},  {2027, 6, 5},
        {2027, 7, 4},  {2027, 11, 7}, {2027, 27, 1}, {2027, 30, 1}, {2027, 33, 4}, {2027, 46, 3},
        {2028, 0, 4},  {2031, 2, 5},  {2028, 1, 6},  {2030, 0, 1},  {2030, 3, 6},  {2048, 5, 2},
        {2049, 13, 5}, {2075, 0, 7},  {2075, 6, 4},  {2075, 9, 7},  {2075, 10, 5}, {2075, 12, 0},
        {2213, 13, 1}, {2228, 1, 5},  {2229, 0, 4},  {2297, 5, 2},  {2298, 2, 0},  {2301, 2, 2},
        {2302, 0, 6},  {2302, 1, 7},  {2302, 3, 11}, {2303, 0, 6},  {2303, 7, 7},  {2304, 7, 0},
        {2303, 12, 0}, {2305, 2, 2},  {2305, 4, 3},  {2358, 1, 6},  {2377, 0, 8},  {2197, 0, 6},
    };
    for (const Row& row : rows) {
        Scene s;
        const std::uint32_t before = s.rng;
        s.make(row.type, row.kind);
        EXPECT_EQ(draws_between(before, s.rng), row.draws) << row.type << " kind " << row.kind;
    }
}

TEST(SmokeWaterCreation, WaterfallGreyDependsOnTheMap) {
    // Map 55 sits beside 54 to show that the darker grey belongs to that one map and not to a
    // range starting there. The white passed in by make is replaced in all three cases.
    for (const auto& [map, grey] : {std::pair{54, 0.25f}, {1, 0.4f}, {55, 0.4f}}) {
        Scene s(static_cast<std::uint8_t>(map));
        const auto& p = s.make(2302, 0);
        EXPECT_EQ(p.colour, glm::vec3(grey)) << map;
        EXPECT_EQ(p.life, 30);
    }
}

TEST(SmokeWaterCreation, OnlyTheSecondDropKindQueuesItsClip) {
    for (std::uint32_t kind : {0u, 1u, 2u, 4u, 5u}) {
        Scene s;
        // The grey passed in must not survive: these kinds set white themselves.
        const auto& p = s.make(2048, kind, glm::vec3(0.3f));
        EXPECT_EQ(p.colour, glm::vec3(1.0f));
        EXPECT_EQ(s.fx.sound_queue,
                  kind == 2 ? std::vector<std::uint16_t>{472} : std::vector<std::uint16_t>{})
            << kind;
    }
}

TEST(SmokeWaterCreation, DarkCloudDrawsSmokeThreeTimesInFour) {
    int smoke = 0;
    for (std::uint32_t seed = 1; seed <= 64; ++seed) {
        Scene s(1, seed);
        const auto& p = s.make(2197, 0);
        // The low two bits of the first draw are zero for one value in four, and that case keeps
        // the row's own picture. Only drawn changes; type stays 2197 either way.
        const bool want = (nth_draw(seed, 1) & 3) != 0;
        EXPECT_EQ(p.drawn, want ? 2027u : 2197u) << seed;
        EXPECT_EQ(p.type, 2197u);
        EXPECT_EQ(p.life, 40);
        EXPECT_FLOAT_EQ(p.position.z, 80.0f);
        smoke += want ? 1 : 0;
    }
    // About 48 of the 64 seeds should give smoke. The loose bounds prove that both outcomes
    // occurred and that smoke is the commoner one.
    EXPECT_GT(smoke, 32);
    EXPECT_LT(smoke, 64);
}

TEST(SmokeWaterCreation, RisingSparkLifeAndLift) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Scene s(1, seed);
        const auto& p = s.make(2358, 0);
        // The low two bits of 20 are clear, so the OR with 0, 1 or 2 acts as an addition and gives
        // 20 to 22. The draw numbers fix the order too: scale uses the first draw and life the
        // second.
        EXPECT_EQ(p.life, 20 | (nth_draw(seed, 2) % 3));
        EXPECT_GE(p.life, 20);
        EXPECT_LE(p.life, 22);
        EXPECT_FLOAT_EQ(p.scale, static_cast<float>(nth_draw(seed, 1) % 5 + 20) * 0.1f);
        const float lift = p.position.z - 100.0f;
        EXPECT_EQ(lift, static_cast<float>(nth_draw(seed, 5) % 200 + 150));
        EXPECT_GE(lift, 150.0f);
        EXPECT_LE(lift, 349.0f);
    }
}

// Kind 12 takes scale and colour from the caller and draws nothing, while kind 13 draws its own
// scale and overrides the colour with white.
TEST(SmokeWaterCreation, SubKindsTwelveAndThirteen) {
    Scene s;
    const std::uint32_t before = s.rng;
    const auto& w = s.make(2303, 12, glm::vec3(0.5f), 2.0f);
    EXPECT_EQ(s.rng, before);
    EXPECT_EQ(w.life, 2);
    EXPECT_EQ(w.scale, 2.0f);
    EXPECT_EQ(w.colour, glm::vec3(0.5f));

    const std::uint32_t seed = s.rng;
    const auto& flower = s.make(2049, 13, glm::vec3(0.5f));
    EXPECT_EQ(flower.life, nth_draw(seed, 1) % 10 + 15);
    // The masked draw is 0 to 7, so the scale runs from 4 * 0.03 = 0.12 to 11 * 0.03 = 0.33.
    EXPECT_FLOAT_EQ(flower.scale, static_cast<float>((nth_draw(seed, 2) & 7) + 4) * 0.03f);
    EXPECT_EQ(flower.colour, glm::vec3(1.0f));
    // The masked draw is at most 31, so subtracting 32 leaves -32 to -1 and the flower starts
    // downward at 0.1 to 3.2 a tick.
    EXPECT_FLOAT_EQ(flower.velocity.z, static_cast<float>((nth_draw(seed, 5) & 31) - 32) * 0.1f);
}

TEST(SmokeWaterCreation, CloudKeepsItsSpinInPhaseAndBaseRed) {
    Scene s;
    const std::uint32_t seed = s.rng;
    const auto& p = s.make(2075, 1, glm::vec3(1.0f), 0.5f);
    // For this row gravity holds a drawn whole number from 0 to 999, and origin.y a drawn fraction
    // from 0 to 0.99, so neither can be read as its name suggests.
    EXPECT_EQ(p.gravity, static_cast<float>(nth_draw(seed, 1) % 1000));
    EXPECT_FLOAT_EQ(p.origin.y, static_cast<float>(nth_draw(seed, 5) % 100) / 100.0f);
    EXPECT_EQ(p.origin.z, p.position.z);
    EXPECT_FLOAT_EQ(p.base_colour.r, 0.5f + static_cast<float>(nth_draw(seed, 7) % 30) / 100.0f);
}

TEST(SmokeWaterMotion, RainColourByMap) {
    for (const std::uint8_t map : {34, 9}) {
        Scene s(map);
        auto& p = s.make(133, 0);
        p.life = 10;
        for (int t = 1; t <= 3; ++t) {
            s.tick();
            if (map == 34)
                EXPECT_EQ(p.colour, glm::vec3(1.0f, 1.0f, 0.7f));
            else
                EXPECT_NEAR(p.colour.r, 1.0f - 0.05f * static_cast<float>(t), 1e-5f);
        }
    }
}

TEST(SmokeWaterMotion, HangingSmokeNeverEnds) {
    Scene s;
    auto& p = s.make(2027, 6);
    // This kind keeps its base height in rotation. The smoke may sway up to 20 either side of it,
    // and its life still reads 10 after 200 ticks.
    const float base = p.rotation;
    for (int t = 0; t < 200; ++t)
        s.tick();
    EXPECT_EQ(p.live, 1);
    EXPECT_EQ(p.life, 10);
    EXPECT_NEAR(p.position.z, base, 20.0f + 1e-3f);
    EXPECT_EQ(p.colour, glm::vec3(0.36f, 0.3f, 0.24f));
}

TEST(SmokeWaterMotion, LandedFlowerKeepsSpinning) {
    Scene s;
    s.ground.ground = 500.0f;  // above the flower: it lands on the first tick
    auto& p = s.make(2049, 1);
    const float r0 = p.rotation;
    // Saved after creation and before the tick, so that draw 3 is counted from the tick's own
    // first draw.
    const std::uint32_t seed = s.rng;
    s.tick();
    EXPECT_EQ(p.frame, 1);
    EXPECT_EQ(p.velocity, glm::vec3(0.0f));
    EXPECT_EQ(p.position.z, 500.0f);
    // Two wind draws, then the spin.
    EXPECT_EQ(p.rotation, r0 + static_cast<float>(nth_draw(seed, 3) & 15));
    const glm::vec3 at = p.position;
    // The second tick has its own starting state. Its spin is again the third draw, which shows
    // that the wind draws are still taken after landing even though the position no longer
    // changes.
    const std::uint32_t again = s.rng;
    s.tick();
    EXPECT_EQ(p.position, at);
    EXPECT_EQ(p.rotation,
              r0 + static_cast<float>((nth_draw(seed, 3) & 15) + (nth_draw(again, 3) & 15)));
}

TEST(SmokeWaterMotion, GroundSmokeSitsOnItsBitmapHeight) {
    Scene s;
    s.ground.ground = 500.0f;
    auto& p = s.make(2031, 2);
    p.scale = 1.92f;
    s.tick();
    EXPECT_NEAR(p.scale, 2.0f, 1e-5f);
    // The offset of 64 is 32 times the scale after this tick's growth; with the earlier 1.92 it
    // would be 61.44, so the scale must grow before the height is set.
    EXPECT_NEAR(p.position.z, 564.0f, 1e-3f);
}

TEST(SmokeWaterMotion, RisingDropStopsAt350AndEndsNextTick) {
    Scene s;
    auto& p = s.make(2048, 4);
    // Half a unit under the limit, so one step would pass it and must be cut to exactly 350.
    // Reaching the limit sets life to 0 but leaves the particle live; the next tick clears it.
    p.position.z = 349.5f;
    s.tick();
    EXPECT_EQ(p.position.z, 350.0f);
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(p.live, 1);
    s.tick();
    EXPECT_EQ(p.live, 0);
}

TEST(SmokeWaterMotion, DriftingCloudByDistanceFromItsOrigin) {
    struct Case {
        float away;
        bool live;
    };
    // The three distances pick three outcomes: at 100 the colour gains 0.01, at 400 it is divided
    // by 1.05, and at 600 the cloud ends. Velocity is zeroed so that the row's own drift does not
    // alter the distance under test.
    for (const Case c : {Case{100.0f, true}, {400.0f, true}, {600.0f, false}}) {
        Scene s;
        auto& p = s.make(2075, 10);
        p.velocity = glm::vec3(0.0f);
        p.colour = glm::vec3(0.1f);
        p.position = p.origin + glm::vec3(c.away, 0.0f, 0.0f);
        s.tick();
        EXPECT_EQ(p.live != 0, c.live) << c.away;
        if (c.away < 300.0f) {
            EXPECT_NEAR(p.colour.r, 0.11f, 1e-6f);
        } else if (c.live) {
            EXPECT_NEAR(p.colour.r, 0.1f / 1.05f, 1e-6f);
        }
    }
    Scene s;
    auto& p = s.make(2075, 10);
    p.velocity = glm::vec3(0.0f);
    // One more gain of 0.01 would give 0.155, so this checks that brightening is capped at exactly
    // 0.15.
    p.colour = glm::vec3(0.145f);
    s.tick();
    EXPECT_EQ(p.colour, glm::vec3(0.15f));
}

// Red loses 0.015 a tick and green 0.005, and a channel stops once it is at or below 0.1. It may
// overshoot by less than one step: red goes from 0.11 to 0.095 on the seventh tick and stays
// there. Blue never changes.
TEST(SmokeWaterMotion, OrangeSmokeFadesItsBaseColourToATenth) {
    Scene s;
    auto& p = s.make(2030, 0, {0.2f, 0.2f, 0.5f});
    std::vector<float> red, green;
    for (int t = 0; t < 30; ++t) {
        s.tick();
        red.push_back(p.base_colour.r);
        green.push_back(p.base_colour.g);
        EXPECT_EQ(p.base_colour.b, 0.5f);
    }
    EXPECT_NEAR(red[0], 0.185f, 1e-6f);
    EXPECT_NEAR(green[0], 0.195f, 1e-6f);
    EXPECT_LE(red.back(), 0.1f);
    EXPECT_GT(red.back(), 0.1f - 0.015f);
    EXPECT_LE(green.back(), 0.1f);
    EXPECT_GT(green.back(), 0.1f - 0.005f);
    for (std::size_t i = 1; i < red.size(); ++i) {
        if (red[i - 1] <= 0.1f) {
            EXPECT_EQ(red[i], red[i - 1]);
        }
    }
    // The shown colour is worked out from the base colour and the remaining life, so blue fades on
    // screen although its base is constant.
    EXPECT_NEAR(p.colour.b, 0.5f * static_cast<float>(p.life) / 55.0f, 1e-6f);
}

TEST(SmokeWaterMotion, BoundCloudFollowsItsObject) {
    testkit::FakeObjects objects;
    // The flag separates a cloud that is kept from one that is released. Releasing clears the
    // object's particle field to 0, while the kept object's field stays 1.
    objects.objects = {{true, 1}, {false, 1}};
    Scene s;
    auto& kept = s.make(2075, 0);
    kept.bound = 1;
    kept.object = 0;
    auto& freed = s.make(2075, 0);
    freed.bound = 1;
    freed.object = 1;
    // With one tick of life left, a cloud no longer held by its object ends in this tick; the kept
    // one still has 50.
    freed.life = 1;
    auto& stray = s.make(2075, 0);
    stray.bound = 1;
    stray.object = 7;  // outside the list: unbound
    stray.life = 1;
    s.tick(&objects);
    EXPECT_EQ(kept.life, 50);
    EXPECT_EQ(freed.live, 0);
    EXPECT_EQ(objects.objects[1].particle, 0u);
    EXPECT_EQ(objects.objects[0].particle, 1u);
    EXPECT_EQ(stray.live, 0);
}

TEST(SmokeWaterMotion, DrawsOfOneTickByRow) {
    struct Row {
        std::uint32_t type, kind;
        int draws;  // besides the two of the wind
    };
    const Row rows[] = {
        {133, 0, 0},  {2027, 0, 0}, {2027, 19, 4}, {2048, 0, 3}, {2048, 1, 3},  {2048, 4, 1},
        {2049, 0, 4}, {2050, 1, 1}, {2075, 0, 0},  {2075, 6, 4}, {2075, 11, 1}, {2229, 0, 4},
        {2302, 0, 2}, {2302, 3, 2}, {2305, 0, 0},  {2305, 1, 2}, {2305, 2, 2},  {2358, 1, 0},
    };
    for (const Row& row : rows) {
        Scene s;
        s.ground.ground = -1000.0f;  // flowers stay in the air
        auto& p = s.make(row.type, row.kind);
        // Gives every row the same life for the tick, whatever creation set.
        p.life = 40;
        const std::uint32_t before = s.rng;
        s.tick();
        EXPECT_EQ(draws_between(before, s.rng), 2 + row.draws) << row.type << " kind " << row.kind;
    }
}

// If the velocity were updated between the two moves, x would end at start + 1.95 instead of 2.
// The update therefore has to follow both: x and y shrink by a factor of 0.95, while z grows from
// 3 to 3.3.
TEST(SmokeWaterMotion, SparkMovesByTheVelocityItStartedTheTickWith) {
    Scene s;
    auto& p = s.make(2228, 1);
    p.velocity = {1.0f, 2.0f, 3.0f};
    p.life = 10;
    const glm::vec3 start = p.position;
    s.tick();
    // The common step and the row's own step each add the velocity of the tick's start.
    EXPECT_EQ(p.position, start + glm::vec3(2.0f, 4.0f, 6.0f));
    EXPECT_NEAR(p.velocity.x, 0.95f, 1e-6f);
    EXPECT_NEAR(p.velocity.y, 1.9f, 1e-6f);
    EXPECT_NEAR(p.velocity.z, 3.3f, 1e-6f);
    EXPECT_EQ(p.colour, glm::vec3(0.9f));
}
