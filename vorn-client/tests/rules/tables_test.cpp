/*
 * Checks rules that decide what an item may be used for and what it costs, along with the geometry
 * of a shrinking ring of walls. Harmony options are parsed from text into a table, which is then
 * queried directly or through an item: its group picks the pool, and one of its raw bytes picks
 * the option and level. The mixing, ring and trainer rules are plain functions of their arguments,
 * so those tests need no setup. Most cases sit on both sides of a limit, where an off-by-one would
 * show.
 */
#include <vorn_client/chaos.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/trainer.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace vorn_client;
using harmony::Options;
using harmony::Pool;
using proto::msg::Rect;

namespace {

items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
                 std::uint8_t b6 = 0) {
    items::Item i;
    i.group = group;
    i.index = index;
    i.level = level;
    i.durability = 20;
    // This byte holds the option number in its high four bits and the option's level in its low
    // four, so 0x2D is option 2 at level 13.
    i.wire[6] = b6;
    return i;
}

// "0,1,...,13" scaled by `step` and offset by `base`.
std::string numbers(unsigned base, unsigned step, unsigned count = 14) {
    std::string out;
    for (unsigned k = 0; k < count; ++k) {
        if (k)
            out += ',';
        // The sum is unsigned and would wrap past 4294967295, so the row that uses that number as
        // its base has step 0.
        out += std::to_string(base + step * k);
    }
    return out;
}

}  // namespace

TEST(HarmonyOptions, ParsesRowsAndSkipsEverythingOutOfForm) {
    // `v` runs from 1 to 14, so `values[k]` is k + 1; `c` runs from 1000 to 7500.
    const std::string v = numbers(1, 1);
    const std::string c = numbers(1000, 500);
    // Each bad row breaks one rule and is otherwise well formed, so a parser that drops that rule
    // gains an entry and fails the size check. The oversized values end at 6000 * 13 = 78000. The
    // row with a space after a comma does hold fourteen numbers, but the space splits the list in
    // two.
    const std::string text =
        "// pool option values costs name\r\n"
        "opt physical 1 " +
        v + " " + c +
        " Keen Edge\r\n"
        "opt wizardry 2 " +
        v + " " + numbers(0, 100) +
        "  Arcane \t Focus // note\n"
        "opt defense 3 " +
        numbers(0, 6000) + " " + c +
        " Too Big Value\n"  // value > 65535
        "opt defense 4 " +
        numbers(1, 1, 13) + " " + c +
        " Thirteen\n"
        "opt defense 5 1, " +
        numbers(1, 1, 13) + " " + c +
        " Space After Comma\n"
        "opt defense 6 " +
        v + " " + c +
        "\n"  // no name
        "opt defense 7 " +
        v + "," + " " + c +
        " Trailing Comma\n"
        "opt defense 8 +" +
        v + " " + c +
        " Signed\n"
        "opt defense 256 " +
        v + " " + c +
        " Big Option\n"
        "opt shadow 1 " +
        v + " " + c +
        " Unknown Pool\n"
        "row physical 9 " +
        v + " " + c +
        " Other Kind\n"
        "\n"
        "opt physical 1 " +
        v + " " + numbers(7, 0) +
        " Keen Edge Again\n"  // replaces
        "opt defense 9 " +
        v + " " + numbers(4294967295u, 0) + " Dear";  // no line feed
    auto table = Options::parse(text);
    // Four rows are well formed, but the second one for physical option 1 overwrites the first.
    ASSERT_EQ(table.size(), 3u);

    const auto* keen = table.get(Pool::Physical, 1);
    ASSERT_NE(keen, nullptr);
    EXPECT_EQ(keen->name, "Keen Edge Again");
    // The cost of 7 comes from the later row; the first had 1000 + 500 * 5 = 3500 here.
    EXPECT_EQ(keen->costs[5], 7u);
    EXPECT_EQ(keen->values[13], 14u);

    const auto* arcane = table.get(Pool::Wizardry, 2);
    ASSERT_NE(arcane, nullptr);
    // The trailing note is cut off and the blanks and tab between the words shrink to one space.
    EXPECT_EQ(arcane->name, "Arcane Focus");
    EXPECT_EQ(arcane->values[0], 1u);
    EXPECT_EQ(arcane->costs[13], 1300u);

    ASSERT_NE(table.get(Pool::Defense, 9), nullptr);
    // Costs may use the full 32 bits, while values stop at 65535.
    EXPECT_EQ(table.get(Pool::Defense, 9)->costs[0], 4294967295u);
    EXPECT_EQ(table.get(Pool::Physical, 2), nullptr);
    EXPECT_EQ(table.get(Pool::Wizardry, 1), nullptr);
}

TEST(HarmonyOptions, RestoreCostReadsOptionAndLevelFromB6) {
    auto table = Options::parse("opt wizardry 2 " + numbers(1, 1) + " " + numbers(1000, 100) +
                                " Arcane Focus\n" + "opt physical 2 " + numbers(1, 1) + " " +
                                numbers(5, 5) + " Keen Edge\n");
    // Level 13 picks the last of the fourteen costs: 1000 + 100 * 13 = 2300. Level 14, below, lies
    // past the end and must give 0 without reading there.
    EXPECT_EQ(table.restore_cost(item(5, 0, 0, 0x2D)), 2300u);  // wizardry option 2, level 13
    EXPECT_EQ(table.restore_cost(item(5, 0, 0, 0x2E)), 0u);     // level 14
    EXPECT_EQ(table.restore_cost(item(5, 0, 0, 0x20)), 1000u);
    // The same option number leads to another row because the group picks the pool: 5 + 5 * 1 =
    // 10.
    EXPECT_EQ(table.restore_cost(item(4, 0, 0, 0x21)), 10u);  // group 4 is physical
    EXPECT_EQ(table.restore_cost(item(6, 0, 0, 0x21)), 0u);   // defense has no option 2
    EXPECT_EQ(table.restore_cost(item(5, 0, 0, 0x0F)), 0u);   // no option
    EXPECT_EQ(table.restore_cost(item(5, 0, 0, 0x3D)), 0u);   // unknown option
    EXPECT_EQ(table.restore_cost(item(12, 0, 0, 0x2D)), 0u);  // no pool
    // A lookup that finds nothing gives 0, and an empty table is no exception.
    EXPECT_EQ(Options{}.restore_cost(item(5, 0, 0, 0x2D)), 0u);
}

// Probes the edges of the group ranges and the NPC numbers on both sides of 368 to 370. The house
// number is the distance from 368, so 370 gives 2.
TEST(HarmonyOptions, PoolsAndHouses) {
    EXPECT_EQ(harmony::pool_of_group(0), Pool::Physical);
    EXPECT_EQ(harmony::pool_of_group(4), Pool::Physical);
    EXPECT_EQ(harmony::pool_of_group(5), Pool::Wizardry);
    EXPECT_EQ(harmony::pool_of_group(6), Pool::Defense);
    EXPECT_EQ(harmony::pool_of_group(11), Pool::Defense);
    EXPECT_EQ(harmony::pool_of_group(12), std::nullopt);
    EXPECT_EQ(debug::form(harmony::House::of_npc(367)), "None");
    EXPECT_EQ(debug::form(harmony::House::of_npc(368)), "Some(House(0))");
    EXPECT_EQ(debug::form(harmony::House::of_npc(369)), "Some(House(1))");
    EXPECT_EQ(debug::form(harmony::House::of_npc(370)), "Some(House(2))");
    EXPECT_EQ(debug::form(harmony::House::of_npc(371)), "None");
}

TEST(MixingBox, WhatEachMixKindTakes) {
    struct Case {
        std::uint8_t kind;
        items::Item item;
        bool takes;
    };
    // Kinds 1 and 2 read the high four bits of `wire[6]` in opposite ways: 1 wants them clear, 2
    // wants an option there. That is why 0x0F passes for kind 1 and fails for kind 2. Kind 1 also
    // needs level 4 or more, while kind 2 takes level 0; both stop at group 11.
    const Case cases[] = {
        {255, item(15, 200), true},        {255, item(14, 41), true},
        {0, item(14, 41), true},           {0, item(14, 42), false},
        {0, item(13, 41), false},          {1, item(0, 1, 4, 0x00), true},
        {1, item(11, 1, 15, 0x0F), true},  // low bits alone are no option
        {1, item(0, 1, 3, 0x00), false},   // level below 4
        {1, item(0, 1, 9, 0x10), false},   // has an option
        {1, item(12, 1, 9, 0x00), false},  // not gear
        {2, item(5, 1, 0, 0x10), true},    {2, item(5, 1, 0, 0x0F), false},
        {2, item(12, 1, 0, 0x10), false},  {3, item(9, 1, 0, 0xFF), true},
        {254, item(9, 1, 0, 0x00), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chaos::mix_accepts(c.kind, c.item), c.takes)
            << int{c.kind} << " " << debug::form(c.item) << " b6=" << int{c.item.wire[6]};
    }
}

TEST(RivenCragRing, WallsShrinkTwoCellsALevel) {
    using Walls = std::array<Rect, 4>;
    // Each wall ends where the next begins: the first spans 75 to 76, so the second starts at 77.
    // By level 2 every outer edge has moved in by 4: 23 to 27, 75 to 79, 44 to 40 and 108 to 104.
    EXPECT_EQ(chaos::Ring::walls(0), (Walls{Rect{23, 75, 44, 76}, Rect{43, 77, 44, 108},
                                            Rect{23, 107, 42, 108}, Rect{23, 77, 24, 106}}));
    EXPECT_EQ(chaos::Ring::walls(1)[0], (Rect{25, 77, 42, 78}));
    EXPECT_EQ(chaos::Ring::walls(2), (Walls{Rect{27, 79, 40, 80}, Rect{39, 81, 40, 104},
                                            Rect{27, 103, 38, 104}, Rect{27, 81, 28, 102}}));
    // Level 5 is the smallest ring. Without that cap, level 255 would push opposite edges far past
    // each other.
    EXPECT_EQ(chaos::Ring::walls(6), chaos::Ring::walls(5));
    EXPECT_EQ(chaos::Ring::walls(255), chaos::Ring::walls(5));
}

TEST(PetTrainer, TakesOnlyItsItems) {
    for (int group = 0; group < 16; ++group) {
        for (int index = 0; index < 256; ++index) {
            bool expected = (group == 13 && index == 31) || (group == 12 && index == 15) ||
                            (group == 14 && (index == 13 || index == 14 || index == 16 ||
                                             index == 22 || index == 53));
            // Seven of the 4096 pairs are accepted. ASSERT stops at the first wrong one, so a
            // broken rule does not print thousands of failures.
            ASSERT_EQ(trainer::accepts(
                          item(static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(index))),
                      expected)
                << group << "," << index;
        }
    }
}
