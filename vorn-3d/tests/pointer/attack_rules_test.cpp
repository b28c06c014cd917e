// The fighting rules: weapon reach, approaching a monster, skill request kinds, aim words, the
// skill in hand and the raven's commands.

#include "scenes/world/attack_rules.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d::scenes::world::attack_rules;
using vorn_3d::walk::Cell;

// Checks the fighting rules as functions of plain values, mostly through tables of cases, with no
// world or session behind them. The rules build on one another: skill_request turns a skill and
// what is pointed at into a request kind, and request_allowed then judges that kind by button and
// zone. Cells and aims travel as packed 32-bit words. An empty optional or a default Request means
// that nothing is to be done.
TEST(Reach, ByWeapons) {
    // Items are numbered group * 512 + index, so 4/8 is 4 * 512 + 8 = 2056. Group 4 alone does not
    // give the long reach: 2063 is 4/15 and stays at 1.8, and 2067, which is 4/19, leaves the
    // spear's 2.2 unchanged.
    struct Case {
        std::optional<std::uint16_t> right, left;
        float reach;
    } cases[] = {
        {2056, std::nullopt, 6.0f},  // 4/8
        {std::nullopt, 2048, 6.0f},  // 4/0
        {1600, std::nullopt, 2.2f},  // a spear
        {1600, 2068, 6.0f},          // a spear with a left-hand bow 4/20
        {1600, 2067, 2.2f},          // another left-hand item keeps the value
        {10, std::nullopt, 1.8f},    // a sword
        {std::nullopt, std::nullopt, 1.8f},
        {2063, std::nullopt, 1.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(weapon_reach(true, c.right, c.left), c.reach)
            << c.right.value_or(0) << "/" << c.left.value_or(0);
    // A false first argument gives no reach at all, even with the item that gave 6.0 in the table.
    EXPECT_EQ(weapon_reach(false, 2056, std::nullopt), 0.0f);
}

TEST(Approach, WalksWaitsActsOrDoesNothing) {
    const glm::vec3 hero{1050.0f, 1050.0f, 0.0f};
    const glm::vec3 monster{1230.0f, 1040.0f, 0.0f};  // cell (12, 10): 2.0 cells away
    const std::vector<Cell> route{{10, 10}, {11, 10}};
    int asked = 0;
    std::vector<Cell> path;
    // Both finders count their calls, so the test can tell when approach decides without the
    // costly search.
    const auto found = [&]() -> std::optional<std::vector<Cell>> {
        ++asked;
        return route;
    };
    const auto none = [&]() -> std::optional<std::vector<Cell>> {
        ++asked;
        return std::nullopt;
    };
    EXPECT_EQ(approach({hero, monster, 1.8f, false, true}, found, path), Approach::Walk);
    EXPECT_EQ(path, route);
    // When no route is found and the fourth value is false, the answer is Act although the monster
    // is beyond 1.8; with that value true it is Wait.
    EXPECT_EQ(approach({hero, monster, 1.8f, false, true}, none, path), Approach::Act);
    EXPECT_EQ(approach({hero, monster, 1.8f, true, true}, none, path), Approach::Wait);
    asked = 0;
    EXPECT_EQ(approach({hero, monster, 2.0f, false, true}, found, path), Approach::Act);
    EXPECT_EQ(asked, 0);
    // The fourth value also overrides reach: the same 2.0 that gave Act without a search now leads
    // to a walk.
    EXPECT_EQ(approach({hero, monster, 2.0f, true, true}, found, path), Approach::Walk);
    // A wall on the straight line: no walk, no order, the path finder never asked.
    asked = 0;
    EXPECT_EQ(approach({hero, monster, 1.8f, false, false}, found, path), Approach::Nothing);
    EXPECT_EQ(asked, 0);
    // An earlier Walk filled path, so finding it empty shows that a stale route does not survive a
    // refusal.
    EXPECT_TRUE(path.empty());
}

TEST(Skills, RequestKinds) {
    constexpr std::uint16_t hero = 77;
    const std::uint32_t cell = cell_word(std::pair<std::uint8_t, std::uint8_t>{5, 7});
    // The low byte is 1 for a cell that is present, then come x = 5 and y = 7. This keeps cell (0,
    // 0) distinct from the word 0, which means no cell.
    EXPECT_EQ(cell, 0x070501u);
    struct Case {
        // The class sits above the low five bits of class_byte: 2 << 5 is class 2, which is
        // refused the buff that class 0 may cast.
        std::uint8_t skill, class_byte;
        std::uint16_t kind, id;
        std::uint32_t w;
        // A Request holds the kind, the target id and the cell x and y; parts that a kind does not
        // use stay 0.
        Request want;
    } cases[] = {
        {40, 0, 0, 9, cell, {6, 0, 0, 0}},
        {6, 0, 0, 9, cell, {5, 0, 5, 7}},
        {6, 0, 0, 9, 0, {}},                 // a teleport needs a cell
        {16, 0, 1, 33, 0, {3, 33, 0, 0}},    // a buff to the pointed player
        {16, 0, 0, 33, 0, {3, hero, 0, 0}},  // else to the hero
        {16, 0, NOTHING_POINTED, 0, 0, {3, hero, 0, 0}},
        {16, 2 << 5, 1, 33, 0, {}},                      // not this class's buff
        {30, 0, NOTHING_POINTED, 0, 0, {4, 0, 0, 0}},    // a summon
        {1, 0, 0, 9, cell, {0, 9, 0, 0}},                // at the pointed monster
        {1, 0, 1, 9, cell, {}},                          // not at a player
        {5, 0, NOTHING_POINTED, 0, cell, {1, 0, 5, 7}},  // toward the cell
        {5, 0, NOTHING_POINTED, 0, 0, {}},
        {9, 0, NOTHING_POINTED, 0, 0, {2, 0, 0, 0}},  // around the hero
        {9, 0, NOTHING_POINTED, 0, cell, {1, 0, 5, 7}},
        {200, 0, 0, 9, cell, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skill_request(c.skill, c.class_byte, c.kind, c.id, hero, c.w), c.want)
            << int{c.skill} << " pointed " << c.kind;
}

TEST(Skills, AllowedFromPressAndSafeZone) {
    for (std::uint8_t k = 0; k <= 6; ++k) {
        EXPECT_TRUE(request_allowed(k, true, false)) << int{k};
        // A held button repeats only kinds 0 to 3. Summon (4), teleport (5) and charge (6) need a
        // fresh press.
        EXPECT_EQ(request_allowed(k, false, false), k < 4) << int{k};
        // In the safe zone: buffs, summons and the teleport only.
        EXPECT_EQ(request_allowed(k, true, true), k == 3 || k == 4 || k == 5) << int{k};
    }
}

TEST(Skills, TargetsAimsAndTheSkillInHand) {
    EXPECT_TRUE(targets_actor(1));
    EXPECT_TRUE(targets_actor(73));
    EXPECT_TRUE(targets_actor(33));
    EXPECT_FALSE(targets_actor(5));
    EXPECT_FALSE(targets_actor(18));
    EXPECT_FALSE(targets_actor(74));
    EXPECT_EQ(actor_aim(0x1234), 0x12340000u);
    EXPECT_EQ(place_aim(3, 4, 90.0f), 0x40040301u);
    // The angle is wrapped into one turn, scaled by 255 / 360 and rounded: -90 becomes 270 and
    // 191.25, so 0xBF, while 90 gives 63.75, so 0x40. In the same way 359.9 reaches 0xFF and 720
    // wraps to 0.
    EXPECT_EQ(place_aim(3, 4, -90.0f), 0xBF040301u);
    EXPECT_EQ(place_aim(0, 0, 359.9f), 0xFF000001u);
    EXPECT_EQ(place_aim(0, 0, 720.0f), 0x00000001u);

    const std::uint8_t known[] = {3, 0, 17};
    EXPECT_EQ(skill_in_hand(0, known), 3);
    // A 0 in the list is an empty slot, so it yields no skill, just like index 3 past the end.
    EXPECT_FALSE(skill_in_hand(1, known));
    EXPECT_EQ(skill_in_hand(2, known), 17);
    EXPECT_FALSE(skill_in_hand(3, known));
    // The raven's commands are not looked up in the list; the number itself is the skill.
    EXPECT_EQ(skill_in_hand(121, known), 121);
    // Cut to a byte, 256 would become index 0 and wrongly give skill 3.
    EXPECT_FALSE(skill_in_hand(256, known));

    EXPECT_TRUE(ready_action(1));
    EXPECT_TRUE(ready_action(74));
    EXPECT_FALSE(ready_action(0));
    // 73 is refused although 74 is accepted, so readiness is not one unbroken range.
    EXPECT_FALSE(ready_action(73));
}

TEST(Ravens, StanceCommands) {
    RavenInput in{true, false, true, true, false, std::nullopt};
    EXPECT_FALSE(raven_order(123, in));  // the target stance needs a target
    // The stance is the command minus 120, so 121 gives 1 and 123 gives 3.
    EXPECT_EQ(raven_order(121, in), (RavenOrder{1, std::nullopt}));
    in.attackable = 40;
    EXPECT_EQ(raven_order(123, in), (RavenOrder{3, 40}));
    in.safe_zone = true;
    EXPECT_FALSE(raven_order(123, in));
    // The safe zone blocks the target stance but not this one. A monster is still pointed at here,
    // yet the order carries no target.
    EXPECT_EQ(raven_order(120, in), (RavenOrder{0, std::nullopt}));
    struct Case {
        const char* name;
        void (*change)(RavenInput&);
    } refusals[] = {
        {"held", [](RavenInput& i) { i.right_pressed = false; }},
        {"left button", [](RavenInput& i) { i.left = true; }},
        {"walking", [](RavenInput& i) { i.hero_standing = false; }},
        {"no raven", [](RavenInput& i) { i.own_raven = false; }},
    };
    for (const auto& r : refusals) {
        // Each round starts from a fresh input and spoils one condition, so a refusal can be
        // traced to that condition by its name.
        RavenInput c{true, false, true, true, false, std::nullopt};
        r.change(c);
        EXPECT_FALSE(raven_order(122, c)) << r.name;
    }
    // The commands begin at 120; this same input was accepted for 120 above.
    EXPECT_FALSE(raven_order(119, in));
}
