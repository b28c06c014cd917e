// Item prices, the value formula, full durability, what a shop buys back, and the per-item
// drawing attributes.

#include "items/value.hpp"
#include "items/attribute.hpp"

#include "effects/random.hpp"
#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d::items;
using items_test::flags;
using items_test::item;
using value::base_value;
using value::max_durability;
using value::price;
using value::VALUE_CAP;

TEST(Price, FixedPricesAreRounded) {
    items_test::Table tb;
    tb.at(14, 1).i32(64, 1234);
    tb.at(14, 2).i32(64, 99);
    tb.at(14, 3).i32(64, -5);
    const ItemTable t = tb.build();
    EXPECT_EQ(price(t, item(14, 1, 0, 1), 0), 1200u);
    EXPECT_EQ(price(t, item(14, 1, 0, 1), 1), 410u);  // 411 cut to a multiple of 10
    EXPECT_EQ(price(t, item(14, 2, 0, 1), 0), 99u);
    EXPECT_EQ(price(t, item(14, 2, 0, 1), 1), 33u);
    EXPECT_EQ(price(t, item(14, 3, 0, 1), 0), 0u);  // a negative table price costs nothing
    EXPECT_EQ(price(t, item(14, 9, 0, 1), 0), 0u);  // beyond the table
}

TEST(Price, WearLowersTheSellingPriceOfTheGeneralRule) {
    items_test::Table tb;
    tb.at(0, 3).u8(60, 100).u8(45, 40);
    const ItemTable t = tb.build();
    // W = 100 × 100 × 10 / 12 = 8333.
    EXPECT_EQ(price(t, item(0, 3, 0, 40), 0), 8300u);
    EXPECT_EQ(price(t, item(0, 3, 0, 20), 0), 8300u);  // buying ignores wear
    EXPECT_EQ(price(t, item(0, 3, 0, 40), 1), 2700u);  // 2777
    // Half worn: 2777 − trunc(0.5 × 0.6 × 2777) = 1944, 30 % lower.
    EXPECT_EQ(price(t, item(0, 3, 0, 20), 1), 1900u);
    // More durability than the full one is not paid for.
    EXPECT_EQ(price(t, item(0, 3, 0, 200), 1), 2700u);
}

TEST(Price, NeverAboveTheCapBeforeTheSellingDivision) {
    items_test::Table tb;
    // A dear item of the highest rank: 11 × p + 40 000 000 runs far past the cap.
    tb.at(12, 0).u16(32, 65535).u8(45, 10);
    // A potion at level 15: 3^15 × 255 × 54 187 is about 2 × 10^14.
    tb.at(14, 0).u8(60, 255);
    const ItemTable t = tb.build();
    EXPECT_EQ(price(t, item(12, 0, 15, 10, 0x3F), 0), VALUE_CAP);
    EXPECT_EQ(price(t, item(12, 0, 0, 10), 1), VALUE_CAP / 3);
    EXPECT_EQ(price(t, item(14, 0, 15, 255), 0), VALUE_CAP);
    EXPECT_EQ(price(t, item(14, 0, 15, 255), 1), VALUE_CAP / 3 / 10 * 10);
    // Potions otherwise: (k × e × W / 10) × 10 with W = 83, k = 3 to the level.
    tb.at(14, 0).u8(60, 10);
    const ItemTable small = tb.build();
    EXPECT_EQ(price(small, item(14, 0, 0, 3), 0), 240u);
    EXPECT_EQ(price(small, item(14, 0, 2, 3), 0), 2240u);
    EXPECT_EQ(price(small, item(14, 0, 2, 3), 1), 740u);
}

TEST(Price, SpecialTableRows) {
    items_test::Table tb;
    tb.at(12, 15);
    for (std::uint8_t i : {3, 7, 16, 20, 49, 33})
        tb.at(13, i);
    for (std::uint8_t i : {29, 52})
        tb.at(14, i);
    tb.at(4, 7).u8(45, 100);
    const ItemTable t = tb.build();
    struct Case {
        std::uint8_t group, index, level, durability, selling;
        std::uint64_t gold;
    };
    const Case cases[] = {
        {12, 15, 0, 1, 0, 810'000},   // 6159: a fixed H
        {12, 15, 0, 1, 1, 270'000},   // sold: divided, no wear for 6151–6163
        {13, 7, 1, 1, 0, 1'200'000},  // 6663: H by level
        {13, 7, 1, 1, 1, 400'000},   {13, 16, 3, 1, 0, 30'000},  // 6672: W from the level list
        {13, 16, 3, 1, 1, 10'000},   {13, 3, 0, 1, 0, 960'000},  // 6659: W with no counted lines
        {14, 29, 0, 10, 0, 300'000},                             // 7197: H × durability
        {14, 29, 0, 10, 1, 100'000}, {14, 52, 0, 10, 0, 99},     // 7220
        {13, 20, 0, 5, 1, 10'000},  // 6676 with no value byte: H at level 0, no wear
        {13, 49, 0, 5, 0, 3000},    // 6705: always 3000
        {13, 33, 0, 7, 1, 700},     // 6689: 100 × durability
        {4, 7, 1, 50, 0, 600},      // arrows: e × 1200 / D
        {4, 7, 1, 50, 1, 200},       {4, 7, 3, 50, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(price(t, item(c.group, c.index, c.level, c.durability), c.selling), c.gold)
            << int(c.group) << "," << int(c.index) << " level " << int(c.level) << " selling "
            << int(c.selling);
}

TEST(BaseValue, LevelStepsOneHandedShareAndOptionLines) {
    // Level 5 adds 4 to the rank value.
    EXPECT_EQ(base_value(3, 0, 10, 5, 1, {}), base_value(3, 0, 14, 0, 1, {}));
    // v = 30: 30² × 70 / 8 + 100 = 7975; one-handed 80 % of it.
    EXPECT_EQ(base_value(3, 0, 30, 0, 1, {}), 7975u);
    EXPECT_EQ(base_value(3, 0, 30, 0, 0, {}), 6380u);
    EXPECT_EQ(base_value(4101, 8, 30, 0, 0, {}), 7975u);  // armour has no one-handed share
    // Lines add to the running value: luck a quarter, option 8 of a weapon 14 tenths, an
    // excellent line the whole value, an unknown code nothing.
    const convert::Option lines[] = {{84, 0}, {80, 8}, {92, 0}, {200, 0}};
    std::uint64_t x = 7975;
    x += x * 25 / 100;
    x += 14 * x / 10;
    x += x;
    EXPECT_EQ(base_value(3, 0, 30, 0, 1, lines), x);
    // Cubic items: v³ + 100, times 1 + each code-85 value.
    const convert::Option jewel[] = {{85, 2}};
    EXPECT_EQ(base_value(6660, 13, 10, 0, 0, jewel), 3 * 1100u);
    // A dear item: 11 × p + 40 000 000.
    EXPECT_EQ(base_value(6144, 12, 10, 0, 1, {}), 11u * 100 * 50 + 40'000'000);
    EXPECT_EQ(base_value(6144, 12, 60000, 15, 1, {}), VALUE_CAP);
}

TEST(MaxDurability, LevelAndMarks) {
    const std::uint32_t by_level[16] = {0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 17, 21, 26, 32, 38, 44};
    for (std::uint8_t l = 0; l < 16; ++l)
        EXPECT_EQ(max_durability(20, 3, flags(l)), 20 + by_level[l]) << int(l);
    EXPECT_EQ(max_durability(20, 6707, flags(9)), 20u);           // no level share from 6707
    EXPECT_EQ(max_durability(20, 3, flags(0, 0, 0x01, 1)), 40u);  // a set item: 20 and stop
    EXPECT_EQ(max_durability(20, 3, flags(0, 0, 0x01)), 35u);
    EXPECT_EQ(max_durability(20, 19, flags(0, 0, 0x01)), 20u);
}

TEST(Sellable, ListedItemsAreNot) {
    EXPECT_TRUE(value::sellable(item(0, 3, 0, 1)));
    EXPECT_TRUE(value::sellable(item(14, 86, 0, 1)));   // 7254
    EXPECT_FALSE(value::sellable(item(14, 70, 0, 1)));  // 7238
    EXPECT_FALSE(value::sellable(item(13, 19, 0, 1)));  // 6675
    EXPECT_FALSE(value::sellable(item(13, 61, 0, 1)));  // 6717
    EXPECT_TRUE(value::sellable(item(13, 20, 0, 1)));
    EXPECT_FALSE(value::sellable(item(14, 11, 0, 1)));  // 7179
    EXPECT_FALSE(value::sellable(item(14, 20, 3, 1)));  // 7188 at level 3
    EXPECT_TRUE(value::sellable(item(14, 20, 0, 1)));
    EXPECT_TRUE(value::sellable(item(14, 20, 6, 1)));
}

TEST(ObjectAttribute, ScaleAndRandomDraws) {
    std::uint32_t rng = 12345;
    const attribute::Attributes plain07{0.7f}, plain08{0.8f};
    EXPECT_EQ(attribute::object_attribute(3000, rng, 500.0f), plain07);
    EXPECT_EQ(attribute::object_attribute(3706, rng, 500.0f), plain08);
    EXPECT_EQ(rng, 12345u);

    struct Case {
        std::uint32_t model;
        int draws;
    };
    for (const Case c : {Case{3199, 2}, Case{3720, 2}, Case{648, 1}, Case{3201, 1}, Case{639, 0},
                         Case{2179, 0}, Case{7823, 0}}) {
        std::uint32_t state = 777, want = 777;
        for (int i = 0; i < c.draws; ++i)
            vorn_3d::effects::draw(want);
        attribute::object_attribute(c.model, state, 1000.0f);
        EXPECT_EQ(state, want) << c.model;
    }

    std::uint32_t s = 777, d = 777;
    const std::int32_t r1 = vorn_3d::effects::draw(d), r2 = vorn_3d::effects::draw(d);
    const auto a = attribute::object_attribute(3199, s, 0.0f);
    EXPECT_EQ(a.blend_mesh, 2);
    EXPECT_FLOAT_EQ(a.blend_u, 0.1f * float(r1 % 10));
    EXPECT_FLOAT_EQ(a.blend_v, 0.1f * float(r2 % 10));
    EXPECT_FLOAT_EQ(attribute::object_attribute(2179, s, 2500.0f).blend_u, 500 * -0.0005f);
    EXPECT_EQ(attribute::object_attribute(7823, s, 0.0f).scale, 0.5f);
    EXPECT_EQ(attribute::object_attribute(1665, s, 0.0f).hidden_mesh, 2);
}
