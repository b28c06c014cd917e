// Lord skills, the flash and aura, and the map's creatures and scenery.

#include "fixture.hpp"

using namespace meb_test;

namespace {

// Only key 9 is found, 1500 along x from where slot_of puts an effect, so a homing part has a long
// way to go. The other key stands for an actor that cannot be found.
std::optional<glm::vec4> actor_far(std::uint16_t key) {
    if (key != 9)
        return std::nullopt;
    return glm::vec4(2000.0f, 500.0f, 0.0f, 0.0f);
}

}  // namespace

// The number of steps follows the fall before this tick's growth: none at 1.0, one at 2.0 and two
// at 2.5. Each step costs one draw, makes one follow-up and adds 0.4 to the animation speed, so a
// fall of 2.5 takes the speed from 5.0 to 5.8.
TEST(LordSkills, HomingPartSteps) {
    struct Case {
        std::uint16_t key;
        float fall;
        std::size_t steps;
        float fall_after;
    };
    // Fall grows by 0.1 a tick only when the actor is found. Key 4 is not, so its fall stays at
    // 2.5 and it takes no step, where key 9 with the same fall takes two.
    for (const Case c : {Case{9, 0.5f, 0, 0.6f}, Case{9, 1.0f, 0, 1.1f}, Case{9, 2.0f, 1, 2.1f},
                         Case{9, 2.5f, 2, 2.6f}, Case{4, 2.5f, 0, 2.5f}}) {
        SCOPED_TRACE(testing::Message() << c.key << " fall " << c.fall);
        Bench b;
        MadeSlot m = slot_of(307, 0);
        m.actor = c.key;
        m.fall = c.fall;
        m.velocity = {0.0f, -20.0f, 0.0f};
        m.anim_speed = 5.0f;
        TickEnv e = b.env();
        e.actor_at = actor_far;
        const std::uint32_t before = b.rng;
        bh::lord_skill(m, 8, {}, e, b.follow_ups, 1.0f);
        EXPECT_FLOAT_EQ(m.fall, c.fall_after);
        EXPECT_EQ(b.follow_ups.size(), c.steps);
        EXPECT_EQ(draws_between(before, b.rng), static_cast<int>(c.steps));
        EXPECT_EQ(m.position == glm::vec3(500.0f, 500.0f, 100.0f), c.steps == 0);
        for (const Made& t : b.follow_ups) {
            EXPECT_EQ(t.kind, 307);
            EXPECT_EQ(t.sub_kind, 1);
            // The 8 is the index handed to lord_skill as the effect's own, which its follow-ups
            // carry as their parent.
            EXPECT_EQ(t.parent, 8u);
        }
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(m.anim_speed, 5.0f + 0.4f * static_cast<float>(c.steps));
        }
    }
}

TEST(LordSkills, WavesAndBeam) {
    Bench b;
    MadeSlot w = slot_of(305, 1);
    // Close enough to the limit that one tick reaches it: scale is cut to exactly 2.0 while fall
    // still gains 0.07 a tick, from 0.1 to 0.17 to 0.24.
    w.scale = 1.95f;
    w.fall = 0.1f;
    b.run(w);
    EXPECT_EQ(w.scale, 2.0f);
    EXPECT_FLOAT_EQ(w.fall, 0.17f);
    b.run(w);
    EXPECT_EQ(w.scale, 2.0f);  // held while the growth goes on
    EXPECT_FLOAT_EQ(w.fall, 0.24f);
    EXPECT_FLOAT_EQ(w.brightness, 0.6666667f * 0.6666667f);

    MadeSlot beam = slot_of(306, 0);
    // The move comes before the damping: y drops by the full 30 to 470, then the speed is cut to
    // 0.6 of itself, 18. The wave it sends out at life 6 carries that life as its parameter.
    beam.velocity = {0.0f, -30.0f, 0.0f};
    beam.life = 6;
    b.run(beam);
    EXPECT_FLOAT_EQ(beam.position.y, 470.0f);
    EXPECT_FLOAT_EQ(beam.velocity.y, -18.0f);
    ASSERT_EQ(b.follow_ups.size(), 1u);
    EXPECT_EQ(b.follow_ups[0].kind, 305);
    EXPECT_EQ(b.follow_ups[0].param, 6);
    // From life 5 the beam stands still and sends no more waves. Damping by 0.6 would leave some
    // speed after two runs, so the exact zero shows a stop.
    beam.life = 5;
    b.run(beam);
    b.run(beam);
    EXPECT_EQ(beam.velocity.y, 0.0f);
    EXPECT_EQ(b.follow_ups.size(), 1u);

    // Kind 304 ends at once unless latched is already set; with it set, the effect lives on and
    // takes its scale of 1.2.
    MadeSlot air = slot_of(304, 0);
    b.run(air);
    EXPECT_EQ(air.alive, 0);
    air = slot_of(304, 0);
    air.latched = 1;
    b.run(air);
    EXPECT_EQ(air.alive, 1);
    EXPECT_FLOAT_EQ(air.scale, 1.2f);
}

TEST(PulsingAura, PulsesEachSecond) {
    Bench b;
    MadeSlot m = slot_of(378, 0);
    m.alpha = 100.0f;
    m.scale = 0.5f;
    int flips = 0;
    std::uint8_t last = m.toggle;
    float clock = 0.0f;
    // The clock moves in steps of 40 and a pulse needs more than 1000 since the last one, so 1000
    // itself is too early and 1040 flips the toggle. The ninth flip falls at 9360; a tenth would
    // need 10400, past the last tick at 9960.
    for (int t = 0; t < 250; ++t, clock += 40.0f) {  // ten seconds
        TickEnv e = b.env();
        e.clock = clock;
        bh::pulsing_aura(m, 0, {}, e, b.follow_ups, 1.0f);
        EXPECT_GE(m.scale, 0.0f);
        EXPECT_LE(m.scale, 1.2f);
        flips += m.toggle != last;
        last = m.toggle;
    }
    EXPECT_EQ(flips, 9);  // at 1040 ms and every 1040 ms after
    EXPECT_EQ(m.alive, 1);

    MadeSlot fading = slot_of(378, 1);
    fading.alpha = 0.01f;
    TickEnv e = b.env();
    e.clock = 100.0f;
    bh::pulsing_aura(fading, 0, {}, e, b.follow_ups, 1.0f);
    EXPECT_EQ(fading.alive, 0);
    EXPECT_FLOAT_EQ(fading.angles.x, -30.0f);
}

TEST(LightningFlash, RisesThenFadesOut) {
    Bench b;
    MadeSlot m = slot_of(363, 1);
    m.alpha = 0.0f;
    std::vector<float> alphas;
    // Alpha climbs by 0.3 to a cap of 1 and then falls by 0.3: 0.3, 0.6, 0.9, 1.0, 0.7, 0.4, 0.1,
    // 0. That is eight ticks, and the effect ends on the one that reaches zero.
    for (int t = 0; t < 10 && m.alive == 1; ++t) {
        b.run(m);
        alphas.push_back(m.alpha);
    }
    ASSERT_EQ(alphas.size(), 8u);
    EXPECT_FLOAT_EQ(alphas[2], 0.9f);
    EXPECT_EQ(alphas[3], 1.0f);
    EXPECT_FLOAT_EQ(alphas[4], 0.7f);
    EXPECT_EQ(alphas[7], 0.0f);
    EXPECT_FLOAT_EQ(m.angles.y, 8 * 0.15f);
}

TEST(Butterfly, ClimbBoundOnlyWithTerrain) {
    // A seed whose second draw does not pick a new climb.
    std::uint32_t seed = 1;
    // A second draw whose low five bits are zero would replace the climb speed and spoil the sum
    // below, so such seeds are passed over.
    while ((nth_draw(seed, 2) & 31) == 0)
        ++seed;
    for (const bool ground : {false, true}) {
        Bench b;
        b.with_ground = ground;
        b.rng = seed;
        MadeSlot m = slot_of(174, 0, 10000.0f);
        m.velocity.z = 100.0f;
        b.run(m);
        // The third draw gives a nudge from -1.4 to 1.4. If it is zero, a climb of 100 stays 100
        // without terrain, but becomes 100 * 0.8 - 1 = 79 with it, since the effect is far too
        // high at 10000.
        const float nudge = static_cast<float>(nth_draw(seed, 3) % 15 - 7) * 0.2f;
        EXPECT_FLOAT_EQ(m.velocity.z, ground ? (100.0f + nudge) * 0.8f - 1.0f : 100.0f + nudge);
        const auto sprites = b.fx.recording.of<rec::Sprite>();
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].bitmap, 1957u);
    }
}

TEST(Scenery, GatePlaneWispDragonTree) {
    Bench b;
    // The gate goes through the pool because ticking there uses up life. Ten ticks would outlast
    // its life of 3, so it survives only by renewing that life itself.
    b.pool.slots[0] = slot_of(338);
    b.pool.slots[0].life = 3;
    b.pool.slots[0].latched = 1;
    b.pool.slots[0].point_a = {0.0f, 0.0f, 50.0f};
    for (int t = 0; t < 10; ++t)
        b.tick();
    EXPECT_EQ(b.pool.slots[0].alive, 1);  // only the scene frees it
    EXPECT_EQ(b.pool.slots[0].life, 99);
    EXPECT_FLOAT_EQ(b.pool.slots[0].position.z, 250.0f);  // clock 0: sin 0

    MadeSlot wisp = slot_of(179);
    // The point is 600 away along y, far enough to count as strayed. That cuts the life to 50 and
    // sets flip, and the set flip keeps the later life of 40 from being raised to 50 again.
    wisp.point_a = {500.0f, 1100.0f, 100.0f};
    b.run(wisp);
    EXPECT_EQ(wisp.life, 50);
    EXPECT_EQ(wisp.flip, 1);
    wisp.life = 40;
    b.run(wisp);
    EXPECT_EQ(wisp.life, 40);  // strays only once
    EXPECT_EQ(b.particles().back().type, 1957u);

    for (const float z : {200.0f, 400.0f}) {
        Bench d;
        // Joints depend on the draws, so twenty seeds share one bench and their joints pile up. At
        // height 200 none may appear; at 400 at least one must, each 50 below the head.
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            d.rng = seed;
            MadeSlot head = slot_of(322, 0, z);
            d.run(head);
        }
        EXPECT_EQ(d.joints().empty(), z == 200.0f);
        for (const rec::Joint& j : d.joints())
            EXPECT_EQ(j.position.z, 350.0f);
    }

    MadeSlot tree = slot_of(350);
    // One tick of growth would pass full size, so the scale must stop at exactly 1.0.
    tree.scale = 0.95f;
    b.run(tree);
    EXPECT_EQ(tree.scale, 1.0f);
    EXPECT_FLOAT_EQ(tree.alpha, 0.93f);
}
