/*
 * Checks the attack and magic speeds that follow from class, agility, worn items and a drink, and
 * the length of the motions those speeds shorten. `bonus` sets agility to zero so that only items
 * and drink remain, and a later test adds the agility share back in. The motion tests first pin
 * which parameters a weapon or skill selects, then turn them into durations, rounded up to whole
 * ticks of 40 ms. Item speeds come from one constant table, while the inventory slot decides
 * whether an item counts at all.
 */
#include <vorn_client/items/inventory.hpp>
#include <vorn_client/speed.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

using namespace vorn_client;
using namespace std::chrono_literals;
using items::Inventory;
using speed::ItemSpeeds;
using speed::Motion;
using SpeedValues = speed::Speeds;

namespace {

// Class bytes keep the class above the low five bits, so 0x40 is class 2.
constexpr std::uint8_t kClass0 = 0x00;
constexpr std::uint8_t kClass2 = 0x40;

// The default durability of 30 means an intact item; the tests pass 0 for a broken one, which
// gives no speed.
items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t durability = 30,
                 std::uint8_t level = 0, bool speed_excellent = false) {
    items::Item i;
    i.group = group;
    i.index = index;
    i.level = level;
    i.durability = durability;
    // The flag is a single bit inside the raw item bytes, so the speed rules have to find it
    // there.
    i.wire[3] = speed_excellent ? 0x04 : 0x00;
    return i;
}

// Keys are group and index. Item (0, 9) has no entry, so a test can put it in a hand and see what
// the flag adds without any weapon speed.
const ItemSpeeds kSpeeds = [] {
    ItemSpeeds s;
    s.set(0, 1, 20);  // a sword
    s.set(0, 2, 25);  // another sword
    s.set(6, 1, 9);   // a shield
    s.set(4, 7, 40);  // arrows
    s.set(4, 3, 30);  // a bow
    s.set(8, 2, 4);   // gloves
    return s;
}();

Inventory holding(std::initializer_list<std::pair<std::uint8_t, items::Item>> slots) {
    Inventory inv;
    for (const auto& [slot, it] : slots) inv.put(slot, it);
    return inv;
}

// The bonus alone: class 0 with no agility.
std::uint16_t bonus(std::initializer_list<std::pair<std::uint8_t, items::Item>> slots, bool drink = false) {
    const Inventory inv = holding(slots);
    auto s = speed::Speeds::of(kClass0, 0, &inv, kSpeeds, drink);
    // With agility 0 the class divisors contribute nothing, so both speeds are the same bonus and
    // either one can be returned.
    EXPECT_EQ(s.attack, s.magic);
    return s.attack;
}

}  // namespace

TEST(Speeds, WeaponsRingsGlovesAndDrink) {
    EXPECT_EQ(bonus({}), 0);
    EXPECT_EQ(bonus({{0, item(0, 1)}}), 20);
    EXPECT_EQ(bonus({{1, item(0, 2)}}), 25);                      // left hand alone
    EXPECT_EQ(bonus({{0, item(0, 1)}, {1, item(0, 2)}}), 22);     // mean, rounded down
    // Only two weapons are averaged. With a shield or arrows in the other hand the weapon keeps
    // its full speed, and the 9 or 40 that the table holds for them is ignored; averaging the
    // shield in would give 14.
    EXPECT_EQ(bonus({{0, item(0, 1)}, {1, item(6, 1)}}), 20);     // a shield is no weapon
    EXPECT_EQ(bonus({{0, item(4, 3)}, {1, item(4, 7)}}), 30);     // nor are arrows
    EXPECT_EQ(bonus({{0, item(0, 1, 0)}, {1, item(0, 2)}}), 12);  // broken: 0, still halves
    EXPECT_EQ(bonus({{0, item(0, 9)}}), 0);                       // not in the table
    EXPECT_EQ(bonus({{5, item(8, 2)}}), 4);                       // gloves
    EXPECT_EQ(bonus({{5, item(8, 2, 0)}}), 0);
    // This ring counts at level 0 and at level 3, in slot 10 or 11, and two of them still give 10
    // once.
    EXPECT_EQ(bonus({{10, item(13, 20, 30, 0)}}), 10);
    EXPECT_EQ(bonus({{11, item(13, 20, 30, 3)}}), 10);
    EXPECT_EQ(bonus({{10, item(13, 20, 30, 0)}, {11, item(13, 20, 30, 0)}}), 10);  // not 20
    EXPECT_EQ(bonus({{10, item(13, 20, 30, 1)}}), 0);                              // wrong level
    // A broken ring in the first slot does not hide the intact one in the second.
    EXPECT_EQ(bonus({{10, item(13, 20, 0, 0)}, {11, item(13, 20, 30, 3)}}), 10);
    EXPECT_EQ(bonus({{12, item(13, 20)}}), 0);  // not a ring slot
    EXPECT_EQ(bonus({}, true), 20);
    EXPECT_EQ(bonus({{0, item(0, 1)}}, true), 40);
}

TEST(Speeds, SpeedExcellentGearAndThePet) {
    // The item is not in the speed table, so the 7 comes from the flag alone.
    EXPECT_EQ(bonus({{0, item(0, 9, 30, 0, true)}}), 7);
    // 20 from the table plus 7 for the sword's flag; the shield's flag adds nothing.
    EXPECT_EQ(bonus({{0, item(0, 1, 30, 0, true)}, {1, item(6, 1, 30, 0, true)}}),
              27);                                        // shield no
    // The arrows' flag counts although their table speed of 40 does not, hence 7 and not 47.
    EXPECT_EQ(bonus({{1, item(4, 7, 30, 0, true)}}), 7);  // arrows are of group 4
    EXPECT_EQ(bonus({{9, item(13, 12, 30, 0, true)}}), 7);
    EXPECT_EQ(bonus({{9, item(13, 28, 30, 0, true)}}), 7);
    EXPECT_EQ(bonus({{9, item(13, 37, 30, 0, true)}}), 0);
    EXPECT_EQ(bonus({{9, item(13, 12, 0, 0, true)}}), 0);  // broken
    EXPECT_EQ(bonus({{9, item(13, 12)}}), 0);              // no flag
    EXPECT_EQ(bonus({{5, item(0, 9, 30, 0, true)}}), 0);   // gloves slot does not count
    // Unlike the rings, flagged pieces add up: 3 * 7 = 21.
    EXPECT_EQ(bonus({{0, item(0, 9, 30, 0, true)},
                     {1, item(0, 9, 30, 0, true)},
                     {9, item(13, 25, 30, 0, true)}}),
              21);
    // Slot 8 has its own amount, 5, and needs both the flag and some durability.
    EXPECT_EQ(bonus({{8, item(13, 3, 30, 0, true)}}), 5);
    EXPECT_EQ(bonus({{8, item(13, 3, 30, 0, false)}}), 0);
    EXPECT_EQ(bonus({{8, item(13, 3, 0, 0, true)}}), 0);
}

TEST(Speeds, AgilityOverTheClassDivisors) {
    struct Case {
        std::uint8_t class_byte;
        SpeedValues speeds;
    };
    // Agility 300 makes the divisors readable: 15 is 300 / 20, 30 is 300 / 10, 20 is 300 / 15 and
    // 6 is 300 / 50. 0x1F repeats class 0 to show that the low five bits do not matter.
    const Case cases[] = {
        {0x00, {15, 30}}, {0x1F, {15, 30}}, {0x20, {20, 15}}, {0x40, {6, 6}},
        {0x60, {20, 15}}, {0x80, {30, 30}}, {0xA0, {15, 30}}, {0xE0, {15, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speed::Speeds::of(c.class_byte, 300, nullptr, kSpeeds, false), c.speeds)
            << int{c.class_byte};
    }
    // Agility 150 for class 2: 3 and 3, plus the bonus.
    Inventory inv = holding({{0, item(0, 1)}});
    // 150 / 50 = 3, plus 20 for the sword. The drink is also worth 20, so the next case expects
    // the same pair.
    EXPECT_EQ(speed::Speeds::of(kClass2, 150, &inv, kSpeeds, false), (SpeedValues{23, 23}));
    // Without an inventory only the drink counts.
    EXPECT_EQ(speed::Speeds::of(kClass2, 150, nullptr, kSpeeds, true), (SpeedValues{23, 23}));
    // The largest agility does not wrap.
    EXPECT_EQ(speed::Speeds::of(0x80, 65535, nullptr, kSpeeds, true), (SpeedValues{6573, 6573}));
}

TEST(Motion, SwingFollowsTheWeaponInHand) {
    EXPECT_EQ(Motion::swing({}).base_speed, 0.6f);
    // The fields in order: whether the motion has two phases, the frame where the second starts,
    // the speed in it, the base speed, the speed kind and the number of frames.
    EXPECT_EQ(Motion::swing(holding({{0, item(0, 1)}})), (Motion{false, 0, 0.0f, 0.25f, 0, 7}));
    EXPECT_EQ(Motion::swing(holding({{1, item(4, 3)}})).base_speed, 0.3f);
    // Arrows in the first hand are passed over and the sword in the other decides. A shield alone,
    // below, moves like bare hands.
    EXPECT_EQ(Motion::swing(holding({{0, item(4, 7)}, {1, item(0, 1)}})).base_speed, 0.25f);
    EXPECT_EQ(Motion::swing(holding({{0, item(6, 1)}})).base_speed, 0.6f);
    // A sword at attack speed 50: 7 frames at 0.45 a tick, 16 ticks.
    EXPECT_EQ(Motion::swing(holding({{0, item(0, 1)}})).duration(50, 0), 640ms);
    // A swing listens to attack speed only; the magic speed of 500 changes nothing.
    EXPECT_EQ(Motion::swing({}).duration(0, 500), 480ms);  // ceil(7 / 0.6) = 12
}

TEST(Motion, SkillTable) {
    const Inventory none;
    const Inventory bow = holding({{0, item(4, 3)}});
    const Inventory mounted = holding({{8, item(13, 4)}});
    struct Case {
        std::uint8_t skill;
        std::uint8_t class_byte;
        const Inventory* inventory;
        Motion motion;
    };
    // The speed kind, next to last, says what quickens the motion: 0 adds 0.004 per point of
    // attack speed, 1 adds 0.002 and 2 adds 0.004 per point of magic speed, and 3 adds nothing.
    // Skill 24 also depends on the weapon held, 9 on the class, and 200 falls to the same values
    // as 9 for class 0.
    const Case cases[] = {
        {10, kClass0, &none, {false, 0, 0, 0.5f, 1, 18}},
        {12, kClass0, &none, {false, 0, 0, 0.4f, 1, 13}},
        {65, kClass0, &none, {false, 0, 0, 0.4f, 1, 13}},
        {14, kClass0, &none, {false, 0, 0, 0.6f, 1, 13}},
        {19, kClass0, &none, {false, 0, 0, 0.3f, 0, 8}},
        {20, kClass0, &none, {false, 0, 0, 0.3f, 0, 7}},
        {22, kClass0, &none, {false, 0, 0, 0.3f, 0, 7}},
        {21, kClass0, &none, {false, 0, 0, 0.27f, 0, 7}},
        {23, kClass0, &none, {false, 0, 0, 0.24f, 0, 7}},
        {24, kClass2, &none, {false, 0, 0, 0.6f, 0, 7}},
        {24, kClass2, &bow, {false, 0, 0, 0.3f, 0, 7}},
        {40, kClass0, &none, {false, 0, 0, 0.3f, 3, 7}},
        {41, kClass0, &none, {false, 0, 0, 0.24f, 0, 13}},
        {43, kClass0, &none, {false, 0, 0, 0.25f, 0, 7}},
        {56, kClass0, &none, {false, 0, 0, 0.25f, 0, 7}},
        {55, kClass0, &none, {true, 3, 0.54f, 0.24f, 0, 13}},
        {60, kClass0, &none, {false, 0, 0, 0.25f, 0, 7}},
        {61, kClass0, &mounted, {false, 0, 0, 0.2f, 0, 6}},
        {9, kClass2, &none, {false, 0, 0, 0.25f, 2, 6}},
        {9, 0x5F, &none, {false, 0, 0, 0.25f, 2, 6}},
        {9, kClass0, &none, {false, 0, 0, 0.29f, 1, 6}},
        {200, 0x20, &none, {false, 0, 0, 0.29f, 1, 6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Motion::skill(c.skill, c.class_byte, *c.inventory), c.motion) << int{c.skill};
    }
    // Slot 8 shortens the motion to 6 frames only for certain items of group 13: index 2 does,
    // index 5 does not, and neither does an item of group 12.
    EXPECT_EQ(Motion::skill(60, kClass0, holding({{8, item(13, 2)}})).frames, 6);
    EXPECT_EQ(Motion::skill(60, kClass0, holding({{8, item(13, 5)}})).frames, 7);
    EXPECT_EQ(Motion::skill(60, kClass0, holding({{8, item(12, 3)}})).frames, 7);
}

TEST(Motion, DurationInSinglePrecision) {
    const Inventory none;
    // Skill 40 ignores the speeds: ceil(7 / 0.3) = 24 ticks.
    EXPECT_EQ(Motion::skill(40, kClass0, none).duration(0, 0), 960ms);
    EXPECT_EQ(Motion::skill(40, kClass0, none).duration(5000, 5000), 960ms);
    // Each speed kind picks its speed and factor.
    EXPECT_EQ(Motion::skill(9, kClass2, none).duration(0, 0), 960ms);     // 6 / 0.25
    // 0.25 + 50 * 0.004 = 0.45 here, but 0.29 + 50 * 0.002 = 0.39 for class 0 below. The attack
    // speed of 999 must leave both alone.
    EXPECT_EQ(Motion::skill(9, kClass2, none).duration(999, 50), 560ms);  // 6 / 0.45 → 14
    EXPECT_EQ(Motion::skill(9, kClass0, none).duration(999, 50), 640ms);  // 6 / 0.39 → 16
    // Where the quotient lands next to a whole number, single precision decides: in double
    // these would be 20 and 26 ticks.
    EXPECT_EQ(Motion::skill(9, kClass0, none).duration(0, 5), 840ms);     // 21 ticks
    // 0.24 + 10 * 0.004 = 0.28, and 7 / 0.28 is 25 on paper, so the smallest rounding error
    // decides whether one more tick is added.
    EXPECT_EQ(Motion::skill(23, kClass0, none).duration(10, 0), 1000ms);  // 25 ticks
    // Two phases: 13 ticks to frame 3 at 0.24, then 9.88 frames at 0.54: 19 more.
    EXPECT_EQ(Motion::skill(55, kClass0, none).duration(0, 0), 1280ms);
    // Attack speed quickens both phases: 3 / 0.44 takes 7 ticks and reaches frame 3.08, then 9.92
    // / 0.74 takes 14.
    EXPECT_EQ(Motion::skill(55, kClass0, none).duration(50, 0), 840ms);  // 7 + 14
    // A motion that can never finish does not wrap or trap.
    EXPECT_GT((Motion{false, 0, 0, 0.0f, 3, 7}.duration(0, 0)), 1h);
    // No frames means no time even at speed 0, where a plain 0 / 0 would yield NaN.
    EXPECT_EQ((Motion{false, 0, 0, 0.0f, 3, 0}.duration(0, 0)), 0ms);
}
