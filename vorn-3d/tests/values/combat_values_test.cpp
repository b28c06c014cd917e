// The character window's attack, wizardry, defence and defence rate.

#include "fixture.hpp"

#include "ui/interface/combat_values.hpp"

using namespace values_test;
namespace cv = vorn_3d::ui::interface::combat_values;

namespace {

ItemTable gear() {
    items_test::Table tb;
    tb.at(0, 3).u8(38, 10).u8(39, 20).u8(45, 100);  // sword
    tb.at(0, 4).u8(38, 6).u8(39, 10).u8(45, 100);   // short sword
    tb.at(0, 21).u8(38, 8).u8(39, 12).u8(45, 100);  // code 21
    tb.at(0, 22).u8(38, 8).u8(39, 12).u8(45, 100);  // code 22
    tb.at(4, 0).u8(38, 5).u8(39, 9).u8(45, 50);     // bow, code 2048
    tb.at(6, 0).u8(40, 10).u8(41, 8).u8(45, 100);   // shield
    tb.at(8, 0).u8(41, 40).u8(45, 100);             // armour
    tb.at(12, 1).u8(45, 100);                       // wings 6145: option lines of kind 81
    tb.at(12, 2).u8(45, 100);                       // wings 6146: option lines of kind 80
    return tb.build();
}

cv::Values values(std::uint8_t c, cv::Stats s, std::vector<cv::Entry> inv) {
    static const ItemTable t = gear();
    return cv::compute(t, c, s, 50, inv);
}

}  // namespace

TEST(CombatValues, StatsAloneByClass) {
    EXPECT_EQ(values(0, {20, 20, 0, 0}, {}), (cv::Values{2, 5, 0, 0, 5, 6}));
    // S 60, A 70, E 90.
    struct Case {
        std::uint8_t c;
        cv::Values v;
    } cases[] = {
        {0, {7, 15, 10, 22, 17, 23}},  {1, {10, 15, 10, 22, 23, 23}}, {2, {18, 32, 10, 22, 7, 17}},
        {3, {17, 26, 10, 22, 14, 23}}, {4, {14, 21, 10, 22, 10, 10}}, {7, {7, 15, 10, 22, 14, 23}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(values(k.c, {60, 70, 0, 90}, {}), k.v) << int(k.c);
}

TEST(CombatValues, WearFactor) {
    struct Case {
        std::uint8_t d;
        std::uint32_t max;
        float f;
    } cases[] = {{50, 100, 0.0f}, {19, 100, 0.5f}, {20, 100, 0.3f}, {29, 100, 0.3f},
                 {30, 100, 0.2f}, {49, 100, 0.2f}, {0, 0, 0.0f},    {200, 100, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(cv::wear_factor(c.d, c.max), c.f) << int(c.d);
    EXPECT_EQ(cv::worn(40, 0.5f), 20);
    EXPECT_EQ(cv::worn(41, 0.3f), 29);  // 41 − floor(12.3)
    // Armour at 19 of 100 gives half its defence.
    EXPECT_EQ(values(0, {0, 40, 0, 0}, {{3, item(8, 0, 0, 19)}}).defence, 10 + 20);
    EXPECT_EQ(values(0, {0, 40, 0, 0}, {{3, item(8, 0, 0, 50)}}).defence, 10 + 40);
}

TEST(CombatValues, BrokenWeaponsAndTheBowRule) {
    const cv::Stats s{80, 70, 0, 0};
    // A broken bow adds nothing and the class rule holds: 80 / 8 .. 80 / 4.
    const auto broken = values(0, s, {{1, item(4, 0, 0, 0)}});
    EXPECT_EQ(broken.attack_min, 10);
    EXPECT_EQ(broken.attack_max, 20);
    // A usable bow: A / 7 + S / 14 .. S / 8 + A / 4, plus the bow's 5 .. 9.
    const auto bow = values(0, s, {{1, item(4, 0, 0, 50)}});
    EXPECT_EQ(bow.attack_min, 15 + 5);
    EXPECT_EQ(bow.attack_max, 27 + 9);
    // A broken sword in the right hand is not counted.
    EXPECT_EQ(values(0, s, {{0, item(0, 3, 0, 0)}}).attack_max, 20);
    EXPECT_EQ(values(0, s, {{0, item(0, 3, 0, 100)}}).attack_max, 40);
}

TEST(CombatValues, DualWieldTakesFiftyFivePercentOfEachHand) {
    const std::vector<cv::Entry> swords{{0, item(0, 3, 0, 100)}, {1, item(0, 4, 0, 100)}};
    // Class 1, S 60: hands 20..35 (right) and 16..25 (left).
    const auto dual = values(1, {60, 0, 0, 0}, swords);
    EXPECT_EQ(dual.attack_min, 8 + 11);
    EXPECT_EQ(dual.attack_max, 13 + 19);
    // Class 0 does not wield two: the right hand's total.
    const auto single = values(0, {60, 0, 0, 0}, swords);
    EXPECT_EQ(single.attack_min, 17);
    EXPECT_EQ(single.attack_max, 35);
}

TEST(CombatValues, WizardryFromSwordsAndWings) {
    const cv::Stats s{0, 0, 0, 90};  // wizardry 10 .. 22
    // Code 21 with option level 1 (a damage line of 4) counts it as wizardry; code 22 does not.
    const auto sword21 = values(3, s, {{0, item(0, 21, 0, 100, 0, 0, 1)}});
    EXPECT_EQ(sword21.wizardry_min, 14);
    EXPECT_EQ(sword21.wizardry_max, 26);
    EXPECT_EQ(sword21.attack_min, 7 + 8 + 4);
    const auto sword22 = values(3, s, {{0, item(0, 22, 0, 100, 0, 0, 1)}});
    EXPECT_EQ(sword22.wizardry_max, 22);
    // Wings add their wizardry lines to wizardry and their damage lines to attack.
    EXPECT_EQ(values(0, s, {{7, item(12, 1, 0, 100, 0, 0, 2)}}).wizardry_max, 22 + 8);
    const auto wings80 = values(0, s, {{7, item(12, 2, 0, 100, 0, 0, 2)}});
    EXPECT_EQ(wings80.attack_min, 8);
    EXPECT_EQ(wings80.wizardry_max, 22);
    EXPECT_EQ(values(0, s, {{7, item(12, 2, 0, 0, 0, 0, 2)}}).attack_min, 0);  // broken wings
}

TEST(CombatValues, ShieldDefenceAndRate) {
    // Option level 1 on a shield: a rate line of 5.
    const auto v = values(0, {0, 30, 0, 0}, {{1, item(6, 0, 0, 100, 0, 0, 1)}});
    EXPECT_EQ(v.defence, 7 + 8);
    EXPECT_EQ(v.defence_rate, 10 + 10 + 5);
    // Worn at 19 of 100: both parts halve on their own.
    const auto w = values(0, {0, 30, 0, 0}, {{1, item(6, 0, 0, 19, 0, 0, 1)}});
    EXPECT_EQ(w.defence_rate, 10 + 5 + 3);
}
