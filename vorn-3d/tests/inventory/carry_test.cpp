// The mouse hand: picking up, wearing, dropping into the bag and onto window grids.

#include "fixture.hpp"

#include "ui/interface/carry.hpp"

using namespace inv_test;
namespace carry = vorn_3d::ui::interface::carry;
namespace act = vorn_3d::ui::interface::action;
namespace inventory = vorn_3d::ui::interface::inventory;

namespace {

constexpr float WX = 450.0f;

// The middle of bag cell (c, r) of the window at WX.
constexpr float cx(int c) {
    return WX + 15.0f + 20.0f * static_cast<float>(c) + 10.0f;
}
constexpr float cy(int r) {
    return 200.0f + 20.0f * static_cast<float>(r) + 10.0f;
}

// The middle of a worn slot's rectangle.
std::pair<float, float> worn_mid(std::uint8_t slot) {
    for (const auto& row : carry::WORN)
        if (row.slot == slot)
            return {WX + row.x + row.w / 2.0f, row.y + row.h / 2.0f};
    return {0.0f, 0.0f};
}

// Swords one- and two-handed, a ring for slot 10, a kind recorded for slot 11, a helm of tier 2
// for every class, a 2 × 2 shield, the jewels (14, 13) and (14, 22).
items::ItemTable gear() {
    auto two = wearable(0, {1, 1, 1, 1, 1}, true);
    two.w = 1;
    two.h = 3;
    auto shield = wearable(1);
    shield.w = 2;
    shield.h = 2;
    return table_of({{{0, 0}, wearable(0)},
                     {{0, 1}, two},
                     {{6, 0}, shield},
                     {{7, 0}, wearable(2, {2, 2, 2, 2, 2})},
                     {{13, 8}, wearable(10)},
                     {{13, 9}, wearable(11)},
                     {{14, 13}, ItemKind{}},
                     {{14, 22}, ItemKind{}}});
}

carry::Wearer wearer(std::uint8_t class_, std::uint8_t tier = 1) {
    carry::Wearer w;
    w.level = 100;
    w.strength = w.agility = w.vitality = w.energy = w.command = 1000;
    w.class_ = class_;
    w.tier = tier;
    return w;
}

carry::Carried held(std::uint8_t source, std::uint8_t slot, Item it) {
    return {source, slot, it};
}

}  // namespace

TEST(Carry, WornSlotsUnderTheMouse) {
    EXPECT_EQ(carry::worn_at(WX, WX + 15.0f, 46.0f), std::optional<std::uint8_t>{8});
    EXPECT_EQ(carry::worn_at(WX, WX + 173.9f, 191.0f), std::optional<std::uint8_t>{6});
    EXPECT_EQ(carry::worn_at(WX, WX + 55.0f, 108.9f), std::optional<std::uint8_t>{9});
    EXPECT_FALSE(carry::worn_at(WX, WX + 55.0f, 109.0f));
    EXPECT_FALSE(carry::worn_at(WX, cx(0), cy(0)));
}

TEST(Carry, WearingRules) {
    const auto t = gear();
    struct Case {
        Item it;
        std::uint8_t slot;
        carry::Wearer w;
        bool fits;
    };
    const Case cases[] = {
        {item(13, 8), 10, wearer(0), true},  // a ring in either ring slot
        {item(13, 8), 11, wearer(0), true},
        {item(13, 9), 11, wearer(0), true},
        {item(13, 9), 10, wearer(0), false},  // recorded for 11: not in 10
        {item(0, 0), 1, wearer(1), true},     // a one-handed weapon in the second hand
        {item(0, 0), 1, wearer(3), true},
        {item(0, 0), 1, wearer(0), false},
        {item(0, 0), 1, wearer(2), false},
        {item(0, 0), 1, wearer(4), false},
        {item(0, 1), 1, wearer(1), false},  // two-handed: never
        {item(0, 1), 0, wearer(1), true},
        {item(7, 0), 2, wearer(0, 1), false},  // class byte 2 at tier 1
        {item(7, 0), 2, wearer(0, 2), true},
        {item(7, 0), 3, wearer(0, 2), false},  // not its slot
        {item(15, 100), 0, wearer(0), false},  // no record
    };
    for (const Case& c : cases)
        EXPECT_EQ(carry::fits_worn(t, c.it, c.slot, c.w), c.fits)
            << int(c.it.group) << "," << int(c.it.index) << " in " << int(c.slot) << " class "
            << int(c.w.class_);

    auto weak = wearer(0, 2);
    weak.level = 0;
    auto t2 = table_of({{{7, 0}, wearable(2, {1, 1, 1, 1, 1})}});
    std::vector<std::uint8_t> bytes(t2.bytes().begin(), t2.bytes().end());
    bytes[items::ItemTable::offset_of(7 * 512) + 58] = 20;  // a level requirement
    EXPECT_FALSE(carry::fits_worn(items::ItemTable(bytes), item(7, 0), 2, weak));
    EXPECT_TRUE(carry::fits_worn(items::ItemTable(bytes), item(7, 0), 2, wearer(0)));
}

TEST(Carry, PickUpAndPutOnWornSlots) {
    const auto t = gear();
    inventory::Belongings b{{rec(0, item(0, 0)), rec(2, item(7, 0)), rec(12, item(0, 0))}, 0};
    carry::Carried c;
    auto [x0, y0] = worn_mid(0);
    EXPECT_EQ(carry::press(c, b, t, wearer(1), WX, x0, y0), act::pack(act::NONE));
    ASSERT_EQ(c.source, carry::Source::INVENTORY);
    EXPECT_EQ(c.slot, 0);
    // Back onto its own slot: the carrying ends with no action.
    EXPECT_EQ(carry::press(c, b, t, wearer(1), WX, x0, y0), act::pack(act::NONE));
    EXPECT_FALSE(c.carrying());

    // From the bag onto an occupied worn slot: nothing, still carried.
    c = held(carry::Source::INVENTORY, 12, item(0, 0));
    EXPECT_EQ(carry::press(c, b, t, wearer(1), WX, x0, y0), act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
    // Onto the free second hand: a move 12 → 1.
    auto [x1, y1] = worn_mid(1);
    EXPECT_EQ(carry::press(c, b, t, wearer(1), WX, x1, y1), act::pack(act::MOVE, 12, 1));
    EXPECT_FALSE(c.carrying());
    // Refused for a class that may not hold it there: stays in the hand.
    c = held(carry::Source::INVENTORY, 12, item(0, 0));
    EXPECT_EQ(carry::press(c, b, t, wearer(2), WX, x1, y1), act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
}

TEST(Carry, JewelsApplyOnlyOnOtherItems) {
    const auto t = gear();
    inventory::Belongings b{{rec(12, item(14, 13)), rec(14, item(0, 0)), rec(20, item(14, 22))}, 0};
    carry::Carried c = held(0, 12, item(14, 13));
    EXPECT_EQ(carry::press(c, b, t, wearer(0), WX, cx(2), cy(0)),
              act::pack(act::APPLY_JEWEL, 12, 14));
    EXPECT_FALSE(c.carrying());
    // On its own cell it moves as an ordinary item: here back to its place, no action.
    c = held(0, 12, item(14, 13));
    EXPECT_EQ(carry::press(c, b, t, wearer(0), WX, cx(0), cy(0)), act::pack(act::NONE));
    EXPECT_FALSE(c.carrying());
    // (14, 22) is never applied: the drop onto the sword is refused.
    c = held(0, 20, item(14, 22));
    EXPECT_EQ(carry::press(c, b, t, wearer(0), WX, cx(2), cy(0)), act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
}

TEST(Carry, BagDrops) {
    const auto t = gear();
    inventory::Belongings b{{rec(12, item(6, 0))}, 0};  // a 2 × 2 shield at cell (0, 0)
    // One cell to the right overlaps its old cells and still succeeds.
    carry::Carried c = held(0, 12, item(6, 0));
    EXPECT_EQ(carry::press(c, b, t, wearer(0), WX, cx(1) + 10.0f, cy(0) + 10.0f),
              act::pack(act::MOVE, 12, 13));
    // Sticking out by one column: refused and kept.
    c = held(0, 12, item(6, 0));
    EXPECT_EQ(carry::press(c, b, t, wearer(0), WX, cx(7) + 10.0f, cy(0) + 10.0f),
              act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
    EXPECT_FALSE(carry::fits_bag(b, t, c, 19));
    EXPECT_FALSE(carry::fits_bag(b, t, c, 11));
    EXPECT_TRUE(carry::fits_bag(b, t, c, 18));

    // From a window box into the bag: onto the shield refused, into room accepted.
    c = held(carry::Source::TRADE, 5, item(0, 0));
    EXPECT_EQ(carry::into_bag(c, b, t, WX, cx(1), cy(1)), carry::IntoBag{});
    EXPECT_TRUE(c.carrying());
    EXPECT_EQ(carry::into_bag(c, b, t, WX, cx(3), cy(2)), (carry::IntoBag{true, 5, 12 + 3 + 16}));
    EXPECT_FALSE(c.carrying());
    EXPECT_EQ(carry::into_bag(c, b, t, WX, cx(3), cy(2)), carry::IntoBag{});
}

TEST(Carry, GridPressKinds) {
    const auto t = gear();
    const grid::Grid g{275.0f, 270.0f, 8, 4};
    const std::vector<grid::Record> box{rec(0, item(0, 0))};
    const auto at = [&](int c, int r) {
        return std::pair{g.x + 20.0f * c + 10.0f, g.y + 20.0f * r + 10.0f};
    };
    carry::Carried c;
    auto [px, py] = at(0, 0);
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, px, py), (carry::GridPress{2, 0, 0}));
    ASSERT_EQ(c.source, 4);
    auto [sx, sy] = at(3, 1);
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, sx, sy), (carry::GridPress{1, 0, 11}));
    EXPECT_FALSE(c.carrying());
    c = held(4, 0, item(0, 0));
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, px, py), (carry::GridPress{2, 0, 0}));
    EXPECT_FALSE(c.carrying());
    // From the inventory onto the taken cell: nothing, kept; onto room: a put.
    c = held(0, 30, item(0, 0));
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, px, py).kind, 2);
    EXPECT_TRUE(c.carrying());
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, sx, sy), (carry::GridPress{0, 30, 11}));
    // Carried from another grid: nothing, kept.
    c = held(2, 3, item(0, 0));
    EXPECT_EQ(carry::grid_press(g, box, 4, c, t, sx, sy), (carry::GridPress{2, 0, 0}));
    EXPECT_TRUE(c.carrying());
}

TEST(Carry, RecordHelpers) {
    const std::vector<grid::Record> all{rec(0, item(0, 0)), rec(12, item(0, 1)),
                                        rec(75, item(0, 2))};
    EXPECT_EQ(carry::bag_items(all),
              (std::vector<grid::Record>{rec(0, item(0, 1)), rec(63, item(0, 2))}));
    EXPECT_EQ(carry::without_slot(all, 12),
              (std::vector<grid::Record>{rec(0, item(0, 0)), rec(75, item(0, 2))}));
}
