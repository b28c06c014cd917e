// The pointer block's actions on a small world of a hero, monsters and an open terrain, with a
// recording session: walks, closing in and attacking, casts, seats, NPC talk and the walk grid.

#include "scenes/world/actions.hpp"
#include "scenes/world/attack_rules.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn_3d;
using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::actions;

using namespace pointer_fixture;

// Checks the pointer actions by what they leave behind: the text lines collected by the session,
// and the hero, aim, sounds, notices and click counters of a Field. The World handed to an action
// refers to the Field's data, so a later change to the Field is seen by the next call. An attack
// either goes out at once or starts a walk and leaves an order, which carry_out_orders later sends
// or drops. Positions use 100 units per cell, so cell (11, 10) is centred on 1150, 1050.
TEST(Actions, WalkPathAsksForTheStepsAndStartsTheHero) {
    Field f;
    f.hero.emplace(0, 130, 120, 1, 0, nullptr);
    auto w = f.world();
    const std::vector<Cell> path{{130, 120}, {130, 119}, {131, 118}, {132, 118}};
    walk_path(w, path, &f.session);
    // The request names the start cell and then one direction per step: (0, -1) is 1, (1, -1) is 2
    // and (1, 0) is 3, so four cells give three numbers.
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"walk 130,120 1 2 3"}));
    EXPECT_EQ(f.click_delay, 16u);
    EXPECT_TRUE(f.hero->walking());
    EXPECT_EQ(f.hero->walker.path, path);
    // A path of one cell asks for nothing.
    f.session.sent.clear();
    walk_path(w, std::span(path).first(1), &f.session);
    EXPECT_TRUE(f.session.sent.empty());
}

TEST(Actions, AMonsterOutOfReachIsWalkedToThenAttacked) {
    Field f;
    f.put(7, f.plain, 12, 10);  // 2.0 cells away; bare hands reach 1.8
    auto w = f.world();
    attack_pointed(w, f.orders, f.me(), 7, &f.session);
    ASSERT_EQ(f.session.sent.size(), 1u);
    // Searching backwards from position 0 makes this a prefix test. Only the start cell is pinned,
    // as the steps are the path finder's choice.
    EXPECT_EQ(f.session.sent[0].rfind("walk 10,10", 0), 0u) << f.session.sent[0];
    EXPECT_EQ(f.orders.attack, 7);
    EXPECT_EQ(f.engagement, 0);
    // Arrived one cell short: the order goes out when the hero stands.
    f.hero->walker.walking = false;
    // No walk is simulated here, so position and cell are set by hand and must agree. The hero now
    // stands 1.0 cell from the monster, within the 1.8 of bare hands.
    f.hero->walker.position = {1150.0f, 1050.0f, 0.0f};
    f.hero->walker.cell = {11, 10};
    f.session.sent.clear();
    carry_out_orders(w, f.orders, f.me(), skills::SkillTable{}, &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"attack 7"}));
    // The order is used up by the attack; if it stayed, the next call could send the same attack
    // again.
    EXPECT_FALSE(f.orders.attack);
    EXPECT_EQ(f.aim(), attack_rules::actor_aim(7));
    // The monster lies straight along +x from the hero, which is a facing of 90 degrees.
    EXPECT_FLOAT_EQ(f.hero->walker.facing, 90.0f);
    EXPECT_EQ(f.click_ticks, f.click_delay);
}

TEST(Actions, AnOrderForAMonsterThatMovedAwayIsDropped) {
    Field f;
    f.put(7, f.plain, 12, 10);
    auto w = f.world();
    f.orders.attack = 7;
    // The monster is now 10 cells from the hero at (10, 10). The pending order must not start a
    // second walk after it: nothing is sent and the order is cleared.
    f.monsters.at(7).walker.position = {2050.0f, 1050.0f, 0.0f};
    carry_out_orders(w, f.orders, f.me(), skills::SkillTable{}, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    EXPECT_FALSE(f.orders.attack);
}

TEST(Actions, AWallOnTheLineOrTheSafeZoneStopsTheAttack) {
    Field f;
    f.put(7, f.plain, 12, 10);
    // Attributes are stored row by row, y * 256 + x, so this is cell (11, 10), between the hero in
    // column 10 and the monster in column 12.
    f.terrain.attributes[10 * 256 + 11] = 4;  // a wall between
    auto w = f.world();
    attack_pointed(w, f.orders, f.me(), 7, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    EXPECT_FALSE(f.orders.attack);
    EXPECT_FALSE(f.hero->walking());

    // Here the monster is one cell away, within reach, so only the flag under the hero can hold
    // the attack back.
    Field g;
    g.put(8, g.plain, 11, 10);
    g.terrain.attributes[10 * 256 + 10] = terrain::SAFE_ZONE;
    auto v = g.world();
    attack_pointed(v, g.orders, g.me(), 8, &g.session);
    EXPECT_TRUE(g.session.sent.empty());
    EXPECT_FALSE(points_at_attackable(v, select::Target{0, 8}));
    // Clearing the flag is enough to make the same target attackable through the same World, which
    // shows that the zone was the only obstacle.
    g.terrain.attributes[10 * 256 + 10] = 0;
    EXPECT_EQ(points_at_attackable(v, select::Target{0, 8}), 8);
    g.put(9, g.guard, 11, 11);
    EXPECT_FALSE(points_at_attackable(v, select::Target{0, 9}));
    // The first number of a target is its kind: 0 is a monster and 1 a player. Id 8 was accepted
    // as a monster just above, so the id alone must not decide.
    EXPECT_FALSE(points_at_attackable(v, select::Target{1, 8}));
}

// The scene's own safe-zone check shares this one: the hero's cell must lie inside the
// attribute grid, so a short grid reads as outside the safe zone.
TEST(Actions, SafeZoneNeedsTheHerosCellInsideTheGrid) {
    Field f;
    f.terrain.attributes[10 * 256 + 10] = terrain::SAFE_ZONE;
    EXPECT_TRUE(hero_in_safe_zone(f.hero, &f.terrain));
    EXPECT_FALSE(hero_in_safe_zone(f.hero, nullptr));
    // Ten rows remain, indices 0 to 2559, while the hero's cell is at 10 * 256 + 10 = 2570. The
    // lookup has to check the size before it reads.
    f.terrain.attributes.resize(10 * 256);
    EXPECT_FALSE(hero_in_safe_zone(f.hero, &f.terrain));
    f.hero.reset();
    EXPECT_FALSE(hero_in_safe_zone(f.hero, &f.terrain));
}

TEST(Actions, CastAtMonsterChecksManaAndRange) {
    Field f;
    f.put(7, f.plain, 13, 10);  // 3 cells away
    // Records are 60 bytes long and placed by skill number, so eight of them cover skills 0 to 7.
    // Fields left at zero cost no mana.
    std::vector<std::uint8_t> bytes(60 * 8, 0);
    bytes[60 * 1 + 34] = 5;  // skill 1 costs 5 mana and reaches 4 cells
    bytes[60 * 1 + 38] = 4;
    const skills::SkillTable table(bytes);
    auto w = f.world();
    // With 4 mana against a cost of 5 nothing is sent; the next call has exactly 5, which is
    // enough.
    cast_at_monster(w, 7, 1, 4, table, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    cast_at_monster(w, 7, 1, 5, table, &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"cast 1 at 7"}));
    EXPECT_EQ(f.aim(), attack_rules::actor_aim(7));
    // Skill 5 lands on a place: cast toward the monster's cell.
    bytes[60 * 5 + 38] = 4;
    const skills::SkillTable table5(bytes);
    f.session.sent.clear();
    cast_at_monster(w, 7, 5, 50, table5, &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"cast 5 toward 13,10"}));
    // The place aim packs 1, x, y and the turn from the lowest byte up: 13 is 0x0D, 10 is 0x0A and
    // 90 degrees is 0x40, giving 0x400A0D01.
    EXPECT_EQ(f.aim(), attack_rules::place_aim(13, 10, 90.0f));
    // Out of range.
    f.session.sent.clear();
    bytes[60 * 1 + 38] = 2;
    // Mana is plentiful here, so the refusal comes from the range alone: 3 cells against 2.
    cast_at_monster(w, 7, 1, 50, skills::SkillTable(bytes), &f.session);
    EXPECT_TRUE(f.session.sent.empty());
}

TEST(Actions, SeatsLeanSitAndStand) {
    Field f;
    auto w0 = f.world(0);
    take_seat(w0, pointer::seat_of(133, {1150.0f, 1050.0f, 0.0f}, 90.0f), &f.session);
    // The direction follows the seat's angle in steps of 45 degrees counted from 1: 90 / 45 + 1 =
    // 3, and the angle 0 used below gives 1.
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"settle 11,10 pose 1 dir 3"}));
    EXPECT_EQ(f.hero->anim.action, 205u);
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{30}));

    Field g;
    g.hero->gear.slots[character::gear::PET] = character::gear::Worn{13, 2, 0, 0, 0};
    auto w = g.world(0);
    take_seat(w, pointer::seat_of(6, {1050.0f, 1150.0f, 0.0f}, 0.0f), &g.session);
    EXPECT_EQ(g.session.sent, (std::vector<std::string>{"settle 10,11 pose 255 dir 1"}));
    // With this pet worn on map 0 the settle request still goes out, but the sound is left out and
    // action 199 must not start.
    EXPECT_TRUE(g.sounds.empty());
    EXPECT_NE(g.hero->anim.action, 199u);

    Field h;
    auto w5 = h.world(5);
    take_seat(w5, pointer::seat_of(6, {1050.0f, 1150.0f, 0.0f}, 0.0f), &h.session);
    EXPECT_EQ(h.session.sent, (std::vector<std::string>{"settle 10,11 pose 255 dir 1"}));
    EXPECT_EQ(h.sounds, (std::vector<std::uint16_t>{30}));
}

TEST(Actions, TalkingToTheKilnNeedsLevelTen) {
    Field f;
    f.put(40, f.kiln, 11, 11);
    auto w = f.world();
    talk_to_npc(w, 40, 9, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    ASSERT_EQ(f.notices.size(), 1u);
    // The notice carries the required level, 10, as its argument, not the hero's level of 9.
    EXPECT_EQ(f.notices[0], (std::pair<std::uint16_t, std::vector<std::uint64_t>>{663, {10}}));
    talk_to_npc(w, 40, 10, &f.session);
    EXPECT_EQ(f.session.sent,
              (std::vector<std::string>{
                  "talk " + std::to_string(static_cast<int>(pointer::Talk::OpenChaos)) + " 40"}));
    talk_to_npc(w, 41, 10, &f.session);  // gone: nothing
    EXPECT_EQ(f.session.sent.size(), 1u);
}

TEST(Actions, WalkGridMarksLivingActors) {
    Field f;
    f.terrain.attributes[5] = 2 | 1;
    f.put(7, f.plain, 12, 10);
    f.put(8, f.guard, 13, 10);
    f.put(9, f.plain, 14, 10);
    f.monsters.at(9).dying = 1;
    auto w = f.world();
    refresh_walk_grid(w);
    ASSERT_EQ(f.grid.size(), 65536u);
    // The terrain's own 2 is stripped, leaving 3 & 1 = 1, because in the walk grid 2 stands for a
    // living actor.
    EXPECT_EQ(f.grid[5], 1);
    EXPECT_EQ(f.grid[10 * 256 + 10], 2);  // the hero
    EXPECT_EQ(f.grid[10 * 256 + 12], 2);
    EXPECT_EQ(f.grid[10 * 256 + 13], 0);  // guards do not block
    // A dying monster no longer holds its cell, so the hero can path through it.
    EXPECT_EQ(f.grid[10 * 256 + 14], 0);
    f.terrain.attributes.clear();
    // This World has a null terrain but shares f.grid. The refresh must empty the grid rather than
    // leave the old marks for the path finder.
    auto none =
        World{f.hero,        f.characters, f.monsters, nullptr,       f.models,  f.speeds,
              f.finder,      f.grid,       f.rng,      f.sounds,      f.notices, f.click_delay,
              f.click_ticks, f.engagement, f.casts,    f.teleport_at, 0,         f.interface};
    refresh_walk_grid(none);
    EXPECT_TRUE(f.grid.empty());
}
