// The skill bar: which skills are listed, where, the digit keys and what lies under the mouse.

#include "hud.hpp"

#include "ui/interface/skill_bar.hpp"

using namespace hud_test;
namespace ib = vorn_3d::ui::interface;
using ib::skill_bar::Hit;
using ib::skill_bar::SkillBar;

namespace {

// The large energy keeps a shortage from marking icons as unusable; a test that wants one lowers
// it afterwards.
ib::HeroSkills hero_of(std::vector<std::uint8_t> skills) {
    ib::HeroSkills h;
    h.skills = std::move(skills);
    h.energy = 100000;
    return h;
}

SkillBar with_pictures() {
    SkillBar b;
    b.pics = {pic(201), pic(202), pic(203), pic(204)};
    return b;
}

}  // namespace

TEST(SkillList, OrdersHiddenAndMissingSkills) {
    const auto table = skill_table(100, {{5, 2}, {7, 1}});
    // The result holds positions in `hero.skills`, not skill numbers. Position 1 (skill 67),
    // position 3 (the empty 0) and position 4 (skill 7, whose byte 49 is 1) are left out; skill 5
    // with a 2 in that byte stays.
    auto hero = hero_of({1, 67, 5, 0, 7, 99});
    hero.skills.push_back(200);  // beyond the table: shown
    EXPECT_EQ(SkillBar::shown(hero, table), (std::vector<std::size_t>{0, 2, 5, 6}));

    // Digit 3 bound to 67 never chooses it.
    hero.hot_keys[3] = 67;
    // Hot keys hold skill numbers while `chosen` holds a position, so digit 4, bound to skill 5,
    // chooses position 2. The 5 set below is likewise a position.
    hero.hot_keys[4] = 5;
    SkillBar b;
    b.chosen = 5;
    b.number_key(3, hero);
    EXPECT_EQ(b.chosen, 5u);
    b.number_key(4, hero);
    EXPECT_EQ(b.chosen, 2u);
    b.number_key(9, hero);  // unbound
    EXPECT_EQ(b.chosen, 2u);
}

TEST(SkillList, TwoDigitsOnOneSkillShowTheHigher) {
    auto hero = hero_of({1, 5});
    hero.hot_keys[2] = 5;
    hero.hot_keys[7] = 5;
    const auto pairs = SkillBar::key_pairs(hero);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FALSE(pairs[0]);
    EXPECT_EQ(pairs[1], 7);

    auto b = with_pictures();
    b.list_open = true;
    auto f = frame_of(640, 480);
    // An empty table hides nothing here, since skills beyond its end are shown. The digit strip is
    // 16 cells wide, so 7 starts at u = 7 / 16; skill 1 has no digit and adds no glyph.
    b.render(f, hero, skill_table(0));
    // The digit under the listed skill 5 (x 320 − 32 + 32 + 4, y 396) is 7.
    const auto glyphs = quads_of(f, 203);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(uv_of(f, 203).x, 7.0f / 16);
    EXPECT_FLOAT_EQ(glyphs[0].y, 396);
}

TEST(SkillList, TwoRowsOfPlacesAndTheirHits) {
    std::vector<std::uint8_t> skills;
    for (std::uint8_t s = 1; s <= 25; ++s)
        skills.push_back(s);
    const auto hero = hero_of(skills);
    const auto table = skill_table(0);
    // Twenty places 32 wide fill the 640 units of a row, so position 20 starts a second row 46
    // units higher, at 370 − 46 = 324.
    const auto drawn = SkillBar::places(hero, table, ib::skill_bar::DRAW_STEP);
    ASSERT_EQ(drawn.size(), 25u);
    EXPECT_EQ(drawn[0].at, glm::vec2(0, 370));
    EXPECT_EQ(drawn[19].at, glm::vec2(608, 370));
    EXPECT_EQ(drawn[20].at, glm::vec2(0, 324));
    EXPECT_EQ(drawn[24].at, glm::vec2(128, 324));

    SkillBar b;
    b.list_open = true;
    // The area that takes the mouse is larger than the icon: it begins at y 318, six units above
    // the drawn 324.
    EXPECT_EQ(b.under_mouse(hero, table, 5, 318), (Hit{Hit::Kind::Slot, 20}));
    EXPECT_EQ(b.under_mouse(hero, table, 5, 317), Hit{});
    EXPECT_EQ(b.under_mouse(hero, table, 639, 411), (Hit{Hit::Kind::Slot, 19}));
    EXPECT_EQ(b.under_mouse(hero, table, 304, 444), (Hit{Hit::Kind::Hand, 0}));
    b.list_open = false;
    EXPECT_EQ(b.under_mouse(hero, table, 5, 370), Hit{});
    // A hero without skills has no hand to hit, even at the point that hit it before.
    EXPECT_EQ(b.under_mouse(hero_of({}), table, 304, 444), Hit{});
}

TEST(SkillHand, CommandChosenWithoutCommands) {
    auto hero = hero_of({1, 2});
    auto b = with_pictures();
    b.chosen = 121;
    b.list_open = true;
    auto f = frame_of(640, 480);
    b.render(f, hero, skill_table(0));
    // The hand still shows a chosen command when commands are off; just the row of commands
    // disappears, for drawing and for the mouse alike. With commands on, the five quads are the
    // hand and four commands.
    EXPECT_EQ(quads_of(f, 204), std::vector<glm::vec4>{glm::vec4(304, 444, 32, 36)});
    EXPECT_EQ(b.under_mouse(hero, skill_table(0), 290, 340), Hit{});

    hero.commands = true;
    auto g = frame_of(640, 480);
    b.render(g, hero, skill_table(0));
    EXPECT_EQ(quads_of(g, 204).size(), 5u);
    EXPECT_EQ(b.under_mouse(hero, skill_table(0), 290, 340), (Hit{Hit::Kind::Command, 121}));
    EXPECT_EQ(b.under_mouse(hero, skill_table(0), 384, 340), Hit{});
}

TEST(SkillIcon, SheetsCellsAndUnusableColour) {
    const auto table = skill_table(130, {{3, 2}});
    auto hero = hero_of({});
    hero.restricted = true;
    const auto b = with_pictures();
    const glm::vec4 c{0.6f, 0.7f, 0.8f, 1.0f};
    struct Case {
        std::uint8_t skill;
        gfx::TexId sheet;
        glm::vec2 uv;
        bool unusable;
    };
    // Cells are 1/8 wide and 36/256 high, eight to a row. Skill 44 on the first sheet is cell 43,
    // so column 3 of row 5. The second sheet counts from 57, so 62 is cell 5 and 124 is cell 67.
    // On the command sheet 122 is cell 2.
    const Case cases[] = {
        {1, 201, {0, 0}, false},
        {10, 201, {0.125f, 36.0f / 256}, false},
        {3, 201, {0.25f, 0}, true},   // marked by its record
        {44, 201, {43 % 8 * 0.125f, 5 * 36.0f / 256}, true},
        {57, 202, {0, 0}, true},
        {62, 202, {0.625f, 0}, true},  // restricted
        {122, 204, {0.25f, 0}, true},
        {124, 202, {67 % 8 * 0.125f, 8 * 36.0f / 256}, false},
    };
    for (const auto& k : cases) {
        auto f = frame_of(640, 480);
        b.render_icon(f, table, hero, k.skill, c, 10, 20);
        ASSERT_EQ(quads_of(f, k.sheet).size(), 1u) << int(k.skill);
        EXPECT_FLOAT_EQ(uv_of(f, k.sheet).x, k.uv.x) << int(k.skill);
        EXPECT_FLOAT_EQ(uv_of(f, k.sheet).y, k.uv.y) << int(k.skill);
        // The passed colour differs from the unusable one in every channel but alpha, so the
        // comparison tells the two apart in both directions.
        EXPECT_EQ(f.vertices[0].color == glm::vec4(1, 0.5f, 0.5f, 1), k.unusable) << int(k.skill);
    }
    // Short of energy marks it too; an absent sheet draws nothing.
    hero.energy = 0;
    auto f = frame_of(640, 480);
    b.render_icon(f, table, hero, 1, c, 0, 0);
    // Skill 1 was usable in the cases above and only the energy has changed, so the shortage alone
    // causes the mark.
    EXPECT_EQ(f.vertices[0].color, glm::vec4(1, 0.5f, 0.5f, 1));
    SkillBar bare;
    auto g = frame_of(640, 480);
    bare.render_icon(g, table, hero, 1, c, 0, 0);
    EXPECT_TRUE(g.vertices.empty());
}
