// The ice crystal, the fire ball and its impacts, the orb, the storms and the snow ball.

#include "fixture.hpp"

#include <algorithm>

using namespace meb_test;

namespace {

// The key is ignored, so whichever actor a test names is found.
std::optional<glm::vec4> actor_near(std::uint16_t) {
    return glm::vec4(550.0f, 500.0f, 0.0f, 0.0f);  // 50 from the effects of slot_of
}

}  // namespace

// Sub kind 0 starts to fade once its animation reaches frame 5: at 4.9 nothing changes, at 5.0 the
// animation speed drops to zero and alpha loses 0.05. Sub kind 1 does not fade even at frame 6.
TEST(IceCrystal, GrowsThenFadesAndSmokes) {
    struct Case {
        std::int32_t sub;
        float frame;
        float alpha_after;
        bool draws;
    };
    for (const Case c : {Case{1, 6.0f, 1.0f, false}, Case{0, 4.9f, 1.0f, false},
                         Case{0, 5.0f, 0.95f, true}}) {
        SCOPED_TRACE(testing::Message() << c.sub << " frame " << c.frame);
        Bench b;
        b.with_ground = true;
        MadeSlot m = slot_of(211, c.sub);
        m.anim.frame = c.frame;
        const std::uint32_t before = b.rng;
        b.run(m);
        EXPECT_FLOAT_EQ(m.alpha, c.alpha_after);
        EXPECT_EQ(m.anim_speed, c.draws ? 0.0f : 0.3f);
        EXPECT_EQ(b.rng != before, c.draws);
        EXPECT_EQ(light_added(b.ground).x < 0.0f, c.sub == 0);  // sub kind 0 darkens the ground
    }
    Bench b;
    MadeSlot m = slot_of(211, 0);
    m.anim.frame = 6.0f;
    // Less than one fading step of 0.05 is left, so this tick takes alpha to zero or below and
    // must end the crystal.
    m.alpha = 0.02f;
    b.run(m);
    EXPECT_EQ(m.alive, 0);
    // Smoke rises 32 to 159 above the crystal, within 32 around it.
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        b.rng = seed;
        MadeSlot c = slot_of(211, 0);
        c.anim.frame = 5.0f;
        b.run(c);
    }
    ASSERT_FALSE(b.particles().empty());
    for (const rec::Particle& p : b.particles()) {
        EXPECT_EQ(p.type, 2027u);
        EXPECT_GE(p.position.z - 100.0f, 32.0f);
        EXPECT_LE(p.position.z - 100.0f, 159.0f);
        EXPECT_LE(std::abs(p.position.x - 500.0f), 32.0f);
    }
}

// A ball 30 above the terrain flies on over most maps, but on maps 24 to 29 and 36 it already
// counts as landed and is set to height 50. Maps 23 and 30 test both edges of that range. Without
// terrain there is nothing to land on, even on map 24.
TEST(FireBall, BurstHeightByMap) {
    struct Case {
        std::uint8_t map;
        bool ground;
        bool bursts;
    };
    for (const Case c : {Case{1, true, false}, Case{23, true, false}, Case{24, true, true},
                         Case{29, true, true}, Case{30, true, false}, Case{36, true, true},
                         Case{24, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.map) << " ground " << c.ground);
        Bench b;
        b.with_ground = c.ground;
        MadeSlot m = slot_of(212, 0, 30.0f);  // 30 above the terrain
        TickEnv e = b.env();
        e.map = c.map;
        // The return value tells the caller that the ball has burst. The follow-ups are already in
        // the list by then.
        EXPECT_EQ(bh::fire_ball(m, 0, {}, e, b.follow_ups, 1.0f), c.bursts);
        EXPECT_EQ(m.position.z, c.bursts ? 50.0f : 30.0f);
        EXPECT_EQ(b.follow_ups.size(), c.bursts ? 6u : 0u);
        if (!c.ground) {
            EXPECT_EQ(b.ground.light, b.ground.base_light);
        }
    }
}

// The ball starts 5 under the terrain, so the first tick sets it to height 0, stops it and bursts
// it. Sub kinds 6, 7 and 8 add a piece of kind 274 and turn the light green; sub kinds 7 and 8
// throw no stones.
TEST(FireBall, ImpactCascades) {
    struct Case {
        std::int32_t sub;
        std::size_t smokes;
        std::size_t stones;
        bool inferno;
    };
    for (const Case c : {Case{0, 0, 6, false}, Case{2, 0, 6, false}, Case{6, 15, 6, true},
                         Case{7, 7, 0, true}, Case{8, 5, 0, true}}) {
        SCOPED_TRACE(c.sub);
        Bench b;
        b.with_ground = true;
        b.pool.slots[0] = slot_of(212, c.sub, -5.0f);
        b.pool.slots[0].velocity = {0.0f, 9.0f, 0.0f};
        b.tick();
        const MadeSlot& ball = b.pool.slots[0];
        EXPECT_EQ(ball.alive, 0);  // killed after its follow-ups, which never take its slot
        EXPECT_EQ(ball.kind, 212);
        EXPECT_EQ(ball.position.z, 0.0f);
        EXPECT_EQ(ball.velocity, glm::vec3(0.0f));

        // Follow-ups fill the free slots in the order they were asked for, after the ball in slot
        // 0. For sub kind 6 the piece of kind 274 takes slot 1 and the six stones slots 2 to 7.
        std::size_t slot = 1;
        if (c.inferno) {
            const MadeSlot& p = b.pool.slots[slot++];
            EXPECT_EQ(p.kind, 274);
            EXPECT_EQ(p.sub_kind, 2);
            // The 30 the ball hands over becomes the piece's scale of 0.3, grown by 0.04 in its
            // first tick (its later slot runs in the same pass); its own parameter is −1.
            EXPECT_FLOAT_EQ(p.scale, 0.3f + 0.04f);
            EXPECT_EQ(p.param, -1);
        }
        for (std::size_t i = 0; i < c.stones; ++i, ++slot) {
            const MadeSlot& s = b.pool.slots[slot];
            EXPECT_TRUE(s.kind == 218 || s.kind == 219);
            EXPECT_EQ(s.light, c.inferno ? glm::vec3(0.1f, 0.5f, 0.1f) : glm::vec3(0.8f, 0.6f, 0.4f));
        }
        // The next slot must be unused, or the impact made more than the case lists.
        EXPECT_EQ(b.pool.slots[slot].alive, 0);

        const auto made = b.particles();
        // Smoke is counted by particle kind and the flame below is found by its type, as both come
        // in one list with other particles.
        const auto smoke = static_cast<std::size_t>(std::count_if(
            made.begin(), made.end(), [](const rec::Particle& p) { return p.kind == 11; }));
        EXPECT_EQ(smoke, c.smokes);
        const auto flame = std::find_if(made.begin(), made.end(),
                                        [](const rec::Particle& p) { return p.type == 2022; });
        ASSERT_NE(flame, made.end());
        if (c.inferno) {
            // The flame reuses the place of the last smoke and is made right after it, so the
            // entry before it is that smoke. Stepping back is valid because each inferno case
            // makes at least five smokes.
            const rec::Particle& last_smoke = *(flame - 1);
            EXPECT_EQ(last_smoke.kind, 11u);
            EXPECT_EQ(flame->position, glm::vec3(last_smoke.position.x, last_smoke.position.y, 50.0f));
            EXPECT_EQ(flame->colour, glm::vec3(0.1f, 0.5f, 0.1f));
            EXPECT_NE(std::find(b.fx.sound_queue.begin(), b.fx.sound_queue.end(), 143),
                      b.fx.sound_queue.end());
        } else {
            EXPECT_EQ(flame->position, glm::vec3(500.0f, 500.0f, 80.0f));
            EXPECT_EQ(flame->colour, glm::vec3(1.0f));
        }
    }
}

TEST(FireBall, SubKindOneEndsOnlyAtItsActor) {
    Bench b;
    // At height 100 under terrain at 1000, another sub kind would burst at once. Sub kind 1
    // ignores the ground and keeps its life at 1000 until it gets near its actor.
    b.ground = lit_terrain(1000.0f);  // far above the ball
    b.with_ground = true;
    MadeSlot m = slot_of(212, 1);
    EXPECT_FALSE(b.run(m));
    EXPECT_EQ(m.life, 1000);
    EXPECT_TRUE(b.follow_ups.empty());
    EXPECT_EQ(m.brightness, 0.0f);

    m.actor = 2;
    TickEnv e = b.env();
    e.actor_at = actor_near;
    EXPECT_FALSE(bh::fire_ball(m, 0, {}, e, b.follow_ups, 1.0f));
    // Near its actor the ball does not report a burst. It leaves itself a life of 1 instead, so it
    // ends when that tick's life is taken off, with its two follow-ups already asked for.
    EXPECT_EQ(m.life, 1);
    EXPECT_EQ(b.follow_ups.size(), 2u);
}

TEST(Storms, SubKinds) {
    // These sub kinds leave no trace in a tick: no draw is spent and nothing is recorded.
    for (const std::int32_t sub : {1, 2, 8, 9}) {
        Bench b;
        MadeSlot m = slot_of(225, sub);
        const std::uint32_t before = b.rng;
        b.run(m);
        EXPECT_EQ(b.rng, before) << sub;
        EXPECT_TRUE(b.fx.recording.calls.empty()) << sub;
    }
    Bench cloud;
    MadeSlot m = slot_of(225, 0);
    // Both values follow the life: a tenth of 12 gives a brightness of 1.2 and a scroll of -1.2.
    m.life = 12;
    cloud.run(m);
    EXPECT_FLOAT_EQ(m.brightness, 1.2f);
    EXPECT_FLOAT_EQ(m.scroll, -1.2f);
    ASSERT_EQ(cloud.particles().size(), 1u);
    EXPECT_EQ(cloud.particles()[0].kind, 3u);
    // Lightning is not certain in a given tick, so this loop may have nothing to check. When it
    // comes, it strikes from height 800 down to the effect itself.
    for (const rec::Joint& j : cloud.joints()) {
        EXPECT_EQ(j.bitmap, 2061u);
        EXPECT_EQ(j.target, glm::vec3(500.0f, 500.0f, 100.0f));
        EXPECT_EQ(j.position.z, 800.0f);
    }
}

TEST(Storms, GroundStormHeight) {
    for (const bool ground : {false, true}) {
        for (const std::int32_t sub : {3, 7}) {
            Bench b;
            // Terrain at 10 and an effect at 70 tell the two sources of height apart: the
            // particles lie on the terrain if there is one, and otherwise at the effect's own
            // height.
            b.ground = lit_terrain(10.0f);
            b.with_ground = ground;
            MadeSlot m = slot_of(225, sub, 70.0f);
            b.run(m);
            const auto made = b.particles();
            ASSERT_EQ(made.size(), 3u);
            for (const rec::Particle& p : made)
                EXPECT_EQ(p.position.z, ground ? 10.0f : 70.0f);
            EXPECT_EQ(made[0].kind, 28u);
            EXPECT_EQ(made[2].kind, 30u);
            EXPECT_FLOAT_EQ(made[1].scale, 2.3f);
            // The shake may take either sign, so only its range is checked, with a small margin
            // for rounding.
            EXPECT_GE(b.shake, -0.4f - 1e-6f);
            EXPECT_LE(b.shake, 0.3f + 1e-6f);
        }
    }
}

TEST(SnowBall, HitsItsActor) {
    Bench b;
    MadeSlot m = slot_of(243);
    b.run(m);  // no actor: only falls faster
    EXPECT_FLOAT_EQ(m.velocity.z, -2.5f);
    EXPECT_TRUE(b.follow_ups.empty());

    m.actor = 1;
    TickEnv e = b.env();
    e.actor_at = actor_near;
    bh::snow_ball(m, 0, {}, e, b.follow_ups, 1.0f);
    // A hit does not end the ball directly. A life of 1 lets it finish this tick, and its two
    // follow-ups may each be of either kind.
    EXPECT_EQ(m.life, 1);
    ASSERT_EQ(b.follow_ups.size(), 2u);
    for (const Made& s : b.follow_ups)
        EXPECT_TRUE(s.kind == 244 || s.kind == 245);
    EXPECT_EQ(b.particles().size(), 2u);
    EXPECT_EQ(b.fx.sound_queue.back(), 68);
}

TEST(MagicOrb, SubKindTwoShowsItsCore) {
    Bench b;
    MadeSlot m = slot_of(224, 2);
    m.life = 10;
    // Set to a mesh other than 0 beforehand, so the check shows that the tick itself changes which
    // mesh is hidden.
    m.hidden_mesh = 3;
    b.run(m);
    EXPECT_FLOAT_EQ(m.scroll, -2.0f);
    EXPECT_EQ(m.hidden_mesh, 0);
    const auto made = b.particles();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[4].kind, 11u);
    const auto sprites = b.fx.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[2].bitmap, 1957u);
    // The first sprite sits 50 above the orb, whose own height is 100.
    EXPECT_EQ(sprites[0].position.z, 150.0f);
}
