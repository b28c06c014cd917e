// The monster actor as seeded tick scripts over placeholder class rows and built models.

#include "effects/effects.hpp"
#include "fixture.hpp"
#include "monster/monster.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>

#include <algorithm>
#include <set>

using namespace vorn_3d;
using namespace monster_test;
using monster::Monster;

namespace {

// The shared surroundings of a tick. The model table starts empty, so a test whose result depends
// on a motion playing must call model(id) before its first tick. There is a single random state,
// advanced by ticks and by direct calls alike, so comparing it before and after a call shows how
// many draws the call made.
struct World {
    monster::MonsterModels models;
    character::PlayerModels players = character_test::models();
    terrain::Terrain ground = character_test::flat(0);
    std::uint32_t rng = 12345;

    // Gives model `id` a built class model with 12 actions of 10 keys at the class speeds.
    void model(std::uint16_t id) {
        testkit::TextureSlots slots;
        monster::ClassModel cm{
            model::Model::with_textures(class_model(12, 10).build(), slots, "", 1, 0), {}};
        // The defaults go in first, so an id for which the speed table returns nothing still plays
        // its 12 actions at 0.4.
        cm.play.assign(12, character::ActionPlay{0.4f, 0, false});
        if (const auto speeds = monster::table::action_speeds(id, 12))
            for (std::size_t i = 0; i < 12; ++i)
                cm.play[i].speed = (*speeds)[i];
        // Action 6 is the death motion. Holding it keeps the frame just under the tenth key
        // instead of starting over, which the dying test relies on.
        cm.play[6].hold = true;
        models.models.emplace(id, std::move(cm));
    }
    monster::MonsterTick tick(Monster& m) { return m.tick(models, players, &ground, rng); }
};

// The game's random step, written out here so the tests check the draws the actor makes.
std::uint32_t next(std::uint32_t s) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator needs. State 1 becomes 2745024,
    // whose upper half is 41, so bit 16 is set; state 3 becomes 3173050, whose upper half is 48,
    // so it is clear.
    return s * 214013u + 2531011u;
}
bool bit16(std::uint32_t s) {
    return (s & 0x10000u) != 0;
}
// The first seed from `from` whose next state satisfies `pred`.
template <class Pred>
std::uint32_t seed_where(Pred pred, std::uint32_t from = 1) {
    // The predicate sees the state after one step, because that is what the actor's first draw
    // looks at. Asking for a clear bit 16 from seed 1 rejects 1 and 2 and returns 3. The search
    // has no limit, so the predicate must be satisfiable.
    while (!pred(next(from)))
        ++from;
    return from;
}

// No sound rows: the actor queues no class sounds and makes no draws for them.
const monster::Content SILENT{};
// One sound row for model 403 whose slots are 0..4 (clips 210..214).
constexpr std::pair<std::uint16_t, std::string_view> NO_CLIPS[]{{0, ""}};
// The array needs at least one element to exist, so first(0) cuts it down to an empty span and the
// row carries no clip names of its own.
const monster::SoundRow ROW_403[]{
    {0, 403, std::span(NO_CLIPS).first(0), {0, 1, 2, 3, 4, -1, -1, -1, -1, -1}}};
const monster::Content VOICED{{}, {}, {}, {}, ROW_403, "", ""};

}  // namespace

// Both moves are measured from cell 10, since the first one leaves the walker where it was: 24 is
// 14 cells away and 25 is 15. A cell's centre lies at 100 times its index plus 50, so cell 25 puts
// the walker at x 2550.
TEST(MonsterActor, AMoveOfFifteenCellsJumpsAndShorterOnesOnlySetTheGoal) {
    World w;
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    EXPECT_EQ(m.walker.position, glm::vec3(1050, 1050, 0));
    m.move_to(24, 10, &w.ground, w.rng);
    EXPECT_EQ(m.goal, (walk::Cell{24, 10}));
    EXPECT_EQ(m.walker.cell, (walk::Cell{10, 10}));
    EXPECT_EQ(m.walker.position, glm::vec3(1050, 1050, 0));
    // A motion other than standing, so that the 0 expected after the jump shows that jumping
    // resets it.
    m.anim.action = 3;
    m.move_to(25, 10, &w.ground, w.rng);
    EXPECT_EQ(m.walker.cell, (walk::Cell{25, 10}));
    EXPECT_EQ(m.walker.position, glm::vec3(2550, 1050, 0));
    EXPECT_EQ(m.anim.action, 0u);
    EXPECT_FALSE(m.walker.walking);
}

// An attack and a cast share one swing counter, and the motion follows its value before the call:
// 0 gives action 3, then 1 and 2 both give 4. The counter ends at 3.
TEST(MonsterActor, AttackCastAttackAlternateTheMotions) {
    World w;
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    m.attack(w.players, w.rng);
    EXPECT_EQ(m.anim.action, 3u);
    m.cast(1, 77, w.players, w.rng);
    EXPECT_EQ(m.anim.action, 4u);
    EXPECT_EQ(m.attack_timer, 1);
    EXPECT_EQ(m.target, 77);
    m.attack(w.players, w.rng);
    EXPECT_EQ(m.anim.action, 4u);
    EXPECT_EQ(m.swings, 3);
}

TEST(MonsterActor, SkillSixtyFiveHoldsTheTimerAtEleven) {
    World w;
    w.model(403);
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    m.cast(65, 1, w.players, w.rng);
    m.attack_timer = 1;
    // Thirty ticks from 1 would run well past 15, where a hit lands, so the absence of a hit shows
    // that the timer is held and not merely slow. The actor still counts as attacking throughout.
    for (int i = 0; i < 30; ++i) {
        const auto t = w.tick(m);
        EXPECT_EQ(t.hit_now, 0);
        EXPECT_EQ(t.attacking, 1);
    }
    EXPECT_EQ(m.attack_timer, 11);
    // Any hold is tied to the skill number, so changing it lets the timer run. From 13 the first
    // tick gives 14; the second reaches 15, reports the hit and clears the timer.
    m.skill = 0;  // counting lands the hit at 15
    m.attack_timer = 13;
    w.tick(m);
    const auto t = w.tick(m);
    EXPECT_EQ(t.hit_now, 1);
    EXPECT_EQ(m.attack_timer, 0);
}

// The count rises by one a tick. Thirteen ticks take it from 1 to 14 with the old motion still
// showing, and the fourteenth brings 15 and the switch to action 6.
TEST(MonsterActor, DeathMotionStartsOnTheTickThatBringsDyingToFifteen) {
    World w;
    w.model(403);
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    m.dying = 1;
    for (int i = 0; i < 13; ++i) {
        w.tick(m);
        EXPECT_EQ(m.anim.action, 0u) << i;
    }
    w.tick(m);
    EXPECT_EQ(m.dying, 15);
    EXPECT_EQ(m.anim.action, 6u);
    EXPECT_FLOAT_EQ(m.anim.frame, 0.001f);
    // The death motion holds on its last frame and is reported once.
    int reported = 0;
    // The death flag is a number, so the sum counts the ticks that report it. Forty ticks leave
    // time for the motion to reach its end, and a flag raised again while it is held there would
    // push the sum above 1.
    for (int i = 0; i < 40; ++i)
        reported += w.tick(m).death;
    EXPECT_EQ(reported, 1);
    EXPECT_FLOAT_EQ(m.anim.frame, 9.99f);
}

TEST(MonsterActor, BreakingBodiesReportTheirDebrisAndAreGone) {
    struct Case {
        MonsterClass cls;
        std::size_t kinds;
        std::uint16_t first;
    };
    // The third row has another model and kind 1, yet is expected to give the same pieces as model
    // 433.
    for (const Case& c : {Case{row(40, 428), 16, 257}, Case{row(41, 433), 11, 241},
                         Case{row(42, 228, 1), 11, 241}}) {
        World w;
        Monster m(c.cls, 10, 10, &w.ground);
        // One short of 15, so a single tick brings the death. No class model is registered, so
        // breaking up must not depend on one.
        m.dying = 14;
        const auto t = w.tick(m);
        EXPECT_EQ(t.death, 1);
        ASSERT_TRUE(t.debris);
        EXPECT_EQ(t.debris->size(), c.kinds);
        EXPECT_EQ(t.debris->front(), c.first);
        // The lists end on the number after their first: 257 to 258 for the 16 pieces, 241 to 242
        // for the 11.
        EXPECT_EQ(t.debris->back(), c.kinds == 16 ? 258 : 242);
        EXPECT_TRUE(m.gone);
        EXPECT_NE(std::find(m.sounds.begin(), m.sounds.end(), 124), m.sounds.end());
    }
}

// Opacity falls from 1 in steps of 0.05, and 0.6 / 0.05 is 12: after 11 ticks it is about 0.45.
// The last comparison is exact, so the final step must land on the class value itself and not on a
// rounded sum near it.
TEST(MonsterActor, FadesToTheClassOpacityInTwelveTicks) {
    World w;
    MonsterClass cls = row(3, 403);
    cls.alpha = 0.4f;
    Monster m(cls, 10, 10, &w.ground);
    for (int i = 0; i < 11; ++i)
        w.tick(m);
    EXPECT_GT(m.alpha, 0.4f);
    w.tick(m);
    EXPECT_EQ(m.alpha, 0.4f);
}

TEST(MonsterActor, DeathOnTheAngelMapsBurstsFromFifteenToTwentyFive) {
    World w;
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    m.settle(w.players, 20);
    m.dying = 1;
    std::vector<int> at;
    for (int i = 0; i < 40; ++i) {
        // Read before the tick because the tick advances it. The counts 15 to 25 are both
        // included, which makes 11 bursts, on the 15th to the 25th tick from a start at 1.
        const std::uint8_t before = m.dying;
        const auto t = w.tick(m);
        if (t.burst_on) {
            at.push_back(before);
            EXPECT_NEAR(t.burst_at.x, 1050.0f, 80.0f);
            EXPECT_GE(t.burst_at.z, -30.0f);
        }
    }
    ASSERT_EQ(at.size(), 11u);
    EXPECT_EQ(at.front(), 15);
    EXPECT_EQ(at.back(), 25);
}

TEST(MonsterActor, ModelFourOFiveHoversWhileWalkingAndIsGroundedWhileDying) {
    World w;
    const MonsterClass cls = row(3, 405);
    Monster m(cls, 10, 10, &w.ground);
    for (int x = 10; x < 60; ++x)
        m.walker.path.push_back({static_cast<std::uint8_t>(x), 10});
    m.walker.walking = true;
    // Starting values beyond any height here, so the first tick replaces both. The walk must cover
    // more than 100 of the 140 units allowed, so a body that stays level fails even though it is
    // within bounds.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60 && m.walker.walking; ++i) {
        w.tick(m);
        lo = std::min(lo, m.walker.position.z);
        hi = std::max(hi, m.walker.position.z);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 140.0f);
    EXPECT_GT(hi - lo, 100.0f);
    m.dying = 1;
    w.tick(m);
    EXPECT_EQ(m.walker.position.z, 0.0f);
}

// A hit of 0 is refused before any draw, which the unchanged random state proves. In the second
// half the 5 passed in is the damage, while the 5 expected back is the shock motion; the two are
// unrelated.
TEST(MonsterActor, ShockWithoutDamageChangesNothing) {
    World w;
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground);
    const std::uint32_t rng = w.rng;
    EXPECT_FALSE(m.shock(0, w.rng));
    EXPECT_EQ(w.rng, rng);
    EXPECT_EQ(m.anim.action, 0u);
    EXPECT_TRUE(m.shock(5, w.rng));
    EXPECT_EQ(m.anim.action, 5u);
}

TEST(MonsterActor, DressedFiguresWearTheirPartsAndHandBonesFollowTheTable) {
    MonsterClass cls = row(34, 0, 2);
    // An item is stored as group * 512 + index + 634. So 634 + 3 is group 0, index 3, and 11 * 512
    // + 634 is group 11, index 0. Armour pieces take the common parts level 9, while a weapon
    // takes its own hand's level, 4 on the right.
    cls.parts = {7 * 512 + 634, 8 * 512 + 634, 9 * 512 + 634, 10 * 512 + 634, 11 * 512 + 634};
    cls.weapons = {634 + 3, 100};
    cls.parts_level = 9;
    cls.weapon_levels = {4, 0};
    Monster m(cls, 1, 1, nullptr);
    const auto g = m.gear();
    EXPECT_EQ(g[character::gear::RIGHT], (character::gear::Worn{0, 3, 4, 0, 0}));
    EXPECT_FALSE(g[character::gear::LEFT]);  // below 634 counts as absent
    EXPECT_EQ(g[character::gear::BOOTS], (character::gear::Worn{11, 0, 9, 0, 0}));
    EXPECT_EQ(m.anim.action, 1u);
    EXPECT_EQ(m.link_bones(), (std::pair<std::size_t, std::size_t>{33, 42}));
    // The row and the actor here are temporaries that live until the end of the whole expression,
    // long enough for the call even if the actor refers to its row.
    EXPECT_EQ(Monster(row(1, 447), 1, 1, nullptr).link_bones(),
              (std::pair<std::size_t, std::size_t>{55, 70}));
    EXPECT_EQ(Monster(row(1, 473), 1, 1, nullptr).link_bones(),
              (std::pair<std::size_t, std::size_t>{33, 42}));
}

TEST(MonsterActor, DeathSoundsBySlotMapAndModel) {
    constexpr std::pair<std::uint16_t, std::string_view> none[]{{0, ""}};
    const monster::SoundRow sounds[]{{0, 403, std::span(none).first(0),
                                      {0, 1, 2, 3, 4, -1, -1, -1, -1, -1}}};
    const monster::Content rows{{}, {}, {}, {}, sounds, "", ""};
    struct Case {
        MonsterClass cls;
        std::uint8_t map;
        std::vector<std::uint16_t> want;
    };
    MonsterClass second_bank = row(3, 403);
    second_bank.variant = 9;
    // Slot 4 is the death sound and gives clip 214. Variant 9 shifts the same slot by five to 219,
    // and model 404, which has no row, stays silent.
    for (const Case& c : {Case{row(3, 403), 0, {214}}, Case{second_bank, 0, {219}},
                          Case{row(3, 404), 0, {}}}) {
        World w;
        w.model(c.cls.model);
        Monster m(c.cls, 10, 10, &w.ground, rows);
        m.settle(w.players, c.map);
        m.dying = 14;
        w.tick(m);
        EXPECT_EQ(m.sounds, c.want) << c.cls.model << " " << c.cls.variant;
    }
    World w;  // any death on the angel maps
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground, rows);
    m.settle(w.players, 20);
    m.dying = 14;
    w.tick(m);
    // Exactly one sound is expected, so the map's death clip replaces the class's 214 and does not
    // join it.
    ASSERT_EQ(m.sounds.size(), 1u);
    EXPECT_TRUE(m.sounds[0] == 94 || m.sounds[0] == 95);
}

TEST(MonsterActor, TheVanishingModelsAreGoneInTheirDeathMotion) {
    World w;
    const MonsterClass cls = row(80, 463);
    Monster m(cls, 10, 10, &w.ground);
    m.dying = 14;
    w.tick(m);
    EXPECT_TRUE(m.gone);
    EXPECT_EQ(m.sounds, (std::vector<std::uint16_t>{135}));
}

TEST(MonsterActor, AttackGroupsOfTheNumberedClasses) {
    // Every case starts in action 7 with swings 1, where the counting rule would give 4.
    const std::uint8_t skills[]{0, 1, 17, 55, 200, 201, 202, 65};
    // Position k in want belongs to skills[k]. For number 149, skill 1 gives action 4, skill 17
    // gives 3 and the remaining six give 7, which is also the action the actor starts in.
    struct Group {
        std::vector<std::uint16_t> numbers;
        std::array<std::uint32_t, 8> want;  // by `skills`
    };
    const Group groups[]{
        {{145, 175, 183, 191, 261, 269}, {3, 4, 4, 4, 4, 4, 4, 3}},
        {{147, 148, 177, 178, 185, 186, 193, 194, 263, 264, 271, 272}, {3, 3, 4, 3, 3, 3, 3, 3}},
        {{149, 179, 187, 195, 265, 273}, {7, 4, 3, 7, 7, 7, 7, 7}},
        // The rest of the range, and the numbers around it, count swings.
        {{144, 146, 150, 162, 176, 262, 270, 276}, {4, 4, 4, 4, 4, 4, 4, 4}},
    };
    World w;
    for (const Group& g : groups)
        for (const std::uint16_t n : g.numbers)
            for (std::size_t k = 0; k < std::size(skills); ++k) {
                const MonsterClass cls = row(n, 403);
                Monster m(cls, 10, 10, &w.ground, SILENT);
                m.anim.action = 7;
                m.swings = 1;
                m.skill = skills[k];
                const std::uint32_t rng = w.rng;
                m.attack(w.players, w.rng);
                EXPECT_EQ(m.anim.action, g.want[k]) << n << " skill " << int(skills[k]);
                // The swing is counted even in the groups whose motion does not depend on it.
                EXPECT_EQ(m.swings, 2);
                EXPECT_EQ(w.rng, rng) << n;  // these groups draw nothing
            }

    // The last group takes 3 or 4 by bit 16 of one fresh draw, whatever the skill.
    std::set<std::uint32_t> seen;
    std::uint32_t seed = 1;
    for (const std::uint16_t n : {160, 161, 180, 181, 188, 189, 196, 197, 266, 267, 274, 275}) {
        const MonsterClass cls = row(n, 403);
        Monster m(cls, 10, 10, &w.ground, SILENT);
        m.anim.action = 7;
        m.skill = 17;
        // Each number gets a fresh seed, so the loop meets both outcomes. The first is 1 * 7919 +
        // 17 = 7936; its next state, 1700938179, has bit 16 clear, so number 160 takes action 3.
        w.rng = seed = seed * 7919u + 17u;
        m.attack(w.players, w.rng);
        EXPECT_EQ(m.anim.action, bit16(next(seed)) ? 4u : 3u) << n;
        EXPECT_EQ(w.rng, next(seed)) << n;
        seen.insert(m.anim.action);
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{3, 4}));

    // Monsters 304, 305 and 309 take action 3 on maps 33 and 54, and count elsewhere.
    struct OnMap {
        std::uint16_t number;
        std::uint8_t map;
        std::uint32_t want;
    };
    // The last two rows are the counter-examples: 304 away from those maps, and 306 on map 33.
    // With one swing made they get the counted motion, 4.
    for (const OnMap& c : {OnMap{304, 33, 3}, OnMap{305, 54, 3}, OnMap{309, 33, 3},
                           OnMap{304, 0, 4}, OnMap{306, 33, 4}}) {
        const MonsterClass cls = row(c.number, 403);
        Monster m(cls, 10, 10, &w.ground, SILENT);
        m.settle(w.players, c.map);
        m.swings = 1;
        m.attack(w.players, w.rng);
        EXPECT_EQ(m.anim.action, c.want) << c.number << " map " << int(c.map);
    }
}

TEST(MonsterActor, TheGateThrowsSparksWhenHit) {
    testkit::FakeTextures textures;
    auto fx = effects::Effects::load(textures, 0);
    // Recording must be on before the hit, since the sparks are read back from the recorded calls.
    fx.recording.on = true;
    const MonsterClass gate_cls = row(90, 464);
    Monster gate(gate_cls, 10, 20, nullptr, SILENT);
    gate.walker.position.z = 30.0f;
    gate.walker.facing = 40.0f;
    gate.light = {0.25f, 0.5f, 0.75f};
    const glm::vec3 at = gate.walker.position;

    // A seed whose first draw lets the first spark through: its place is exact.
    const std::uint32_t seed = seed_where([](std::uint32_t s) { return !bit16(s); });
    std::uint32_t rng = seed;
    gate.gate_hit(rng, fx, 700.0f);
    const auto sparks = fx.recording.of<effects::recording::Particle>();
    ASSERT_GE(sparks.size(), 1u);
    ASSERT_LE(sparks.size(), 5u);
    // A spark that goes ahead uses three draws in this order: whether it appears, its sideways
    // offset, its height. Seed 3 gives an offset of 28 - 64 = -36 and a height of 200 + 44 = 244,
    // so the first spark is at (1014, 2050, 274).
    const std::uint32_t s1 = next(seed), s2 = next(s1), s3 = next(s2);
    const float dx = static_cast<float>((s2 >> 16) & 0x7F) - 64.0f;
    const float dz = 200.0f + static_cast<float>(((s3 >> 16) & 0x7FFF) % 50);
    EXPECT_EQ(sparks[0].position, glm::vec3(at.x + dx, at.y, at.z + dz));
    for (const auto& p : sparks) {
        EXPECT_EQ(p.type, 2028u);
        EXPECT_GE(p.position.x, at.x - 64.0f);
        EXPECT_LE(p.position.x, at.x + 63.0f);
        EXPECT_EQ(p.position.y, at.y);
        EXPECT_GE(p.position.z, at.z + 200.0f);
        EXPECT_LE(p.position.z, at.z + 249.0f);
        EXPECT_EQ(p.angles, glm::vec3(0.0f, 0.0f, 40.0f));
        EXPECT_EQ(p.colour, gate.light);
        EXPECT_EQ(p.kind, 0u);
        EXPECT_EQ(p.clock, 700.0f);
        EXPECT_EQ(p.scale, 1.0f);
    }
    EXPECT_EQ(gate.sounds, (std::vector<std::uint16_t>{134}));

    // A seed whose every draw has bit 16 set makes no spark but still sounds.
    fx.recording.calls.clear();
    gate.sounds.clear();
    // There are five tries, and a refused one costs a single draw. The search therefore looks for
    // five states in a row with bit 16 set, and the random state must end exactly five steps on.
    std::uint32_t all_set = 1;
    for (;; ++all_set) {
        std::uint32_t s = all_set;
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i)
            ok = bit16(s = next(s));
        if (ok)
            break;
    }
    rng = all_set;
    gate.gate_hit(rng, fx, 700.0f);
    EXPECT_TRUE(fx.recording.calls.empty());
    EXPECT_EQ(rng, next(next(next(next(next(all_set))))));
    EXPECT_EQ(gate.sounds, (std::vector<std::uint16_t>{134}));

    // Any other model: nothing at all.
    const MonsterClass other_cls = row(91, 463);
    Monster other(other_cls, 10, 20, nullptr, SILENT);
    rng = seed;
    other.gate_hit(rng, fx, 700.0f);
    EXPECT_TRUE(fx.recording.calls.empty());
    EXPECT_TRUE(other.sounds.empty());
    EXPECT_EQ(rng, seed);
}

TEST(MonsterActor, NpcsChooseTheirIdleMotionByTheDraw) {
    struct Case {
        std::uint16_t model;
        std::uint32_t seed;
        std::uint32_t want;
        int draws;
    };
    // Bits 18 and 19 must both be set, a chance of 1 in 4, before models 547 and 548 make a second
    // draw, whose bit 16 then picks idle 1 or 2. Models 560 and 402 use bit 16 of the first draw
    // directly, so the same seed `zero` gives them 1 but gives 547 a 0.
    const auto both_high = [](std::uint32_t s) { return (s & 0xC0000u) == 0xC0000u; };
    const std::uint32_t two =
        seed_where([&](std::uint32_t s) { return both_high(s) && bit16(next(s)); });
    const std::uint32_t one =
        seed_where([&](std::uint32_t s) { return both_high(s) && !bit16(next(s)); });
    const std::uint32_t zero =
        seed_where([&](std::uint32_t s) { return !both_high(s) && bit16(s); });
    const std::uint32_t low = seed_where([](std::uint32_t s) { return !bit16(s); });
    // For models 547 and 548 bit 16 alone gives no idle motion but 0.
    const Case cases[]{
        {547, two, 2, 2},  {547, one, 1, 2}, {548, two, 2, 2}, {547, zero, 0, 1},
        {560, zero, 1, 1}, {560, low, 0, 1}, {402, zero, 1, 1},
    };
    for (const Case& c : cases) {
        World w;
        w.model(c.model);
        const MonsterClass cls = row(1, c.model);
        Monster m(cls, 10, 10, &w.ground, SILENT);
        m.anim.action = 3;  // its motion ends this tick
        m.anim.frame = 9.99f;
        w.rng = c.seed;
        w.tick(m);
        EXPECT_EQ(m.anim.action, c.want) << c.model << " seed " << c.seed;
        EXPECT_EQ(w.rng, c.draws == 1 ? next(c.seed) : next(next(c.seed))) << c.model;
    }
    // A monster's ended attack goes back to standing without a draw.
    World w;
    w.model(410);
    const MonsterClass cls = row(1, 410);
    Monster m(cls, 10, 10, &w.ground, SILENT);
    m.anim.action = 3;
    m.anim.frame = 9.99f;
    const std::uint32_t rng = w.rng;
    w.tick(m);
    EXPECT_EQ(m.anim.action, 0u);
    EXPECT_EQ(w.rng, rng);
}

TEST(MonsterActor, StandingAndWalkingMonstersCryNowAndThen) {
    // Standing: one draw; on 1 in 16 (bits 16..19 clear) a second picks idle a or b.
    const auto quiet = [](std::uint32_t s) { return (s & 0xF0000u) == 0; };
    struct Case {
        std::uint32_t seed;
        std::vector<std::uint16_t> want;
        std::uint32_t after;
    };
    const std::uint32_t b = seed_where([&](std::uint32_t s) { return quiet(s) && bit16(next(s)); });
    const std::uint32_t a =
        seed_where([&](std::uint32_t s) { return quiet(s) && !bit16(next(s)); });
    const std::uint32_t none = seed_where([&](std::uint32_t s) { return !quiet(s); });
    World w;
    const MonsterClass cls = row(3, 403);
    for (const Case& c : {Case{b, {211}, next(next(b))}, Case{a, {210}, next(next(a))},
                          Case{none, {}, next(none)}}) {
        Monster m(cls, 10, 10, &w.ground, VOICED);
        m.anim.action = 3;
        w.rng = c.seed;
        m.stand(w.rng);
        EXPECT_EQ(m.anim.action, 0u);
        EXPECT_EQ(m.sounds, c.want) << c.seed;
        EXPECT_EQ(w.rng, c.after);
    }

    // Walking: the same cry, tick by tick; model 430 rumbles every walking tick instead.
    MonsterClass slow = cls;
    slow.walk_speed = 3.0f;  // 300 ticks stay within the 15 cells
    Monster walker(slow, 10, 10, &w.ground, VOICED);
    const MonsterClass rumbler_cls = row(4, 430);
    Monster rumbler(rumbler_cls, 10, 10, &w.ground, VOICED);
    for (Monster* m : {&walker, &rumbler}) {
        for (int x = 10; x < 25; ++x)
            m->walker.path.push_back({static_cast<std::uint8_t>(x), 10});
        m->walker.walking = true;
    }
    // The test's own copy starts from the same value and repeats the expected draws: one a tick,
    // and a second when a cry is due. Comparing the two each tick catches an extra or missing draw
    // where it happens.
    std::uint32_t s = w.rng = 99;
    int cries = 0;
    for (int i = 0; i < 300; ++i) {
        walker.sounds.clear();
        w.tick(walker);
        ASSERT_TRUE(walker.walker.walking) << i;
        std::vector<std::uint16_t> want;
        if (quiet(s = next(s))) {
            s = next(s);
            want.push_back(bit16(s) ? 211 : 210);
            ++cries;
        }
        EXPECT_EQ(walker.sounds, want) << "tick " << i;
        EXPECT_EQ(w.rng, s);
    }
    // About 300 / 16, or 19, cries are expected. The bound makes sure the loop has really met
    // some.
    EXPECT_GT(cries, 5);
    const std::uint32_t before = w.rng;
    for (int i = 0; i < 5; ++i)
        w.tick(rumbler);
    // The sound list is not cleared between these ticks, so five ticks leave five entries.
    EXPECT_EQ(rumbler.sounds, (std::vector<std::uint16_t>(5, 124)));
    EXPECT_EQ(w.rng, before);
}

TEST(MonsterActor, NpcAmbience) {
    // Model 547 hums on every tick it stands between frames 5 and 10 of action 0.
    {
        World w;
        w.model(547);
        // At half a frame a tick, tick 10 reaches frame 5.0 and tick 19 frame 9.5; tick 20 passes
        // the end of the ten keys. The window thus includes 5 and excludes 10.
        w.models.models.at(547)->play[0].speed = 0.5f;
        const MonsterClass cls = row(1, 547);
        Monster m(cls, 10, 10, &w.ground, SILENT);
        for (int tick = 1; tick <= 20; ++tick) {
            m.sounds.clear();
            w.tick(m);
            const bool window = tick >= 10 && tick <= 19;  // frames 5.0 .. 9.5
            EXPECT_EQ(m.sounds,
                      window ? std::vector<std::uint16_t>{160} : std::vector<std::uint16_t>{})
                << "tick " << tick << " frame " << m.anim.frame;
        }
    }
    // Models 552 and 557 draw once a tick: 160 on 1 in 256, 161 on 1 in 64.
    struct Case {
        std::uint16_t model;
        std::uint32_t mask;
        std::uint16_t clip;
    };
    // The masks cover eight and six bits, so 3000 ticks should give about 12 and 47 sounds,
    // comfortably above the lower bound checked at the end.
    for (const Case& c : {Case{552, 0xFF0000u, 160}, Case{557, 0x3F0000u, 161}}) {
        World w;
        const MonsterClass cls = row(1, c.model);
        Monster m(cls, 10, 10, &w.ground, SILENT);
        std::uint32_t s = w.rng;
        int heard = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            m.sounds.clear();
            w.tick(m);
            s = next(s);
            const bool want = (s & c.mask) == 0;
            heard += want;
            EXPECT_EQ(m.sounds,
                      want ? std::vector<std::uint16_t>{c.clip} : std::vector<std::uint16_t>{})
                << c.model << " tick " << tick;
            ASSERT_EQ(w.rng, s);
        }
        EXPECT_GT(heard, 3) << c.model;
    }
}

TEST(MonsterActor, TheGlowingModelsLightTheGround) {
    struct Case {
        MonsterClass cls;
        std::optional<glm::vec3> light;
    };
    // The light depends on model and kind together: 503 with kind 1 stays dark, as do the
    // neighbouring models 502 and 505.
    World w;
    for (const Case& c :
         {Case{row(1, 503), glm::vec3(0.7f, 0.1f, 0.1f)},
          Case{row(1, 504), glm::vec3(0.0f, 0.0f, 0.7f)},
          Case{row(1, 508), glm::vec3(1.0f, 0.0f, 0.0f)}, Case{row(1, 505), std::nullopt},
          Case{row(1, 502), std::nullopt}, Case{row(1, 503, 1), std::nullopt}}) {
        Monster m(c.cls, 10, 10, &w.ground, SILENT);
        const auto t = w.tick(m);
        EXPECT_EQ(t.light_on, c.light ? 1u : 0u) << c.cls.model << " kind " << c.cls.kind;
        if (c.light) {
            EXPECT_EQ(t.light_colour, *c.light) << c.cls.model;
        }
    }
}

TEST(MonsterActor, SettlingOnAMap) {
    struct Case {
        std::uint16_t number;
        std::uint8_t map;
        float scale;
        std::array<std::uint8_t, 2> levels;
    };
    // The class has scale 1.6 and weapon levels (3, 5).
    const Case cases[]{
        {34, 9, 1.0f, {3, 5}},   {34, 8, 1.6f, {3, 5}},   {35, 9, 1.6f, {3, 5}},
        {88, 8, 1.6f, {8, 5}},   {94, 12, 1.6f, {8, 5}},  {111, 10, 1.6f, {8, 5}},
        {117, 7, 1.6f, {0, 5}},  {123, 13, 1.6f, {0, 5}}, {129, 0, 1.6f, {0, 5}},
        {142, 11, 1.6f, {8, 5}}, {89, 8, 1.6f, {3, 5}},
    };
    World w;
    for (const Case& c : cases) {
        MonsterClass cls = row(c.number, 403);
        cls.scale = 1.6f;
        cls.weapon_levels = {3, 5};
        Monster m(cls, 10, 10, &w.ground, SILENT);
        m.settle(w.players, c.map);
        EXPECT_EQ(m.map, c.map);
        EXPECT_EQ(m.scale, c.scale) << c.number << " map " << int(c.map);
        EXPECT_EQ(m.weapon_levels, c.levels) << c.number << " map " << int(c.map);
        EXPECT_EQ(m.stand_action, 0u);
        EXPECT_EQ(m.walk_action, 2u);
    }
    // A figure with a sword stands and walks as a swordsman does, and swims on maps 7, 24 to
    // 29 and 36.
    MonsterClass figure = row(200, 0, 2);
    figure.weapons = {634, std::nullopt};
    struct Figure {
        std::uint8_t map;
        std::uint32_t stand, walk;
    };
    // Both ends of the range 24 to 29 are here, along with 30 and 8, which lie just past a
    // swimming map and must give the dry-land motions.
    for (const Figure& c : {Figure{0, 3, 15}, Figure{8, 3, 15}, Figure{7, 9, 21}, Figure{24, 9, 21},
                            Figure{29, 9, 21}, Figure{36, 9, 21}, Figure{30, 3, 15}}) {
        Monster m(figure, 10, 10, &w.ground, SILENT);
        EXPECT_EQ(m.anim.action, 1u);
        // A frame other than 0, so the reset is visible. The prior action is set to the new stance
        // as well, which leaves no trace of action 1 to blend from.
        m.anim.frame = 4.0f;
        m.settle(w.players, c.map);
        EXPECT_EQ(m.stand_action, c.stand) << int(c.map);
        EXPECT_EQ(m.walk_action, c.walk) << int(c.map);
        EXPECT_EQ(m.anim.action, c.stand);
        EXPECT_EQ(m.anim.prior_action, c.stand);
        EXPECT_EQ(m.anim.frame, 0.0f);
    }
}

TEST(MonsterActor, TheDeadSinkAndFadeOut) {
    World w;
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &w.ground, SILENT);
    m.walker.path = {{10, 10}, {11, 10}};
    m.walker.walking = true;  // the dead do not walk on
    m.dying = 1;
    int tick = 0;
    while (!m.gone && tick < 200) {
        w.tick(m);
        ++tick;
        EXPECT_EQ(glm::vec2(m.walker.position), glm::vec2(1050.0f, 1050.0f));
        // The timer grows by 0.02 a tick; in single precision it first reaches 1 on tick 51.
        const float sunk = tick <= 50 ? 0.0f : 0.4f * static_cast<float>(std::min(tick, 99) - 50);
        EXPECT_NEAR(m.walker.position.z, -sunk, 1e-3f) << "tick " << tick;
        if (tick == 75) {  // 2 - 1.5, then one step of 0.05 back towards the class's opacity
            EXPECT_NEAR(m.alpha, 0.55f, 1e-3f);
        }
    }
    EXPECT_EQ(tick, 100);
    EXPECT_NEAR(m.death_time, 2.0f, 1e-4f);
}
