// Repair prices, the repair total, the items a click never mends and the repair tooltip.

#include "fixture.hpp"

#include "ui/interface/repair.hpp"

using namespace values_test;
namespace rp = vorn_3d::ui::interface::repair;

namespace {

const texts::Texts TEXTS = table({{238, "Repair %s"}, {71, "Dur %d/%d"}, {620, "Exc"}});

// Items whose repair value is 10,000 (a fixed price of 30,000, a third of it): a full repair
// costs 3 × 10,000^0.75 × (1 − d / max) + 1.
ItemTable table_of() {
    items_test::Table tb;
    tb.at(0, 3).text(0, "Blade").u8(45, 30).i32(64, 30'000);
    tb.at(13, 43).text(0, "Cape").u8(45, 30).i32(64, 30'000);  // 6699
    tb.at(14, 3).text(0, "Gem").u8(45, 30).i32(64, 30'000);
    return tb.build();
}

}  // namespace

TEST(RepairPrice, WearStepAndRounding) {
    const ItemTable t = table_of();
    struct Case {
        std::uint8_t durability, step;
        std::uint32_t price;
    } cases[] = {
        {15, 0, 1500},  // 1501
        {15, 1, 1500},  // 1576.05
        {0, 0, 4200},   // 3001 × 1.4 = 4201.4
        {0, 1, 4400},   // 4411.47
        {30, 0, 0},     // whole
        {40, 0, 0},     // above the maximum
        {29, 0, 100},   // 101
        {28, 0, 200},   // 201
    };
    for (const Case& c : cases)
        EXPECT_EQ(rp::price(t, item(0, 3, 0, c.durability), c.step),
                  (rp::Price{c.price, c.durability, 30}))
            << int(c.durability) << " " << int(c.step);
    // Beyond the table: nothing to pay and no maximum.
    EXPECT_EQ(rp::price(t, item(15, 9, 0, 3), 0), (rp::Price{0, 3, 0}));
}

TEST(RepairPrice, BrokenCostsOnePointFourTimesAlmostBroken) {
    const double broken = rp::raw_price(50'000, 0, 255);
    const double almost = rp::raw_price(50'000, 1, 1000);  // 0.001 of the maximum left
    EXPECT_NEAR(broken / almost, 1.4 / 0.999, 1e-3);
    EXPECT_EQ(rp::raw_price(50'000, 10, 0), 0.0);
    // The value is capped at 400,000,000: 3 × 400,000,000^0.75 + 1.
    EXPECT_NEAR(rp::raw_price(4'000'000'000u, 0, 10), 1.4 * (3.0 * 2'828'427.1247 + 1.0), 1.0);
}

TEST(RepairTotal, SkipsWholeUnrepairableAndCarriedCapes) {
    const ItemTable t = table_of();
    const std::vector<rp::Entry> entries{
        {0, item(0, 3, 0, 15)},     // 1500
        {2, item(0, 3, 0, 30)},     // whole
        {5, item(13, 43, 0, 15)},   // a worn cape: 1500
        {20, item(13, 43, 0, 15)},  // a carried one: left out
        {21, item(14, 3, 0, 15)},   // group 14: left out
        {22, item(0, 3, 0, 0)},     // 4200
    };
    EXPECT_EQ(rp::total(t, entries, 0), 7200u);
    EXPECT_EQ(rp::total(t, {}, 0), 0u);
}

TEST(RepairExcluded, Codes) {
    for (std::uint32_t code : {2055u, 2063u, 6151u, 6163u, 6656u, 6660u, 6666u, 6670u, 6676u, 6696u,
                               6704u, 6710u, 6717u, 7221u, 7226u, 7230u, 7168u, 8000u})
        EXPECT_TRUE(rp::excluded(code)) << code;
    for (std::uint32_t code : {0u, 2054u, 6150u, 6661u, 6695u, 6705u, 6718u, 7167u})
        EXPECT_FALSE(rp::excluded(code)) << code;
}

TEST(RepairTooltip, LinesColourAndDamagedFlag) {
    const ItemTable t = table_of();
    // Excellent: 15 more durability (45), an option line, colour 4.
    const auto damaged = rp::tooltip(t, TEXTS, item(0, 3, 0, 15, 0x01), 0);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->damaged);
    const std::vector<Line> expect{
        blank(), {"Repair 2,000", true, 4}, blank(), {"Exc Blade", true, 4},
        blank(), {"Dur 15/45", false, 0},   blank()};
    EXPECT_EQ(damaged->lines, expect);

    // Whole: "0" and the flag clear.
    const auto whole = rp::tooltip(t, TEXTS, item(0, 3, 9, 44), 0);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->damaged);
    EXPECT_EQ(whole->lines[1], (Line{"Repair 0", true, 3}));
    EXPECT_EQ(whole->lines[3].text, "Blade +9");
    EXPECT_EQ(whole->lines[5].text, "Dur 44/44");

    // Codes the box does not cover.
    for (auto [g, i] : {std::pair{13, 5}, {13, 4}, {13, 49}, {14, 0}, {4, 7}})
        EXPECT_FALSE(rp::tooltip(t, TEXTS, item(g, i, 0, 1), 0)) << g << "," << i;
}
