// The per-tick lookups, their answers for ids that are gone, the joints' hand-backs and the
// stones' fall.

#include "scenes/world/owners.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vis_test;
using namespace vorn_3d::scenes::world::visuals;

TEST(Lookups, LaterSourceWinsASharedId) {
    Fixture f;
    auto& m = f.add_monster(5, 10, 10, 10);
    auto& c = f.add_character(5, 20, 20);
    m.anim.action = 7;
    c.anim.action = 3;
    c.aura = 64;
    auto s = f.stage();
    const Lookups l = build_lookups(s);
    // Position and action follow opposite orders for a shared id: the character's position wins,
    // but the monster's action does.
    EXPECT_EQ(pose_of(l, 5)->position, c.walker.position);  // characters after monsters
    EXPECT_EQ(action_of(l, 5), (std::pair<bool, std::uint64_t>{true, 7}));  // monsters last
    EXPECT_EQ(flags_of(l, 5), 64u);
    // An unknown id comes back as false with the id itself in place of the action, whereas level
    // and flags fall back to 0.
    EXPECT_EQ(action_of(l, 9), (std::pair<bool, std::uint64_t>{false, 9}));
    EXPECT_FALSE(pose_of(l, 9));
    EXPECT_FALSE(aim_of(l, 9));
    EXPECT_FALSE(bone_point_of(l, 9, {}));
    EXPECT_EQ(level_of(l, 9), 0);
    EXPECT_EQ(flags_of(l, 9), 0u);
}

// Monsters, players and the hero interleaved by id: every id answers from its own actor, the
// hero's over a player's of its id, a monster's action over both.
TEST(Lookups, InterleavedIdsAnswerFromTheirOwnActors) {
    Fixture f;
    for (const std::uint16_t id : {2, 9, 40}) {
        // The offsets keep the sources apart: monster 2 stands in cell 52, so at x = 5250, with
        // action 102. A wrong source would show in the number.
        auto& m = f.add_monster(id, 10, static_cast<std::uint8_t>(id + 50), 10);
        m.anim.action = 100u + id;
    }
    for (const std::uint16_t id : {1, 9, 12, 30, 41}) {
        auto& c = f.add_character(id, static_cast<std::uint8_t>(id), 20);
        c.anim.action = id;
        c.aura = 1000u + id;
        f.vis.marks[{select::PLAYER, id}].effect_level = static_cast<std::uint8_t>(id);
    }
    auto& h = f.add_hero(12, 70, 70);
    h.anim.action = 77;
    h.aura = 7;
    f.vis.marks[{select::HERO, 0}].effect_level = 3;
    auto s = f.stage();
    const Lookups l = build_lookups(s);
    struct Case {
        std::uint16_t id;
        float x;
        std::uint64_t action;
        std::uint8_t level;
        std::uint32_t flags;
    };
    // Id 9 is both monster and player: x 950, level 9 and flags 1009 come from the player, action
    // 109 from the monster. Id 12 is both player and hero, and all four values are the hero's.
    const Case cases[] = {
        {1, 150.0f, 1, 1, 1001},   {2, 5250.0f, 102, 0, 0},     {9, 950.0f, 109, 9, 1009},
        {12, 7050.0f, 77, 3, 7},   {30, 3050.0f, 30, 30, 1030}, {40, 9050.0f, 140, 0, 0},
        {41, 4150.0f, 41, 41, 1041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(pose_of(l, c.id));
        EXPECT_FLOAT_EQ(pose_of(l, c.id)->position.x, c.x);
        EXPECT_EQ(action_of(l, c.id), (std::pair<bool, std::uint64_t>{true, c.action}));
        EXPECT_EQ(level_of(l, c.id), c.level);
        EXPECT_EQ(flags_of(l, c.id), c.flags);
        // Non-zero flags stand for "player or hero" in this table; ids held by a monster alone
        // have no aim.
        EXPECT_EQ(aim_of(l, c.id).has_value(), c.flags != 0);
    }
    // The missing ids lie below, between and above the stored ones, so a search that settles for a
    // neighbour or runs past the end is caught.
    for (const std::uint16_t gone : {0, 3, 13, 42, 65535})
        EXPECT_FALSE(pose_of(l, gone));
}

TEST(Lookups, HeroOnlyWithItsId) {
    Fixture f;
    f.add_hero(3, 10, 10);
    f.vis.marks[{select::HERO, 0}].effect_level = 4;
    auto s = f.stage();
    EXPECT_EQ(level_of(build_lookups(s), 3), 4);
    f.vis.hero_id.reset();
    // Lookups hold what was true when they were built, so they are built anew after the id is
    // dropped.
    const Lookups l = build_lookups(s);
    EXPECT_TRUE(l.actors.empty());
    EXPECT_TRUE(l.living.empty());  // the hero is never in it
    EXPECT_EQ(who_list(s).front().kind, select::HERO);  // still a figure of the tick
}

TEST(Lookups, AnyoneNearWithAndWithoutExclusion) {
    Fixture f;
    f.add_monster(5, 10, 10, 10);  // at (1050, 1050)
    auto s = f.stage();
    const Lookups l = build_lookups(s);
    // The limit is inclusive: 1150 − 1050 is exactly 100 and counts, 1151 is one unit too far. The
    // third argument turns on the exclusion of the id after it, here the only monster there is.
    EXPECT_TRUE(anyone_near(l, {1050.0f, 1150.0f}, false, 5, 100.0f));
    EXPECT_FALSE(anyone_near(l, {1050.0f, 1150.0f}, true, 5, 100.0f));
    EXPECT_FALSE(anyone_near(l, {1050.0f, 1151.0f}, false, 5, 100.0f));
    f.monsters.at(5).dying = 1;
    // A dying monster is not near even at distance 0, once the lookups are rebuilt.
    EXPECT_FALSE(anyone_near(build_lookups(s), {1050.0f, 1050.0f}, false, 0, 10.0f));
}

TEST(Lookups, HandFrameOfSkill55Owners) {
    Fixture f;
    f.with_skeleton();
    auto& c = f.add_character(5, 20, 20);
    c.anim = {};
    auto s = f.stage();
    // The slot must be filled before build_lookups, which finds the owners of hand frames from the
    // live slots; no other call here names actor 5 as one.
    f.mfx.slots[0].alive = 1;
    f.mfx.slots[0].kind = 2074;
    f.mfx.slots[0].sub_kind = 1;
    f.mfx.slots[0].actor = 5;
    const Lookups l = build_lookups(s);
    const auto p = bone_point_of(l, 5, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(p);
    // Bone 33 is at 66 in the chain and is multiplied by the character's scale; the owner's own
    // position is not added.
    EXPECT_NEAR(p->z, c.scale * 66.0f, 1e-3f);  // bone 33 of the chain, relative to the owner
}

TEST(Lookups, TargetPositionAndSlotState) {
    Fixture f;
    f.add_character(5, 20, 20);
    auto s = f.stage();
    const Lookups l = build_lookups(s);
    // Filled after the lookups were built and still found: slot owners are read from the pool
    // itself, only actor owners from the lookups.
    f.mfx.slots[7].alive = 1;
    f.mfx.slots[7].position = {1, 2, 3};
    f.mfx.slots[7].kind = 300;
    EXPECT_EQ(target_position(s, l, effects::joints::Owner::made(7)), (glm::vec3{1, 2, 3}));
    EXPECT_FALSE(target_position(s, l, effects::joints::Owner::made(8)));
    // Indexes as large as 9999 and 1u << 20 must answer empty, just like slot 8, which is in the
    // pool but not alive.
    EXPECT_FALSE(target_position(s, l, effects::joints::Owner::made(9999)));
    EXPECT_EQ(target_position(s, l, effects::joints::Owner::actor(5)),
              f.characters.at(5).walker.position);
    EXPECT_EQ(slot_state(s, 7)->kind, 300);
    EXPECT_FALSE(slot_state(s, 8));
    EXPECT_FALSE(slot_state(s, 1u << 20));
}

TEST(JointHandBacks, SlotUpdatesAndFollowUps) {
    Fixture f;
    auto s = f.stage();
    for (std::size_t i : {0, 1})
        f.mfx.slots[i].alive = 1;
    f.mfx.slots[0].life = 6;
    f.mfx.slots[0].alpha = 0.2f;
    f.mfx.slots[0].angles = {10, 20, 30};
    // Four cases in one list: a live slot to update, a live slot to end, a slot that is not alive,
    // and an index as large as 9999 that has to be skipped.
    f.fx.carried = {{0, {5, 5, 5}, true, true, true},
                    {1, {6, 6, 6}, false, false, false},
                    {150, {7, 7, 7}, true, false, false},
                    {9999, {}, false, false, false}};
    joint_hand_backs(s, {{2007, {1, 1, 1}, {}, glm::vec3{1.0f}, 0}});
    EXPECT_TRUE(f.fx.carried.empty());
    EXPECT_EQ(f.mfx.slots[0].alpha, 1.0f);
    EXPECT_EQ(f.mfx.slots[0].position, (glm::vec3{5, 5, 5}));
    // The reset clears the x and y angles and keeps z.
    EXPECT_EQ(f.mfx.slots[0].angles, (glm::vec3{0, 0, 30}));
    EXPECT_EQ(f.mfx.slots[150].alive, 0);  // not live: left alone
    ASSERT_EQ(f.creates().size(), 1u);
    EXPECT_EQ(f.creates()[0].made.kind, 2007);
    EXPECT_FALSE(f.creates()[0].made.actor);
    // Slot 0 is still alive, so the new effect can land in slot 1 only if follow-ups are made
    // after all updates.
    EXPECT_EQ(f.creates()[0].result.slot, 1u);  // the slot the second update ended
}

TEST(JointHandBacks, ResetByte2StopsThePass) {
    Fixture f;
    auto s = f.stage();
    for (std::size_t i : {0, 1, 2})
        f.mfx.slots[i].alive = 1;
    f.mfx.slots[0].angles = {10, 20, 30};
    f.mfx.slots[1].life = 10;
    f.mfx.slots[1].alpha = 0.2f;
    f.mfx.slots[1].angles = {10, 20, 30};
    // Only the value 2 stops: 3 is an ordinary reset (bit 0).
    f.fx.carried = {{0, {5, 5, 5}, true, false, 3},
                    {1, {6, 6, 6}, false, true, effects::joints::CARRIED_STOP},
                    {2, {7, 7, 7}, false, false, 0}};
    joint_hand_backs(s, {});
    EXPECT_TRUE(f.fx.carried.empty());  // the rest of the list is dropped, not kept
    EXPECT_EQ(f.mfx.slots[0].position, (glm::vec3{5, 5, 5}));
    EXPECT_EQ(f.mfx.slots[0].angles, (glm::vec3{0, 0, 30}));
    // The stopping entry is not applied, nor any entry after it.
    EXPECT_EQ(f.mfx.slots[1].alive, 1);
    EXPECT_EQ(f.mfx.slots[1].position, glm::vec3{0.0f});
    EXPECT_EQ(f.mfx.slots[1].angles, (glm::vec3{10, 20, 30}));
    EXPECT_EQ(f.mfx.slots[1].alpha, 0.2f);
    EXPECT_EQ(f.mfx.slots[2].alive, 1);
    EXPECT_EQ(f.mfx.slots[2].position, glm::vec3{0.0f});
}

TEST(Stones, SplashOnceBelow350AndLeaveAfterTheirLife) {
    std::vector<objects::ostreva::Stone> stones(1);
    stones[0].object.position = {5000.0f, 5000.0f, 1000.0f};
    std::uint32_t rng = 1;
    int splash_step = -1;
    for (int step = 1; step <= 30 && !stones.empty(); ++step) {
        // The height before the step is kept because the splash belongs to the step that crosses
        // 350: the stone was still at or above it when the step began.
        const float before = stones[0].object.position.z;
        const bool was = stones[0].splashed;
        stone_step(stones, rng, nullptr);
        // The emptiness test comes first, since the thirtieth step removes the stone and leaves
        // nothing to index.
        if (!stones.empty() && stones[0].splashed && !was) {
            splash_step = step;
            EXPECT_GE(before, 350.0f);
        }
        // The stone must be there after each of steps 1 to 29 and gone after step 30, so its life
        // is exactly 30 steps.
        if (step < 30) {
            ASSERT_EQ(stones.size(), 1u) << step;
        }
    }
    EXPECT_GT(splash_step, 0);
    EXPECT_TRUE(stones.empty());
}

}  // namespace
