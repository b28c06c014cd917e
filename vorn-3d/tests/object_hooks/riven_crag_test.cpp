// The riven crag maps: the cracking rings, the sinking objects, lightning and the emitters.
#include "stand.hpp"

#include "objects/riven_crag.hpp"

#include <gtest/gtest.h>

using namespace hook_test;
using objects::Object;
namespace crag = vorn_3d::objects::riven_crag;

namespace {

// A seed whose first draw passes the 1 in 8 crack chance.
std::uint32_t crack_seed() {
    // The low three bits are all zero just for multiples of 8, which makes this the 1 in 8 case.
    return Stand::seed_where([](std::int32_t v) { return (v & 7) == 0; });
}

}  // namespace

TEST(CragFloor, RingRectanglesDoNotOverlapAndCrackOnlyTheirCells) {
    for (const std::uint8_t stage : {0, 3, 6}) {
        const auto rects = crag::ring_rectangles(stage);
        ASSERT_EQ(rects.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i + 1; j < 4; ++j) {
                const auto &a = rects[i], &b = rects[j];
                // The bounds are inclusive, so rectangles that share an edge cell count as
                // overlapping: 1 to 5 meets 5 to 9 but not 6 to 9.
                EXPECT_FALSE(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1)
                    << int(stage) << " " << i << " " << j;
            }
    }
    const std::uint32_t seed = crack_seed();
    // Stages 0, 3 and 6 crack a ring. The others run with the same lucky seed, so it is the stage
    // that holds them back and not the chance.
    for (const std::uint8_t stage : {0, 1, 2, 3, 4, 6, 7, 255}) {
        Stand st(18);
        float shake = 0.0f;
        st.rng = seed;
        // (23, 75) is on the outer ring, (25, 77) on the middle, (27, 79) on the inner.
        const std::int32_t cell = stage == 0 ? 23 : stage == 3 ? 25 : 27;
        // Adding 52 to the first coordinate gives the pairs named above: 23 and 75, 25 and 77, 27
        // and 79.
        crag::break_ground(cell, cell + 52, stage, st.rng, st.effects, shake, 300.0f, 0.0f);
        const auto dust = st.effects.recording.of<rec::Particle>();
        const bool cracks = stage == 0 || stage == 3 || stage == 6;
        ASSERT_EQ(dust.size(), cracks ? 1u : 0u) << int(stage);
        if (cracks) {
            EXPECT_EQ(dust[0].type, 2031u);
            EXPECT_EQ(dust[0].position.z, 300.0f);
            EXPECT_EQ(dust[0].scale, 1.5f);
        } else {
            // The chance is drawn before the stage is looked at, so a stage that cracks nothing
            // still moves the generator by one.
            EXPECT_EQ(st.rng, Stand::after_draws(seed, 1));
        }
    }
    // A cell outside the ring draws only the first number.
    Stand out(19);
    float shake = 0.0f;
    out.rng = seed;
    // The seed passes the chance and stage 0 does crack, so the cell alone rules this one out.
    crag::break_ground(33, 90, 0, out.rng, out.effects, shake, 0.0f, 0.0f);
    EXPECT_EQ(out.rng, Stand::after_draws(seed, 1));
    EXPECT_TRUE(out.effects.recording.calls.empty());
}

TEST(CragSinking, ShakesAt30SinksFrom29AndEndsTheRing) {
    Stand st(20);
    Object o;
    o.kind = 31;
    o.position = o.start_position = {1000.0f, 2000.0f, 50.0f};
    // The countdown starts at 30 and the sinking speed at 2. The test sets the later countdown
    // values by hand to reach each phase directly.
    crag::Event e{4, 20, 0, 30, 2.0f};
    float shake = 0.0f;
    crag::sink_objects(o, e, 10.0f, 0.0f, st.rng, st.effects, shake);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 1u);
    EXPECT_LT(shake, 0.0f);
    // At 30 there is dust and a shake, but the object has not moved yet.
    EXPECT_EQ(o.position.z, 50.0f);
    e.event_countdown = 29;
    crag::sink_objects(o, e, 10.0f, 0.0f, st.rng, st.effects, shake);
    // The step uses the speed from before this call, 50 − 2 = 48, and the speed then rises to 2.4
    // for the next one.
    EXPECT_FLOAT_EQ(o.position.z, 48.0f);
    EXPECT_FLOAT_EQ(e.event_speed, 2.4f);
    // Another ring's kind and other stages do nothing.
    Object other;
    other.kind = 24;
    const std::uint32_t before = st.rng;
    crag::sink_objects(other, e, 10.0f, 0.0f, st.rng, st.effects, shake);
    // An unchanged generator shows that the kind was turned away before a random value was drawn.
    EXPECT_EQ(st.rng, before);
    e.event_countdown = 0;
    // A countdown of 0 closes the event: the object is hidden, the stage moves from 4 to 5, and
    // the event fields go back to −1, their idle value.
    crag::sink_objects(o, e, 10.0f, 0.0f, st.rng, st.effects, shake);
    EXPECT_EQ(o.hidden_mesh, -2);
    EXPECT_EQ(e.stage, 5);
    EXPECT_EQ(e.event_map, -1);
    EXPECT_EQ(e.event_countdown, -1);
    EXPECT_EQ(e.event_speed, -1.0f);
}

TEST(CragThunder, LightningOnlyWithoutPillarsAndNeverWithTheFlag) {
    int strikes = 0;
    std::uint32_t rng = 11;
    Stand st(21);
    for (int i = 0; i < 2000; ++i) {
        // Without pending pillars the result is 0, which also lies in the range of a real pick, so
        // the result alone does not tell the two cases apart.
        EXPECT_EQ(crag::thunder({{500.0f, 500.0f, 300.0f}, {}, 0}, 0, rng, st.effects), 0);
    }
    const auto bolts = st.effects.recording.of<rec::Joint>();
    strikes = static_cast<int>(bolts.size());
    // One tick in ten on average: the second draw decides.
    EXPECT_GT(strikes, 120);
    // 2000 ticks at 1 in 10 give about 200 bolts, and the limits leave wide room on both sides.
    // The starting seed is fixed, so the count is the same on each run.
    EXPECT_LT(strikes, 300);
    EXPECT_EQ(bolts[0].bitmap, 2299u);
    EXPECT_EQ(bolts[0].sub_kind, 9u);
    EXPECT_EQ(bolts[0].position.z, 150.0f);
    // The bolt starts with its two ends at the same point.
    EXPECT_EQ(bolts[0].position, bolts[0].target);

    Stand flag(21);
    for (int i = 0; i < 2000; ++i)
        crag::thunder({{}, {}, 1}, 0, rng, flag.effects);
    // The third value of the context is the flag. With it set, the same number of ticks must not
    // record a single bolt.
    EXPECT_TRUE(flag.effects.recording.calls.empty());

    // With pillars pending a 1 in 10 picks one of them.
    const std::uint32_t ten = Stand::seed_where([](std::int32_t v) { return v % 10 == 0; });
    std::uint32_t r = ten;
    // The first draw passes the 1 in 10 and the second chooses among the 4 pillars, so the pick is
    // 0 to 3 and two values are used.
    const std::int32_t pick = crag::thunder({}, 4, r, flag.effects);
    EXPECT_GE(pick, 0);
    EXPECT_LT(pick, 4);
    EXPECT_EQ(r, Stand::after_draws(ten, 2));
}

TEST(CragEffects, EmittersOnceAndStagesShowRings) {
    Stand st(22);
    Object smoke;
    smoke.kind = 12;
    auto c = st.after_ctx(smoke, false);
    c.index = 4;
    crag::object_effects(smoke, c, 0);
    crag::object_effects(smoke, c, 0);
    const auto p = st.effects.recording.of<rec::Particle>();
    // Seven particles after two calls mean that one call emitted them all, since two equal bursts
    // would give an even number.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].kind, 7u);
    EXPECT_EQ(p[0].colour, glm::vec3(0.3f));
    // The particle keeps the index from the context, which ties it to the object that emitted it.
    EXPECT_EQ(st.effects.particles[0].object, 4u);
    // Hidden before first seen: never emits.
    Stand quiet(22);
    Object hidden;
    hidden.kind = 6;
    hidden.hidden_mesh = -2;
    auto qc = quiet.after_ctx(hidden, false);
    crag::object_effects(hidden, qc, 0);
    EXPECT_TRUE(quiet.effects.recording.calls.empty());

    struct Case {
        std::uint32_t kind;
        std::uint8_t stage;
        std::int32_t before, after;
    };
    // A hidden_mesh of −2 is hidden and −1 is shown. Most rows start from the opposite of the
    // expected result to prove a change; rows with equal values, such as kind 24 at stage 6, prove
    // that the object is left as it was.
    const Case cases[] = {
        {18, 7, -2, -1}, {18, 6, -1, -2}, {24, 4, -2, -1}, {24, 6, -1, -1}, {24, 8, -1, -2},
        {30, 2, -2, -1}, {30, 3, -2, -2}, {30, 5, -1, -2}, {14, 1, -1, -1}, {14, 2, -1, -2},
        {4, 255, -1, -1},
    };
    for (const Case& k : cases) {
        Object o;
        o.kind = k.kind;
        o.hidden_mesh = k.before;
        auto oc = quiet.after_ctx(o, false);
        crag::object_effects(o, oc, k.stage);
        EXPECT_EQ(o.hidden_mesh, k.after) << k.kind << " " << int(k.stage);
    }
}

TEST(CragEffects, PillarBurstsAtBoneOne) {
    Stand st(18);
    // Two bones are the fewest that include bone 1, which stands at x 1, and the burst is expected
    // at that point.
    st.set_bones(2);
    Object pillar;
    pillar.kind = 3;
    pillar.state = 1;
    pillar.timer = 10;
    auto c = st.after_ctx(pillar);
    crag::object_effects(pillar, c, 0);
    const auto j = st.effects.recording.of<rec::Joint>();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].bitmap, 2062u);
    EXPECT_EQ(j[0].position, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(pillar.timer, 9u);
    ASSERT_EQ(st.effects.sound_queue.size(), 1u);
    // The sound is one of two, so the test accepts both and does not depend on the seed.
    EXPECT_TRUE(st.effects.sound_queue[0] == 156 || st.effects.sound_queue[0] == 157);
    for (int i = 0; i < 5; ++i)
        crag::object_effects(pillar, c, 0);
    // The timer loses one per call: 10 to 9 in the first, then five more down to 4.
    EXPECT_EQ(pillar.timer, 4u);
    // This seventh call, at stage 3 and with the timer at 4, ends the pillar: its state returns to
    // 0 and it is hidden.
    crag::object_effects(pillar, c, 3);
    EXPECT_EQ(pillar.state, 0);
    EXPECT_EQ(pillar.hidden_mesh, -2);
}
