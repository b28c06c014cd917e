// Falling pieces, dungeon stones, the blast ball, the quake pieces and the coffin lids.

#include "fixture.hpp"

using namespace meb_test;

namespace {

// The sub kind goes with the kind because one kind can behave differently by sub kind, as 220 does
// between 12 and 1 in the smoke test below.
struct Faller {
    std::uint16_t kind;
    std::int32_t sub;
};

}  // namespace

// The pieces start a million units down, so a behaviour that took missing terrain for ground at
// height 0 would land them at once. Fifty ticks must cost exactly fifty life, from 1000 to 950.
TEST(FallingPieces, WithoutTerrainNothingLands) {
    for (const Faller f : {Faller{218, 0}, Faller{220, 12}, Faller{246, 0}, Faller{295, 0},
                           Faller{296, 1}, Faller{273, 0}}) {
        SCOPED_TRACE(f.kind);
        Bench b;
        b.pool.slots[0] = slot_of(f.kind, f.sub, -1e6f);
        b.pool.slots[0].velocity = {0.0f, 0.0f, -5.0f};
        for (int t = 0; t < 50; ++t)
            b.tick();
        const MadeSlot& m = b.pool.slots[0];
        EXPECT_EQ(m.alive, 1);
        // A burst would put a stone into this slot, so an unchanged kind shows that the ball is
        // still a ball.
        EXPECT_EQ(m.kind, f.kind);
        EXPECT_EQ(m.life, 950);  // only aged, never shortened by a landing
        EXPECT_LT(m.position.z, -1e6f);
        EXPECT_EQ(b.pool.live(), 1u);  // the blast ball never bursts
    }
}

TEST(FallingPieces, LandingShortensLife) {
    struct Case {
        std::uint16_t kind;
        std::int32_t life_after;  // one tick: landing, then ageing
        float fall_after;
    };
    // Starting just below the ground with no fall: the new fall is what the landing turns over.
    for (const Case c : {Case{218, 995, (0.0f - 3.0f) * -0.5f}, Case{246, 995, -1.0f * -0.4f},
                         Case{295, 994, -3.0f * -0.2f}}) {
        SCOPED_TRACE(c.kind);
        Bench b;
        b.with_ground = true;
        b.pool.slots[0] = slot_of(c.kind, 0, -0.5f);
        b.pool.slots[0].velocity = {0.0f, 0.0f, -2.0f};
        b.tick();
        const MadeSlot& m = b.pool.slots[0];
        EXPECT_EQ(m.life, c.life_after);
        EXPECT_FLOAT_EQ(m.fall, c.fall_after);
    }
    // A coffin lid fades with its life and turns over faster on landing.
    Bench b;
    b.with_ground = true;
    // The lid starts 1 above the ground and reaches it within the same tick.
    b.pool.slots[0] = slot_of(295, 0, 1.0f);
    b.pool.slots[0].velocity = {0.0f, 0.0f, -2.0f};
    b.tick();
    // Alpha is taken from the life after landing has cut it to 995 but before ageing makes it 994.
    // It is far above 1 only because the test slot has such a long life.
    EXPECT_FLOAT_EQ(b.pool.slots[0].alpha, 995 * 0.1f);
    // Eight times the −16 that a lid turns in a tick without landing, as the coffin lid test shows
    // for kind 296.
    EXPECT_FLOAT_EQ(b.pool.slots[0].angles.x, -128.0f);
}

TEST(FallingPieces, SubKindFiveKeepsStillInTheCommonSteps) {
    Bench b;
    // Slot 0 is overwritten for each sub kind, so nothing carries over from the piece before.
    for (const std::int32_t sub : {5, 1}) {
        b.pool.slots[0] = slot_of(218, sub, 0.0f);
        b.pool.slots[0].velocity = {1.0f, 0.0f, 0.0f};
        b.tick();
        const MadeSlot& m = b.pool.slots[0];
        // Sub kind 5 moves once, by its behaviour; sub kind 1 once more by its damped velocity.
        EXPECT_NEAR(m.position.x - 500.0f, sub == 5 ? 1.0f : 1.9f, 1e-4f) << sub;
        EXPECT_FLOAT_EQ(m.fall, 0.5f);
        EXPECT_FLOAT_EQ(m.angles.z, sub == 5 ? 20.0f : 0.0f);
    }
}

TEST(FallingPieces, WhichKindsSmokeOrBurn) {
    struct Case {
        std::uint16_t kind;
        std::int32_t sub;
        std::uint32_t particle;  // 0: none
    };
    for (const Case c : {Case{218, 0, 2002}, Case{219, 12, 2002}, Case{220, 0, 2027},
                         Case{220, 12, 2027}, Case{218, 10, 0}, Case{220, 1, 0}, Case{241, 0, 0},
                         Case{242, 0, 0}, Case{244, 12, 0}, Case{245, 0, 0}, Case{257, 0, 0},
                         Case{258, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.sub);
        Bench b;
        b.pool.slots[0] = slot_of(c.kind, c.sub);
        // At about one in ten, 200 ticks give some 20 particles. That makes an empty recording a
        // real sign of a quiet kind, and the bound of 60 leaves plenty of room. Without terrain no
        // landing shortens the pieces' lives of 1000.
        for (int t = 0; t < 200; ++t)
            b.tick();
        const auto made = b.particles();
        if (c.particle == 0) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        // Guards the loop below, which would pass without checking anything if nothing had been
        // made.
        ASSERT_FALSE(made.empty());
        EXPECT_LT(made.size(), 60u);  // about one tick in ten
        for (const rec::Particle& p : made) {
            EXPECT_EQ(p.type, c.particle);
            EXPECT_EQ(p.scale, 1.0f);
            if (c.particle == 2002) {
                EXPECT_TRUE(p.kind >= 1 && p.kind <= 3);
            } else {
                EXPECT_EQ(p.kind, 0u);
            }
        }
    }
}

TEST(BlastBall, BurstsIntoSixStonesOnTheGround) {
    Bench b;
    b.with_ground = true;
    b.pool.slots[0] = slot_of(273, 0, -10.0f);
    // The sideways speed shows where the burst is placed: its particles are expected at x 500, the
    // point where the ball stood before moving by 3.
    b.pool.slots[0].velocity = {3.0f, 0.0f, 0.0f};
    b.tick();
    // The first stone takes over the ball's slot; the other five follow it.
    EXPECT_EQ(b.pool.live(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const MadeSlot& s = b.pool.slots[i];
        EXPECT_TRUE(s.kind == 218 || s.kind == 219);
        EXPECT_EQ(s.sub_kind, 0);
    }
    const auto made = b.particles();
    // Only the first two particles are pinned, in order; more may follow them.
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0].type, 2041u);
    EXPECT_EQ(made[1].type, 2022u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(made[i].position, glm::vec3(500.0f, 500.0f, 80.0f));
        EXPECT_EQ(made[i].colour, glm::vec3(1.0f));
    }
    EXPECT_GT(light_added(b.ground).z, 0.0f);

    // Above the ground it only lights its way and marks its point.
    Bench up;
    up.with_ground = true;
    MadeSlot ball = slot_of(273, 0, 50.0f);
    // run() also returns false when a kind has no main behaviour, so the point_b check below is
    // what proves that the ball's behaviour ran.
    EXPECT_FALSE(up.run(ball));
    EXPECT_EQ(ball.alive, 1);
    EXPECT_EQ(ball.point_b, ball.position);
    EXPECT_TRUE(up.follow_ups.empty());
    const glm::vec3 l = light_added(up.ground);
    // Comparing ratios checks the colour, 0.2 to 0.4 to 1, without depending on how strong the
    // light is.
    EXPECT_NEAR(l.x / l.z, 0.2f, 1e-4f);
    EXPECT_NEAR(l.y / l.z, 0.4f, 1e-4f);
}

TEST(QuakePieces, QuietKindsAddNoLightNorScroll) {
    struct Case {
        std::uint16_t kind;
        std::int32_t life;
        float brightness;
        bool quiet;
    };
    // The louder kinds brighten and then fade by 0.1 per life, which fits the smaller of life and
    // 20 − life for 281, and of life and 40 − life for 284 and 287. So 281 has 0.8 at both 12 and
    // 8, and 284 has 0.7 at 33 and 2.0 at 20. The quiet kinds only fade, by 0.01 per life for 282
    // and 285 and by a thirtieth for the others.
    for (const Case c : {Case{280, 20, 20 * 0.1f / 3.0f, true}, Case{282, 20, 0.2f, true},
                         Case{283, 20, 20 * 0.1f / 3.0f, true}, Case{285, 5, 0.05f, true},
                         Case{286, 9, 9 * 0.1f / 3.0f, true}, Case{281, 12, 0.8f, false},
                         Case{281, 8, 0.8f, false}, Case{284, 33, 0.7f, false},
                         Case{284, 20, 2.0f, false}, Case{287, 35, 0.5f, false},
                         Case{287, 20, 2.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " life " << c.life);
        Bench b;
        b.with_ground = true;
        MadeSlot m = slot_of(c.kind);
        m.life = c.life;
        // A value the behaviour would not produce itself: a kind that scrolls replaces it, for
        // instance with −0.12 at life 12, and a quiet one leaves it.
        m.scroll = 7.0f;
        b.run(m);
        EXPECT_FLOAT_EQ(m.brightness, c.brightness);
        if (c.quiet) {
            EXPECT_EQ(m.scroll, 7.0f);
            EXPECT_EQ(light_added(b.ground), glm::vec3(0.0f));
        } else {
            EXPECT_FLOAT_EQ(m.scroll, c.life * -0.01f);
            EXPECT_GT(light_added(b.ground).x, 0.0f);
        }
    }
    // The blue piece lights blue.
    Bench b;
    b.with_ground = true;
    MadeSlot m = slot_of(287);
    m.life = 20;
    // With this actor model the piece adds no red at all, whereas the same kind at the same life
    // adds red in the loop above.
    m.actor_model = 498;
    b.run(m);
    const glm::vec3 l = light_added(b.ground);
    EXPECT_EQ(l.x, 0.0f);
    EXPECT_GT(l.z, 0.0f);
}

TEST(QuakePieces, StoneWindows) {
    for (const std::uint16_t kind : {281, 284}) {
        for (std::int32_t life = 1; life <= 40; ++life) {
            SCOPED_TRACE(testing::Message() << kind << " life " << life);
            Bench b;
            // Stones are thrown by chance, so one run proves little. The follow-ups of 300 seeds
            // gather in one vector: inside the window at least one must appear, and outside it not
            // a single one. The slot is made anew each time so that its life is the same for every
            // seed.
            for (std::uint32_t seed = 0; seed < 300; ++seed) {
                b.rng = seed * 7919u;
                MadeSlot m = slot_of(kind);
                m.life = life;
                b.run(m);
            }
            // Both windows open at life 5. The upper end is left out: 281 still throws at 9 but
            // not at 10, and 284 at 29 but not at 30.
            const bool window = life >= 5 && life < (kind == 281 ? 10 : 30);
            EXPECT_EQ(!b.follow_ups.empty(), window);
            for (const Made& s : b.follow_ups) {
                EXPECT_TRUE(s.kind == 218 || s.kind == 219);
                EXPECT_LT(glm::length(glm::vec2(s.position) - glm::vec2(500.0f)), 150.0f);
            }
        }
    }
    // A large 281 is cut short: no stones, no light, and it ends this tick.
    Bench b;
    MadeSlot m = slot_of(281);
    m.life = 7;
    m.scale = 60.0f;
    const std::uint32_t before = b.rng;
    b.run(m);
    // An untouched generator shows that the cut comes before any roll for stones, not merely that
    // no stone happened to be thrown.
    EXPECT_EQ(b.rng, before);
    EXPECT_EQ(m.life, 0);
    EXPECT_EQ(m.brightness, 0.0f);
    EXPECT_EQ(m.scroll, 0.0f);
    // The piece still sinks by 0.5 in the call that ends it.
    EXPECT_FLOAT_EQ(m.position.z, 99.5f);
}

// Random state is shared by everything in the scene, so a draw added or dropped would change all
// later random results. Kind 287 therefore has to make its draw at life 13 although the shake
// stays as it was.
TEST(QuakePieces, ShakeAndSpareDraws) {
    struct Case {
        std::uint16_t kind;
        std::int32_t life;
        int draws;
    };
    for (const Case c : {Case{280, 18, 1}, Case{280, 17, 0}, Case{280, 15, 0}, Case{287, 13, 1},
                         Case{287, 12, 0}, Case{282, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " life " << c.life);
        Bench b;
        MadeSlot m = slot_of(c.kind);
        m.life = c.life;
        b.shake = 9.0f;
        const std::uint32_t before = b.rng;
        b.run(m);
        EXPECT_EQ(draws_between(before, b.rng), c.draws);
        if (c.kind == 280 && c.draws == 1) {
            // The low three bits give 0 to 7, so the shake runs from −0.4 to 0.3. The 9 set
            // beforehand lies outside that range and shows when nothing was written.
            EXPECT_FLOAT_EQ(b.shake, ((nth_draw(before, 1) & 7) - 4) * 0.1f);
        } else {
            EXPECT_EQ(b.shake, 9.0f);
        }
    }
}

TEST(CoffinLids, SubKindOneKeepsItsSpeed) {
    for (const std::int32_t sub : {0, 1}) {
        Bench b;
        b.pool.slots[0] = slot_of(296, sub);
        b.pool.slots[0].velocity = {10.0f, 0.0f, 0.0f};
        const std::uint32_t before = b.rng;
        b.tick();
        const MadeSlot& m = b.pool.slots[0];
        // The common damping takes 10 to 9 for both sub kinds; sub kind 1 also multiplies by 1.1,
        // which nearly undoes it and leaves 9.9.
        EXPECT_FLOAT_EQ(m.velocity.x, sub == 1 ? 10.0f * 0.9f * 1.1f : 9.0f);
        EXPECT_EQ(draws_between(before, b.rng), 2);  // the glow and the spare draw
        EXPECT_FLOAT_EQ(m.angles.x, -16.0f);
        EXPECT_FLOAT_EQ(m.fall, -3.0f);
    }
}
