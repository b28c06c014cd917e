// The object behaviour of maps 0, 2, 4, 7, 8, 71 and 72, checked through the recorded effect
// calls, the generator steps each hook takes, the lights it adds and the draw commands of the
// body hooks.
#include "meshes.hpp"
#include "stand.hpp"

#include "character/character.hpp"
#include "terrain/terrain.hpp"

#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace hook_test;
using objects::Object;

// The steps are one draw that decides whether to smoke and two for each of two smokes, 1 + 2 × 2 =
// 5. They are taken even when the bones are missing, so the generator's later values do not depend
// on the model.
TEST(Map0Chimney, TakesFiveStepsWithoutModelOrWithOneBone) {
    // A seed is searched for whose next draw is even, because an odd first draw would end the hook
    // after one step.
    const std::uint32_t even = Stand::seed_where([](std::int32_t v) { return (v & 1) == 0; });
    for (const int bones : {-1, 1}) {
        Stand st(0);
        st.rng = even;
        // -1 stands for no model at all: the bone count becomes 0 and after_ctx is told there is
        // no model. The value 1 gives a model too small for the bones the smoke needs.
        st.set_bones(bones < 0 ? 0 : static_cast<std::size_t>(bones));
        Object o = seen_object(105);
        auto c = st.after_ctx(o, bones >= 0);
        st.objects.effects_map0(o, c);
        EXPECT_EQ(st.rng, Stand::after_draws(even, 5)) << bones;
        EXPECT_TRUE(st.effects.recording.calls.empty());
        EXPECT_EQ(o.blend_light, 1.0f);
    }
}

TEST(Map0Chimney, SmokesAtBonesOneAndFourOrStopsOnTheFirstDraw) {
    const std::uint32_t even = Stand::seed_where([](std::int32_t v) { return (v & 1) == 0; });
    const std::uint32_t odd = Stand::seed_where([](std::int32_t v) { return (v & 1) == 1; });
    Stand st(0);
    st.set_bones(5);
    st.time = 1250.0f;
    Object o = seen_object(105, {100.0f, 200.0f, 0.0f});
    o.extra_light = {0.1f, 0.2f, 0.3f};
    st.rng = even;
    auto c = st.after_ctx(o);
    st.objects.effects_map0(o, c);
    // The probe replays the hook's draws from the same seed. The first is thrown away because it
    // only decides whether to smoke; the next two place the first smoke in x and z. Changing the
    // order of draws in the hook breaks this.
    std::uint32_t probe = even;
    draw(probe);
    const std::int32_t a = draw(probe), b = draw(probe);
    const auto smoke = st.effects.recording.of<rec::Particle>();
    ASSERT_EQ(smoke.size(), 2u);
    EXPECT_EQ(smoke[0].type, 2027u);
    // Bone i of the stand lies at x = i, so bone 1 adds 1 to the object's x of 100. The random
    // part, (a & 31) - 16, runs from -16 to 15.
    EXPECT_EQ(smoke[0].position, glm::vec3(100.0f + 1.0f + static_cast<float>((a & 31) - 16),
                                           180.0f, static_cast<float>((b & 31) - 16)));
    EXPECT_EQ(smoke[0].colour, o.extra_light);
    EXPECT_EQ(smoke[1].position.y, 120.0f);
    // The scroll comes from the time within the current second: 1250 ms leaves 250, which gives
    // -0.25.
    EXPECT_EQ(o.blend_v, -0.25f);

    st.effects.recording.calls.clear();
    st.rng = odd;
    auto c2 = st.after_ctx(o);
    st.objects.effects_map0(o, c2);
    // An odd first draw ends the hook there, so one step is taken and not five.
    EXPECT_EQ(st.rng, Stand::after_draws(odd, 1));
    EXPECT_TRUE(st.effects.recording.calls.empty());
}

TEST(Map0Tick, FiresLightsAndHiddenSmokers) {
    Stand st(0);
    st.time = 40.0f;
    for (const std::uint32_t kind : {130u, 131u, 132u}) {
        Object o = seen_object(kind);
        auto c = st.tick_ctx();
        st.objects.tick_map0(o, c);
        EXPECT_EQ(o.hidden_mesh, -2);
    }
    Object two = seen_object(55);
    auto c = st.tick_ctx();
    st.objects.tick_map0(two, c);
    const auto fires = st.effects.recording.of<rec::Fire>();
    // Kinds 130 to 132 light one fire each and kind 55 lights two, at 150 to either side in x, so
    // there are five in the order of the calls.
    ASSERT_EQ(fires.size(), 5u);
    EXPECT_EQ(fires[0].what, 0u);
    EXPECT_EQ(fires[1].what, 1u);
    EXPECT_EQ(fires[2].what, 2u);
    EXPECT_EQ(fires[3].offset, glm::vec3(-150.0f, -150.0f, 140.0f));
    EXPECT_EQ(fires[4].offset, glm::vec3(150.0f, -150.0f, 140.0f));
    EXPECT_FALSE(fires[4].light);  // no terrain handed in
}

TEST(BorrowedKinds, Maps71And72TakeMap0Kinds) {
    for (const std::uint8_t map : {71, 72}) {
        Stand st(map);
        // The list is filled so that an object's index equals its kind, which the checks below
        // rely on.
        st.objects.objects = {seen_object(0), seen_object(1), seen_object(2), seen_object(3)};
        float out = 0.0f;
        const std::uint32_t start = st.rng;
        // Kind 0 burns as map 0's kind 52 and keeps its own kind.
        st.objects.tick({}, nullptr, 0, st.rng, nullptr, st.effects, nullptr, 0.0f, out);
        const auto fires = st.effects.recording.of<rec::Fire>();
        // Just one fire for four objects: kind 0 makes it, and the other three kinds add none.
        ASSERT_EQ(fires.size(), 1u);
        EXPECT_EQ(fires[0].offset, glm::vec3(0.0f, 0.0f, 60.0f));
        EXPECT_EQ(st.objects.objects[0].kind, 0u);
        EXPECT_GE(st.objects.objects[0].blend_light, 0.4f);
        // Kinds 2 and 3 (map 0's 97 and 98) do nothing.
        for (const std::size_t i : {2u, 3u}) {
            EXPECT_EQ(st.objects.objects[i].kind, i);
            EXPECT_EQ(st.objects.objects[i].blend_light, 1.0f);
        }
        // Kind 1 (map 0's 90) draws one value for its light; kind 0 one for its glow.
        EXPECT_NE(st.rng, start);
    }
}

TEST(Map2Doors, SwingSlideAndReturn) {
    struct Case {
        std::uint32_t kind;
        float start_facing;
        float facing;        // after one tick with the hero 100 units away
        glm::vec2 position;  // likewise
        std::uint16_t sound;
    };
    // The swinging doors turn 110 degrees, and the result is not brought back into 0 to 360: 90 -
    // 110 is -20 and 270 + 110 is 380, while facing 0 ends at 250, which is 360 - 110. Kind 86
    // keeps its facing and slides 200 units along one axis.
    const Case cases[] = {
        {20, 90.0f, -20.0f, {0.0f, 0.0f}, 17},   {65, 270.0f, 380.0f, {0.0f, 0.0f}, 17},
        {88, 0.0f, 250.0f, {0.0f, 0.0f}, 17},    {20, 180.0f, 290.0f, {0.0f, 0.0f}, 17},
        {86, 90.0f, 90.0f, {0.0f, 200.0f}, 18},  {86, 270.0f, 270.0f, {0.0f, -200.0f}, 18},
        {86, 0.0f, 0.0f, {200.0f, 0.0f}, 18},    {86, 180.0f, 180.0f, {-200.0f, 0.0f}, 18},
        {20, 45.0f, 45.0f, {0.0f, 0.0f}, 17},  // a facing none of the four: it stays
    };
    for (const Case& k : cases) {
        Stand st(2);
        Object o = seen_object(k.kind);
        o.angles.z = o.start_angles.z = k.start_facing;
        // 60 and 80 across make a distance of exactly 100.
        st.hero_position = {60.0f, 80.0f, 0.0f};
        auto c = st.tick_ctx();
        st.objects.tick_map2(o, c);
        EXPECT_FLOAT_EQ(o.angles.z, k.facing) << k.kind << " " << k.start_facing;
        EXPECT_EQ(glm::vec2(o.position), k.position) << k.kind << " " << k.start_facing;
        // Each case has its own stand, so the queue holds this door's sound alone. The door that
        // stays put because of its facing still queues one.
        EXPECT_EQ(st.effects.sound_queue, std::vector<std::uint16_t>{k.sound});
    }
}

TEST(Map2Doors, TurnBackTenDegreesTheShorterWayAndEaseHome) {
    Stand st(2);
    // The hero is too far away to open anything, so each tick below moves the door back towards
    // its start.
    st.hero_position = {1000.0f, 0.0f, 0.0f};
    Object o = seen_object(20);
    o.start_angles.z = 90.0f;
    o.angles.z = -20.0f;  // 340: 110 degrees behind its load facing
    o.position = {50.0f, -100.0f, 0.0f};
    auto c = st.tick_ctx();
    st.objects.tick_map2(o, c);
    // From 340 the way up to 90 is 110 degrees and the way down is 250, so the door turns up by
    // ten.
    EXPECT_FLOAT_EQ(o.angles.z, 350.0f);
    // The position closes a fifth of the remaining distance in a tick: 50 becomes 40 and -100
    // becomes -80.
    EXPECT_FLOAT_EQ(o.position.x, 40.0f);
    EXPECT_FLOAT_EQ(o.position.y, -80.0f);
    o.angles.z = 85.0f;
    st.objects.tick_map2(o, c);
    // Only five degrees are left here, less than one step, so the door lands on its load facing
    // and does not overshoot to 95.
    EXPECT_EQ(o.angles.z, 90.0f);
    o.angles.z = 120.0f;
    st.objects.tick_map2(o, c);
    EXPECT_EQ(o.angles.z, 110.0f);
    // A door whose load facing is none of the four only eases back.
    Object odd = seen_object(65);
    odd.angles.z = odd.start_angles.z = 45.0f;
    odd.position = {10.0f, 0.0f, 0.0f};
    st.objects.tick_map2(odd, c);
    EXPECT_EQ(odd.angles.z, 45.0f);
    EXPECT_FLOAT_EQ(odd.position.x, 8.0f);
    EXPECT_TRUE(st.effects.sound_queue.empty());
}

TEST(Map2WindBlown, ChangesActionOnlyOnItsLastFrame) {
    // A draw with its low five bits at zero is the one that lets the action change, so the test
    // does not depend on luck.
    const std::uint32_t one = Stand::seed_where([](std::int32_t v) { return (v & 31) == 0; });
    Stand st(2);
    st.frame_count = 5;
    Object o = seen_object(103);
    // With five frames the last one is number 4. A frame of 3.5 still belongs to number 3, while
    // 4.2 below counts as the last.
    o.anim.frame = 3.5f;
    st.rng = one;
    auto c = st.after_ctx(o, false);
    st.objects.effects_map2(o, c);
    EXPECT_EQ(st.rng, one);  // not the last frame: no draw
    o.anim.frame = 4.2f;
    st.objects.effects_map2(o, c);
    EXPECT_EQ(o.anim.action, 1u);
    // The frame the old action stopped on is kept before frame restarts at 0. Swapping those two
    // steps would lose it.
    EXPECT_EQ(o.anim.prior_frame, 4.2f);
    EXPECT_EQ(o.anim.frame, 0.0f);
}

TEST(Sprites, MissingBonesMakeNothingAndAFullListDropsOnlyOne) {
    Stand st(4);
    st.set_bones(20);  // bones 15 and 19 exist, 21 does not
    st.time = 1000.0f;
    Object o = seen_object(19);
    auto c = st.after_ctx(o);
    st.objects.effects_map4(o, c);
    auto sprites = st.effects.recording.of<rec::Sprite>();
    // Kind 19 puts two sprites on each of its bones. With 21 missing, bones 15 and 19 give 2 × 2 =
    // 4, and the missing bone does not stop the others.
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_EQ(sprites[0].bitmap, 2071u);
    EXPECT_EQ(sprites[0].position, glm::vec3(15.0f, 0.0f, 0.0f));
    EXPECT_EQ(sprites[2].position, glm::vec3(19.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(sprites[0].scale, 0.3f);
    EXPECT_FLOAT_EQ(sprites[0].rotation, 100.0f);
    // The two sprites on a bone turn by the same amount in opposite directions.
    EXPECT_FLOAT_EQ(sprites[1].rotation, -100.0f);
    EXPECT_EQ(sprites[0].colour, glm::vec3(0.8f, 0.2f * 0.8f, 0.0f));

    // One free entry: the first sprite takes it, the rest are still tried.
    Stand full(8);
    for (auto& s : full.effects.sprites)
        s.live = 1;
    // With entry 3 as the only free one, finding the first sprite's bitmap there shows that free
    // entries are searched for and live ones are not overwritten.
    full.effects.sprites[3].live = 0;
    full.set_bones(22);
    Object b = seen_object(20);
    auto c2 = full.after_ctx(b);
    full.objects.effects_map4(b, c2);
    // The recording counts the calls and not the stored sprites, so six are seen although there
    // was room for one. Bone 21 exists here, hence six and not four.
    EXPECT_EQ(full.effects.recording.of<rec::Sprite>().size(), 6u);
    EXPECT_EQ(full.effects.sprites[3].bitmap, 1998u);
    EXPECT_FLOAT_EQ(full.effects.recording.of<rec::Sprite>()[5].scale, 1.5f);

    // Map 8's kind 0 needs seven bones.
    Stand m8(8);
    m8.set_bones(6);
    Object lamp = seen_object(0);
    auto c3 = m8.after_ctx(lamp);
    m8.objects.effects_map8(lamp, c3);
    EXPECT_TRUE(m8.effects.recording.calls.empty());
    m8.set_bones(7);
    auto c4 = m8.after_ctx(lamp);
    m8.objects.effects_map8(lamp, c4);
    EXPECT_EQ(m8.effects.recording.of<rec::Sprite>().size(), 1u);
}

TEST(Map4Knock, NeedsAHeroAndDiesDown) {
    Stand st(4);
    st.hero_position = {30.0f, 0.0f, 0.0f};
    Object o = seen_object(38);
    // The hero's position is close enough for a knock, but no character is handed in, so the
    // object must stay where it is.
    auto login = st.tick_ctx();
    st.objects.tick_map4(o, login);
    EXPECT_EQ(o.work, glm::vec3(0.0f));
    EXPECT_EQ(o.position, glm::vec3(0.0f));

    character::Character hero(0, 10, 10, 1, 4, nullptr);
    hero.anim.action = 20;
    auto c = st.tick_ctx(nullptr, &hero);
    st.objects.tick_map4(o, c);
    // Knocked: (−12, 0, 0) then damped by 0.6 and applied in the same tick.
    EXPECT_FLOAT_EQ(o.work.x, -12.0f * 0.6f);
    EXPECT_FLOAT_EQ(o.position.x, -7.2f);
    EXPECT_FLOAT_EQ(o.angles.y, -120.0f * 0.6f);
    // Still near and moving toward −x (work x below 0.1): knocked again from the new place.
    st.objects.tick_map4(o, c);
    // The object now stands at -7.2, so the gap is 37.2. The new knock replaces the old speed and
    // is not added to it: 0.4 × 37.2 × 0.6 = 8.928, which puts the object at about -16.13.
    EXPECT_FLOAT_EQ(o.position.x, -7.2f - 0.4f * 37.2f * 0.6f);
    // Out of reach it only slows down.
    st.hero_position = {500.0f, 0.0f, 0.0f};
    // Both values are saved before the tick, because the tick damps the speed first and then moves
    // the object by the result.
    const float before = o.position.x, speed = o.work.x;
    auto far = st.tick_ctx(nullptr, &hero);
    st.objects.tick_map4(o, far);
    EXPECT_FLOAT_EQ(o.position.x, before + speed * 0.6f);
}

TEST(Map4Effect, DrawsItsValueWithoutAPoolAndMakesTheEffectWithOne) {
    const std::uint32_t hit = Stand::seed_where([](std::int32_t v) { return (v & 63) == 0; });
    Stand st(4);
    Object o = seen_object(24);
    o.extra_light = glm::vec3(0.5f);
    st.rng = hit;
    auto c = st.tick_ctx();
    st.objects.tick_map4(o, c);
    // The draw is taken even though there is no pool to put an effect in, so the generator's later
    // values are the same with and without one.
    EXPECT_EQ(st.rng, Stand::after_draws(hit, 1));
    EXPECT_EQ(o.hidden_mesh, -2);
    // The seed is set back so that the second call makes the same lucky draw and differs from the
    // first by the pool alone.
    st.rng = hit;
    auto c2 = st.tick_ctx(&st.made);
    st.objects.tick_map4(o, c2);
    const auto made = st.made.recording.of<model_effects::recording::Create>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].made.kind, 2007u);
    // The effect takes over the object's extra light, which was set to 0.5 above to be
    // recognisable.
    EXPECT_EQ(made[0].made.light, glm::vec3(0.5f));
}

TEST(Map7And8, PulsesPuffsAndTimedSmoke) {
    Stand st(7);
    Object o = seen_object(22);
    o.phase = 4.95f;
    auto c = st.tick_ctx();
    st.objects.tick_map7(o, c);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 1u);
    o.phase = 10.0f;
    st.objects.tick_map7(o, c);  // above 10: back to 0
    EXPECT_EQ(o.phase, 0.0f);
    // The count is still the one puff from before, so setting the phase back makes no puff of its
    // own.
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 1u);

    Stand m8(8);
    Object burst = seen_object(60);
    burst.scale = 2.0f;
    auto a = m8.after_ctx(burst, false);
    m8.objects.effects_map8(burst, a);
    // The second call uses the same object and context and must add nothing: the burst makes its
    // 20 puffs once, so 40 would mean that it repeats.
    m8.objects.effects_map8(burst, a);
    const auto puffs = m8.effects.recording.of<rec::Particle>();
    ASSERT_EQ(puffs.size(), 20u);  // only the first frame
    EXPECT_EQ(puffs[0].kind, 6u);
    EXPECT_EQ(puffs[0].scale, 2.0f);

    Stand timed(8);
    Object vent = seen_object(76);
    timed.time = 4500.0f;
    auto t1 = timed.after_ctx(vent, false);
    timed.objects.effects_map8(vent, t1);
    EXPECT_TRUE(timed.effects.recording.calls.empty());
    timed.time = 9501.0f;
    auto t2 = timed.after_ctx(vent, false);
    timed.objects.effects_map8(vent, t2);
    EXPECT_EQ(timed.effects.recording.of<rec::Particle>().size(), 1u);

    // Kind 83 smokes only in its half-second window, 10 ms later per degree of facing.
    Stand geyser(8);
    Object g = seen_object(83);
    g.angles.z = 10.0f;
    // Facing 10 delays the window by 100 ms. Taking that off leaves 3500, 3600 and 4000, and only
    // the middle one smokes, so neither end of the half second counts as inside.
    for (const float when : {3600.0f, 3700.0f, 4100.0f}) {
        geyser.time = when;
        // Without this, the puff from 3700 would still be in the list at 4100 and look like a new
        // one.
        geyser.effects.recording.calls.clear();
        auto gc = geyser.after_ctx(g, false, &geyser.made);
        geyser.objects.effects_map8(g, gc);
        const auto p = geyser.effects.recording.of<rec::Particle>();
        EXPECT_EQ(!p.empty(), when == 3700.0f) << when;
        if (!p.empty()) {
            EXPECT_EQ(p[0].kind, 8u);
        }
    }
}

TEST(Map8Tick, KindTableThroughTheObjectTick) {
    constexpr float T = 1234.5f;  // t = 1234
    // A slow wave around 0.65 that swings between 0.3 and 1.0, so a light built on it never goes
    // out.
    const float d = 0.35f * std::sin(T * 0.002f) + 0.65f;
    // Kind 7 runs the same wave 100 ms ahead for each degree of facing. Its row faces 30, which
    // makes 3000 ms.
    const float d7 = 0.35f * std::sin((T + 100.0f * 30.0f) * 0.002f) + 0.65f;
    // The defaults are the values of an object that the tick leaves alone. A row that gives just a
    // kind, such as 1, 3 or 83, therefore checks that nothing was changed.
    struct Row {
        std::uint32_t kind;
        float facing = 0.0f;
        int blend = -1;
        float blend_light = 1.0f;
        float u = 0.0f, v = 0.0f;
        int hidden = -1;
        glm::vec3 extra{0.0f};
        glm::vec3 light{0.0f};  // added at the object's cell
        int range = 0;
    };
    const glm::vec3 warm{d, 0.6f * d, 0.2f * d};
    // The scrolls come from the whole milliseconds, 1234: -0.234 is the part within the second
    // over 1000, -0.1234 is 1234 over 10000, -0.0617 over 20000 and -0.2468 over 5000.
    const std::vector<Row> rows = {
        {2, 0, 0, 1, -0.234f},
        {4, 0, 0, d, 0, -0.1234f, -1, {}, glm::vec3(d), 3},
        {7, 30, 0, d7, 0, 0, -1, {}, {d7, 0.6f * d7, 0.2f * d7}, 3},
        {12, 0, -1, 1, -0.0617f, -0.0617f},
        {61, 0, 1, 1, 0, -0.234f, -1, {}, warm, 2},
        {65, 0, 1, 1, 0, -0.234f, -1, {}, warm, 2},
        {66, 0, 1, 1, 0, -0.234f, -1, {}, warm, 2},
        {63, 0, -1, 1, 0, 0, -2},
        {64, 0, -1, 1, 0, 0, -2},
        {72, 0, 0, 1, 0, -0.2468f},
        {11, 0, -1, 1, 0, -0.2468f},
        {13, 0, -1, 1, 0, -0.2468f},
        {73, 0, -1, 1, 0, -0.2468f},
        {75, 0, -1, 1, 0, -0.2468f},
        {79, 0, -1, 1, 0, -0.2468f},
        {82, 0, 0, 1, 0, 0, -1, glm::vec3(1.0f)},
        {1},
        {3},
        {83},
    };
    Stand st(8);
    terrain::Terrain ground;
    // The light starts at zero everywhere, so what is read back later is exactly what the objects
    // added.
    ground.light.assign(terrain::POINTS, glm::vec3(0.0f));
    // Ten cells apart along x on row 10, so no light reaches a neighbour.
    const auto column = [](std::size_t i) { return 10 + 10 * i; };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A cell is 100 units wide, so the position is the column times 100, and y = 1000 is row
        // 10. The lookup into ground.light below depends on the same numbers.
        Object o = seen_object(rows[i].kind, {100.0f * column(i), 1000.0f, 0.0f});
        o.angles.z = rows[i].facing;
        st.objects.objects.push_back(o);
    }
    float out = 0.0f;
    // One tick runs over the whole list, so the kind table is reached the way the map reaches it
    // and not by calling a hook directly.
    st.objects.tick({}, nullptr, 0, st.rng, &ground, st.effects, nullptr, T, out);
    const auto lit = [&](std::size_t c) { return ground.light[10 * terrain::SIDE + c]; };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Object& o = st.objects.objects[i];
        EXPECT_EQ(o.blend_mesh, r.blend) << r.kind;
        EXPECT_FLOAT_EQ(o.blend_light, r.blend_light) << r.kind;
        EXPECT_NEAR(o.blend_u, r.u, 1e-6) << r.kind;
        EXPECT_NEAR(o.blend_v, r.v, 1e-6) << r.kind;
        EXPECT_EQ(o.hidden_mesh, r.hidden) << r.kind;
        EXPECT_EQ(o.extra_light, r.extra) << r.kind;
        const std::size_t c = column(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lit(c)[k], r.light[k], 1e-6) << r.kind;
        // The light's range: its last cell still gets a share, the next none.
        if (r.range > 0) {
            EXPECT_GT(lit(c + static_cast<std::size_t>(r.range) - 1).x, 0.0f) << r.kind;
            EXPECT_EQ(lit(c + static_cast<std::size_t>(r.range)), glm::vec3(0.0f)) << r.kind;
        }
    }
}

TEST(Map4And8Body, PassesByKind) {
    struct Case {
        std::uint8_t map;
        std::uint32_t kind;
        bool chrome;  // the map's chrome texture loaded
        // The texture of each draw command (-1 the chrome texture; one command can hold several
        // meshes of one texture); empty: left to the plain draw.
        std::vector<int> meshes;
        int stream = -1;  // the first pass's stream mesh (scrolled, at its light)
        int draws = 0;    // generator steps
    };
    // With chrome, the first pass draws all three meshes with one texture, which merge into the
    // single -1, and the second pass adds 0, 1 and 2. Without chrome both passes use the meshes'
    // own textures, which makes six commands.
    const std::vector<Case> cases = {
        {4, 3, true, {-1, 0, 1, 2}, 1, 1},
        {4, 4, true, {-1, 0, 1, 2}, 1, 1},
        {4, 19, true, {-1, 0, 1, 2}, 2, 1},
        {4, 20, true, {-1, 0, 1, 2}, 2, 1},
        {4, 20, false, {0, 1, 2, 0, 1, 2}, 2, 1},  // without chrome the meshes' own textures
        {4, 23, true, {0, 1, 2}, -1, 1},
        {4, 18, true, {}, -1, 0},
        {8, 81, true, {0, -1}},  // mesh 0 alone, then its chrome sheen
        {8, 81, false, {0}},     // a sheen without a texture draws nothing
        {8, 80, true, {}},
    };
    for (const Case& k : cases) {
        Meshes boxes(3);
        objects::Objects s;
        s.map = k.map;
        if (k.chrome)
            s.chrome_texture = std::pair{boxes.chrome, false};
        auto frame = testkit::blank_frame(16, 16);
        std::uint32_t rng = 5;
        auto c = boxes.body(frame, 700.0f, &rng);
        // This is the scroll that the first pass must give to its stream mesh, and to no other.
        boxes.draw.blend_u = 0.25f;
        Object o = seen_object(k.kind);
        const bool answered =
            k.map == 4 ? s.draw_map4(o, boxes.model, c) : s.draw_map8(o, boxes.model, c);
        const auto where = ::testing::Message()
                           << int(k.map) << " kind " << k.kind << " chrome " << k.chrome;
        // The hook returns false for a kind it leaves to the plain draw, and in that case it must
        // have drawn nothing.
        EXPECT_EQ(answered, !k.meshes.empty()) << where;
        EXPECT_EQ(boxes.drawn(frame), k.meshes) << where;
        // The generator must move by the listed number of steps, also for kind 23, which draws its
        // meshes just once.
        EXPECT_EQ(rng, Stand::after_draws(5, k.draws)) << where;
        if (k.stream >= 0) {
            // Both passes draw meshes 0..2 in order. The first draws at (1, 0.2, 0.1) with the
            // stream mesh scrolled; the second at the body's own light, unscrolled.
            std::vector<gfx::Vertex> all;
            // All vertices are strung together because the passes are split into commands
            // differently with and without chrome, while the vertex order stays the same.
            for (std::size_t i = 0; i < testkit::commands(frame).size(); ++i)
                for (const auto& v : testkit::command_vertices(frame, i))
                    all.push_back(v);
            ASSERT_EQ(all.size() % 6, 0u);
            // Two passes of three equal meshes make six equal parts. Mesh 1 of the second pass,
            // for example, starts at part 3 × 1 + 1 = 4.
            const std::size_t per_mesh = all.size() / 6;
            const auto vertex = [&](int pass, int mesh) {
                return all[per_mesh * static_cast<std::size_t>(3 * pass + mesh)];
            };
            for (int m = 0; m < 3; ++m) {
                EXPECT_EQ(vertex(0, m).color, glm::vec4(1.0f, 0.2f, 0.1f, 1.0f)) << where << m;
                EXPECT_EQ(vertex(1, m).color, glm::vec4(1.0f)) << where << m;
                // Both passes draw the same vertex, so subtracting the two leaves just the scroll,
                // whatever the mesh's own texture coordinate is.
                EXPECT_FLOAT_EQ(vertex(0, m).uv.x - vertex(1, m).uv.x, m == k.stream ? 0.25f : 0.0f)
                    << where << m;
            }
        }
        if (k.map == 8 && k.chrome && answered) {
            // The sheen adds its light over mesh 0.
            const auto cmds = testkit::commands(frame);
            EXPECT_EQ(cmds[1].state.blend, gfx::state::BLEND_ADD) << where;
        }
    }
}
