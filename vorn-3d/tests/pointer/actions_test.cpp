// The pointer block's actions on a small world of a hero, monsters and an open terrain, with a
// recording session: walks, closing in and attacking, casts, seats, NPC talk and the walk grid.

#include "scenes/world/actions.hpp"
#include "scenes/world/attack_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn_3d;
using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::actions;

namespace {

// Every request as one line of text, in order.
struct Recorder final : Requests {
    std::vector<std::string> sent;
    void log(std::string s) { sent.push_back(std::move(s)); }
    void walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                    std::uint64_t) override {
        std::string s = "walk " + std::to_string(x) + "," + std::to_string(y);
        for (auto d : steps)
            s += " " + std::to_string(d);
        log(s);
    }
    void turn(std::uint8_t d) override { log("turn " + std::to_string(d)); }
    void settle(std::optional<Cell> c, std::uint8_t pose, std::uint8_t dir) override {
        log("settle " + (c ? std::to_string(c->first) + "," + std::to_string(c->second) : "-") +
            " pose " + std::to_string(pose) + " dir " + std::to_string(dir));
    }
    void enter_gate(std::uint8_t g) override { log("gate " + std::to_string(g)); }
    void attack(std::uint16_t id) override { log("attack " + std::to_string(id)); }
    void cast(std::uint8_t s, std::uint16_t id) override {
        log("cast " + std::to_string(s) + " at " + std::to_string(id));
    }
    void cast_toward(std::uint8_t s, std::uint8_t x, std::uint8_t y) override {
        log("cast " + std::to_string(s) + " toward " + std::to_string(x) + "," + std::to_string(y));
    }
    void cast_area(std::uint8_t s) override { log("area " + std::to_string(s)); }
    void buff(std::uint8_t s, std::uint16_t id) override {
        log("buff " + std::to_string(s) + " " + std::to_string(id));
    }
    void summon(std::uint8_t s) override { log("summon " + std::to_string(s)); }
    void teleport(std::uint8_t x, std::uint8_t y) override {
        log("teleport " + std::to_string(x) + "," + std::to_string(y));
    }
    void charge_nova() override { log("charge"); }
    void raven_stance(std::uint8_t s, std::optional<std::uint16_t>) override {
        log("raven " + std::to_string(s));
    }
    void pick_up(std::uint16_t id) override { log("pick " + std::to_string(id)); }
    void talk(pointer::Talk kind, std::uint16_t id) override {
        log("talk " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(id));
    }
};

monster::MonsterClass make_class(std::uint16_t number) {
    monster::MonsterClass c;
    c.number = number;
    return c;
}

// A hero on an open map with room for monsters; cell (x, y) centres are (x + 0.5)·100.
struct Field {
    std::optional<character::Character> hero;
    std::map<std::uint16_t, character::Character> characters;
    std::map<std::uint16_t, monster::Monster> monsters;
    terrain::Terrain terrain;
    character::PlayerModels models;
    path::PathFinder finder;
    std::vector<std::uint16_t> grid;
    std::uint32_t rng = 1;
    std::vector<std::uint16_t> sounds;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint64_t>>> notices;
    std::uint32_t click_delay = 6;
    std::uint32_t click_ticks = 0;
    std::uint8_t engagement = 2;
    std::optional<std::uint32_t> aim;
    Recorder session;
    Orders orders;
    monster::MonsterClass plain = make_class(5);
    monster::MonsterClass guard = make_class(105);
    monster::MonsterClass kiln = make_class(238);

    Field() {
        terrain.attributes.assign(256 * 256, 0);
        terrain.heights.assign(256 * 256, 0.0f);
        terrain.layer1.assign(256 * 256, 0);
        hero.emplace(0, 10, 10, 1, 0, nullptr);
    }
    World world(std::uint8_t map = 0) {
        return World{hero,  characters, monsters,    &terrain,     models, finder, grid,
                     rng,   sounds,     notices,     click_delay,  click_ticks, engagement,
                     aim,   map};
    }
    void put(std::uint16_t id, const monster::MonsterClass& c, std::uint8_t x, std::uint8_t y) {
        monsters.emplace(id, monster::Monster(c, x, y, nullptr));
    }
    Me me() const { return Me{false, hero->walker.cell, 10, 100}; }
};

}  // namespace

TEST(Actions, WalkPathAsksForTheStepsAndStartsTheHero) {
    Field f;
    f.hero.emplace(0, 130, 120, 1, 0, nullptr);
    auto w = f.world();
    const std::vector<Cell> path{{130, 120}, {130, 119}, {131, 118}, {132, 118}};
    walk_path(w, path, &f.session);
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
    EXPECT_EQ(f.session.sent[0].rfind("walk 10,10", 0), 0u) << f.session.sent[0];
    EXPECT_EQ(f.orders.attack, 7);
    EXPECT_EQ(f.engagement, 0);
    // Arrived one cell short: the order goes out when the hero stands.
    f.hero->walker.walking = false;
    f.hero->walker.position = {1150.0f, 1050.0f, 0.0f};
    f.hero->walker.cell = {11, 10};
    f.session.sent.clear();
    EXPECT_FALSE(carry_out_orders(w, f.orders, f.me(), skills::SkillTable{}, &f.session));
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"attack 7"}));
    EXPECT_FALSE(f.orders.attack);
    EXPECT_EQ(f.aim, attack_rules::actor_aim(7));
    EXPECT_FLOAT_EQ(f.hero->walker.facing, 90.0f);
    EXPECT_EQ(f.click_ticks, f.click_delay);
}

TEST(Actions, AnOrderForAMonsterThatMovedAwayIsDropped) {
    Field f;
    f.put(7, f.plain, 12, 10);
    auto w = f.world();
    f.orders.attack = 7;
    f.monsters.at(7).walker.position = {2050.0f, 1050.0f, 0.0f};
    carry_out_orders(w, f.orders, f.me(), skills::SkillTable{}, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    EXPECT_FALSE(f.orders.attack);
}

TEST(Actions, AWallOnTheLineOrTheSafeZoneStopsTheAttack) {
    Field f;
    f.put(7, f.plain, 12, 10);
    f.terrain.attributes[10 * 256 + 11] = 4;  // a wall between
    auto w = f.world();
    attack_pointed(w, f.orders, f.me(), 7, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    EXPECT_FALSE(f.orders.attack);
    EXPECT_FALSE(f.hero->walking());

    Field g;
    g.put(8, g.plain, 11, 10);
    g.terrain.attributes[10 * 256 + 10] = terrain::SAFE_ZONE;
    auto v = g.world();
    attack_pointed(v, g.orders, g.me(), 8, &g.session);
    EXPECT_TRUE(g.session.sent.empty());
    EXPECT_FALSE(points_at_attackable(v, select::Target{0, 8}));
    g.terrain.attributes[10 * 256 + 10] = 0;
    EXPECT_EQ(points_at_attackable(v, select::Target{0, 8}), 8);
    g.put(9, g.guard, 11, 11);
    EXPECT_FALSE(points_at_attackable(v, select::Target{0, 9}));
    EXPECT_FALSE(points_at_attackable(v, select::Target{1, 8}));
}

TEST(Actions, CastAtMonsterChecksManaAndRange) {
    Field f;
    f.put(7, f.plain, 13, 10);  // 3 cells away
    std::vector<std::uint8_t> bytes(60 * 8, 0);
    bytes[60 * 1 + 34] = 5;  // skill 1 costs 5 mana and reaches 4 cells
    bytes[60 * 1 + 38] = 4;
    const skills::SkillTable table(bytes);
    auto w = f.world();
    cast_at_monster(w, 7, 1, 4, table, &f.session);
    EXPECT_TRUE(f.session.sent.empty());
    cast_at_monster(w, 7, 1, 5, table, &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"cast 1 at 7"}));
    EXPECT_EQ(f.aim, attack_rules::actor_aim(7));
    // Skill 5 lands on a place: cast toward the monster's cell.
    bytes[60 * 5 + 38] = 4;
    const skills::SkillTable table5(bytes);
    f.session.sent.clear();
    cast_at_monster(w, 7, 5, 50, table5, &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"cast 5 toward 13,10"}));
    EXPECT_EQ(f.aim, attack_rules::place_aim(13, 10, 90.0f));
    // Out of range.
    f.session.sent.clear();
    bytes[60 * 1 + 38] = 2;
    cast_at_monster(w, 7, 1, 50, skills::SkillTable(bytes), &f.session);
    EXPECT_TRUE(f.session.sent.empty());
}

TEST(Actions, SeatsLeanSitAndStand) {
    Field f;
    auto w0 = f.world(0);
    take_seat(w0, pointer::seat_of(133, {1150.0f, 1050.0f, 0.0f}, 90.0f), &f.session);
    EXPECT_EQ(f.session.sent, (std::vector<std::string>{"settle 11,10 pose 1 dir 3"}));
    EXPECT_EQ(f.hero->anim.action, 205u);
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{30}));

    Field g;
    g.hero->gear.slots[character::gear::PET] = character::gear::Worn{13, 2, 0, 0, 0};
    auto w = g.world(0);
    take_seat(w, pointer::seat_of(6, {1050.0f, 1150.0f, 0.0f}, 0.0f), &g.session);
    EXPECT_EQ(g.session.sent, (std::vector<std::string>{"settle 10,11 pose 255 dir 1"}));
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
    EXPECT_EQ(f.grid[5], 1);
    EXPECT_EQ(f.grid[10 * 256 + 10], 2);  // the hero
    EXPECT_EQ(f.grid[10 * 256 + 12], 2);
    EXPECT_EQ(f.grid[10 * 256 + 13], 0);  // guards do not block
    EXPECT_EQ(f.grid[10 * 256 + 14], 0);
    f.terrain.attributes.clear();
    auto none = World{f.hero, f.characters, f.monsters, nullptr, f.models, f.finder, f.grid,
                      f.rng, f.sounds, f.notices, f.click_delay, f.click_ticks, f.engagement,
                      f.aim, 0};
    refresh_walk_grid(none);
    EXPECT_TRUE(f.grid.empty());
}
