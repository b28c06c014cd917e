// Monster attack visuals over spy pools: the roles, the general rules and the fired path.

#include "scenes/world/monster_attacks.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vis_test;
using visuals::MonsterAttack;

// Wraps one event in a span that is valid only during this call. In the event, the second value is
// the counter, the third the monster's id and the last the skill.
void run(Fixture& f, MonsterAttack e) {
    auto s = f.stage();
    visuals::monster_attack_visuals(s, std::span<const MonsterAttack>(&e, 1), 0.0f);
}

TEST(MonsterRoles, SetsAndLetters) {
    // The roles are scattered sets, not ranges: F covers 181, 189, 197 and 267. A type without a
    // role answers 0, as 282, 150 and 45 do.
    const std::pair<std::uint16_t, char> rows[] = {
        {144, 'A'}, {145, 'G'}, {146, 'A'}, {147, 'B'}, {148, 'C'}, {149, 'D'}, {160, 'E'},
        {161, 'F'}, {174, 'A'}, {181, 'F'}, {189, 'F'}, {197, 'F'}, {267, 'F'}, {274, 'E'},
        {275, 'H'}, {276, 'A'}, {281, 'D'}, {282, 0},   {150, 0},   {45, 0},
    };
    for (const auto& [type, role] : rows)
        EXPECT_EQ(visuals::monster_role(type), role) << type;
}

TEST(MonsterAttacks, RoleEFiresAtThirteenAndClearsTheCounter) {
    Fixture f;
    f.add_hero(1, 10, 12);
    auto& m = f.add_monster(5, 180, 10, 10);
    m.anim.action = 3;
    m.skill = 1;
    m.target = 1;
    m.attack_timer = 13;
    // The event's fourth value is 0, so the shot comes from role E reaching counter 13, not from
    // the event. The timer is cleared here already, two counts before the 15 that clears it for an
    // ordinary monster.
    run(f, {1, 13, 5, 0, 1});
    EXPECT_EQ(m.attack_timer, 0);
    const auto k = f.kinds();
    // The first two kinds are the role's own; the hit visuals of the skill may add more behind
    // them, hence no exact count.
    ASSERT_GE(k.size(), 2u);
    EXPECT_EQ(k[0], 274);
    EXPECT_EQ(k[1], 2007);
    // The fired path: hit visuals of skill 1 with its clip.
    ASSERT_EQ(f.sounds.size(), 2u);
    EXPECT_EQ(f.sounds[0], 34);
    EXPECT_GE(f.sounds[1], 70);
    EXPECT_LE(f.sounds[1], 73);
}

TEST(MonsterAttacks, RoleFActionEffectsAtSevenAndThirteen) {
    Fixture f;
    auto& m = f.add_monster(5, 181, 10, 10);
    m.anim.action = 3;
    // No skill and no target are set, so what appears comes from the role and the counter alone.
    run(f, {1, 7, 5, 0, 0});
    ASSERT_EQ(f.creates().size(), 1u);
    EXPECT_EQ(f.creates()[0].made.kind, 279);
    EXPECT_EQ(f.creates()[0].made.sub_kind, 0);
    EXPECT_EQ(f.creates()[0].made.param, -1);
    EXPECT_EQ(f.creates()[0].made.mode, 0);
    EXPECT_EQ(f.creates()[0].made.actor, std::optional<std::uint16_t>(5));
    f.clear();
    run(f, {1, 13, 5, 0, 0});
    EXPECT_EQ(f.kinds(), (std::vector<std::uint16_t>{274, 2007}));
    EXPECT_EQ(f.creates()[1].made.sub_kind, 1);
}

TEST(MonsterAttacks, SkillEffectsOfFGHAtThirteenAndFourteen) {
    for (std::uint16_t type : {181, 145, 275}) {
        Fixture f;
        auto& m = f.add_monster(5, type, 10, 10);
        m.anim.action = 3;
        m.skill = 1;
        std::size_t fives = 0;
        for (std::uint8_t c : {12, 13, 14}) {
            f.clear();
            run(f, {1, c, 5, 0, 0});
            const auto k = f.kinds();
            // Only kind 212 is counted, because role F adds its own 274 and 2007 at counter 13.
            // Five at 13 and five at 14 make the ten checked below.
            const auto n = static_cast<std::size_t>(std::count(k.begin(), k.end(), 212));
            EXPECT_EQ(n, c == 12 ? 0u : 5u) << type << " at " << int(c);
            fives += n;
            if (type == 275) {
                EXPECT_EQ(std::count(k.begin(), k.end(), 274), 0) << "role F rows on 275";
            }
        }
        EXPECT_EQ(fives, 10u);
    }
}

TEST(MonsterAttacks, Type45DrawsItsBoneParticlesEveryTick) {
    for (std::uint8_t c : {1, 6, 14}) {
        Fixture f;
        f.add_monster(5, 45, 10, 10);
        // Type 45 has no role and gets no skill here, yet the eight particles come at early,
        // middle and late counters alike.
        run(f, {1, c, 5, 0, 0});
        EXPECT_EQ(f.particles().size(), 8u) << int(c);
    }
}

TEST(MonsterAttacks, Skill3BoltsEveryTickExceptQuietTypes) {
    for (std::uint16_t type : {10, 77, 386}) {
        Fixture f;
        f.add_hero(1, 10, 14);
        auto& m = f.add_monster(5, type, 10, 10);
        m.skill = 3;
        m.target = 1;
        std::size_t joints = 0;
        for (std::uint8_t c : {1, 2, 3}) {
            // Without the clear, earlier ticks would be counted again: two joints a tick would sum
            // to 2 + 4 + 6 = 12 instead of 6.
            f.clear();
            run(f, {1, c, 5, 0, 0});
            joints += f.joints().size();
        }
        EXPECT_EQ(joints, type == 10 ? 6u : 0u) << type;
    }
}

TEST(MonsterAttacks, LostTargetShowsTheCastWithoutHitSound) {
    Fixture f;
    auto& m = f.add_monster(5, 10, 10, 10);
    m.skill = 5;
    m.target = 99;  // nobody
    run(f, {1, 4, 5, 1, 5});
    // 121 is the cast sound of skill 5. It needs no target, while a hit clip and the effect on the
    // target's cell do.
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{121}));
    EXPECT_TRUE(f.creates().empty());  // no target cell
}

TEST(MonsterAttacks, HitClipsAndSilentSkills) {
    struct Row {
        std::uint8_t skill;
        bool archer;
        int low, high;  // -1: no clip
    };
    const Row rows[] = {{1, false, 70, 73}, {1, true, 75, 78}, {26, false, -1, -1},
                        {30, false, -1, -1}, {29, false, 70, 73}};
    for (const Row& r : rows) {
        Fixture f;
        auto& hero = f.add_hero(1, 10, 12);
        // The struck hero's gear picks the clip range: the same skill 1 gives 70 to 73 without
        // these items and 75 to 78 with them.
        if (r.archer) {
            hero.gear[vorn_3d::character::gear::RIGHT] = vorn_3d::character::gear::Worn{4, 1};
            hero.gear[vorn_3d::character::gear::LEFT] = vorn_3d::character::gear::Worn{4, 7};
        }
        auto& m = f.add_monster(5, 10, 10, 10);
        m.skill = r.skill;
        m.target = 1;
        run(f, {1, 4, 5, 1, r.skill});
        SCOPED_TRACE(int(r.skill));
        // The search spans both ranges, so a clip from the wrong one is found and then fails the
        // bounds, instead of passing as absent.
        const auto clip = std::find_if(f.sounds.begin(), f.sounds.end(),
                                       [](std::uint16_t c) { return c >= 70 && c <= 78; });
        if (r.low < 0) {
            EXPECT_EQ(clip, f.sounds.end());
        } else {
            ASSERT_NE(clip, f.sounds.end());
            EXPECT_GE(*clip, r.low);
            EXPECT_LE(*clip, r.high);
        }
    }
}

TEST(MonsterAttacks, GoneMonsterAndCounterFifteen) {
    Fixture f;
    run(f, {1, 14, 99, 1, 1});
    EXPECT_TRUE(f.sounds.empty());
    // From seed 1 the state becomes 2745024. The random state has to advance even though monster
    // 99 does not exist.
    EXPECT_EQ(f.rng, 1u * 214013u + 2531011u);  // the one step of an active event
    auto& m = f.add_monster(5, 10, 10, 10);
    m.skill = 8;
    m.attack_timer = 15;
    // The event carries skill 0, so sound 116 follows from the monster's own skill 8.
    run(f, {1, 15, 5, 0, 0});
    EXPECT_EQ(m.attack_timer, 0);
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{116}));
}

}  // namespace
