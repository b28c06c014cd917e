// The cast and hit tables and the actor lookups over spy pools.

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vis_test;
using visuals::Source;

// A caster away from the cells the tests aim at, so an effect placed at the caster is not mistaken
// for one on a cell.
const Source SRC{{1000.0f, 1000.0f, 0.0f}, 90.0f, {0.5f, 0.6f, 0.7f}};

TEST(SkillVisuals, SoundsAndEffectsByTable) {
    struct Row {
        std::uint8_t skill;
        std::uint32_t cell;
        std::vector<std::uint16_t> sounds;
        std::vector<std::uint16_t> kinds;
        std::size_t joints;
    };
    // Bit 0 says that a cell is given, the next byte is x and the one above it y: 1 + 12 · 256 +
    // 34 · 65536 = 2231297. A word of 0 means no cell, and skill 5 then plays its sound without
    // the effect.
    const std::uint32_t cell = 1u | 12u << 8 | 34u << 16;
    // Skill 99 stands for one without a table entry: no sound, no effect, no failure.
    const Row rows[] = {
        {5, 0, {121}, {}, 0},          {5, cell, {121}, {2007}, 0},
        {13, 0, {}, {}, 0},            {8, 0, {116}, {225}, 0},
        {9, 0, {117}, {}, 8},          {10, 0, {119}, {221, 222}, 0},
        {40, 0, {147}, {221}, 0},      {42, 0, {149}, {279}, 0},
        {48, 0, {127}, {2071, 2071}, 36}, {33, 0, {}, {2071}, 0},
        {38, 0, {142}, {}, 0},         {65, 0, {461}, {2085}, 0},
        {99, 0, {}, {}, 0},
    };
    for (const Row& r : rows) {
        Fixture f;
        auto s = f.stage();
        visuals::skill_visuals(s, r.skill, 1, 7, SRC, 0, r.cell, 0.0f);
        SCOPED_TRACE(int(r.skill));
        EXPECT_EQ(f.sounds, r.sounds);
        EXPECT_EQ(f.kinds(), r.kinds);
        EXPECT_EQ(f.joints().size(), r.joints);
    }
}

TEST(SkillVisuals, CellEffectsStandOnTheCellCentre) {
    Fixture f;
    auto s = f.stage();
    visuals::skill_visuals(s, 5, 1, 7, SRC, 0, 1u | 12u << 8 | 34u << 16, 0.0f);
    ASSERT_EQ(f.creates().size(), 1u);
    // Cell 12 gives 12 · 100 + 50 = 1250 and cell 34 gives 3450, wherever the caster stands.
    EXPECT_EQ(f.creates()[0].made.position, (glm::vec3{1250.0f, 3450.0f, 0.0f}));
    EXPECT_FALSE(f.creates()[0].effects);
}

TEST(SkillVisuals, RingOfSkill48HasTwoModelEffectsAtJointsOneAndTwentyOne) {
    Fixture f;
    auto s = f.stage();
    visuals::skill_visuals(s, 48, 1, 7, SRC, 0, 0, 0.0f);
    const auto j = f.joints();
    ASSERT_EQ(j.size(), 36u);
    // The 36 joints go round in steps of 10 degrees, so the last, index 35, is at 350.
    EXPECT_EQ(j[35].angles, (glm::vec3{-10.0f, 0.0f, 350.0f}));
    EXPECT_EQ(j[0].owner.tag, effects::joints::OWNER_ACTOR);  // caster kind odd
    const auto c = f.creates();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].made.angles.z, 0.0f);
    // The twenty-first joint has index 20, and 20 · 10 = 200 degrees.
    EXPECT_EQ(c[1].made.angles.z, 200.0f);
    EXPECT_EQ(c[1].made.sub_kind, 4);
    EXPECT_EQ(c[1].made.actor, std::optional<std::uint16_t>(7));
}

TEST(SkillVisuals, OwnedEffectsOfACasterWithoutAnIdHaveNoOwner) {
    for (std::uint8_t skill : {33, 40, 41, 48, 65}) {
        SCOPED_TRACE(int(skill));
        Fixture unnamed;
        auto u = unnamed.stage();
        // Caster kind 0 with id 0 must give an empty owner; passing the id through would tie the
        // effects to an actor numbered 0.
        visuals::skill_visuals(u, skill, 0, 0, SRC, 0, 0, 0.0f);
        // Without this an empty list would let the loop below pass with nothing checked.
        ASSERT_FALSE(unnamed.creates().empty());
        for (const auto& c : unnamed.creates())
            EXPECT_EQ(c.made.actor, std::nullopt);
        Fixture named;
        auto n = named.stage();
        visuals::skill_visuals(n, skill, 1, 7, SRC, 0, 0, 0.0f);
        ASSERT_FALSE(named.creates().empty());
        for (const auto& c : named.creates())
            EXPECT_EQ(c.made.actor, std::optional<std::uint16_t>(7));
    }
}

TEST(SkillVisuals, Skill9JointsRiseAboveAndAimAtTheCaster) {
    Fixture f;
    auto s = f.stage();
    visuals::skill_visuals(s, 9, 2, 7, SRC, 0, 0, 0.0f);
    const auto j = f.joints();
    ASSERT_EQ(j.size(), 8u);
    EXPECT_EQ(j[0].position, SRC.position + glm::vec3(0, 0, 100));
    EXPECT_EQ(j[0].target, SRC.position);
    EXPECT_EQ(j[0].scale, 80.0f);
    EXPECT_EQ(j[1].sub_kind, 1u);
    // Eight joints fit four pairs a quarter turn apart: index 7 is in the fourth pair, at 3 · 90 =
    // 270.
    EXPECT_EQ(j[7].angles.z, 270.0f);
    EXPECT_EQ(j[0].owner.tag, effects::joints::OWNER_NONE);  // caster kind even
}

TEST(SkillVisuals, WeaponWordGoesIntoSkill41) {
    Fixture f;
    auto s = f.stage();
    // Packed like the cell word: bit 0 marks a weapon as given, then come 3 and 9, which arrive as
    // Item{3, 9}.
    visuals::skill_visuals(s, 41, 1, 7, SRC, 1u | 3u << 8 | 9u << 16, 0, 0.0f);
    ASSERT_EQ(f.creates().size(), 1u);
    EXPECT_EQ(f.creates()[0].made.item, (model_effects::Item{3, 9}));
    EXPECT_FALSE(f.creates()[0].terrain);
}

TEST(HitVisuals, SoundsEffectsAndFlagsByTable) {
    struct Row {
        std::uint8_t skill;
        std::uint64_t caster;
        std::vector<std::uint16_t> sounds;
        std::vector<std::uint16_t> kinds;
        std::size_t particles, joints;
        std::uint32_t flags;
    };
    // The two casters differ only in the last argument, which lets a hit mark its target: skill 1
    // leaves flag 1 with it and 0 without.
    const auto plain = visuals::caster_info(0, 626, false);
    const auto status = visuals::caster_info(0, 626, true);
    // Flags are not always tied to the status argument: skill 16 sets 256 for the plain caster.
    // Skill 27 without status does nothing at all, and skill 17 changes with the caster's model
    // and first number.
    const Row rows[] = {
        {1, plain, {34}, {213}, 10, 0, 0},
        {1, status, {34}, {213}, 10, 0, 1},
        {1, visuals::caster_info(0, 450, true), {34}, {}, 10, 0, 1},
        {7, status, {120}, {211, 220, 220, 220, 220, 220}, 0, 0, 2},
        {11, visuals::caster_info(0, 421, false), {118}, {224, 224, 224}, 0, 0, 0},
        {16, plain, {132}, {}, 0, 5, 256},
        {16, visuals::caster_info(0, 458, false), {}, {}, 0, 0, 0},
        {17, visuals::caster_info(46, 450, false), {}, {}, 0, 0, 0},
        {17, visuals::caster_info(0, 415, false), {}, {243}, 0, 0, 0},
        {17, plain, {118}, {1987}, 0, 0, 0},
        {26, plain, {}, {2071}, 0, 0, 0},
        {27, plain, {}, {}, 0, 0, 0},
        {27, status, {}, {2071}, 0, 5, 8},
        {28, status, {}, {2071}, 0, 0, 4},
        {60, plain, {456}, {305, 305, 306}, 0, 4, 0},  // joints of the pools
    };
    for (const Row& r : rows) {
        Fixture f;
        // A new target for each row starts with no flags, so the value read at the end comes from
        // one hit alone.
        auto& target = f.add_character(9, 20, 20);
        auto s = f.stage();
        visuals::hit_visuals(s, r.skill, 9, SRC, r.caster,
                             {target.walker.position, target.walker.facing}, 0.0f);
        SCOPED_TRACE(int(r.skill));
        EXPECT_EQ(f.sounds, r.sounds);
        EXPECT_EQ(f.kinds(), r.kinds);
        EXPECT_EQ(f.particles().size(), r.particles);
        EXPECT_EQ(f.joints().size(), r.joints);
        EXPECT_EQ(f.characters.at(9).aura, r.flags);
    }
}

TEST(HitVisuals, Skill17FromModel415FacesTheTarget) {
    Fixture f;
    auto s = f.stage();
    visuals::hit_visuals(s, 17, 9, SRC, visuals::caster_info(0, 415, false),
                         {{1000.0f, 2000.0f, 0.0f}, 0.0f}, 0.0f);
    ASSERT_EQ(f.creates().size(), 1u);
    // The target lies straight towards +y from the source. An angle of 0 looks to −y, so facing it
    // takes 180. No actor 9 exists here; the passed pose is enough.
    EXPECT_FLOAT_EQ(f.creates()[0].made.angles.z, 180.0f);
    EXPECT_EQ(f.creates()[0].made.position, SRC.position);
}

TEST(HitVisuals, SecondBindOnABoundCharacterAddsNoJoints) {
    Fixture f;
    auto& target = f.add_character(9, 20, 20);
    const visuals::Pose pose{target.walker.position, 0.0f};
    auto s = f.stage();
    const auto info = visuals::caster_info(0, 626, true);
    // The first hit sets flag 8 on the character and the second finds it there, so the five joints
    // come once, while the model effect is made both times.
    visuals::hit_visuals(s, 27, 9, SRC, info, pose, 0.0f);
    visuals::hit_visuals(s, 27, 9, SRC, info, pose, 0.0f);
    EXPECT_EQ(f.joints().size(), 5u);
    EXPECT_EQ(f.kinds().size(), 2u);

    // A monster never passes the check: five more each time.
    f.add_monster(11, 5, 30, 30);
    visuals::bind_joints(s, 11, pose.position, {});
    visuals::bind_joints(s, 11, pose.position, {});
    // Five from the character and five from each of the two calls on the monster. Its flag 8 is
    // set all the same, but does not hold the second call back.
    EXPECT_EQ(f.joints().size(), 15u);
    EXPECT_EQ(f.monsters.at(11).effects & 8u, 8u);
}

TEST(ActorLookups, HeroFirstThenCharactersThenMonsters) {
    Fixture f;
    f.add_monster(5, 1, 10, 10);
    auto s = f.stage();
    // An id that names the hero ends the pose lookup even with no hero record: monster 5 exists,
    // yet the answer is empty. Adding flags does fall through to it.
    f.vis.hero_id = 5;  // no hero record
    EXPECT_FALSE(visuals::actor_pose(s, 5));
    EXPECT_FALSE(visuals::actor_position(s, 5));
    // Flags go to the monster when the hero record is absent.
    visuals::add_effect_flags(s, 5, 4);
    EXPECT_EQ(f.monsters.at(5).effects, 4u);

    f.vis.hero_id.reset();
    EXPECT_EQ(visuals::actor_position(s, 5), (glm::vec3{1050.0f, 1050.0f, 0.0f}));
    // From here each new actor with id 5 hides the one before, which the position shows: 1050 for
    // the monster, 2050 for the character, 3050 for the hero.
    f.add_character(5, 20, 20);
    EXPECT_EQ(visuals::actor_position(s, 5), (glm::vec3{2050.0f, 2050.0f, 0.0f}));
    f.add_hero(5, 30, 30);
    EXPECT_EQ(visuals::actor_position(s, 5), (glm::vec3{3050.0f, 3050.0f, 0.0f}));
    visuals::add_effect_flags(s, 5, 1);
    EXPECT_EQ(f.hero->aura, 1u);
    // Flags go to one actor only, so the hidden character keeps 0.
    EXPECT_EQ(f.characters.at(5).aura, 0u);
    visuals::add_effect_flags(s, 77, 1);  // nobody: nothing
}

}  // namespace
