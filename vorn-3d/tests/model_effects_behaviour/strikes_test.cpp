// The spinning slash and the scripted ground strike.

#include "fixture.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <map>

using namespace meb_test;

namespace {

// The fourth value is the facing in degrees: 90 makes ahead run along x in the strike's placing.
// Only key 9 is found.
std::optional<glm::vec4> facing_east(std::uint16_t key) {
    if (key != 9)
        return std::nullopt;
    return glm::vec4(500.0f, 500.0f, 0.0f, 90.0f);
}

// Keeps the order, so a test can compare the sequence in which effects were asked for.
std::vector<std::uint16_t> kinds(const std::vector<Made>& specs) {
    std::vector<std::uint16_t> out;
    for (const Made& s : specs)
        out.push_back(s.kind);
    return out;
}

// Runs a ground strike from life 16 down to its end, giving what it asked for at each life.
std::map<std::int32_t, std::vector<Made>> strike_script(Bench& b, MadeSlot& m, std::uint8_t map) {
    std::map<std::int32_t, std::vector<Made>> out;
    // The life doubles as the loop counter, since calling actor_strike directly does not use it
    // up.
    for (m.life = 16; m.life >= 10; --m.life) {
        TickEnv e = b.env();
        e.actor_at = facing_east;
        e.map = map;
        // Cleared before each call, so an entry holds what that one life asked for.
        b.follow_ups.clear();
        // Kept before the call because the strike sets its own life to 0 at life 10; read
        // afterwards, the ring would be filed under 0.
        const std::int32_t life = m.life;
        bh::actor_strike(m, 0, {}, e, b.follow_ups, 1.0f);
        out[life] = b.follow_ups;
        // Leaving here keeps the life at 0 for the caller to check; another pass of the loop would
        // take it to -1.
        if (m.life == 0)
            break;
    }
    return out;
}

MadeSlot strike(std::optional<std::uint16_t> actor, std::uint16_t actor_model = 0) {
    MadeSlot m = slot_of(279);
    m.actor = actor;
    m.actor_model = actor_model;
    // Deliberately apart from the position slot_of gives, so a result shows which of the two it
    // was worked out from.
    m.point_a = {1000.0f, 1000.0f, 40.0f};
    return m;
}

}  // namespace

// The strike waits until life 13, hits at life 11 and ends with its ring at life 10. Tails need an
// actor that is found. Quakes need only an actor that is set, found or not, and are left out for
// actor model 498.
TEST(GroundStrike, LifeScript) {
    struct Case {
        std::optional<std::uint16_t> actor;
        std::uint16_t actor_model;
        std::size_t tails, quakes;  // kinds 289 at life 13; kinds 280 to 282 at life 11
    };
    for (const Case c : {Case{9, 0, 8, 3}, Case{std::nullopt, 0, 0, 0}, Case{9, 498, 8, 0},
                         Case{4, 0, 0, 3}}) {  // key 4: an actor not found
        SCOPED_TRACE(testing::Message() << c.actor.value_or(0) << " " << c.actor_model);
        Bench b;
        MadeSlot m = strike(c.actor, c.actor_model);
        const auto script = strike_script(b, m, 1);
        EXPECT_EQ(m.life, 0);  // the ring ends it
        for (const std::int32_t life : {16, 15, 14, 12})
            EXPECT_TRUE(script.at(life).empty()) << life;
        EXPECT_EQ(script.at(13).size(), c.tails);
        for (const Made& t : script.at(13))
            EXPECT_EQ(t.kind, 289);

        const auto hit = kinds(script.at(11));
        // One flash, then the quakes, then five pairs of pieces: 14 effects with quakes and 11
        // without.
        ASSERT_EQ(hit.size(), 1 + c.quakes + 10);
        EXPECT_EQ(hit[0], 288);
        if (c.quakes == 3) {
            EXPECT_EQ(std::vector<std::uint16_t>(hit.begin() + 1, hit.begin() + 4),
                      (std::vector<std::uint16_t>{282, 280, 281}));
            EXPECT_EQ(script.at(11)[1].param, 150);
            EXPECT_FALSE(script.at(11)[1].actor);
        }
        for (std::size_t i = 1 + c.quakes; i < hit.size(); i += 2) {
            EXPECT_EQ(hit[i], 283);
            EXPECT_EQ(hit[i + 1], 284);
            const Made& piece = script.at(11)[i];
            EXPECT_EQ(piece.actor, c.actor);
            EXPECT_EQ(piece.actor_model, c.actor_model);
            EXPECT_TRUE(piece.param >= 40 && piece.param < 90);
        }
        const auto ring = script.at(10);
        // Twenty pairs, each of kind 286 followed by kind 287.
        ASSERT_EQ(ring.size(), 40u);
        for (std::size_t i = 0; i < ring.size(); i += 2) {
            EXPECT_EQ(ring[i].kind, 286);
            EXPECT_EQ(ring[i + 1].kind, 287);
            EXPECT_EQ(ring[i].param, 100);
        }
        // Found, the actor places the strike 80 ahead and 25 to the side; otherwise it stays.
        const glm::vec3 flash = script.at(11)[0].position;
        if (c.actor == 9) {
            // From the actor at 500, 500, facing along x, 80 ahead gives 580 and 25 to the side
            // gives 475. The flash is 25 above the base, so it stands at 25 here and at 40 + 25 =
            // 65 when the strike stays at its point.
            EXPECT_NEAR(glm::length(flash - glm::vec3(580.0f, 475.0f, 25.0f)), 0.0f, 1e-3f);
        } else {
            EXPECT_EQ(flash, glm::vec3(1000.0f, 1000.0f, 65.0f));
        }
    }
}

TEST(GroundStrike, SwingsOverItsPoint) {
    Bench b;
    MadeSlot m = strike(std::nullopt);
    m.life = 18;
    m.fall = 5.0f;
    TickEnv e = b.env();
    bh::actor_strike(m, 0, {}, e, b.follow_ups, 1.0f);
    EXPECT_FLOAT_EQ(m.angles.x, 80.0f);
    // At life 18 the swing stands at 2 * 15 = 30 degrees, so the offset is 260 * 0.5 = 130 and y
    // becomes 1130. Fall grows by 8 first and only then enters the height: 40 + 13 + 200 = 253.
    EXPECT_FLOAT_EQ(m.velocity.y, 260.0f * std::sin(2.0f * 15.0f * 3.14159265f / 180.0f));
    EXPECT_FLOAT_EQ(m.fall, 13.0f);
    EXPECT_FLOAT_EQ(m.position.z, 40.0f + 13.0f + 200.0f);
    EXPECT_NEAR(m.position.y, 1000.0f + m.velocity.y, 1e-3f);
    // Life 15 turns the fall over, then the closing swing lowers it.
    m.life = 15;
    bh::actor_strike(m, 0, {}, e, b.follow_ups, 1.0f);
    // The sign changes before the step is taken: 13 becomes -13, and 8 less is -21. In the other
    // order the result would differ. The swing is then at 7.5 * 18 = 135 degrees.
    EXPECT_FLOAT_EQ(m.fall, -21.0f);
    EXPECT_FLOAT_EQ(m.velocity.y, 260.0f * std::sin(7.5f * 18.0f * 3.14159265f / 180.0f));
}

// On water maps modes 1 and 3 put the strike at 100 and leave the water still, while modes 0 and 2
// keep it at 25 and raise a wave. On map 1 the mode changes neither the height nor the wave.
TEST(GroundStrike, WaterOffsets) {
    struct Case {
        std::uint8_t map;
        std::uint8_t mode;
        float height;
        bool wave;
    };
    for (const Case c : {Case{1, 0, 25.0f, false}, Case{1, 1, 25.0f, false},
                         Case{24, 0, 25.0f, true}, Case{36, 2, 25.0f, true},
                         Case{24, 1, 100.0f, false}, Case{29, 3, 100.0f, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.map) << " mode " << int(c.mode));
        Bench b;
        b.with_ground = true;
        vorn_3d::water::Water water;
        MadeSlot m = strike(std::nullopt);
        m.mode = c.mode;
        m.life = 11;
        TickEnv e = b.env();
        e.water = &water;
        e.map = c.map;
        bh::actor_strike(m, 0, {}, e, b.follow_ups, 1.0f);
        // The point's own height of 40 is replaced by one taken from the ground at 0: 25 - 27 =
        // -2, or 100 - 27 = 73.
        EXPECT_EQ(m.point_a.z, c.height - 27.0f);
        const auto& grids = water.ripple;
        // A wave is seen as some nonzero value in the ripple grids; where it lands is left open.
        const bool waved = std::any_of(grids.begin(), grids.end(), [](const auto& g) {
            return std::any_of(g.begin(), g.end(), [](std::int32_t v) { return v != 0; });
        });
        EXPECT_EQ(waved, c.wave);
        // Sparks and the flash come only with mode 0.
        EXPECT_EQ(b.joints().size(), c.mode == 0 ? 8u : 0u);
        EXPECT_EQ(!b.follow_ups.empty() && b.follow_ups[0].kind == 288, c.mode == 0);
        // The pieces stand on the ground, raised on the water maps.
        const float lift = (c.map >= 24 && c.map <= 29) || c.map == 36 ? 100.0f : 3.0f;
        for (const Made& s : b.follow_ups) {
            if (s.kind == 283) {
                EXPECT_EQ(s.position.z, lift);
            }
        }
    }
}

TEST(SpinningSlash, SourceAndCopies) {
    // The sub kind of each copy is 4 less the remaining life, and not below 0: life 10 and 4 give
    // 0, life 3 gives 1 and life 0 gives 4. So the later copies carry higher sub kinds.
    for (const auto& [life, sub] : {std::pair{10, 0}, {4, 0}, {3, 1}, {1, 3}, {0, 4}}) {
        Bench b;
        MadeSlot m = slot_of(271);
        m.life = life;
        m.actor = 9;
        m.item = Item{3, 2};
        b.run(m);
        ASSERT_EQ(b.follow_ups.size(), 1u);
        EXPECT_EQ(b.follow_ups[0].kind, 272);
        EXPECT_EQ(b.follow_ups[0].sub_kind, sub) << life;
        EXPECT_EQ(b.follow_ups[0].actor, m.actor);
        EXPECT_EQ(b.follow_ups[0].item, m.item);
    }
    struct Case {
        std::uint16_t key;
        std::optional<Item> item;
        std::int32_t sub;
        glm::vec3 at;
        float alpha;
    };
    // Facing 0, the offset runs along y.
    for (const Case c : {Case{9, std::nullopt, 1, {500, 350, 0}, 0.6f},
                         Case{9, Item{3, 0}, 4, {500, 320, 0}, 0.3f},
                         Case{4, std::nullopt, 0, {500, 500, 100}, 1.0f}}) {
        SCOPED_TRACE(c.key);
        Bench b;
        MadeSlot m = slot_of(272, c.sub);
        m.actor = c.key;
        m.item = c.item;
        TickEnv e = b.env();
        e.actor_at = facing_east;
        bh::actor_strike(m, 0, {}, e, b.follow_ups, 1.0f);
        EXPECT_NEAR(glm::length(m.position - c.at), 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(m.alpha, c.alpha);
        EXPECT_EQ(m.angles.z, -18.0f);
        EXPECT_EQ(b.joints().size(), 4u);
        const auto made = b.particles();
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].type, 2027u);
        EXPECT_EQ(made[1].type, 1982u);
        // The second particle is tied to the first joint, so the joint's place must be known
        // before the particle is made.
        EXPECT_EQ(made[1].position, b.joints()[0].position);
    }
}

// The height drops by the old fall, 100 - 20 = 80, and only then is fall raised to 80. Raised
// first, it would take the tail down to 20.
TEST(FallingTail, Falls) {
    Bench b;
    MadeSlot m = slot_of(289);
    m.life = 10;
    m.fall = 20.0f;
    b.run(m);
    EXPECT_EQ(m.position.z, 80.0f);
    EXPECT_EQ(m.fall, 80.0f);
    EXPECT_FLOAT_EQ(m.brightness, 0.5f);
}
