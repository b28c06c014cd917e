// Ground-item labels and quick-slot potion matching.

#include "fixture.hpp"

#include "ui/interface/item_label.hpp"
#include "ui/interface/potions.hpp"

using namespace inv_test;
namespace names = vorn_3d::ui::item_name;
namespace potions = vorn_3d::ui::interface::potions;

namespace {

// A code packs group and index with 512 indices to a group: (14, 15) gives 14 × 512 + 15 = 7183.
std::uint16_t code(unsigned g, unsigned i) {
    return static_cast<std::uint16_t>(g * 512 + i);
}

// The level sits above the three lowest option bits, so level 7 is 56. Levels up to 15 stay below
// 0x80, which leaves that bit free for the skill.
std::uint32_t lvl(std::uint32_t l) {
    return l << 3;
}

items::ItemTable names_table() {
    // Just the name is set and the other fields keep their defaults, so cases that share a name
    // differ by the code, option and excellent values alone.
    auto k = [](std::string n) {
        ItemKind kind;
        kind.name = std::move(n);
        return kind;
    };
    return table_of({{{0, 3}, k("Sword")},
                     {{0, 19}, k("Blade")},
                     {{12, 3}, k("Wings")},
                     {{13, 3}, k("Steed")},
                     {{14, 13}, k("Jewel")},
                     {{14, 15}, k("Gold")},
                     {{14, 18}, k("Orb")}});
}

}  // namespace

TEST(ItemLabel, ColoursTextsAndSuffixes) {
    const auto t = names_table();
    // The first three texts bring their own leading space, while 179 has none: the label puts " +"
    // before it.
    const auto texts = table({{176, " skill"}, {177, " option"}, {178, " luck"}, {179, "ride"}});
    struct Case {
        std::uint16_t code;
        std::uint32_t option;
        std::uint8_t excellent;
        names::Label want;
    };
    // For ordinary items the level sets the colour, from grey at 0 to gold at 7, and a skill, luck
    // or option bit lifts a low level to blue. Excellent bits 0x01 and 0x20 override the level
    // colour, but 0x40 just adds the option text. Item (0, 19) is magenta with or without them,
    // and the wings stay white. Gold reads the whole option as an amount: 500 has the 0x80 and 4
    // bits set, yet shows no skill or luck. The jewel hides its level and luck, while the orb
    // shows its level.
    const Case cases[] = {
        {code(0, 3), lvl(7), 0, {"Sword +7", names::colour::GOLD, false}},
        {code(0, 3), lvl(6), 0, {"Sword +6", names::colour::BLUE, false}},
        {code(0, 3), lvl(4), 0, {"Sword +4", names::colour::ORANGE, false}},
        {code(0, 3), lvl(2), 0, {"Sword +2", names::colour::WHITE, false}},
        {code(0, 3), 0, 0, {"Sword", names::colour::GREY, false}},
        {code(0, 3), 4, 0, {"Sword luck", names::colour::BLUE, false}},
        {code(0, 3), lvl(3) | 0x80 | 1, 0, {"Sword +3 skill option", names::colour::BLUE, false}},
        {code(0, 3), 0, 0x40, {"Sword option", names::colour::GREY, false}},
        {code(0, 3), lvl(2), 0x01, {"Sword +2", names::colour::EXCELLENT, false}},
        {code(0, 3), 0, 0x20, {"Sword", names::colour::EXCELLENT, false}},
        {code(0, 19), 0, 0x01, {"Blade", names::colour::MAGENTA, false}},
        {code(0, 19), 0, 0, {"Blade", names::colour::MAGENTA, false}},
        {code(12, 3), lvl(1), 0x01, {"Wings +1", names::colour::WHITE, false}},
        {code(14, 15), 500, 0, {"Gold 500", names::colour::GOLD, false}},
        {code(14, 13), lvl(5) | 4, 0, {"Jewel", names::colour::GOLD, true}},
        {code(14, 18), 0, 0, {"Orb", names::colour::GOLD, true}},
        {code(14, 18), lvl(2), 0, {"Orb +2", names::colour::GOLD, true}},
        {code(13, 3), 0x80, 0, {"Steed +ride", names::colour::BLUE, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names::item_label(c.code, c.option, c.excellent, t, texts), c.want)
            << c.want.text;
    // A text number beyond the table adds nothing.
    EXPECT_EQ(names::item_label(code(0, 3), 4, 0, t, table({}, 100)).text, "Sword");
}

TEST(ItemLabel, DrawnCentredInABlackBox) {
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    const names::Label label{"Sword +7", names::colour::GOLD, false};
    names::draw_item_name(text, f, label, 320.0f, 100.0f);
    ASSERT_EQ(text.drawn.size(), 1u);
    // 8 characters of half the size 12: 48 wide, so 24 to the left of x.
    EXPECT_EQ(text.drawn[0].x, 296.0f);
    // The text starts 15 units above the given y.
    EXPECT_EQ(text.drawn[0].y, 85.0f);
    EXPECT_EQ(text.drawn[0].colour, (glm::vec4{1.0f, 0.8f, 0.1f, 1.0f}));
    const auto boxes = draws(f, ui::state::FLAT);
    ASSERT_EQ(boxes.size(), 1u);
    // The box has exactly the place and size of the text, with no margin around it.
    EXPECT_EQ(rect_of(f, boxes[0]), (glm::vec4{296.0f, 85.0f, 48.0f, 12.0f}));

    // Bold without a bold face: smeared copies, and a box one unit wider.
    testkit::FakeText smear;
    smear.pixels_per_point = 2.0f;
    auto g = frame_of(640, 480);
    names::draw_item_name(smear, g, {"Jewel", names::colour::GOLD, true}, 320.0f, 100.0f);
    EXPECT_EQ(smear.drawn.size(), 3u);
    // Five characters of 6 units are 30 wide, plus the one unit for the smear.
    EXPECT_EQ(rect_of(g, draws(g, ui::state::FLAT)[0]).z, 31.0f);

    // A minimised frame draws nothing.
    testkit::FakeText none;
    // A width of 1 already counts as minimised, so neither text nor box may be added.
    auto tiny = frame_of(1, 480);
    names::draw_item_name(none, tiny, label, 320.0f, 100.0f);
    EXPECT_TRUE(none.drawn.empty());
    EXPECT_TRUE(tiny.cmds.empty());
}

TEST(Potions, FamiliesHighestCodeFirstThenHighestSlot) {
    // Codes (14, 0) to (14, 3) form one family and (14, 4) lies outside it. Slot 3 is a worn slot,
    // so its potion must not be offered although its code matches.
    const std::vector<grid::Record> items{
        rec(3, item(14, 3)),  rec(20, item(14, 3)), rec(40, item(14, 3)), rec(21, item(14, 0)),
        rec(22, item(14, 2)), rec(23, item(14, 1)), rec(24, item(14, 4)), rec(25, item(14, 0, 5))};
    const auto got = potions::matching(items, code(14, 0), 5);
    std::vector<std::uint8_t> slots;
    for (const auto& r : got)
        slots.push_back(r.slot);
    // Code 3 comes first with slots 40 and 20, then codes 2 and 1, then code 0 with 25 before 21.
    // The level 5 asked for filters nothing here: slot 25 leads slot 21 by its higher slot number.
    EXPECT_EQ(slots, (std::vector<std::uint8_t>{40, 20, 22, 23, 25, 21}));
}

TEST(Potions, LevelBoundKindsAndLoneCodes) {
    const std::vector<grid::Record> items{rec(30, item(14, 7, 0)), rec(31, item(14, 7, 1)),
                                          rec(32, item(14, 9)), rec(33, item(14, 8))};
    // For a level-bound code the level must match too, so the level 0 item in slot 30 is left out.
    const auto bound = potions::matching(items, code(14, 7), 1);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].slot, 31);
    // A code without a family matches itself alone: its neighbour (14, 8) is not taken, and the
    // level 3 asked for does not rule out the level 0 item.
    const auto lone = potions::matching(items, code(14, 9), 3);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].slot, 32);
    EXPECT_TRUE(potions::matching(items, code(14, 11), 0).empty());
    EXPECT_TRUE(potions::level_bound(code(14, 80)));
    EXPECT_FALSE(potions::level_bound(code(14, 83)));
    // A family is given as its first and last code. 7207 is (14, 39), in the middle of (14, 38) to
    // (14, 40).
    EXPECT_EQ(potions::family_of(7207), std::make_pair(std::uint16_t{7206}, std::uint16_t{7208}));
}
