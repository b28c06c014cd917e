// Creation: the full pool, refused pairs, follow-ups made depth first, the joint width rule,
// the parent-aware kinds and the owned shortcut.

#include "fixture.hpp"

#include "effects/rotation.hpp"

using namespace me_test;
using vorn_3d::effects::joints::Owner;

// These tests cover how a request becomes a slot: finding a free one, refusing unsupported pairs,
// filling in the values, then making child effects, joints and sprites. The result carries a
// success flag and a slot number, and that number is SLOTS when the pool is full. Many checks
// compare the random state before and after a call, because the number and order of draws are part
// of the behaviour: one draw more or less would change everything random that follows. The
// effects' recording holds what was asked for, while the joint pool holds what the joints ended up
// as.
TEST(ModelEffectsCreate, AFullPoolChangesNothing) {
    Scene s;
    for (auto& slot : s.pool.slots)
        slot.alive = 1;
    const std::uint32_t before = s.rng;
    EXPECT_EQ(s.make(made_of(363, 1)), (Created{false, SLOTS}));
    EXPECT_EQ(s.rng, before);
    EXPECT_TRUE(s.fx.recording.calls.empty());
}

TEST(ModelEffectsCreate, RefusedPairsFreeTheSlotWithoutDraws) {
    Scene s;
    // With slot 0 taken, each refusal must report slot 1. Getting 1 again on the next pair shows
    // that the refused slot was given back.
    s.pool.slots[0].alive = 1;
    // Several of these kinds are accepted elsewhere with another sub kind, such as 363 with 1, 305
    // with 1 or 3, and 290 with 0 or 1. The refusal therefore depends on the pair, not on the kind
    // alone.
    for (const auto& [kind, sub] : {std::pair{256, 0},
                                    {9999, 0},
                                    {363, 0},
                                    {2296, 2},
                                    {305, 0},
                                    {305, 7},
                                    {307, 2},
                                    {2085, 1},
                                    {290, 2},
                                    {211, 1},
                                    {218, 3},
                                    {2019, 0}}) {
        const std::uint32_t before = s.rng;
        EXPECT_EQ(s.make(made_of(static_cast<std::uint16_t>(kind), sub)), (Created{false, 1}))
            << kind << "/" << sub;
        EXPECT_EQ(s.pool.slots[1].alive, 0);
        // 305 draws nothing before its sub kind is refused either.
        EXPECT_EQ(s.rng, before) << kind << "/" << sub;
    }
    EXPECT_TRUE(s.fx.recording.calls.empty());
    EXPECT_EQ(s.pool.live(), 1u);
}

TEST(ModelEffectsCreate, APiercingArrowMakesItsTrailFirst) {
    Scene s;
    const Made arrow = made_of(247, 2, {1000, 2000, 0}, {0, 0, 90});
    EXPECT_EQ(s.make(arrow), (Created{true, 0}));
    ASSERT_EQ(s.pool.live(), 2u);
    const MadeSlot& a = s.pool.slots[0];
    const MadeSlot& trail = s.pool.slots[1];
    EXPECT_EQ(a.piercing, 1);
    EXPECT_EQ(a.texture, 1);
    EXPECT_EQ(a.life, 30);
    EXPECT_FLOAT_EQ(a.scale, 0.8f);
    // The velocity is stored unturned: the arrow is headed 90 degrees, yet its speed still lies
    // along -y. The start offset, by contrast, is already turned when it is added to the position.
    EXPECT_EQ(a.velocity, glm::vec3(0, -70, 0));
    // Shot start: the offset (−10, −60, 135) turned by the heading.
    const glm::vec3 start = arrow.position + turn_by(arrow.angles, {-10, -60, 135});
    EXPECT_NEAR(a.position.x, start.x, 1e-3);
    EXPECT_NEAR(a.position.y, start.y, 1e-3);
    EXPECT_NEAR(a.position.z, 135.0f, 1e-3);

    EXPECT_EQ(trail.kind, 290);
    EXPECT_EQ(trail.sub_kind, 0);
    EXPECT_EQ(trail.parent, std::optional<std::uint64_t>(0));
    // The trail copies the arrow's shifted start, not the requested position, so the arrow must be
    // placed before its child is made.
    EXPECT_EQ(trail.position, a.position);
    EXPECT_EQ(trail.point_a, a.position);
    EXPECT_EQ(trail.life, 100);
    const auto joints = s.joints();
    ASSERT_EQ(joints.size(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(joints[k].bitmap, 2057u);
        EXPECT_EQ(joints[k].sub_kind, k);
        EXPECT_EQ(joints[k].scale, 12.0f);
        // The joints belong to slot 1, the trail, and not to the arrow in slot 0.
        EXPECT_EQ(joints[k].owner, Owner::made(1));
        EXPECT_EQ(joints[k].position, a.position);
    }
    // The recording above shows the requests; this loop reads the live joints, to prove that sub
    // kind 0 leaves out the orange override tested next.
    for (const auto& j : s.fx.joints) {
        if (j.alive) {  // the joint keeps its own colour and width
            EXPECT_NE(j.colour, glm::vec3(1.0f, 0.5f, 0.0f));
            EXPECT_NE(j.scale, 40.0f);
        }
    }
}

// Sub kind 1 of the trail changes its joints after they are made: they are requested at scale 24
// and end at 40, with a fixed orange colour. Both numbers are checked, one in the recording and
// one in the joint pool.
TEST(ModelEffectsCreate, OrangeJointsOfTheWideTrail) {
    Scene s;
    ASSERT_TRUE(s.make(made_of(290, 1)).created);
    std::size_t n = 0;
    for (const auto& j : s.fx.joints) {
        if (!j.alive)
            continue;
        ++n;
        EXPECT_EQ(j.bitmap, 2057u);
        EXPECT_EQ(j.variant, 1);
        EXPECT_EQ(j.scale, 40.0f);
        EXPECT_EQ(j.colour, glm::vec3(1.0f, 0.5f, 0.0f));
    }
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(s.joints()[0].scale, 24.0f);  // what the record asked for
    EXPECT_EQ(s.pool.slots[0].hidden_mesh, 0);
}

TEST(ModelEffectsCreate, LordPartsFollowTheirParent) {
    Scene s;
    s.pool.slots[5].alive = 1;
    // The part takes over its parent's remaining life, and its alpha depends on it. Both expected
    // values fit (20 - life) * 0.2: a life of 12 gives 1.6, and 0 gives 4.0.
    s.pool.slots[5].life = 12;
    Made part = made_of(307, 1);
    part.parent = 5;
    const Created c = s.make(part);
    ASSERT_TRUE(c.created);
    EXPECT_EQ(s.pool.slots[c.slot].life, 12);
    EXPECT_FLOAT_EQ(s.pool.slots[c.slot].alpha, 1.6f);
    EXPECT_EQ(s.fx.recording.of<rec::Particle>().size(), 1u);
    EXPECT_EQ(s.fx.recording.of<rec::Particle>()[0].type, 2003u);

    // No parent, a slot this test doesn't fill, and a far slot number must all act like a parent
    // with life 0, without failing the creation.
    for (const std::optional<std::uint64_t> p :
         {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{7},
          std::optional<std::uint64_t>{500}}) {
        part.parent = p;
        const Created lone = s.make(part);
        EXPECT_EQ(s.pool.slots[lone.slot].life, 0);
        EXPECT_FLOAT_EQ(s.pool.slots[lone.slot].alpha, 4.0f);
    }

    // The first kind-307 form keeps the request's light as its anchor.
    Made beam = made_of(307, 0, {}, {10, 20, 30});
    const Created b = s.make(beam);
    const MadeSlot& m = s.pool.slots[b.slot];
    EXPECT_EQ(m.point_a, beam.light);
    // Since the light has moved to the anchor, the slot's own light becomes white. The angles are
    // split likewise: angles keeps just the heading of 30, and angles2 keeps the full request.
    EXPECT_EQ(m.light, glm::vec3(1.0f));
    EXPECT_EQ(m.angles, glm::vec3(0, 0, 30));
    EXPECT_EQ(m.angles2, glm::vec3(10, 20, 30));
}

TEST(ModelEffectsCreate, WavesDrawTheirJointWidthsWithOrWithoutEffects) {
    Scene s;
    Made wave = made_of(305, 1, {500, 500, 0}, {0, 0, 70});
    std::uint32_t before = s.rng;
    // The effects pointer is null, so no joint can be made, yet five draws are still expected.
    // Scene::make would pass the effects, hence the direct call.
    ASSERT_TRUE(s.pool.create(s.rng, nullptr, nullptr, wave).created);
    EXPECT_EQ(draws_between(before, s.rng), 5);
    const MadeSlot& m = s.pool.slots[0];
    EXPECT_EQ(m.angles, glm::vec3(90, 0, 70));
    EXPECT_FLOAT_EQ(m.position.z, 130.0f);
    EXPECT_EQ(m.point_a, wave.position);
    // The first draw sets a scale from 0.10 to 0.59; a draw of 73, for example, gives 23 * 0.01 +
    // 0.1 = 0.33. The fourth moves x by -50 to 49, so a draw left out before it would show up here
    // as a wrong position.
    EXPECT_FLOAT_EQ(m.scale, static_cast<float>(nth_draw(before, 1) % 50) * 0.01f + 0.1f);
    EXPECT_FLOAT_EQ(m.position.x, 500.0f + static_cast<float>(nth_draw(before, 4) % 100 - 50));

    // The param is used up during creation: the slot ends with -1 instead of the requested 40.
    wave.param = 40;
    wave.sub_kind = 3;
    const Created big = s.make(wave);
    EXPECT_FLOAT_EQ(s.pool.slots[big.slot].scale, 2.0f);
    EXPECT_EQ(s.pool.slots[big.slot].param, -1);
    EXPECT_EQ(s.pool.slots[big.slot].angles, glm::vec3(90, 0, 70));
}

TEST(ModelEffectsCreate, OwnedEffectsMakeNoJointsOrSprites) {
    Scene s;
    for (const auto& [kind, sub] : {std::pair{363, 1}, {277, 2}, {2085, 0}, {312, 1}}) {
        // This shortcut takes no effects argument. It does take the owner, 9, which must end up in
        // the slot's actor.
        const Created c = s.pool.create_owned(s.rng, nullptr, static_cast<std::uint16_t>(kind), {},
                                              {}, {1, 1, 1}, sub, 9, 300);
        EXPECT_TRUE(c.created) << kind;
        EXPECT_EQ(s.pool.slots[c.slot].actor, std::optional<std::uint16_t>(9));
    }
    EXPECT_TRUE(s.fx.recording.calls.empty());
    // Kinds 363 and 277 take slots 0 and 1. The child of 277 is made within that call, so it gets
    // slot 2 before 2085 is created.
    EXPECT_EQ(s.pool.slots[2].kind, 290);  // the shot's piercing child still comes

    // The waves take the draws of their two joint widths all the same.
    const std::uint32_t before = s.rng;
    s.pool.create_owned(s.rng, nullptr, 305, {}, {}, {}, 1, 9, 300);
    EXPECT_EQ(draws_between(before, s.rng), 5);

    // With the scene's effects the same kinds make them.
    Made spark = made_of(363, 1);
    // The sprite's colour is the light less 0.3: red goes from 1.0 to 0.7 and blue from 0.3 to 0.
    spark.light = {1.0f, 0.5f, 0.3f};
    s.make(spark);
    const auto sprites = s.fx.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].bitmap, 1957u);
    EXPECT_EQ(sprites[0].scale, 2.0f);
    EXPECT_NEAR(sprites[0].colour.x, 0.7f, 1e-6);
    EXPECT_NEAR(sprites[0].colour.z, 0.0f, 1e-6);

    Made spiral = made_of(2085, 0);
    spiral.actor = 77;
    s.make(spiral);
    const auto joints = s.joints();
    ASSERT_EQ(joints.size(), 5u);
    // Order counts here: sub kind 1 is requested before the wide sub kind 0. These joints belong
    // to the actor, unlike those of an arrow's trail, which belong to a slot.
    const float widths[] = {100, 250, 100, 100, 100};
    const std::uint32_t subs[] = {1, 0, 2, 3, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(joints[i].bitmap, 2085u);
        EXPECT_EQ(joints[i].sub_kind, subs[i]);
        EXPECT_EQ(joints[i].scale, widths[i]);
        EXPECT_EQ(joints[i].owner, Owner::actor(77));
    }
}

TEST(ModelEffectsCreate, TheRecordingLogsOnlyOutsideCalls) {
    Scene s;
    s.pool.recording.on = true;
    s.make(made_of(247, 2));
    s.pool.create_owned(s.rng, nullptr, 291, {}, {}, {}, 1, 3, 4);
    // Four slots are filled but two calls are logged, since a child made inside a call adds no
    // entry. The second result is slot 2 because the first arrow's trail already holds slot 1.
    ASSERT_EQ(s.pool.recording.calls.size(), 2u);
    const auto create = std::get<recording::Create>(s.pool.recording.calls[0]);
    EXPECT_EQ(create.made.kind, 247);
    EXPECT_TRUE(create.effects);
    EXPECT_FALSE(create.terrain);
    EXPECT_EQ(create.result, (Created{true, 0}));
    EXPECT_EQ(std::get<recording::CreateOwned>(s.pool.recording.calls[1]).result,
              (Created{true, 2}));
    EXPECT_EQ(s.pool.slots[3].kind, 290);
    EXPECT_EQ(s.pool.slots[3].sub_kind, 1);
}

// A joint's request has no parent, actor, item or param, so the conversion must leave those empty
// or zero and carry the rest over unchanged.
TEST(ModelEffectsCreate, WhatJointsAskForBecomesARequest) {
    const vorn_3d::effects::joints::MadeRequest r{2074, {1, 2, 3}, {4, 5, 6}, {0.5f, 0.5f, 1}, 2};
    const Made m = from_joint(r);
    EXPECT_EQ(m.kind, 2074);
    EXPECT_EQ(m.sub_kind, 2);
    EXPECT_EQ(m.position, r.position);
    EXPECT_EQ(m.angles, r.angles);
    EXPECT_EQ(m.light, r.light);
    EXPECT_FALSE(m.parent || m.actor || m.item);
    EXPECT_EQ(m.param, 0);
}
