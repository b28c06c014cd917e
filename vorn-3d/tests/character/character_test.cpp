// Characters driven by seeded tick scripts over generated terrain.

#include "character/attack.hpp"
#include "character/character.hpp"
#include "character/hand_points.hpp"
#include "fixture.hpp"
#include "terrain/path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace vorn_3d;
using namespace vorn_3d::character;
using character_test::flat;
using character_test::worn;

namespace {

// Built on the first call and then shared by the tests that leave it alone. Tests that change
// speeds or add items take their own copy from character_test::models().
const PlayerModels& shared_models() {
    static const PlayerModels m = character_test::models();
    return m;
}

// A path of cells along +x from (x, y).
std::vector<walk::Cell> east(std::uint8_t x, std::uint8_t y, std::uint8_t count) {
    std::vector<walk::Cell> cells;
    // x + i is an int and has to be cast back. A path of 3 from 253 ends on 255, the highest cell
    // a byte can hold; a longer one would wrap to 0.
    for (std::uint8_t i = 0; i < count; ++i)
        cells.emplace_back(static_cast<std::uint8_t>(x + i), y);
    return cells;
}

// The first cell of the path is the one the character already stands on. Index and step go back to
// 0 so that nothing of an earlier walk carries over into the new path.
void start_walk(Character& c, std::vector<walk::Cell> cells) {
    c.walker.path = std::move(cells);
    c.walker.path_index = 0;
    c.walker.step = 0;
    c.walker.walking = true;
}

}  // namespace

TEST(CharacterCreate, FacingScaleAndStance) {
    const auto t = flat(0);
    // A cell is 100 units wide and the character stands in its middle: (10 + 0.5) · 100 = 1050 and
    // (20 + 0.5) · 100 = 2050.
    const Character one(0x00, 10, 20, 1, 0, &t);
    EXPECT_FLOAT_EQ(one.walker.facing, 0.0f);
    EXPECT_EQ(one.walker.position, glm::vec3(1050.0f, 2050.0f, 0.0f));
    EXPECT_EQ(one.walker.cell, (walk::Cell{10, 20}));
    EXPECT_FLOAT_EQ(one.scale, 0.9f);
    EXPECT_EQ(one.anim.action, 1u);
    // Facing follows (direction − 1) · 45 degrees: direction 1 gives 0, direction 0 gives −45, and
    // the 5 sent by the server in a later test gives 180. Without terrain the character can still
    // be created and does not count as standing in a safe zone.
    const Character zero(0x40, 10, 20, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(zero.walker.facing, -45.0f);
    EXPECT_FLOAT_EQ(zero.scale, 0.88f);
    EXPECT_EQ(zero.anim.action, 2u);  // female
    EXPECT_FALSE(zero.safe);
}

TEST(CharacterCreate, SwordStanceInTheSafeZoneDependsOnTheMap) {
    gear::Gear sword;
    sword[gear::RIGHT] = worn(0, 0);
    // Both maps are safe zone throughout, so only the map number differs: on map 0 the sword
    // leaves the bare-handed stance 1, on map 15 the sword stance 3 is taken.
    for (const auto& [map, want] : {std::pair{0, 1u}, std::pair{15, 3u}}) {
        const auto t = flat(static_cast<std::uint8_t>(map), terrain::SAFE_ZONE);
        Character c(0, 10, 10, 1, static_cast<std::uint8_t>(map), &t);
        ASSERT_TRUE(c.safe);
        c.set_gear(sword, shared_models());
        EXPECT_EQ(c.anim.action, want) << map;
    }
}

TEST(CharacterWalk, BootsOfLevelFiveRunAfterFortyTicksUntilASafeCell) {
    auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 7;
    Character c(0, 10, 10, 3, 0, &t);
    gear::Gear boots;
    boots[gear::BOOTS] = worn(11, 0, 5);
    c.set_gear(boots, m);
    // 15 cells are 14 steps of 100 units. The 40 ticks before the run cover about 480 units at 12
    // a tick, so the walk cannot end before the checks do.
    start_walk(c, east(10, 10, 15));
    // The motion changes with the count and not before it: at 39 the character still walks with
    // action 13, and the next tick brings both the 40 and the running action 22.
    for (int i = 1; i <= 39; ++i)
        c.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(c.run_count, 39);
    EXPECT_EQ(c.anim.action, 13u);
    c.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(c.run_count, 40);
    EXPECT_EQ(c.anim.action, 22u);
    // Running ground covers 15 units a tick.
    const float x = c.walker.position.x;
    c.tick(m, &t, true, 0, rnd);
    EXPECT_NEAR(c.walker.position.x - x, 15.0f, 0.01f);

    // Turning the ground under the character safe ends the run within the same tick: the count
    // drops to 0 instead of pausing, so a later run has to build up again.
    t.attributes.assign(terrain::POINTS, terrain::SAFE_ZONE);
    c.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(c.run_count, 0);
    EXPECT_EQ(c.anim.action, 13u);

    // Level 4 boots never run; the inventory's boots of level 5 do, once known to be there.
    for (const auto& [levels, runs] :
         {std::pair{0u, false}, std::pair{0x0500u, false}, std::pair{0x0501u, true}}) {
        auto open = flat(0);
        Character d(0, 10, 10, 3, 0, &open);
        gear::Gear low;
        low[gear::BOOTS] = worn(11, 0, 4);
        d.set_gear(low, m);
        start_walk(d, east(10, 10, 15));
        // The level of the inventory's boots sits in the second byte of levels, and the 1 in the
        // low byte marks it as known. 0x0500 holds level 5 without the mark, so the worn level 4
        // decides and the character keeps walking; 0x0501 makes it run.
        for (int i = 0; i < 45; ++i)
            d.tick(m, &open, true, levels, rnd);
        // run_count stops at 40, so after 45 ticks a runner still reads exactly 40.
        EXPECT_EQ(d.run_count == 40, runs) << levels;
    }
}

TEST(CharacterWalk, TheLastTickMovesOthersOneStepAndStopsTheHero) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 1;
    for (const bool hero : {true, false}) {
        Character c(0, 10, 10, 3, 0, &t);
        start_walk(c, east(10, 10, 2));
        int ticks = 0;
        // The cap of 100 ticks turns a walk that does not end into a failed assertion instead of a
        // hang.
        while (c.walking() && ticks < 100) {
            c.tick(m, &t, hero, 0, rnd);
            ++ticks;
        }
        ASSERT_FALSE(c.walking());
        EXPECT_EQ(c.walker.cell, (walk::Cell{11, 10}));
        // The hero is put on the middle of the last cell, (11 + 0.5) · 100 = 1150. Another figure
        // adds one more walking step of 12 and rests at 1162, though its cell is the same.
        EXPECT_NEAR(c.walker.position.x, hero ? 1150.0f : 1162.0f, 0.01f) << hero;
        EXPECT_NEAR(c.walker.position.y, 1050.0f, 0.01f);
        EXPECT_EQ(c.anim.action, 1u);
        EXPECT_EQ(c.run_count, 0);
    }
}

TEST(CharacterWalk, WalkTicksCountsTheWalkWithoutMovingTheCharacter) {
    const auto t = flat(0);
    const auto& m = shared_models();
    Character c(0, 10, 10, 3, 0, &t);
    const walk::Cell here[] = {{10, 10}};
    // A path that holds only the character's own cell has nowhere to go, and no walk is under way
    // yet, hence 0.
    EXPECT_EQ(c.walk_ticks(here, m, &t, 0), 0u);

    const auto path = east(10, 10, 4);
    const std::uint32_t whole = c.walk_ticks(path, m, &t, 0);
    // Three cells are 300 units, about 25 ticks at 12 units each. The loose bounds leave room for
    // how corners and the last tick are counted.
    EXPECT_GT(whole, 20u);
    EXPECT_LT(whole, 40u);
    // The count is a forecast: neither the walking flag nor the position of the real character may
    // change.
    EXPECT_FALSE(c.walking());
    EXPECT_EQ(c.walker.position, glm::vec3(1050.0f, 1050.0f, 0.0f));

    // One cell: the ticks of the walk already under way.
    start_walk(c, path);
    // The same one-cell path now gives the rest of the running walk, and it shrinks by one for
    // each tick played, as the check after five ticks shows.
    EXPECT_EQ(c.walk_ticks(here, m, &t, 0), whole);
    std::uint32_t rnd = 3;
    for (int i = 0; i < 5; ++i)
        c.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(c.walk_ticks(here, m, &t, 0), whole - 5);
    // At most 15 cells are walked.
    Character d(0, 10, 10, 3, 0, &t);
    // Cells past the fifteenth are ignored, so 30 cells cost as many ticks as 15. Asking the same
    // figure twice is fine because the first count did not move it.
    EXPECT_EQ(d.walk_ticks(east(10, 10, 30), m, &t, 0), d.walk_ticks(east(10, 10, 15), m, &t, 0));
}

TEST(CharacterWalk, FootstepsOnTheHerosWalkCycle) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 3;
    Character c(0, 10, 10, 3, 0, &t);
    start_walk(c, east(10, 10, 15));
    std::vector<int> step_ticks;
    // steps is a number of footsteps, not a flag: the tick is pushed once for each, so a doubled
    // step would show up as a repeated entry.
    for (int i = 1; i <= 40; ++i)
        for (std::uint8_t s = c.tick(m, &t, true, 0, rnd).steps; s > 0; --s)
            step_ticks.push_back(i);
    // Action 13 plays 0.33 frames a tick over 10 frames: 1.5 at tick 5, 4.5 at tick 14, and
    // again after the wrap at tick 31 (frame 0.23, so 1.5 comes at tick 35).
    EXPECT_EQ(step_ticks, (std::vector<int>{5, 14, 35}));
}

TEST(CharacterWalk, FollowsAFoundPathToItsCell) {
    auto t = flat(0);
    // The wall forces a detour from (10, 10) through (12, 20) to (14, 12). Even with diagonal
    // steps a full route takes at least 10 + 8 = 18, more than a walk's 15 cells, so the list is
    // cut below and the goal becomes a cell part-way along.
    for (int y = 0; y < 20; ++y)
        t.attributes[character_test::at(12, y)] = 0x04;  // a wall with a gap at y = 20
    path::PathFinder finder;
    const auto found = finder.find(t.attributes, 10, 10, 14, 12);
    ASSERT_TRUE(found);
    const auto& m = shared_models();
    Character c(0, 10, 10, 3, 0, &t);
    std::vector<walk::Cell> cells(found->begin(),
                                  found->begin() + std::min<std::size_t>(15, found->size()));
    const walk::Cell goal = cells.back();
    start_walk(c, cells);
    std::uint32_t rnd = 5;
    // The limit only guards against a walk that does not finish; the assertion after the loop
    // catches that case.
    for (int i = 0; i < 1000 && c.walking(); ++i)
        c.tick(m, &t, true, 0, rnd);
    ASSERT_FALSE(c.walking());
    EXPECT_EQ(c.walker.cell, goal);
    EXPECT_NEAR(c.walker.position.x, (goal.first + 0.5f) * 100.0f, 0.01f);
    EXPECT_NEAR(c.walker.position.y, (goal.second + 0.5f) * 100.0f, 0.01f);
}

TEST(CharacterWalk, OffTheGridIsNotWater) {
    auto t = flat(7);  // a swimming map, water everywhere
    const auto& m = shared_models();
    Character c(0, 255, 128, 3, 7, &t);
    EXPECT_TRUE(c.swim);
    // 25650 lies in cell 256, one past the last, −5 is below the first, and 1e9 is far outside.
    // Wrapped into a byte, 256 would become cell 0, which is water here as well, and the figure
    // would wrongly swim.
    for (const glm::vec2 p :
         {glm::vec2(25650.0f, 12850.0f), glm::vec2(-5.0f, 12850.0f), glm::vec2(12850.0f, 1e9f)}) {
        c.walker.position = glm::vec3(p, 0.0f);
        c.refresh_zone(&t);
        EXPECT_FALSE(c.swim) << p.x << " " << p.y;
    }
    // A walk out to the edge and the extra step of a figure that is not the hero.
    Character d(0, 253, 128, 3, 7, &t);
    start_walk(d, east(253, 128, 3));
    std::uint32_t rnd = 9;
    for (int i = 0; i < 200 && d.walking(); ++i)
        d.tick(m, &t, false, 0, rnd);
    EXPECT_FALSE(d.walking());
    // The extra step from the middle of cell 255 stays on the grid, 25550 + 12 = 25562, so the
    // figure is moved to cell 257 by hand. The tick that follows has to look up the ground itself,
    // without a call to refresh_zone.
    d.walker.position.x = 25700.0f;
    d.tick(m, &t, false, 0, rnd);
    EXPECT_FALSE(d.swim);
}

TEST(CharacterAttack, KindFortyThreeLandsOnTheTwelfthTick) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 11;
    Character c(0, 10, 10, 1, 0, &t);
    c.cast(43, false, m, rnd);
    EXPECT_EQ(c.anim.action, 67u);
    EXPECT_EQ(c.attack_kind, 43);
    int hit_at = 0;
    // The loop stops at the first hit, so the kind is checked on every tick up to and including
    // the one that lands.
    for (int i = 1; i <= 20 && hit_at == 0; ++i) {
        const auto r = c.tick(m, &t, true, 0, rnd);
        EXPECT_EQ(r.kind, 43);
        if (r.hit)
            hit_at = i;
    }
    EXPECT_EQ(hit_at, 12);
    // Landing puts the timer back to 0, the value that means no hit is pending.
    EXPECT_EQ(c.hit_timer, 0);
}

TEST(CharacterAttack, AWeaponHitLandsWhereTheMotionReachesFive) {
    const auto t = flat(0);
    PlayerModels m = character_test::models();
    // This is why the test copies the models: the speed belongs to the model set, and changing the
    // shared one would alter the timing in the other tests.
    m.player_play[35].speed = 0.5f;  // the world scene speeds up the hero's swing
    std::uint32_t rnd = 11;
    Character c(0, 10, 10, 1, 0, &t);
    gear::Gear sword;
    sword[gear::RIGHT] = worn(0, 0);
    c.set_gear(sword, m);
    c.attack(m, rnd);
    EXPECT_EQ(c.anim.action, 35u);
    ASSERT_EQ(c.sounds.size(), 1u);
    // The clip is drawn with rnd, so either of the two swing sounds is right.
    EXPECT_TRUE(c.sounds[0] == 60 || c.sounds[0] == 61);
    int hit_at = 0;
    for (int i = 1; i <= 20 && hit_at == 0; ++i) {
        const auto r = c.tick(m, &t, true, 0, rnd);
        if (r.hit) {
            hit_at = i;
            EXPECT_GE(c.anim.frame, 5.0f);
            EXPECT_EQ(r.kind, 0);
        }
    }
    // At 0.5 frames a tick the swing stands at frame 5 after ten ticks, since 10 · 0.5 = 5.
    EXPECT_EQ(hit_at, 10);

    // At the built-in 0.3 frames a tick the motion is too slow: the hit is forced at timer 15.
    c.attack(shared_models(), rnd);
    // The second swing with the same sword takes the next motion, 36. Fourteen ticks at 0.3 bring
    // it only to frame 4.2, so frame 5 cannot be what lands this hit.
    EXPECT_EQ(c.anim.action, 36u);
    hit_at = 0;
    for (int i = 1; i <= 20 && hit_at == 0; ++i)
        if (c.tick(shared_models(), &t, true, 0, rnd).hit)
            hit_at = i;
    EXPECT_EQ(hit_at, 14);
}

TEST(CharacterAttack, MotionsAndQueuedSounds) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 21;
    // An empty sound means silence, and 60 stands for either 60 or 61, which the loop below treats
    // as one case.
    struct Case {
        std::optional<gear::Worn> right, left;
        std::uint32_t motion;
        std::optional<std::uint16_t> sound;
    };
    // worn takes the group and the index of an item, and the motion depends on both and on the
    // hand. Group 4 gives 46 on the left and 47 on the right; in group 3, index 0 gives 43 but
    // index 1 gives 42.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 34, std::nullopt},
        {std::nullopt, worn(4, 0), 46, 85},
        {worn(4, 8), std::nullopt, 47, 86},
        {worn(0, 10), std::nullopt, 35, 62},
        {worn(3, 0), std::nullopt, 43, 62},
        {worn(3, 1), std::nullopt, 42, 60},
        {worn(3, 5), std::nullopt, 43, 60},  // 60 or 61
    };
    for (const auto& k : cases) {
        // A new character for each case keeps swings at 1 and the sound queue free of the case
        // before.
        Character c(0, 10, 10, 1, 0, &t);
        gear::Gear g;
        g[gear::RIGHT] = k.right;
        g[gear::LEFT] = k.left;
        c.set_gear(g, m);
        c.attack(m, rnd);
        EXPECT_EQ(c.anim.action, k.motion);
        EXPECT_EQ(c.swings, 1);
        EXPECT_EQ(c.hit_timer, 1);
        if (!k.sound) {
            EXPECT_TRUE(c.sounds.empty());
        } else if (*k.sound == 60) {
            ASSERT_EQ(c.sounds.size(), 1u);
            EXPECT_TRUE(c.sounds[0] == 60 || c.sounds[0] == 61);
        } else {
            EXPECT_EQ(c.sounds, (std::vector<std::uint16_t>{*k.sound}));
        }
    }
    // Attacking again in the same motion under way queues nothing.
    Character c(0, 10, 10, 1, 0, &t);
    gear::Gear bow;
    bow[gear::LEFT] = worn(4, 0);
    c.set_gear(bow, m);
    c.attack(m, rnd);
    // tick leaves the sound queue as it is, so a single 85 at the end shows that the second attack
    // added nothing.
    c.tick(m, &t, true, 0, rnd);
    c.attack(m, rnd);
    EXPECT_EQ(c.sounds, (std::vector<std::uint16_t>{85}));

    // Riding outside the safe zone: the mounted motions.
    gear::Gear riding;
    // set_gear replaces the whole outfit, so the weapon in the left hand is gone and only the new
    // one and the mount decide the motion.
    riding[gear::RIGHT] = worn(3, 2);
    riding[gear::PET] = worn(13, 2);
    c.set_gear(riding, m);
    c.attack(m, rnd);
    EXPECT_EQ(c.anim.action, 52u);
}

TEST(CharacterAttack, CastMotions) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 4;
    // A motion of 1 means that the cast starts none and the figure keeps the action it had. A
    // timer of 0 means that no hit is pending, which can also happen with a motion, as for skill
    // 58.
    struct Case {
        std::uint8_t skill;
        bool area;
        std::uint8_t klass;
        std::uint32_t motion;
        std::uint8_t timer;
    };
    const Case cases[] = {
        {10, true, 0, 150, 1},    {65, true, 0, 148, 1}, {55, true, 0, 61, 1},
        {1, false, 0x40, 146, 1}, {20, false, 0, 57, 1}, {44, false, 0, 133, 1},
        {58, false, 0, 68, 0},    {60, false, 0, 76, 1}, {23, false, 0, 60, 1},
        {24, false, 0, 1, 0},     {99, false, 0, 1, 0},
    };
    for (const auto& k : cases) {
        Character c(k.klass, 10, 10, 1, 0, &t);
        const std::uint32_t before = c.anim.action;
        c.cast(k.skill, k.area, m, rnd);
        EXPECT_EQ(c.anim.action, k.motion == 1 ? before : k.motion) << int(k.skill);
        EXPECT_EQ(c.hit_timer, k.timer) << int(k.skill);
        // Without a timer no attack is under way, so attack_kind says nothing about this cast and
        // is left unchecked.
        if (k.timer) {
            EXPECT_EQ(c.attack_kind, k.skill);
        }
    }
    // A spell on a place by a man: 142 or 143.
    Character c(0, 10, 10, 1, 0, &t);
    // On a single target, skill 99 did nothing in the table above; aimed at a place, the same
    // number falls back to the general spell motions.
    c.cast(99, true, m, rnd);
    EXPECT_TRUE(c.anim.action == 142 || c.anim.action == 143);
    EXPECT_TRUE(attack::lands_now(56, 141, 1, 0.0f));
    EXPECT_FALSE(attack::lands_now(44, 60, 14, 9.0f));
    EXPECT_TRUE(attack::lands_now(0, 62, 1, 1.0f));
}

TEST(CharacterHurt, ShockAndDeathSounds) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 17;
    // The sound is drawn with rnd, so each class is given bounds rather than one clip.
    for (const auto& [klass, lo, hi] :
         {std::tuple{0x00, 105, 107}, std::tuple{0x40, 109, 110}, std::tuple{0x80, 105, 454}}) {
        Character c(static_cast<std::uint8_t>(klass), 10, 10, 1, 0, &t);
        start_walk(c, east(10, 10, 3));
        // A shock of 0 must stay silent. The one of 30 plays the motion, queues a single sound and
        // also breaks off the walk.
        c.shock(0, rnd);
        EXPECT_TRUE(c.sounds.empty());
        c.shock(30, rnd);
        EXPECT_EQ(c.anim.action, 196u);
        EXPECT_FALSE(c.walking());
        ASSERT_EQ(c.sounds.size(), 1u);
        EXPECT_GE(c.sounds[0], lo);
        EXPECT_LE(c.sounds[0], hi);
    }
    Character mounted(0, 10, 10, 1, 0, &t);
    gear::Gear pet;
    pet[gear::PET] = worn(13, 3);
    mounted.set_gear(pet, m);
    // The same shock that made a figure on foot cry out queues no sound for one riding pet (13,
    // 3).
    mounted.shock(30, rnd);
    EXPECT_TRUE(mounted.sounds.empty());

    for (const auto& [klass, map, sound] :
         {std::tuple{0x00, 0, 108}, std::tuple{0x40, 0, 110}, std::tuple{0x80, 0, 455}}) {
        const auto ground = flat(static_cast<std::uint8_t>(map));
        Character c(static_cast<std::uint8_t>(klass), 10, 10, 1, static_cast<std::uint8_t>(map),
                    &ground);
        // Setting dying to 1 starts the count that tick carries on. The fall and its sound come on
        // the fourteenth tick, and the ticks before it must stay silent.
        c.dying = 1;
        int died = 0;
        for (int i = 1; i <= 60; ++i) {
            const auto r = c.tick(m, &ground, false, 0, rnd);
            if (i < 14) {
                EXPECT_TRUE(c.sounds.empty()) << i;
            }
            if (i == 14) {
                EXPECT_EQ(c.anim.action, 197u);
                EXPECT_EQ(c.sounds,
                          (std::vector<std::uint16_t>{static_cast<std::uint16_t>(sound)}));
            }
            // Summing the flag over 60 ticks shows that death is reported exactly once, although
            // the body goes on being ticked afterwards.
            died += r.died;
        }
        EXPECT_EQ(died, 1);
        EXPECT_TRUE(c.death_played);
        EXPECT_EQ(c.anim.action, 197u);
        // The fall is held just short of its end, so the body stays down instead of starting the
        // motion again.
        EXPECT_NEAR(c.anim.frame, 9.99f, 1e-4f);
        EXPECT_EQ(c.sounds.size(), 1u);
    }

    // On maps 18..23 the death sound is 94 or 95 and a burst shows while dying is 15..25.
    const auto arena = flat(20);
    Character c(0, 10, 10, 1, 20, &arena);
    c.dying = 1;
    int bursts = 0;
    for (int i = 0; i < 40; ++i)
        bursts += c.tick(m, &arena, false, 0, rnd).burst.has_value();
    // Both ends count: 15 to 25 is 11 ticks.
    EXPECT_EQ(bursts, 11);
    ASSERT_EQ(c.sounds.size(), 1u);
    EXPECT_TRUE(c.sounds[0] == 94 || c.sounds[0] == 95);
}

TEST(CharacterServer, MotionsFromTheServer) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 2;
    for (const std::uint8_t klass : {0x00, 0x40}) {
        Character c(klass, 10, 10, 1, 0, &t);
        start_walk(c, east(10, 10, 3));
        // The shift puts the figure off the middle of its cell, so the position check below proves
        // that a motion from the server snaps it back to 1050 and drops the rest of its path.
        c.walker.position.x += 30.0f;
        // The server's motion numbers are not the figure's own actions: 155 becomes 191 and 131
        // becomes 153 or 154 by class, while 200 stays 200.
        EXPECT_EQ(c.server_action(5, 155, m, rnd), ServerMotion(Motion{}));
        EXPECT_EQ(c.anim.action, 191u);
        EXPECT_FLOAT_EQ(c.walker.facing, 180.0f);
        EXPECT_EQ(c.walker.position, glm::vec3(1050.0f, 1050.0f, 0.0f));
        EXPECT_FALSE(c.walking());
        EXPECT_TRUE(c.walker.path.empty());
        c.server_action(1, 200, m, rnd);
        EXPECT_EQ(c.anim.action, 200u);
        c.server_action(1, 131, m, rnd);
        EXPECT_EQ(c.anim.action, klass ? 154u : 153u);
        EXPECT_EQ(c.server_action(1, 18, m, rnd), ServerMotion(MotionWithSound{111}));
        EXPECT_EQ(c.anim.action, 152u);
        EXPECT_EQ(c.server_action(1, 161, m, rnd), ServerMotion(MotionWithSound{729}));
        const auto laugh = c.server_action(1, 156, m, rnd);
        ASSERT_TRUE(std::holds_alternative<MotionWithSound>(laugh));
        EXPECT_GE(std::get<MotionWithSound>(laugh).clip, 722);
        EXPECT_LE(std::get<MotionWithSound>(laugh).clip, 727);
        c.server_action(1, 212, m, rnd);
        EXPECT_EQ(c.anim.action, 192u);
        c.server_action(1, 122, m, rnd);
        EXPECT_EQ(c.anim.action, klass ? 2u : 1u);
        // Sounds of server motions are handed back in the result, and playing them is left to the
        // caller; the figure's own queue stays empty.
        EXPECT_TRUE(c.sounds.empty());
    }
    Character rider(0, 10, 10, 1, 0, &t);
    gear::Gear horse;
    horse[gear::PET] = worn(13, 4);
    rider.set_gear(horse, m);
    // A mounted figure ignores the motion entirely: even the direction 5, which would turn it to
    // 180, leaves the facing at 0.
    EXPECT_EQ(rider.server_action(5, 155, m, rnd), ServerMotion(Ignored{}));
    EXPECT_FLOAT_EQ(rider.walker.facing, 0.0f);
}

TEST(CharacterLook, HeadTurnsWithinItsLimits) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 12345;
    Character c(0, 10, 10, 1, 0, &t);
    int changes = 0;
    glm::vec2 last = c.head_target;
    for (int i = 0; i < 2000; ++i) {
        c.tick(m, &t, false, 0, rnd);
        if (c.head_target != last) {
            ++changes;
            last = c.head_target;
            // Angles are kept from 0 up to 360, so a turn to the negative side shows as a large
            // number. Below 64 or from 296 up is 64 degrees either way, and below 16 or from 344
            // up is 16 degrees either way.
            EXPECT_TRUE(last.x < 64.0f || last.x >= 296.0f) << last.x;
            EXPECT_TRUE(last.y < 16.0f || last.y >= 344.0f) << last.y;
        }
        EXPECT_GE(c.head.x, 0.0f);
        EXPECT_LT(c.head.x, 360.0f);
    }
    // Without enough new targets the limits above would hardly have been tested, and a head that
    // stays still would pass.
    EXPECT_GT(changes, 20);
    // The hero never looks around by itself.
    Character hero(0, 10, 10, 1, 0, &t);
    // An unchanged rnd shows that the hero draws no random number here at all, which says more
    // than an unchanged head would.
    const std::uint32_t before = rnd;
    hero.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(rnd, before);
}

TEST(CharacterBones, RightHandAndHandPoints) {
    const auto t = flat(0);
    const auto& m = shared_models();
    Character c(0, 10, 10, 1, 0, &t);
    std::vector<math::Mat34> bones;
    const auto hand = c.right_hand_point(m, bones, glm::vec3(0.0f));
    ASSERT_TRUE(hand);
    // The test model puts the hand at (1, 2, 3). The figure's scale of 0.9 applies to it before
    // the position is added, so x is 1050 + 0.9 = 1050.9.
    EXPECT_NEAR(hand->x, 1050.0f + 0.9f * 1.0f, 1e-3f);
    EXPECT_NEAR(hand->y, 1050.0f + 0.9f * 2.0f, 1e-3f);
    EXPECT_NEAR(hand->z, 0.9f * 3.0f, 1e-3f);
    // With 34 bones the last index is 33, so 34 gives no point. An empty model set gives none
    // either, instead of reading past the bones.
    EXPECT_FALSE(c.bone_point(m, bones, 34, glm::vec3(0.0f)));
    EXPECT_FALSE(c.right_hand_point(PlayerModels{}, bones, glm::vec3(0.0f)));
    // 34 bones are too few for either hand point.
    EXPECT_EQ(hand_points(c, m, bones),
              (std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>>{}));
}

TEST(CharacterDisplay, NeverSwimsAndEndsItsCyclesTwoFramesEarly) {
    const auto water = flat(7);  // a swimming map, water everywhere
    PlayerModels m = character_test::models();
    m.player_play[35] = ActionPlay{0.5f, 0, false};
    std::uint32_t rnd = 3;
    for (const bool display : {false, true}) {
        Character c(0, 10, 10, 1, 7, &water);
        c.display = display;
        c.refresh_zone(&water);
        EXPECT_EQ(c.swim, !display);
        // A swing two frames short of its end: the listed figure is back standing already.
        c.set_action(35);
        // One tick at 0.5 leads to 8.1. In the world the swing runs on, but a displayed figure's
        // cycle of 10 frames ends at 8, so it is back in stance 1 at frame 0.
        c.anim.frame = 7.6f;
        // Both marks are set beforehand so that the end of the cycle can be seen clearing them;
        // the swing that runs on keeps its marks.
        c.step_done = {true, true};
        c.tick(m, &water, true, 0, rnd);
        EXPECT_EQ(c.anim.action, display ? 1u : 35u) << display;
        EXPECT_NEAR(c.anim.frame, display ? 0.0f : 8.1f, 1e-4f) << display;
        EXPECT_EQ(c.step_done[0], !display) << display;
    }
}

TEST(CharacterFade, TheHeroFadesOutByATenthAndTheOpacityStep) {
    const auto t = flat(0);
    const auto& m = shared_models();
    std::uint32_t rnd = 3;
    for (const bool hero : {true, false}) {
        Character c(0, 10, 10, 1, 0, &t);
        // A fade of 1 is under way and 2 is finished. Only the hero gets from one to the other
        // here.
        c.fade = 1;
        c.alpha_target = 0.0f;
        // Per tick: −0.1 for the fade, −0.05 toward the target (the fade only for the hero).
        const float per_tick = hero ? 0.15f : 0.05f;
        for (int i = 1; i <= 6; ++i) {
            c.tick(m, &t, hero, 0, rnd);
            EXPECT_NEAR(c.alpha, 1.0f - per_tick * static_cast<float>(i), 1e-4f) << i;
            EXPECT_EQ(c.fade, 1) << i;
        }
        // Six ticks have brought the hero to 1 − 6 · 0.15 = 0.1. The seventh ends the fade and
        // stops at 0 instead of going below it, while the other figure is at 1 − 7 · 0.05 = 0.65.
        c.tick(m, &t, hero, 0, rnd);
        EXPECT_EQ(c.fade, hero ? 2 : 1);  // 0.1 − 0.1 lies below 0.1
        EXPECT_NEAR(c.alpha, hero ? 0.0f : 0.65f, 1e-4f);
    }
    // Without a fade the opacity moves toward its target by 0.05 a tick, and stops on it.
    Character c(0, 10, 10, 1, 0, &t);
    c.alpha = 0.0f;
    c.alpha_target = 0.12f;
    c.tick(m, &t, true, 0, rnd);
    EXPECT_NEAR(c.alpha, 0.05f, 1e-6f);
    c.tick(m, &t, true, 0, rnd);
    // The steps run 0.05, 0.10 and then 0.12: a full third step would overshoot to 0.15, so it is
    // cut to land on the target.
    c.tick(m, &t, true, 0, rnd);
    EXPECT_FLOAT_EQ(c.alpha, 0.12f);
}

TEST(CharacterAnimation, WingAndPetSpeeds) {
    PlayerModels m = character_test::models();
    testkit::ModelBuilder b("Wings");
    b.bone(-1);
    b.action(10);
    b.action(10);
    testkit::TextureSlots slots;
    const auto item = vorn_3d::model::Model::with_textures(b.build(), slots, "", 1, 0);
    // Wings (12, 1) are left out on purpose, as the last check needs an item without a model.
    for (const auto& key : {std::pair<std::uint8_t, std::uint8_t>{12, 0}, {12, 5}, {12, 36},
                            {13, 1}, {13, 2}})
        m.items[key] = item;
    const auto t = flat(0);
    std::uint32_t rnd = 3;
    // wing and pet are the frames after a single tick from 0, which makes them the speed per tick.
    // Actions 29 and 32 sit just outside the faster pair 30 and 31.
    struct Case {
        std::uint8_t group, index;
        std::uint32_t action;
        float wing, pet;
    };
    const Case cases[] = {
        {12, 0, 1, 0.25f, 0.0f},  {12, 0, 29, 0.25f, 0.0f}, {12, 0, 30, 1.0f, 0.0f},
        {12, 0, 31, 1.0f, 0.0f},  {12, 0, 32, 0.25f, 0.0f}, {12, 5, 31, 1.0f, 0.0f},
        {12, 36, 30, 0.5f, 0.0f}, {12, 36, 1, 0.25f, 0.0f}, {13, 1, 30, 0.0f, 0.5f},
        {13, 2, 1, 0.0f, 0.0f},  // only the pet (13, 1) is animated
    };
    for (const Case& k : cases) {
        Character c(0, 10, 10, 1, 0, &t);
        gear::Gear g;
        g[k.group == 12 ? gear::WINGS : gear::PET] = worn(k.group, k.index);
        c.set_gear(g, m);
        // The action is set after the gear because a change of gear can put the figure back into
        // its stance and would undo it.
        c.set_action(k.action);
        c.tick(m, &t, true, 0, rnd);
        EXPECT_FLOAT_EQ(c.wing_anim.frame, k.wing) << int(k.index) << " " << k.action;
        EXPECT_FLOAT_EQ(c.pet_anim.frame, k.pet) << int(k.index) << " " << k.action;
    }
    // Wings whose model is not loaded do not move.
    Character c(0, 10, 10, 1, 0, &t);
    gear::Gear g;
    g[gear::WINGS] = worn(12, 1);
    c.set_gear(g, m);
    c.tick(m, &t, true, 0, rnd);
    EXPECT_EQ(c.wing_anim.frame, 0.0f);
}

TEST(CharacterAttack, KindFiftyTwoHoldsTheSwingAtFrameFiveUntilItLands) {
    const auto t = flat(0);
    PlayerModels m = character_test::models();
    m.player_play[34].speed = 2.0f;
    std::uint32_t rnd = 5;
    Character c(0, 10, 10, 1, 0, &t);
    c.cast(52, true, m, rnd);  // a weapon attack with bare hands: action 34
    ASSERT_EQ(c.anim.action, 34u);
    ASSERT_EQ(c.attack_kind, 52);
    ASSERT_EQ(c.hit_timer, 1);
    // At 2 frames a tick the third tick would reach 6. It is held at 5 instead, and again on the
    // fourth, when the hit lands; the fifth moves on to 7.
    const float frames[] = {2.0f, 4.0f, 5.0f, 5.0f, 7.0f};
    for (int i = 0; i < 5; ++i) {
        const auto r = c.tick(m, &t, true, 0, rnd);
        EXPECT_FLOAT_EQ(c.anim.frame, frames[i]) << "tick " << i + 1;
        EXPECT_EQ(r.hit, i == 3) << "tick " << i + 1;  // timer 4
        if (i == 2 || i == 3) {
            // While the swing is held, the previous frame stays at 4 as well. On the fourth tick
            // it would otherwise have become 5, the frame shown before.
            EXPECT_EQ(c.anim.prior_frame, 4.0f);
            EXPECT_EQ(c.anim.prior_action, 34u);
        }
    }
}

TEST(CharacterGear, AChangeStandsTheFigureAnewOnlyWhenNothingHoldsIt) {
    gear::Gear sword;
    sword[gear::RIGHT] = worn(0, 0);
    struct Case {
        std::uint8_t map;
        std::uint32_t action;
        bool walking, dying, stands;
    };
    // The actions probe the edges of two ranges that hold the figure, 34 to 151 and 199 to 206,
    // with a free neighbour at each end. The maps do the same for 18 to 23. Walking and dying hold
    // it too.
    const Case cases[] = {
        {0, 1, false, false, true},    {0, 33, false, false, true},
        {0, 34, false, false, false},  {0, 151, false, false, false},
        {0, 152, false, false, true},  {0, 198, false, false, true},
        {0, 199, false, false, false}, {0, 206, false, false, false},
        {0, 207, false, false, true},  {0, 1, true, false, false},
        {0, 1, false, true, false},    {17, 1, false, false, true},
        {18, 1, false, false, false},  {23, 1, false, false, false},
        {24, 1, false, false, true},
    };
    const auto& m = shared_models();
    for (const Case& k : cases) {
        const auto t = flat(k.map);
        Character c(0, 10, 10, 1, k.map, &t);
        if (k.action != c.anim.action)
            c.set_action(k.action);
        if (k.walking)
            start_walk(c, east(10, 10, 3));
        c.dying = k.dying ? 1 : 0;
        // The 7 is only a marker: standing anew sets it to 0, so it shows whether that happened
        // even where the action would look the same.
        c.run_count = 7;
        c.set_gear(sword, m);
        EXPECT_EQ(c.gear, sword);
        const std::uint32_t stand = k.map == 24 ? 9u : 3u;  // swimming on map 24
        EXPECT_EQ(c.anim.action, k.stands ? stand : k.action)
            << int(k.map) << " " << k.action << " " << k.walking << k.dying;
        EXPECT_EQ(c.run_count, k.stands ? 0 : 7) << int(k.map) << " " << k.action;
    }
    // The same gear again changes nothing.
    const auto t = flat(0);
    Character c(0, 10, 10, 1, 0, &t);
    c.set_gear(sword, m);
    c.run_count = 7;
    // Action 1 is not the stance for a sword. If the same gear were applied again, the figure
    // would change to 3 and lose its count of 7.
    c.set_action(1);
    c.set_gear(sword, m);
    EXPECT_EQ(c.run_count, 7);
    EXPECT_EQ(c.anim.action, 1u);
}

TEST(CharacterWalk, SpeedsOfMountsWingsAndTheHorse) {
    // run_count is the value after one tick: 40 means that the faster pace starts at once, without
    // the build-up that boots need, and 0 means a plain walk.
    struct Case {
        std::uint8_t map;
        bool safe;
        std::optional<gear::Worn> pet, wings;
        float speed, lift;
        std::uint8_t run_count;
    };
    // The rows fix which rule wins. Mount (13, 4) with wings still gives its own 17, a safe zone
    // brings mounts and wings down to 12, and map 23 runs even where it is safe. Only mount (13,
    // 3) lifts the figure, by 90 on maps 8 and 10 and by 30 on maps 0 and 39.
    const Case cases[] = {
        {0, false, std::nullopt, std::nullopt, 12.0f, 0.0f, 0},
        {0, false, worn(13, 4), std::nullopt, 17.0f, 0.0f, 40},
        {0, false, worn(13, 4), worn(12, 5), 17.0f, 0.0f, 40},
        {0, false, std::nullopt, worn(12, 5), 16.0f, 0.0f, 40},
        {0, false, std::nullopt, worn(12, 36), 16.0f, 0.0f, 40},
        {0, false, std::nullopt, worn(12, 0), 15.0f, 0.0f, 40},
        {0, false, worn(13, 2), std::nullopt, 15.0f, 0.0f, 40},
        {0, false, worn(13, 3), std::nullopt, 15.0f, 30.0f, 40},
        {8, false, worn(13, 3), std::nullopt, 15.0f, 90.0f, 40},
        {10, false, worn(13, 3), std::nullopt, 15.0f, 90.0f, 40},
        {39, false, worn(13, 3), std::nullopt, 15.0f, 30.0f, 40},
        {0, false, worn(13, 1), std::nullopt, 12.0f, 0.0f, 0},
        {0, true, worn(13, 4), std::nullopt, 12.0f, 0.0f, 0},
        {0, true, worn(13, 3), std::nullopt, 12.0f, 0.0f, 0},
        {0, true, std::nullopt, worn(12, 5), 12.0f, 0.0f, 0},
        {17, false, std::nullopt, std::nullopt, 12.0f, 0.0f, 0},
        {18, false, std::nullopt, std::nullopt, 15.0f, 0.0f, 40},
        {23, true, std::nullopt, std::nullopt, 15.0f, 0.0f, 40},
        {24, false, std::nullopt, std::nullopt, 12.0f, 0.0f, 0},
    };
    const auto& m = shared_models();
    std::uint32_t rnd = 3;
    for (const Case& k : cases) {
        const auto t = flat(k.map, k.safe ? terrain::SAFE_ZONE : 0);
        Character c(0, 10, 10, 3, k.map, &t);
        gear::Gear g;
        g[gear::PET] = k.pet;
        g[gear::WINGS] = k.wings;
        c.set_gear(g, m);
        start_walk(c, east(10, 10, 5));
        const glm::vec3 from = c.walker.position;
        c.tick(m, &t, true, 0, rnd);
        const glm::vec3 to = c.walker.position;
        const auto what = [&] {
            // to_string prints the byte-sized map and index as numbers; streamed directly they
            // would come out as characters.
            return std::to_string(k.map) + (k.safe ? " safe" : "") + " pet " +
                   (k.pet ? std::to_string(k.pet->index) : "-") + " wings " +
                   (k.wings ? std::to_string(k.wings->index) : "-");
        };
        // Only x and y are measured, so the height of the flying mount does not add to the speed,
        // and one tick's distance is the speed itself.
        EXPECT_NEAR(glm::length(glm::vec2(to - from)), k.speed, 1e-3f) << what();
        EXPECT_NEAR(to.z, k.lift, 1e-3f) << what();
        EXPECT_EQ(c.run_count, k.run_count) << what();
    }
}
