// The object behaviour of maps 1, 3, 9 and 10 through the recorded effect calls and generator
// steps.
#include "stand.hpp"

#include <gtest/gtest.h>

using namespace hook_test;
using objects::Object;

namespace {

// Runs the object hooks of maps 10, 3, 9 and 1 on a Stand, which records effect calls and created
// objects so they can be counted and compared. A case sets up the generator, bones, time or
// pending count, builds a tick or after-draw context from the Stand, calls a hook and reads the
// recordings. The generator state is compared as well, because hooks draw from one shared
// sequence: one draw more or less shifts every later choice. Seeds are therefore found by
// replaying a hook's draws, in its own order, on a copy of the state.
Object object(std::uint32_t kind) {
    Object o;
    o.kind = kind;
    o.seen = true;
    return o;
}

}  // namespace

TEST(Map10Storm, NoPendingObjectsMeansPickZeroWithoutADraw) {
    // A seed whose storm passes (1 in 50) and then gives no bolt and no far effect, so the draw
    // count is fixed: g1, g2, skip, g3, [pick], bolt chance, far chance.
    for (std::uint32_t seed = 1; seed < 200000; ++seed) {
        // The replay advances this copy, so `seed` keeps the starting state that the Stand is
        // given below.
        std::uint32_t p = seed;
        if (draw(p) % 50 != 0)
            continue;
        draw(p), draw(p), draw(p);
        // The bolt chance stops the second draw when it hits, but such a seed is skipped anyway. A
        // seed that gets past this line has made both draws, so its total is 1 + 3 + 2 = 6.
        if (draw(p) % 5 == 0 || draw(p) % 10 == 0)
            continue;
        Stand st(10);
        st.rng = seed;
        st.objects.pending_count = 0;
        auto c = st.tick_ctx(&st.made);
        EXPECT_EQ(st.objects.storm_map10(c), 0);
        // One storm chance, three draws, the bolt chance and the far chance make six. A pick drawn
        // over zero pending objects would make it seven.
        EXPECT_EQ(st.rng, Stand::after_draws(seed, 6));
        const auto made = st.made.recording.of<model_effects::recording::Create>();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].made.kind, 187u);
        return;
    }
    FAIL() << "no seed";
}

TEST(Map10Storm, BoltsFollowTheTable) {
    // A seed that storms and throws a bolt: check its two joints against the table row.
    for (std::uint32_t seed = 1; seed < 400000; ++seed) {
        std::uint32_t p = seed;
        if (draw(p) % 50 != 0)
            continue;
        draw(p), draw(p), draw(p);
        draw(p);  // the pick over 3 pending
        // With three pending the pick uses up a draw, so the bolt chance is the sixth draw here,
        // not the fifth as in the case without pending objects.
        if (draw(p) % 5 != 0)
            continue;
        const std::int32_t row = draw(p) & 3;
        Stand st(10);
        st.rng = seed;
        st.hero_position = {1000.0f, 2000.0f, 500.0f};
        st.objects.pending_count = 3;
        auto c = st.tick_ctx();
        st.objects.storm_map10(c);
        const auto joints = st.effects.recording.of<rec::Joint>();
        ASSERT_EQ(joints.size(), 2u);
        // One column per table row: a and b give the offset from the hero to the bolt's middle, u
        // and v half the bolt's length before it is turned by th degrees.
        const float a[] = {-400, -300, -200, -200}, b[] = {-1000, -400, -400, 400};
        const float th[] = {240, 210, 235, 200}, u[] = {-200, -500, -1000, -600},
                    v[] = {-1000, -1000, -1500, -1200};
        // Only row 1 takes the offset away from the hero. There d is about (-495, -71), so the
        // base is (1495, 2071); row 0 adds (-990, -424) and gets (10, 1576).
        const bool mirror = row == 1;
        const glm::vec2 d{0.70710653f * a[row] + 0.707107f * b[row],
                          0.70710653f * b[row] - 0.707107f * a[row]};
        const glm::vec2 base = mirror ? glm::vec2(1000, 2000) - d : glm::vec2(1000, 2000) + d;
        const float t = th[row] * 0.0174533f;
        // The bolt starts at base + e and aims at base - e, so base is its midpoint in the plane.
        // Checking x of the start and y of the target covers both signs.
        const glm::vec2 e{u[row] * std::cos(t) - v[row] * std::sin(t),
                          u[row] * std::sin(t) + v[row] * std::cos(t)};
        EXPECT_EQ(joints[0].bitmap, 2062u);
        EXPECT_FLOAT_EQ(joints[0].position.x, base.x + e.x);
        EXPECT_FLOAT_EQ(joints[0].target.y, base.y - e.y);
        EXPECT_EQ(joints[0].position.z, 200.0f);
        // The second joint's scale is only held to the half-open range from 40 to 50, not to an
        // exact value.
        EXPECT_GE(joints[1].scale, 40.0f);
        EXPECT_LT(joints[1].scale, 50.0f);
        return;
    }
    FAIL() << "no seed";
}

TEST(Map10Objects, FlashOnlyKindsUpToFiveAndCountTheFlashers) {
    // A seed for the one-in-ten case, used for both kinds so that the kind alone decides whether a
    // flash comes.
    const std::uint32_t ten = Stand::seed_where([](std::int32_t v) { return v % 10 == 0; });
    Stand st(10);
    Object high = object(6), low = object(2);
    st.objects.pending_count = 0;
    st.rng = ten;
    auto c = st.tick_ctx();
    st.objects.tick_map10(high, c, 1);  // draws its value, never flashes
    EXPECT_EQ(st.objects.pending_count, 0u);
    EXPECT_TRUE(st.effects.recording.calls.empty());
    // The call for kind 6 has used up the draw, so the seed is set again before kind 2 gets its
    // turn.
    st.rng = ten;
    st.objects.tick_map10(low, c, 1);
    EXPECT_EQ(st.objects.pending_count, 1u);
    const auto sprites = st.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].bitmap, 2076u);
    EXPECT_EQ(st.effects.recording.of<rec::Joint>().size(), 2u);
    // Pick 0: counted, nothing drawn.
    const std::uint32_t before = st.rng;
    // With pick 1 kind 6 was not counted, but with pick 0 it is, without a draw: the count goes
    // from 1 to 2 and the generator stands still.
    st.objects.tick_map10(high, c, 0);
    EXPECT_EQ(st.objects.pending_count, 2u);
    EXPECT_EQ(st.rng, before);

    // The after-draw hook breaks kinds 0..5 into bound particles once; kind 6 stays.
    Stand fx(10);
    Object a = object(1), b = object(4), keep = object(6);
    auto ac = fx.after_ctx(a, false);
    ac.index = 7;
    fx.objects.effects_map10(a, ac);
    // The first call leaves `hidden_mesh` at -2, so this repeat must add nothing. The 30 particles
    // below come from the first call for `a` and the one for `b`.
    fx.objects.effects_map10(a, ac);
    fx.objects.effects_map10(b, ac);
    fx.objects.effects_map10(keep, ac);
    EXPECT_EQ(fx.effects.recording.of<rec::Particle>().size(), 30u);
    EXPECT_EQ(a.hidden_mesh, -2);
    EXPECT_EQ(keep.hidden_mesh, -1);
    EXPECT_EQ(fx.effects.particles[0].bound, 1u);
    // A bound particle refers to its object by the index from the context, 7 here.
    EXPECT_EQ(fx.effects.particles[0].object, 7u);
}

TEST(Map3Flares, MissingBonesSkipSpritesButKeepTheDraws) {
    Stand st(3);
    // Bones 0 to 4 exist and bone i lies at x = i, so the sprite positions 2 and 4 below read as
    // bone numbers.
    st.set_bones(5);
    Object one = object(1);
    auto c = st.after_ctx(one);
    st.objects.effects_map3(one, c);
    const auto s = st.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].position.x, 2.0f);
    EXPECT_EQ(s[1].position.x, 4.0f);
    EXPECT_FLOAT_EQ(s[0].colour.y, 0.7f * 0.8f);

    // Kind 39 with 60 bones: the flare pair at 57, nothing at 61..65 but five draws, then the
    // bolt chance (and a bolt burst at bone 58 on a 1 in 8).
    const std::uint32_t no_bolt = [] {
        // The loop has no upper bound; it ends at the first seed whose sixth draw has any of its
        // low three bits set, which is seven draws in eight.
        for (std::uint32_t s = 1;; ++s) {
            std::uint32_t p = s;
            for (int i = 0; i < 5; ++i)
                draw(p);
            if ((draw(p) & 7) != 0)
                return s;
        }
    }();
    Stand big(3);
    big.set_bones(60);
    big.rng = no_bolt;
    Object k = object(39);
    auto kc = big.after_ctx(k);
    big.objects.effects_map3(k, kc);
    // Five draws for the missing bones plus one for the bolt chance. If they were skipped along
    // with the sprites, the sequence would depend on the model's bone count.
    EXPECT_EQ(big.rng, Stand::after_draws(no_bolt, 6));
    ASSERT_EQ(big.effects.recording.of<rec::Sprite>().size(), 2u);
    EXPECT_EQ(big.effects.recording.of<rec::Sprite>()[0].bitmap, 1998u);
}

TEST(Map9, FlashesOnlyInTheFirstSecondAndSparksAtBones) {
    Stand st(9);
    Object o = object(2);
    const std::uint32_t start = st.rng;
    st.time = 5000.0f;  // 1000 into the period: no draw
    auto c = st.tick_ctx();
    st.objects.tick_map9(o, c);
    EXPECT_EQ(st.rng, start);
    // One less is 999 into the period, the last whole value that still draws.
    st.time = 4999.0f;
    auto c2 = st.tick_ctx();
    st.objects.tick_map9(o, c2);
    EXPECT_NE(st.rng, start);

    Stand fx(9);
    fx.set_bones(24);  // bone 23, not 31
    auto ac = fx.after_ctx(o);
    fx.objects.effects_map9(o, ac);
    const auto p = fx.effects.recording.of<rec::Particle>();
    ASSERT_GE(p.size(), 1u);
    // However many sparks there are, each must lie at bone 23, moved by -15 to x = 8. A spark from
    // the absent bone 31 would fail here.
    for (const auto& q : p) {
        EXPECT_EQ(q.type, 134u);
        EXPECT_EQ(q.position, glm::vec3(23.0f - 15.0f, 0.0f, 0.0f));
    }
}

TEST(Map1, StreamMeshScrollingFiresAndHiddenKinds) {
    Stand st(1);
    // The slots start without a model and only 22 gets one, so kind 23 has a valid slot that is
    // empty.
    st.objects.models.resize(60);
    st.objects.models[22].emplace();
    st.time = 250.0f;
    Object stream = object(22);
    auto c = st.tick_ctx();
    st.objects.tick_map1(stream, c);
    // The stream mesh is set on the model, which objects of that kind share, while the scroll
    // value is kept in the object. At time 250 it is -0.25.
    EXPECT_EQ(st.objects.models[22]->stream_mesh, 1);
    EXPECT_FLOAT_EQ(stream.blend_v, -0.25f);
    Object other = object(23);  // no model: still scrolls
    st.objects.tick_map1(other, c);
    EXPECT_FLOAT_EQ(other.blend_v, -0.25f);
    Object torch = object(41), hidden = object(40), effect = object(52);
    st.objects.tick_map1(torch, c);
    st.objects.tick_map1(hidden, c);
    const std::uint32_t before = st.rng;
    st.objects.tick_map1(effect, c);  // the chance is drawn without a pool too
    EXPECT_EQ(st.rng, Stand::after_draws(before, 1));
    EXPECT_EQ(hidden.hidden_mesh, -2);
    EXPECT_EQ(effect.hidden_mesh, -2);
    const auto fires = st.effects.recording.of<rec::Fire>();
    // Of the ticked objects only kind 41 burns; kinds 40 and 52 are hidden and leave no fire.
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0].offset, glm::vec3(0.0f, -30.0f, 240.0f));
}
