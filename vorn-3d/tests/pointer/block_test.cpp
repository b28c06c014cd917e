// The pointer block frame by frame: clicks with Shift, held attacks waiting for a ready
// action, gates, the pick-up key and the skill in hand, against a recording session.

#include "scenes/world/block.hpp"
#include "scenes/world/attack_rules.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace pointer_fixture;
using vorn_3d::scenes::world::block::Input;
using vorn_3d::scenes::world::block::State;

namespace {

struct BlockField : Field {
    State state;
    std::uint32_t idle_ticks = 0;
    std::int32_t placed_ticks = 0;
    std::map<std::uint16_t, ground::GroundItem> items;
    std::vector<std::uint8_t> skill_bytes = std::vector<std::uint8_t>(60 * 64, 0);
    skills::SkillTable table;

    BlockField() {
        hero->anim.action = 1;
        click_ticks = 100;
    }
    Input base() {
        table = skills::SkillTable(skill_bytes);
        Input in;
        in.me = me();
        in.ticked = true;
        in.mx = 320;
        in.my = 180;
        in.hero_id = 77;
        in.skill_table = &table;
        in.auto_attack = 0;
        in.energy = 1000;
        in.room = [](std::uint16_t, std::span<const block::Taken>) {
            return std::optional<std::uint8_t>(12);
        };
        return in;
    }
    std::vector<std::string> run(const Input& in, std::uint8_t map = 0) {
        session.sent.clear();
        auto w = world(map);
        block::run(state, {idle_ticks, placed_ticks}, w, items, in, &session);
        return session.sent;
    }
};

}  // namespace

TEST(Block, ShiftBlocksGroundWalksOnly) {
    BlockField f;
    f.put(7, f.plain, 11, 10);
    auto in = f.base();
    in.left_pressed = in.left_held = true;
    in.shift = true;
    in.ground_cell = [] { return std::optional<Cell>(Cell{14, 10}); };
    EXPECT_TRUE(f.run(in).empty());
    f.click_ticks = 100;
    in.pointed = select::Target{0, 7};
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"attack 7"}));
    // Without Shift the ground click walks.
    BlockField g;
    auto gin = g.base();
    gin.left_pressed = gin.left_held = true;
    gin.ground_cell = [] { return std::optional<Cell>(Cell{12, 10}); };
    const auto sent = g.run(gin);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "walk 10,10 3 3");
}

TEST(Block, HeldAttackWaitsForAReadyAction) {
    BlockField f;
    f.put(7, f.plain, 11, 10);
    auto in = f.base();
    in.left_held = true;
    in.pointed = select::Target{0, 7};
    f.hero->anim.action = 50;  // swinging
    EXPECT_TRUE(f.run(in).empty());
    EXPECT_EQ(f.click_ticks, f.click_delay);
    EXPECT_EQ(f.engagement, 0);
    for (const std::uint32_t ready : {1u, 12u, 72u, 74u}) {
        f.hero->anim.action = ready;
        f.click_ticks = f.click_delay;
        EXPECT_EQ(f.run(in), (std::vector<std::string>{"attack 7"})) << ready;
    }
    f.hero->anim.action = 73;
    f.click_ticks = f.click_delay;
    EXPECT_TRUE(f.run(in).empty());
}

TEST(Block, NoGateForFiftyTicksAfterOne) {
    BlockField f;
    auto in = f.base();
    int asked = 0;
    in.gate = [&](Cell, std::uint8_t, std::uint16_t) {
        ++asked;
        return std::optional<std::uint8_t>(3);
    };
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"gate 3"}));
    EXPECT_EQ(f.placed_ticks, 50);
    EXPECT_TRUE(f.run(in).empty());
    EXPECT_EQ(asked, 1);
    // Without a tick nothing is tried either.
    f.placed_ticks = 0;
    in.ticked = false;
    EXPECT_TRUE(f.run(in).empty());
}

TEST(Block, SpacePicksTheLowerIdWithin300) {
    BlockField f;
    const auto put = [&](std::uint16_t id, glm::vec3 at) {
        f.items[id].position = at;
        f.items[id].item = std::uint64_t{20} << 32;
    };
    put(9, {1250.0f, 1050.0f, 0.0f});
    put(4, {1050.0f, 1300.0f, 0.0f});
    put(2, {1350.0f, 1050.0f, 0.0f});  // 300 away
    auto in = f.base();
    in.space = true;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"pick 4"}));
    in.keys_taken = true;  // the chat line has the keyboard
    EXPECT_TRUE(f.run(in).empty());
    // A full bag makes the item hop with notice 375; gold is never refused.
    in.keys_taken = false;
    in.room = [](std::uint16_t, std::span<const block::Taken>) {
        return std::optional<std::uint8_t>();
    };
    EXPECT_TRUE(f.run(in).empty());
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].first, 375);
    EXPECT_FLOAT_EQ(f.items[4].speed, 50.0f);
    f.items[4].item = std::uint64_t{7183} << 32;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"pick 4"}));
}

TEST(Block, SkillsInHand) {
    BlockField f;
    auto in = f.base();
    in.right_pressed = true;
    in.right_held = true;

    // A teleport with no cell does nothing; with one it goes out without a cast motion.
    in.skill = 6;
    EXPECT_TRUE(f.run(in).empty());
    in.ground_cell = [] { return std::optional<Cell>(Cell{20, 21}); };
    in.clock = 1234.0f;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"teleport 20,21"}));
    EXPECT_EQ(f.teleport_at, 1234.0f);
    EXPECT_FALSE(f.aim());

    // A buff goes to the pointed player, else to the hero.
    f.characters.emplace(33, character::Character(0, 12, 12, 1, 0, nullptr));
    in.skill = 16;
    in.pointed = select::Target{1, 33};
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"buff 16 33"}));
    in.pointed.reset();
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"buff 16 77"}));

    // Summons, teleports and the charge never come from a held button.
    auto held = in;
    held.right_pressed = false;
    for (const std::uint8_t s : {30, 6, 40}) {
        held.skill = s;
        EXPECT_TRUE(f.run(held).empty()) << int{s};
    }

    // Skill 40: the press charges once (not while the buff's motion lasts), the release sends
    // the area skill.
    in.skill = 40;
    EXPECT_TRUE(f.run(in).empty());
    f.hero->anim.action = 1;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"charge"}));
    EXPECT_TRUE(f.run(in).empty());  // still charging
    auto released = in;
    released.right_pressed = released.right_held = false;
    EXPECT_EQ(f.run(released), (std::vector<std::string>{"area 40"}));
    EXPECT_FALSE(f.state.charging);

    // In the safe zone: summons yes, area skills no.
    f.terrain.attributes[10 * 256 + 10] = terrain::SAFE_ZONE;
    in.skill = 30;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"summon 30"}));
    in.skill = 9;
    in.ground_cell = {};
    EXPECT_TRUE(f.run(in).empty());
    f.terrain.attributes[10 * 256 + 10] = 0;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"area 9"}));

    // Too little mana or energy sends nothing.
    f.skill_bytes[60 * 9 + 34] = 200;
    auto poor = f.base();
    poor.right_pressed = poor.right_held = true;
    poor.skill = 9;
    EXPECT_TRUE(f.run(poor).empty());
    f.skill_bytes[60 * 9 + 34] = 0;
    poor = f.base();
    poor.right_pressed = poor.right_held = true;
    poor.skill = 9;
    poor.energy = 19;
    EXPECT_TRUE(f.run(poor).empty());
    poor.energy = 20;
    EXPECT_EQ(f.run(poor), (std::vector<std::string>{"area 9"}));
}

TEST(Block, RavenTargetNeedsAnAttackableMonster) {
    BlockField f;
    auto in = f.base();
    in.right_pressed = in.right_held = true;
    in.own_raven = true;
    in.skill = 123;
    EXPECT_TRUE(f.run(in).empty());
    f.put(7, f.plain, 14, 14);
    in.pointed = select::Target{0, 7};
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"raven 3"}));
    in.skill = 121;
    in.pointed.reset();
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"raven 1"}));
    in.own_raven = false;
    EXPECT_TRUE(f.run(in).empty());
}

TEST(Block, TalkAndSeatClicks) {
    BlockField f;
    f.put(40, f.kiln, 11, 10);
    auto in = f.base();
    in.left_pressed = in.left_held = true;
    in.pointed_npc = 40;
    // Next to the NPC, the path finder gives no path: the talk goes out at once.
    EXPECT_EQ(f.run(in),
              (std::vector<std::string>{
                  "talk " + std::to_string(static_cast<int>(pointer::Talk::OpenChaos)) + " 40"}));
    // A seat one cell away.
    f.click_ticks = 100;
    in.pointed_npc.reset();
    in.pointed_object = true;
    in.pointed_seat = pointer::seat_of(133, {1050.0f, 1150.0f, 0.0f}, 180.0f);
    const auto sent = f.run(in);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].rfind("walk 10,10", 0), 0u) << sent[0];
    EXPECT_TRUE(f.state.orders.seat);
    // Arrived: the seat is taken.
    f.hero->walker.walking = false;
    f.hero->walker.cell = {10, 11};
    in.left_pressed = in.left_held = false;
    EXPECT_EQ(f.run(in), (std::vector<std::string>{"settle 10,11 pose 1 dir 5"}));
}
