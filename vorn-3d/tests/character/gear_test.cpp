// Gear decoded from wear bytes, the standing and walking actions it implies, the body parts.

#include "character/gear.hpp"
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace vorn_3d::character;
using character_test::worn;
using gear::Gear;

namespace {

const vorn_3d::items::ItemTable& items_table() {
    static const auto m = character_test::models({21, 1, 2600});  // (0,21), (0,1), (5,40)
    return m.item_table;
}

std::array<std::uint8_t, 16> empty_wear() {
    std::array<std::uint8_t, 16> w{};
    w[11] = 0x10;  // no right hand
    w[12] = 0x18;  // no left hand, no helm
    w[13] = 0x88;  // no armour, no pants
    w[14] = 0x88;  // no gloves, no boots
    w[4] = 0x0C;   // wings code 3 ...
    return w;      // ... and w8 & 7 = 0: no wings
}

}  // namespace

TEST(GearActions, ChoicesByHandsPlaceAndMap) {
    const Gear bare;
    Gear sword;
    sword[gear::RIGHT] = worn(0, 0);
    Gear winged = sword;
    winged[gear::WINGS] = worn(12, 1);
    Gear winged_crossbow;
    winged_crossbow[gear::RIGHT] = worn(4, 8);
    winged_crossbow[gear::WINGS] = worn(12, 1);
    Gear big;
    big[gear::RIGHT] = worn(0, 21);
    Gear two_swords;
    two_swords[gear::RIGHT] = worn(0, 0);
    two_swords[gear::LEFT] = worn(0, 2);
    Gear bow;
    bow[gear::LEFT] = worn(4, 0);
    Gear spear;
    spear[gear::RIGHT] = worn(3, 1);
    Gear raven;
    raven[gear::LEFT] = worn(13, 5);
    Gear horse;
    horse[gear::PET] = worn(13, 4);
    Gear mount = sword;
    mount[gear::PET] = worn(13, 2);

    struct Stop {
        const Gear* g;
        bool female, safe, swim;
        std::uint8_t map;
        std::uint32_t want;
    };
    const Stop stops[] = {
        {&bare, false, false, false, 0, 1},   {&bare, true, false, false, 0, 2},
        {&bare, false, true, false, 12, 1},   {&sword, false, true, false, 0, 1},
        {&sword, false, true, false, 12, 3},  {&sword, false, false, false, 0, 3},
        {&big, false, false, false, 0, 138},  {&bow, false, false, false, 0, 7},
        {&spear, false, false, false, 0, 5},  {&winged, false, false, false, 0, 9},
        {&winged, false, true, false, 12, 3}, {&winged_crossbow, false, false, false, 0, 10},
        {&sword, false, true, true, 7, 9},    {&raven, false, true, false, 0, 72},
        {&horse, false, false, false, 0, 74}, {&mount, false, false, false, 0, 12},
    };
    for (const auto& s : stops)
        EXPECT_EQ(s.g->stop_action(s.female, s.safe, s.swim, s.map, items_table()), s.want)
            << "map " << int(s.map) << " want " << s.want;

    struct Walk {
        const Gear* g;
        bool female, safe;
        std::uint8_t map;
        bool run;
        std::uint32_t want;
    };
    const Walk walks[] = {
        {&bare, false, false, 0, false, 13},      {&bare, true, false, 0, false, 14},
        {&bare, false, true, 15, false, 13},      {&bare, false, false, 0, true, 22},
        {&winged, false, false, 0, false, 30},    {&winged_crossbow, false, false, 0, false, 31},
        {&sword, false, false, 0, false, 15},     {&sword, false, false, 0, true, 23},
        {&big, false, false, 0, false, 139},      {&big, false, false, 0, true, 140},
        {&two_swords, false, false, 0, true, 24}, {&bow, false, false, 0, false, 19},
        {&sword, false, false, 7, true, 29},      {&sword, false, true, 0, false, 13},
        {&raven, false, true, 0, false, 73},      {&horse, false, false, 0, false, 75},
        {&mount, false, false, 0, false, 33},
    };
    for (const auto& w : walks)
        EXPECT_EQ(w.g->walk_action(w.female, w.safe, w.map, w.run, items_table()), w.want)
            << "map " << int(w.map) << " want " << w.want;
}

TEST(GearActions, ACodeBeyondTheItemTableIsOneHanded) {
    Gear staff;
    staff[gear::RIGHT] = worn(5, 40);  // code 2600: two-handed in the table
    EXPECT_EQ(staff.stop_action(false, false, false, 0, items_table()), 6u);
    const vorn_3d::items::ItemTable short_table(std::vector<std::uint8_t>(84, 1));
    EXPECT_EQ(staff.stop_action(false, false, false, 0, short_table), 3u);
    EXPECT_FALSE(gear::two_handed(short_table, 1));
    EXPECT_TRUE(gear::two_handed(short_table, 0));
}

TEST(GearWear, DecodesSlotsLevelsAndFlags) {
    auto w = empty_wear();
    EXPECT_EQ(Gear::from_list_wear(0, w), Gear{});

    // Right hand (2, 7) at level code 3, excellent; left (5, 5) on a class with bit 7 is the
    // raven; helm index 0x1A3 needs its high nibble; armour index 511 is empty.
    w[11] = 2 << 5;
    w[0] = 7;
    w[7] = 3 | (5 << 3) | (2 << 6);
    w[9] = 0x04 | 0x80;
    w[10] = 0x02;
    w[12] = (5 << 5) | 0x0D;  // bit 3 set: no helm
    w[1] = 5;
    EXPECT_EQ(Gear::from_list_wear(0x80, w)[gear::LEFT], (gear::Worn{13, 5, 11, 0, 1}));
    EXPECT_EQ(Gear::from_list_wear(0x00, w)[gear::LEFT], (gear::Worn{5, 5, 11, 0, 1}));
    EXPECT_FALSE(Gear::from_list_wear(0x80, w)[gear::HELM]);  // w12 bit 3 set

    w[12] = (5 << 5) | 0x05;  // bit 3 clear, helm index bits 5..8 = 0101 -> bit 8 clear
    w[2] = 0x30;              // helm low nibble 3
    w[8] = 0x80;              // helm bit 4
    w[6] = 0x01;              // helm level code 2 + 4 = 6 -> 12
    const Gear g = Gear::from_list_wear(0x80, w);
    EXPECT_EQ(g[gear::RIGHT], (gear::Worn{2, 7, 7, 1, 0}));
    EXPECT_EQ(g[gear::HELM], (gear::Worn{7, 0xB3, 12, 1, 0}));

    // Index 255 is an item; every index bit set (511) means no item.
    auto full = empty_wear();
    full[13] = 0x78;  // armour high nibble 0111 (bit 7 clear); pants empty
    full[2] = 0x0F;
    full[8] = 0x40;
    EXPECT_EQ(Gear::from_list_wear(0, full)[gear::ARMOUR], (gear::Worn{8, 0xFF, 0, 0, 0}));
    full[13] = 0xF8;
    EXPECT_FALSE(Gear::from_list_wear(0, full)[gear::ARMOUR]);

    // Wings: the new code first, then the two older codes.
    auto wings = empty_wear();
    wings[15] = 3 << 2;
    EXPECT_EQ(Gear::from_list_wear(0, wings)[gear::WINGS], (gear::Worn{12, 38, 0, 0, 0}));
    wings[15] = 0;
    wings[4] = 1 << 2;
    EXPECT_EQ(Gear::from_list_wear(0, wings)[gear::WINGS], (gear::Worn{12, 1, 0, 0, 0}));
    wings[4] = 3 << 2;
    wings[8] = 5;
    EXPECT_EQ(Gear::from_list_wear(0, wings)[gear::WINGS], (gear::Worn{13, 30, 0, 0, 0}));
    wings[8] = 2;
    EXPECT_EQ(Gear::from_list_wear(0, wings)[gear::WINGS], (gear::Worn{12, 4, 0, 0, 0}));
    EXPECT_FALSE(Gear::from_list_wear(0, wings)[gear::PET]);
}

TEST(GearWear, AllBodyLevelsAndSetFlags) {
    // Every body slot present with index 1 and level code 7 (look level 13), set flags on.
    std::array<std::uint8_t, 16> w{};
    w[11] = 0x10;
    w[12] = 0x10;  // helm present, no left hand
    w[2] = 0x11;
    w[3] = 0x11;
    w[4] = 0x10 | (3 << 2);
    w[7] = 0xC0;
    w[6] = 0x01 | (7 << 1) | (7 << 4) | 0x80;
    w[5] = 0x03 | (7 << 2);
    w[10] = 0xF8;
    const Gear g = Gear::from_list_wear(0, w);
    for (std::size_t s = gear::HELM; s <= gear::BOOTS; ++s) {
        ASSERT_TRUE(g[s]) << s;
        EXPECT_EQ(g[s]->index, 1) << s;
        EXPECT_EQ(g[s]->level, 13) << s;
        EXPECT_EQ(g[s]->set, 1) << s;
    }
    const auto items = g.set_items();
    EXPECT_FALSE(items[0].present);
    EXPECT_EQ(items[2].code, 7 * 512 + 1);
    EXPECT_EQ(items[6].code, 11 * 512 + 1);
    EXPECT_FALSE(items[7].present);
    EXPECT_FALSE(items[11].present);
}

TEST(GearParts, OpenHelmsShowTheBareHead) {
    Gear open;
    open[gear::HELM] = worn(7, 0);
    const auto a = open.parts();
    EXPECT_EQ(a[0], gear::Part(gear::BarePart{0}));
    EXPECT_EQ(a[1], gear::Part(worn(7, 0)));
    EXPECT_EQ(a[2], gear::Part(gear::BarePart{1}));
    EXPECT_EQ(a[5], gear::Part(gear::BarePart{4}));

    Gear closed;
    closed[gear::HELM] = worn(7, 1);
    EXPECT_EQ(closed.parts()[0], gear::Part(std::monostate{}));
    EXPECT_EQ(closed.parts()[1], gear::Part(worn(7, 1)));

    // A worn item without a model name shows the bare part.
    const table::Row rows[] = {{7, 1, "HelmMale02"}};
    EXPECT_EQ(open.parts(rows)[0], gear::Part(std::monostate{}));
    EXPECT_EQ(open.parts(rows)[1], gear::Part(gear::BarePart{0}));
}

TEST(NameTable, SortedAndFound) {
    const auto rows = table::rows();
    ASSERT_EQ(rows.size(), 513u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(std::pair(rows[i - 1].group, rows[i - 1].index),
                  std::pair(rows[i].group, rows[i].index));
    EXPECT_EQ(table::name_of(0, 0), "Sword01");
    EXPECT_EQ(rows.back().group, 16);
    EXPECT_FALSE(table::name_of(17, 0));
    EXPECT_FALSE(table::name_of(0, 200));
}
