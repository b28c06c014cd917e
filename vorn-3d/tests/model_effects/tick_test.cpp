// The tick: the parent view, the glow, life and the kill, animation with its hold and trim,
// motion, and the shared debris step.

#include "fixture.hpp"

using namespace me_test;

namespace {

// A pool whose kind-`kind` effects are drawn with a model of one action of `frames` keys.
ModelEffects with_model(std::uint16_t kind, std::uint16_t frames, std::uint8_t hold = 0,
                        std::uint8_t end_trim = 0) {
    ModelEffects pool;
    vorn_3d::model::Model m;
    vorn_3d::bmd::Action a;
    a.key_count = frames;
    a.hold = hold;
    a.end_trim = end_trim;
    m.bmd.actions.push_back(a);
    pool.models.push_back({kind, std::move(m)});
    return pool;
}

}  // namespace

TEST(ModelEffectsTick, LifeZeroRunsOnceThenEnds) {
    Scene s;
    ASSERT_TRUE(s.make(made_of(2085, 0)).created);  // no actor: life 0, no joints
    EXPECT_EQ(s.pool.slots[0].life, 0);
    const std::uint32_t before = s.rng;
    s.tick();
    EXPECT_EQ(draws_between(before, s.rng), 1);  // the glow
    EXPECT_EQ(s.pool.slots[0].alive, 0);
    EXPECT_EQ(s.pool.slots[0].life, -1);

    // A live effect ages by one per tick and ends when its life runs out.
    s.make(made_of(2062, 0));
    for (int t = 0; t < 9; ++t)
        s.tick();
    EXPECT_EQ(s.pool.slots[0].life, 1);
    EXPECT_EQ(s.pool.slots[0].alive, 1);
    s.tick();
    EXPECT_EQ(s.pool.slots[0].alive, 0);
}

TEST(ModelEffectsTick, ParentViews) {
    ModelEffects pool;
    pool.slots[3].alive = 1;
    pool.slots[3].position = {1, 2, 3};
    pool.slots[3].angles = {4, 5, 6};
    pool.slots[3].param = 17;
    pool.slots[4].param = 9;
    pool.slots[10].parent = 3;
    pool.slots[11].parent = 4;  // ended
    pool.slots[12].parent = 200;
    pool.slots[13].parent = std::nullopt;

    const ParentState live = parent_state(pool, 10);
    EXPECT_TRUE(live.exists);
    EXPECT_EQ(live.view.alive, 1u);
    EXPECT_EQ(live.view.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(live.view.angles, glm::vec3(4, 5, 6));
    EXPECT_EQ(live.param, 17);

    const ParentState ended = parent_state(pool, 11);
    EXPECT_TRUE(ended.exists);
    EXPECT_EQ(ended.view.alive, 0u);
    EXPECT_EQ(ended.view.position, glm::vec3(0.0f));
    EXPECT_EQ(ended.param, 9);

    for (const std::size_t i : {12, 13}) {
        const ParentState none = parent_state(pool, i);
        EXPECT_FALSE(none.exists);
        EXPECT_EQ(none.view.alive, 0u);
        EXPECT_EQ(none.param, 0);
    }
}

TEST(ModelEffectsTick, GlowFadesOverTheLastTicks) {
    for (std::int32_t r = 0; r < 8; ++r) {
        const float full = static_cast<float>((r & 3) + 7) * 0.1f;
        EXPECT_FLOAT_EQ(tick_glow(r, 5), full);
        EXPECT_LE(tick_glow(r, 1), 0.2f + 1e-6f);
        EXPECT_EQ(tick_glow(r, 0), 0.0f);
        EXPECT_EQ(tick_glow(r, -50), 0.0f);
        EXPECT_EQ(tick_glow(r, std::numeric_limits<std::int32_t>::min()), 0.0f);
    }
    EXPECT_FLOAT_EQ(tick_glow(3, 4), 0.8f);
}

TEST(ModelEffectsTick, AnimationAdvancesWrapsAndEnds) {
    struct Case {
        std::uint16_t frames;
        std::uint8_t hold, trim;
        float speed;
        int ticks;
        float frame;
        std::uint8_t done;
    };
    const Case cases[] = {
        {0, 0, 0, 1.0f, 3, 0.0f, 0},    // no frames: never advanced
        {1, 0, 0, 1.0f, 3, 0.0f, 0},    // one frame: never advanced
        {10, 0, 0, 1.0f, 5, 5.0f, 0},   // plays on
        {10, 0, 0, 1.0f, 10, 9.0f, 1},  // ends at the last frame
        {10, 0, 3, 1.0f, 7, 9.0f, 1},   // the trim ends it three frames early
        {10, 0, 3, 1.0f, 6, 6.0f, 0},  {10, 1, 3, 1.0f, 7, 7.0f, 0},   // holding ignores the trim
        {10, 1, 3, 1.0f, 10, 9.0f, 1}, {10, 0, 0, -4.0f, 1, 5.0f, 0},  // wraps below zero by n − 1
        {10, 0, 0, -4.0f, 2, 1.0f, 0}, {10, 0, 0, -4.0f, 3, 6.0f, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.pool = with_model(224, c.frames, c.hold, c.trim);
        const Created made = s.make(made_of(224, 0));
        MadeSlot& m = s.pool.slots[made.slot];
        m.life = 100;
        m.anim_speed = c.speed;
        for (int t = 0; t < c.ticks; ++t)
            s.tick();
        EXPECT_FLOAT_EQ(m.anim.frame, c.frame) << c.frames << " " << c.ticks << " " << c.speed;
        EXPECT_EQ(m.anim_done, c.done) << c.frames << " " << c.ticks;
    }

    // The pose left behind is the whole frame before the step.
    Scene s;
    s.pool = with_model(224, 10);
    s.make(made_of(224, 0));
    MadeSlot& m = s.pool.slots[0];
    m.anim.frame = 2.5f;
    m.anim_speed = 0.7f;
    s.tick();
    EXPECT_EQ(m.anim.prior_frame, 2.0f);
    m.anim.action = 1;  // an action the model lacks
    const float kept = m.anim.frame;
    s.tick();
    EXPECT_EQ(m.anim.frame, kept);

    // Outside 173 to 401 nothing animates, even with a model.
    Scene t;
    t.pool = with_model(2062, 10);
    t.make(made_of(2062, 0));
    t.tick();
    EXPECT_EQ(t.pool.slots[0].anim.frame, 0.0f);
}

TEST(ModelEffectsTick, Motion) {
    Scene s;
    // A model-less kind still moves and counts down.
    const Made orb = made_of(224, 0, {100, 100, 0}, {0, 0, 90});
    s.make(orb);
    s.tick();
    const glm::vec3 step = turn_by(orb.angles, {0, -60, 0});
    EXPECT_NEAR(s.pool.slots[0].position.x, 100.0f + step.x, 1e-3);
    EXPECT_NEAR(s.pool.slots[0].position.y, 100.0f + step.y, 1e-3);
    EXPECT_EQ(s.pool.slots[0].life, 19);

    // The bolt's front point travels; the bolt stays.
    const Created b = s.make(made_of(276, 0, {0, 0, 0}, {0, 0, 0}));
    const glm::vec3 at = s.pool.slots[b.slot].position;
    const glm::vec3 front = s.pool.slots[b.slot].point_a;
    s.tick();
    EXPECT_EQ(s.pool.slots[b.slot].position, at);
    EXPECT_NEAR(s.pool.slots[b.slot].point_a.y, front.y - 60.0f, 1e-3);

    // Kinds 2017 to 2019 and the bound strikes never move.
    for (const std::uint16_t kind : {2017, 2018, 2019, 271, 307}) {
        Scene k;
        MadeSlot& m = k.pool.slots[0];
        m.alive = 1;
        m.kind = kind;
        m.life = 10;
        m.velocity = {5, 6, 7};
        m.position = {1, 2, 3};
        k.tick();
        EXPECT_EQ(m.position, glm::vec3(1, 2, 3)) << kind;
    }
    Scene piece;
    MadeSlot& p = piece.pool.slots[0];
    p.alive = 1;
    p.kind = 218;
    p.sub_kind = 5;
    p.life = 10;
    p.velocity = {5, 6, 7};
    piece.tick();
    EXPECT_EQ(p.position, glm::vec3(5, 6, 7));  // once, by its own behaviour only
}

TEST(ModelEffectsTick, FollowUpsAreMadeAndTickedInTheSameCall) {
    // A parent in slot 0 and its child in slot 1 both age in the first tick.
    Scene s;
    s.make(made_of(325, 2));
    s.tick();
    EXPECT_EQ(s.pool.slots[0].life, 39);
    EXPECT_EQ(s.pool.slots[1].life, 199);
}

TEST(ModelEffectsTick, ScatterDebris) {
    MadeSlot piece;
    piece.position = {1000, 1000, 50};
    piece.angles = {0, 0, 30};
    piece.light = {0.2f, 0.3f, 0.4f};
    std::vector<Made> out;

    std::uint32_t rng = 5;
    scatter_debris(4, 1, piece, rng, out);  // too late in life: no draw
    EXPECT_EQ(rng, 5u);

    // One in one always passes and takes four draws.
    const std::uint32_t before = rng;
    scatter_debris(10, 1, piece, rng, out);
    EXPECT_EQ(draws_between(before, rng), 4);
    ASSERT_EQ(out.size(), 1u);
    const auto d = static_cast<float>(nth_draw(before, 2) % 150);
    const float t = static_cast<float>(nth_draw(before, 3) % 360) * 0.0174533f;
    EXPECT_FLOAT_EQ(out[0].position.x, 1000.0f - std::sin(t) * d);
    EXPECT_FLOAT_EQ(out[0].position.y, 1000.0f + std::cos(t) * d);
    EXPECT_EQ(out[0].position.z, 50.0f);
    EXPECT_EQ(out[0].kind, 218 + (nth_draw(before, 4) & 1));
    EXPECT_EQ(out[0].angles, piece.angles);
    EXPECT_EQ(out[0].light, piece.light);
    EXPECT_FALSE(out[0].parent || out[0].actor || out[0].item);

    // One in 0 passes a draw of 0 only, and never divides.
    out.clear();
    std::uint32_t zero = 0;
    while (nth_draw(zero, 1) != 0)
        ++zero;
    std::uint32_t nonzero = zero + 1;
    while (nth_draw(nonzero, 1) == 0)
        ++nonzero;
    std::uint32_t a = nonzero;
    scatter_debris(10, 0, piece, a, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(draws_between(nonzero, a), 1);
    std::uint32_t b = zero;
    scatter_debris(10, 0, piece, b, out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(draws_between(zero, b), 4);
}

TEST(ModelEffectsTick, AppendedStones) {
    std::vector<Made> out;
    std::uint32_t rng = 77;
    const std::uint32_t before = rng;
    append_stone(rng, out, {1, 2, 3}, {4, 5, 6}, {1, 1, 1}, 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, 218 + (nth_draw(before, 1) & 1));
    EXPECT_EQ(out[0].sub_kind, 2);
    EXPECT_EQ(out[0].position, glm::vec3(1, 2, 3));
}
