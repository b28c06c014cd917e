// Item conversion: level bonuses, marks, requirements and option lines.

#include "items/convert.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

using vorn_3d::items::ItemTable;
using vorn_3d::items::convert::Converted;
using vorn_3d::items::convert::Option;
constexpr auto convert = vorn_3d::items::convert::convert;
using items_test::flags;

namespace {

// A sword (0, 3): damage 10 and 20, rank `rank`, a level requirement base of 50 and a first
// stat base of 100.
ItemTable sword(std::uint16_t rank) {
    items_test::Table t;
    t.at(0, 3)
        .u8(38, 10)
        .u8(39, 20)
        .u16(32, rank)
        .u16(48, 100)
        .u16(52, 100)
        .u16(58, 50)
        .u8(35, 44)
        .u8(45, 40);
    return t.build();
}

}  // namespace

TEST(Convert, LevelBonusOnDamage) {
    const ItemTable t = sword(20);
    struct Case {
        std::uint8_t level;
        std::uint16_t bonus;
    };
    for (const Case c : {Case{0, 0}, Case{9, 27}, Case{10, 31}, Case{11, 36}, Case{12, 42},
                         Case{13, 49}, Case{14, 27}, Case{15, 27}}) {
        const auto r = convert(t, 0, 3, flags(c.level), 0);
        EXPECT_EQ(r.damage_min, 10 + c.bonus) << int(c.level);
        EXPECT_EQ(r.damage_max, 20 + c.bonus) << int(c.level);
    }
}

TEST(Convert, MarkedBonusNeedsARankButTheLevelRequirementDoesNot) {
    // Rank 0: an excellent item gets no damage bonus, yet 20 more level.
    auto r = convert(sword(0), 0, 3, flags(0, 0, 0x01), 0);
    EXPECT_EQ(r.damage_min, 10);
    EXPECT_EQ(r.need_level, 70);
    EXPECT_EQ(convert(sword(0), 0, 3, flags(0), 0).need_level, 50);
    // Rank 40: both damage values take the bonus of the first (10 × 25 / 40 + 5 = 11).
    r = convert(sword(40), 0, 3, flags(0, 0, 0x01), 0);
    EXPECT_EQ(r.damage_min, 21);
    EXPECT_EQ(r.damage_max, 31);
    // A set item adds (g + 30) / 40 + 5 on top.
    r = convert(sword(40), 0, 3, flags(0, 0, 0, 1), 0);
    EXPECT_EQ(r.damage_min, 10 + 11 + 6);
}

TEST(Convert, RequirementsUseTheMarkedRank) {
    const ItemTable t = sword(50);
    struct Case {
        std::uint8_t excellent, set;
        std::uint16_t need_48, need_52;
    };
    // G = 50, 80 (set), 75 (excellent, also when a set item); need = base × G × 3 (or 4) / 100
    // + 20.
    for (const Case c : {Case{0, 0, 170, 220}, Case{0, 1, 260, 340}, Case{0, 3, 170, 220},
                         Case{1, 0, 245, 320}, Case{1, 2, 245, 320}}) {
        const auto r = convert(t, 0, 3, flags(0, 0, c.excellent, c.set), 0);
        EXPECT_EQ(r.need_48, c.need_48) << int(c.excellent) << int(c.set);
        EXPECT_EQ(r.need_52, c.need_52) << int(c.excellent) << int(c.set);
        EXPECT_EQ(r.need_50, 0);  // a zero base stays 0
    }
    // Three more per level: level 2 gives G = 56.
    EXPECT_EQ(convert(t, 0, 3, flags(2), 0).need_48, 100 * 56 * 3 / 100 + 20);
}

TEST(Convert, OptionLevelSevenOnAGroupTwoWeapon) {
    items_test::Table tb;
    tb.at(2, 1).u16(48, 100).u16(32, 50);
    const ItemTable t = tb.build();
    const auto plain = convert(t, 2, 1, flags(0), 0);
    // Option level 7: the low bits 3 and the excellent byte's bit 6.
    const auto r = convert(t, 2, 1, flags(0, 3, 0x40), 0);
    EXPECT_EQ(r.options, (std::vector<Option>{{80, 28}}));
    EXPECT_EQ(r.need_48, plain.need_48 + 35);
}

TEST(Convert, OptionLinesInOrder) {
    const ItemTable t = sword(40);
    // Skill, luck, option level 1, every excellent bit; c = 100 shows as 5.
    const auto r = convert(t, 0, 3, flags(0, 0x85, 0x3F), 100);
    EXPECT_EQ(
        r.options,
        (std::vector<Option>{
            {44, 0}, {84, 0}, {80, 4}, {92, 0}, {93, 5}, {94, 2}, {97, 7}, {98, 0}, {99, 0}}));

    items_test::Table tb;
    tb.at(5, 2);
    tb.at(8, 5);
    tb.at(4, 7);
    const ItemTable more = tb.build();
    // A staff takes the magic pair 95, 96 and the option line 81.
    EXPECT_EQ(convert(more, 5, 2, flags(0, 1, 0x18), 40).options,
              (std::vector<Option>{{81, 4}, {95, 2}, {96, 2}}));
    // Armour: 83 and the defensive lines from bit 5 down.
    EXPECT_EQ(convert(more, 8, 5, flags(0, 2, 0x21), 0).options,
              (std::vector<Option>{{83, 8}, {86, 0}, {91, 0}}));
    // Arrows take neither luck nor an option line.
    EXPECT_EQ(convert(more, 4, 7, flags(0, 0x07), 0).options, std::vector<Option>{});
}

TEST(Convert, DefenceMagicAndRate) {
    items_test::Table tb;
    tb.at(8, 5).u8(41, 20).u16(32, 40).u8(42, 5);
    tb.at(6, 1).u8(41, 20).u16(32, 40);
    tb.at(5, 0).u8(47, 30).u16(32, 50).u8(40, 10).u8(46, 33).u8(45, 1);
    tb.at(2, 8).u8(47, 30).u16(32, 50);
    const ItemTable t = tb.build();
    // Armour at level 11, a set item: 20 + 18 (marked), + 5 (set), + 27 + 9 for the level.
    const auto armour = convert(t, 8, 5, flags(11, 0, 0, 1), 0);
    EXPECT_EQ(armour.defence, 79);
    EXPECT_EQ(armour.defence_42, 5 + 36);
    // A shield: level added, then the set share of that sum.
    EXPECT_EQ(convert(t, 6, 1, flags(2, 0, 0, 1), 0).defence, 30);
    // Magic: (t + m) / 2 + 2 × level, but no level share for (2, 8).
    const auto staff = convert(t, 5, 0, flags(4), 0);
    EXPECT_EQ(staff.magic, 29);
    EXPECT_EQ(staff.rate, 10 + 12);
    EXPECT_EQ(staff.durability, 33);  // group 5 reads byte 46
    EXPECT_EQ(convert(t, 2, 8, flags(4), 0).magic, 21);
}

TEST(Convert, ItemsWithoutMarksOrBeyondTheTable) {
    items_test::Table tb;
    tb.at(0, 22).u8(38, 10).u16(32, 40).u16(58, 50);
    const ItemTable t = tb.build();
    // The no-mark list keeps its level requirement; the excellent lines still show.
    const auto r = convert(t, 0, 22, flags(0, 0, 0x20), 0);
    EXPECT_EQ(r.need_level, 50);
    EXPECT_EQ(r.damage_min, 10 + 11);
    EXPECT_EQ(r.options, (std::vector<Option>{{92, 0}}));
    // (0, 19) ignores its excellent bits in its values.
    items_test::Table tb2;
    tb2.at(0, 19).u8(38, 10).u16(32, 40);
    EXPECT_EQ(convert(tb2.build(), 0, 19, flags(0, 0, 0x01), 0).damage_min, 10);

    EXPECT_EQ(convert(t, 0, 23, flags(15, 7, 0x7F, 1), 99), Converted{});
    EXPECT_EQ(convert(ItemTable{}, 0, 0, 0, 0), Converted{});
}
