// Item tooltip lines, where the box goes and how it is drawn.

#include "fixture.hpp"

#include "items/value.hpp"
#include "ui/interface/tooltip.hpp"

#include <testkit/fake_text.hpp>

using namespace values_test;
namespace tt = vorn_3d::ui::interface::tooltip;
using items_test::flags;

namespace {

// Ids left out on purpose of this table show as "t" and the id, such as "t87" and "t94" in the
// options test.
const texts::Texts TEXTS = table({{63, "Sell %s"},
                                  {1620, "Buy %s (%s)"},
                                  {40, "Damage"},
                                  {41, "Two-handed damage"},
                                  {61, "Class %s"},
                                  {20, "Wizard"},
                                  {26, "Master knight"},
                                  {69, "Count %d"},
                                  {70, "Uses %d"},
                                  {71, "Dur %d/%d"},
                                  {73, "Str %d"},
                                  {74, "Short %d"},
                                  {76, "Lvl %d"},
                                  {79, "Wiz %d%%"},
                                  {82, "Skill %d"},
                                  {88, "Dmg +%d"},
                                  {89, "Extra %d"},
                                  {95, "Life %d"},
                                  {620, "Exc"}});

// A blade at (0, 3) and the two-handed sword (0, 21), both with a fixed price of 1000.
ItemTable blades() {
    // An item's code is its group × 512 plus its index, so (13, 10) is 13 × 512 + 10 = 6666.
    items_test::Table tb;
    // Both weapons share these values, so a difference between their tooltips comes from the name,
    // the code or the two bytes set after the loop.
    for (std::uint8_t index : {std::uint8_t{3}, std::uint8_t{21}})
        tb.at(0, index)
            .text(0, index == 3 ? "Blade" : "Sword")
            .u16(32, 20)
            .u8(38, 10)
            .u8(39, 20)
            .u8(45, 30)
            .u16(48, 50)
            .i32(64, 1000)
            .u8(69, 1)
            .u8(70, 1)
            .u8(71, 1)
            .u8(72, 1)
            .u8(73, 1);
    // A second at() on the same record adds to it: the sword still shows the damage 10 ~ 20 set in
    // the loop. Byte 35 points at skill 20, for which the options test builds a record.
    tb.at(0, 21).u8(30, 1).u8(35, 20);
    tb.at(13, 0).text(0, "Guardian").u8(45, 1);   // 6656
    tb.at(13, 10).text(0, "Ring").u8(45, 1);      // 6666
    tb.at(14, 0).text(0, "Potion").u8(45, 1);     // 7168
    tb.at(14, 70).text(0, "Ticket").i32(64, 50);  // 7238: never sold
    return tb.build();
}

// The second value is the strength. At 200 it covers the need of 50, so the strength line stays
// plain unless a test passes a weaker player.
const tt::Player STRONG{100, 200, 200, 200, 200, 200, 0, 1};

// The mode defaults to 0, which puts a price line and a blank before the name. Tests that look
// lines up by a fixed index pass NO_PRICE, so that the name is at 1 and the first value at 3.
std::vector<Line> lines_of(const vorn_client::items::Item& it, const ItemTable& t,
                           std::uint32_t mode = 0, std::int32_t surcharge = 0,
                           const tt::Player& p = STRONG, const items::sets::ItemSets& sets = {},
                           const skills::SkillTable& skills = {}) {
    return tt::item_lines(it, t, sets, TEXTS, skills, p, mode, surcharge);
}

}  // namespace

// The surcharge is a percentage on the first amount alone: 1000 × 150 / 100 = 1500 and 1000 × 90 /
// 100 = 900, with 1,000 left in the brackets. Selling gives a third, 333, shown as 330.
TEST(TooltipLines, PriceLineByMode) {
    const ItemTable t = blades();
    struct Case {
        std::uint32_t mode;
        std::int32_t surcharge;
        std::string line;
    } cases[] = {
        {0, 0, "Buy 1,000 (1,000)"},  // the same money text twice
        {0, 50, "Buy 1,500 (1,000)"}, {0, -10, "Buy 900 (1,000)"},
        {1, 0, "Sell 330"},           {3, 0, "Sell 330"},
    };
    for (const Case& c : cases) {
        const auto lines = lines_of(item(0, 3, 0, 30), t, c.mode, c.surcharge);
        // An assertion rather than an expectation, because the four lookups below would read past
        // the end of a shorter list.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], blank());
        EXPECT_EQ(lines[1], (Line{c.line, false, 0})) << c.mode << " " << c.surcharge;
        EXPECT_EQ(lines[2], blank());
        EXPECT_EQ(lines[3], (Line{"Blade", true, 0}));
    }
    // Mode 2 and an item that is never sold: no price line and no blank after it.
    for (const auto& it : {item(0, 3, 0, 30), item(14, 70, 0, 1)}) {
        // Without a price the name moves up to index 1. It is recognised there by being bold,
        // which a price line is not.
        const auto lines = lines_of(it, t, tt::NO_PRICE);
        EXPECT_EQ(lines[0], blank());
        EXPECT_TRUE(lines[1].bold) << lines[1].text;
        const auto bought = lines_of(it, t, 0);
        // In mode 0 the blade has its plain price line at index 1, while the ticket of group 14
        // still has its bold name there.
        EXPECT_EQ(bought[1].bold, it.group == 14);
    }
}

TEST(TooltipLines, NameWithSetExcellentAndLevel) {
    const ItemTable t = blades();
    // The list is indexed by item code, and 3 is the blade. Its three numbers are the set for
    // tiers 1, 2 and 3, with 0 for no set, so tiers 1 and 3 lead to name 5, "Storm".
    std::vector<items::sets::ItemSets::Type> types(8, {0, 0, 0});
    types[3] = {5, 0, 5};
    const items::sets::ItemSets sets(types, {"", "", "", "", "", "Storm"}, {0, 0, 0, 0, 0, 5});
    const auto named = [&](const vorn_client::items::Item& it) {
        return lines_of(it, t, tt::NO_PRICE, 0, STRONG, sets)[1];
    };
    // Excellent, set and level 9 all apply to this item: the name shows each of them, but the
    // colour is the set's 9, not the excellent 4 or the level's 3.
    EXPECT_EQ(named(item(0, 3, 9, 30, 0x01, 1)), (Line{"Exc Storm Blade +9", true, 9}));
    EXPECT_EQ(named(item(0, 3, 0, 30)), (Line{"Blade", true, 0}));
    EXPECT_EQ(named(item(0, 3, 7, 30)), (Line{"Blade +7", true, 3}));
    // Tier 3 names the set but is not a set item for the colour; tier 2 has no set here.
    EXPECT_EQ(named(item(0, 3, 0, 30, 0, 3)), (Line{"Storm Blade", true, 0}));
    // The colour follows the tier, not the name lookup, so it is 9 although no set name is found.
    EXPECT_EQ(named(item(0, 3, 0, 30, 0, 2)), (Line{"Blade", true, 9}));
}

TEST(TooltipLines, NameColourByCode) {
    // The rows with code 100 vary the flags: excellent gives 4 only together with options, and
    // options alone give 1. Codes 2570, 6148 and 6700 have all three flags set and still get 6, 1
    // and 3, so the code is decided before the flags.
    struct Case {
        std::uint32_t code, level;
        bool options, excellent, set;
        std::uint8_t colour;
    } cases[] = {
        {19, 0, false, false, false, 6},   {2570, 9, true, true, true, 6},
        {6159, 0, false, false, false, 3}, {7181, 7, false, false, false, 3},
        {100, 0, true, true, false, 4},    {100, 0, false, true, false, 0},
        {100, 0, true, false, false, 1},   {100, 0, false, false, true, 9},
        {6148, 0, true, true, true, 1},    {6182, 0, false, false, false, 0},
        {6686, 8, false, false, false, 3}, {6700, 0, true, true, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tt::name_colour(c.code, c.level, c.options, c.excellent, c.set), c.colour)
            << c.code;
}

TEST(TooltipLines, ValuesDurabilityAndRequirements) {
    const ItemTable t = blades();
    // Strength need: 50 × 20 × 3 / 100 + 20 = 50.
    const tt::Player weak{100, 30, 0, 0, 0, 0, 0, 1};
    // The strength is 30 against a need of 50, which leaves 20 short. Durability 12 of 30 does not
    // lower the damage shown.
    const auto lines = lines_of(item(0, 3, 0, 12), t, tt::NO_PRICE, 0, weak);
    const std::vector<std::string> expect{
        "_", "Blade", "_", "Damage: 10 ~ 20", "Dur 12/30", "Str 50", "Short 20", "_", "_"};
    EXPECT_EQ(texts_of(lines), expect);
    // The need and the shortage are two separate lines, and both take colour 2.
    EXPECT_EQ(lines[5].colour, 2);
    EXPECT_EQ(lines[6].colour, 2);
    // A requirement that is met is one plain line.
    const auto met = lines_of(item(0, 3, 0, 12), t, tt::NO_PRICE, 0, STRONG);
    // With the need met the shortage line is gone altogether, so the closing blank moves up to
    // index 6.
    EXPECT_EQ(met[5], (Line{"Str 50", false, 0}));
    EXPECT_EQ(met[6], blank());

    // The durability line of counted and charged items.
    const auto dur = [&](std::uint8_t g, std::uint8_t i) {
        // These items have no damage line, so durability comes right after the name and its blank,
        // at index 3.
        return lines_of(item(g, i, 0, 7), t, tt::NO_PRICE)[3].text;
    };
    // The item decides which text is used, and the number is the item's own 7 although the table's
    // maximum is 1: no maximum is shown for these three.
    EXPECT_EQ(dur(14, 0), "Count 7");
    EXPECT_EQ(dur(13, 10), "Life 7");
    EXPECT_EQ(dur(13, 0), "Uses 7");
}

TEST(TooltipLines, ClassStageLines) {
    items_test::Table tb;
    // Bytes 69 to 73 hold the stage each of the classes 0 to 4 must have reached. Class 0 at stage
    // 1 reads text 20 and class 1 at stage 2 reads text 26; the classes left at 0 get no line.
    tb.at(0, 3).text(0, "Blade").u8(69, 1).u8(70, 2).u8(72, 2);
    tb.at(0, 4).text(0, "Plain").u8(69, 1).u8(70, 1).u8(71, 1).u8(72, 1).u8(73, 1);
    const ItemTable t = tb.build();
    const auto lines = lines_of(item(0, 3, 0, 0), t, tt::NO_PRICE);
    // Class 3's stage 2 has no entry; class 1 lacks the stage: a barred line.
    const std::vector<Line> expect{
        blank(), {"Blade", true, 0},         blank(),
        blank(), {"Class Wizard", false, 0}, {"Class Master knight", false, 5},
        blank()};
    // The whole list is compared, so an extra or missing blank fails too. The blank before the
    // class lines is separate from the one after the name.
    EXPECT_EQ(lines, expect);
    // Five stage bytes of 1: the blank line stays, no class line.
    EXPECT_EQ(texts_of(lines_of(item(0, 4, 0, 0), t, tt::NO_PRICE)),
              (std::vector<std::string>{"_", "Plain", "_", "_", "_"}));
}

TEST(TooltipLines, OptionsAndTheWizardryNote) {
    const ItemTable t = blades();
    // Records 0 to 20, so that the sword's skill 20 is the last one. Its value 123 must come out
    // in the "Skill %d" line.
    std::vector<std::uint8_t> skill_bytes(21 * skills::SkillTable::record_length, 0);
    skill_bytes[20 * 60 + 34] = 123;
    const skills::SkillTable skills(std::move(skill_bytes));
    // The two-handed sword (0, 21): skill line (byte 35 is 20), luck and option level 1.
    const auto lines =
        lines_of(item(0, 21, 0, 30, 0, 0, 0x80 | 4 | 1), t, tt::NO_PRICE, 0, STRONG, {}, skills);
    const auto all = texts_of(lines);
    // Counting from the end keeps the check independent of the damage, durability and requirement
    // lines above.
    const std::vector<std::string> tail(all.end() - 9, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"_", "Wiz 0%", "_", "Skill 123", "t87", "t94",
                                              "Dmg +4", "Extra 4", "_"}));
    EXPECT_EQ(lines.end()[-8], (Line{"Wiz 0%", true, 1}));
    // This covers the five lines from "Skill 123" to "Extra 4" and stops before the closing blank.
    for (auto l = lines.end() - 6; l != lines.end() - 1; ++l)
        EXPECT_EQ(l->colour, 1) << l->text;
    // The same damage values as the blade's appear under text 41 instead of 40.
    EXPECT_EQ(lines[3].text, "Two-handed damage: 10 ~ 20");
}

TEST(TooltipPlace, AboveTheItemOrBelowIt) {
    // The number after the lines is the item's height in cells of 20 units, which matters once the
    // box has to go below.
    const auto f = frame_of(640, 480);  // line height 12
    const std::vector<Line> lines{blank(), {"a", true, 0}, {"b", false, 0}};
    // Height floor(12 × 2 + 12 × 1 × 0.5) = 30.
    EXPECT_EQ(tt::place(f, lines, 2, 100, 100), (tt::Placed{100, 70}));
    // 30 − 30 = 0 still counts as fitting above.
    EXPECT_EQ(tt::place(f, lines, 2, 100, 30), (tt::Placed{100, 0}));
    // 20 − 30 would be above the screen, so the box starts under the item: 20 + 2 × 20 = 60.
    EXPECT_EQ(tt::place(f, lines, 2, 100, 20), (tt::Placed{100, 60}));
    // At 1280 × 960 the text is 15 pixels: 7200 / 960 = 7.5 layout units.
    EXPECT_EQ(tt::place(frame_of(1280, 960), lines, 1, 50, 200), (tt::Placed{50, 182}));
    // A frame without a size has no text height to scale, and the box stays at the item's own
    // position.
    EXPECT_EQ(tt::place(frame_of(0, 0), lines, 1, 50, 200), (tt::Placed{50, 200}));
}

TEST(TooltipRender, BoxBordersBarsAndCentredText) {
    auto f = frame_of(640, 480);
    testkit::FakeText text;
    const std::vector<Line> lines{blank(), {"ABCD", false, 5}, blank()};
    tt::render(text, f, lines, 100, 50);
    // Width 24 + 4 = 28 centred on 100; height (12 + 12 × 2 × 0.5) × 1.1.
    const auto boxes = draws(f, ui::state::PICTURE_ALPHA);
    // The borders and the body share one draw: rectangles 0 to 3 are the borders and 4 is the
    // body.
    ASSERT_EQ(boxes.size(), 1u);
    // The border lies one unit outside the body, whose left edge is 100 − 28 / 2 = 86, and is one
    // longer than the body is wide.
    EXPECT_EQ(rect_of(f, boxes[0], 0), glm::vec4(85, 49, 29, 1));
    const glm::vec4 body = rect_of(f, boxes[0], 4);
    EXPECT_EQ(body.x, 86);
    EXPECT_EQ(body.y, 50);
    EXPECT_EQ(body.z, 28);
    EXPECT_FLOAT_EQ(body.w, 24.0f * 1.1f);
    const auto bars = draws(f, ui::state::FLAT);
    // The line of colour 5 gets a bar and the two blanks get none.
    ASSERT_EQ(bars.size(), 1u);
    const glm::vec4 bar = rect_of(f, bars[0]);
    EXPECT_EQ(bar.x, 87);
    // 50 + 12 × 0.5 × 1.1 = 56.6: the blank's height is stretched like the box, while the bar
    // keeps the plain 12.
    EXPECT_NEAR(bar.y, 56.6f, 1e-4f);  // below the half-height blank line
    EXPECT_EQ(bar.z, 26);
    EXPECT_NEAR(bar.w, 12, 1e-4f);
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].x, 88);  // floor(87 + (26 − 24) / 2)
    // The text is put on whole units, so 56.6 drops to 56.
    EXPECT_EQ(text.drawn[0].y, 56);
    EXPECT_EQ(text.drawn[0].colour, glm::vec4(1, 1, 1, 1));
}

TEST(TooltipRender, WideBoxesAndFakeBold) {
    auto f = frame_of(640, 480);
    testkit::FakeText text;
    // A finer scale makes the bold copies half a unit apart, which needs three of them to cover
    // one unit.
    text.pixels_per_point = 2.0f;
    const std::vector<Line> lines{{std::string(120, 'W'), true, 0}};
    tt::render(text, f, lines, 320, 10);
    // 720 + 1 for bold, + 4: the box cannot fit and starts at trunc(640 − 725 − 1).
    const auto boxes = draws(f, ui::state::PICTURE_ALPHA);
    ASSERT_EQ(boxes.size(), 1u);
    // Centring on 320 would overrun both sides. The right edge is kept on screen, at −86 + 725 =
    // 639, and the left part is cut off.
    EXPECT_EQ(rect_of(f, boxes[0], 4).x, -86);
    // No bold face: three copies at half-pixel steps.
    ASSERT_EQ(text.drawn.size(), 3u);
    EXPECT_EQ(text.drawn[1].x - text.drawn[0].x, 0.5f);
    // The copies spread over one unit, the same 1 that bold adds to the width.
    EXPECT_EQ(text.drawn[2].x - text.drawn[0].x, 1.0f);
}

TEST(MaxDurability, LevelsAndMarks) {
    using items::value::max_durability;
    // Steps grow with the level: from 6 at level 5 to 14 at level 9 is 2 a level, and level 10
    // alone adds 3.
    const std::pair<std::uint8_t, std::uint32_t> levels[] = {
        {5, 6}, {9, 14}, {10, 17}, {12, 26}, {15, 44}};
    for (auto [l, add] : levels)
        EXPECT_EQ(max_durability(30, 3, flags(l)), 30 + add) << int(l);
    // A set item gains 20 in place of the excellent 15, not on top of it: both marks together give
    // 50, not 65.
    EXPECT_EQ(max_durability(30, 3, flags(0, 0, 0x20, 2)), 50u);
    EXPECT_EQ(max_durability(30, 3, flags(0, 0, 0x20)), 45u);
    // For these codes the excellent bits add nothing. The level is 0 here, so the level's share is
    // not covered.
    for (std::uint32_t code : {19u, 1037u, 2066u, 2570u, 6147u, 6150u, 6180u, 6184u, 6686u})
        EXPECT_EQ(max_durability(30, code, flags(0, 0, 0x3F)), 30u) << code;
}
