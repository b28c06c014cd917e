// The cursor kinds, the button's strip frames and the skill list's places and key marks.

#include "windows.hpp"

#include "ui/button.hpp"
#include "ui/cursors.hpp"
#include "ui/interface/skill_bar.hpp"

#include <cmath>

using namespace windows_test;
namespace cur = vorn_3d::ui::cursors;
namespace sb = vorn_3d::ui::interface::skill_bar;

namespace {

cur::Cursors all_cursors() {
    cur::Cursors c;
    // Slot k gets texture 10 + k, which is how the tests below tell from a texture id which slot
    // was drawn.
    stand_ins(c.slots, 10);
    return c;
}

// The corners of the one quad drawn.
std::vector<glm::vec3> corners(const gfx::Frame& f) {
    // Collects every vertex of the frame in drawing order, so the frame must hold nothing but the
    // cursor. A quad gives six positions, two triangles with the shared corners repeated.
    std::vector<glm::vec3> out;
    for (const auto& v : f.vertices)
        out.push_back(v.pos);
    return out;
}

}  // namespace

TEST(Cursors, OrdinaryKindsDrawTheirSlotFromTheLayoutPoint) {
    const auto c = all_cursors();
    // Kind 4 is left out because slot 4 holds the talk cursor, which shows a quarter of its
    // picture and has its own test.
    for (std::uint8_t kind : {0, 1, 2, 3, 5, 6, 7, 8}) {
        auto f = frame_of(1280, 960);
        c.draw(f, kind, 201.0f, 99.0f, 0.0f);  // layout (100.5, 49.5) rounded down
        const auto q = quads_of(f, 10u + kind);
        ASSERT_EQ(q.size(), 1u) << int(kind);
        // The picture starts 2 left of and 2 above the rounded layout point: 100 − 2 = 98 and 49 −
        // 2 = 47.
        EXPECT_EQ(q[0], (glm::vec4{98, 47, 24, 24}));
        EXPECT_EQ(uv_of(f, 10u + kind), (glm::vec4{0, 0, 1, 1}));
        EXPECT_EQ(testkit::commands(f)[0].state, ui::state::PICTURE_ALPHA);
    }
}

TEST(Cursors, TalkCursorCyclesSixQuartersIn600Ms) {
    // Each step lasts 100 ms and the six steps run through the four quarters and back: 0, 1, 2, 3,
    // 2, 1. At 1150 ms the round is 550 ms old, which is step 5 and shows quarter 1 again.
    const std::vector<std::pair<float, glm::vec2>> table{
        {0, {0, 0}},     {99, {0, 0}},     {100, {0.5f, 0}}, {250, {0, 0.5f}},
        {399, {0.5f, 0.5f}}, {400, {0, 0.5f}}, {599, {0.5f, 0}}, {600, {0, 0}}, {1150, {0.5f, 0}}};
    const auto c = all_cursors();
    for (auto [t, corner] : table) {
        EXPECT_EQ(cur::talk_corner(t), corner) << t;
        auto f = frame_of(640, 480);
        c.draw(f, cur::TALK, 50, 60, t);
        EXPECT_EQ(uv_of(f, 14), (glm::vec4{corner.x, corner.y, 0.5f, 0.5f})) << t;
        EXPECT_EQ(quads_of(f, 14)[0], (glm::vec4{48, 58, 24, 24}));
        // 200 hours into play (a whole number of rounds) the same quarter shows.
        auto later = frame_of(640, 480);
        // The sum is 720,000,000 ms and more. A float of that size moves in steps of 64 ms and
        // would blur 99 into 100, so the time has to reach the cursor as a double.
        c.draw(later, cur::TALK, 50, 60, 200.0 * 3'600'000.0 + t);
        EXPECT_EQ(uv_of(later, 14), (glm::vec4{corner.x, corner.y, 0.5f, 0.5f})) << t;
    }
}

TEST(Cursors, RepairCursorSwingsEveryHalfTurnOfTheSine) {
    const auto c = all_cursors();
    // sin(t · 0.02) changes sign every π / 0.02 ≈ 157.08 ms.
    EXPECT_TRUE(cur::repair_upright(10));
    EXPECT_TRUE(cur::repair_upright(157));
    EXPECT_FALSE(cur::repair_upright(158));
    // 314 · 0.02 = 6.28 is just short of a full turn of 6.283, so the sine is still negative. At
    // 315 it has passed the turn and is positive again.
    EXPECT_FALSE(cur::repair_upright(314));
    EXPECT_TRUE(cur::repair_upright(315));
    EXPECT_FALSE(cur::repair_upright(0));  // sin 0 is not above 0
    // Whole turns of the sine later, 200 hours into play, the cursor swings the same.
    const double days =
        std::round(200.0 * 3'600'000.0 / cur::REPAIR_PERIOD_MS) * cur::REPAIR_PERIOD_MS;
    // The later time is rounded to whole periods first, because 200 hours is about 2,291,831.18
    // periods and would shift the phase by 0.18 of a turn. The corners are compared exactly, so
    // the reduced time has to give the very same picture.
    for (const double t : {10.0, 157.0, 158.0, 314.0, 315.0}) {
        auto now = frame_of(640, 480), later = frame_of(640, 480);
        c.draw(now, cur::SWINGING_REPAIR, 100, 100, t);
        c.draw(later, cur::SWINGING_REPAIR, 100, 100, days + t);
        EXPECT_EQ(corners(later), corners(now)) << t;
    }

    auto up = frame_of(640, 480);
    c.draw(up, cur::SWINGING_REPAIR, 100, 100, 10);
    EXPECT_EQ(quads_of(up, 15)[0], (glm::vec4{98, 98, 24, 24}));  // centred on (110, 110)

    auto turned = frame_of(640, 480);
    // 200 · 0.02 = 4 and the sine of 4 is about −0.76, so this is the turned half of the swing.
    c.draw(turned, cur::SWINGING_REPAIR, 100, 100, 200);
    const auto v = corners(turned);
    ASSERT_EQ(v.size(), 6u);
    glm::vec2 centre{0};
    // Half of each opposite corner adds up to the middle of the quad. This works at any angle,
    // whereas an upright rectangle read from the corners wouldn't describe a turned picture.
    for (int i : {0, 2})  // opposite corners
        centre += glm::vec2(v[static_cast<std::size_t>(i)]) / 2.0f;
    // Turning also moves the picture: its centre is (5, 18) from the mouse, against (10, 10) when
    // upright.
    EXPECT_NEAR(centre.x, 105.0f, 1e-3);
    EXPECT_NEAR(centre.y, 118.0f, 1e-3);
    // Turned by −45°: the picture's top-left corner lies straight left of the centre, half a
    // diagonal away.
    EXPECT_NEAR(v[0].x, 105.0f - 12.0f * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(v[0].y, 118.0f, 1e-3);
}

TEST(Cursors, NothingForMissingSlotsUnknownKindsOrAFrameWithoutArea) {
    auto c = all_cursors();
    // Slot 5 serves both kind 5 and the swinging repair cursor, so emptying it silences both.
    // Kinds 10 and 255 have no slot at all and must not index past the end.
    c.slots[5] = {};
    auto f = frame_of(640, 480);
    c.draw(f, 5, 10, 10, 0);
    c.draw(f, cur::SWINGING_REPAIR, 10, 10, 0);
    c.draw(f, 10, 10, 10, 0);
    c.draw(f, 255, 10, 10, 0);
    EXPECT_TRUE(f.vertices.empty());
    // One zero side is enough to stop the drawing, and not even a command may be left in the
    // frame.
    for (glm::vec2 size : {glm::vec2{0, 480}, glm::vec2{640, 0}, glm::vec2{0, 0}}) {
        auto empty = frame_of(size.x, size.y);
        c.draw(empty, 0, 10, 10, 0);
        EXPECT_TRUE(empty.vertices.empty() && empty.cmds.empty());
    }
}

TEST(Button, StripFrameByPointAndState) {
    ui::Button b{pic(3), 100, 200, 50, 20};
    struct Case {
        bool enabled, armed;
        glm::vec2 mouse;
        int frame;
    };
    // Frames are 0 at rest, 1 with the mouse over, 2 armed with the mouse over and 3 disabled. The
    // area is half-open: (100, 200) is inside, while x 150 and y 220 are outside. An armed button
    // shows frame 0 once the mouse leaves it, and being disabled wins over both the mouse and the
    // arming.
    const std::vector<Case> table{
        {true, false, {120, 210}, 1},  {true, true, {120, 210}, 2},   {true, false, {150, 210}, 0},
        {true, false, {100, 200}, 1},  {true, false, {120, 220}, 0},  {true, true, {99, 210}, 0},
        {false, false, {120, 210}, 3}, {false, false, {0, 0}, 3},     {false, true, {120, 210}, 3},
    };
    for (const Case& c : table) {
        b.enabled = c.enabled;
        b.armed = c.armed;
        EXPECT_EQ(b.strip_frame(c.mouse.x, c.mouse.y), c.frame);
        auto f = frame_of(640, 480);
        b.draw(f, c.mouse.x, c.mouse.y);
        // 20 of 128 texels a frame: v from frame · 20 / 128.
        EXPECT_EQ(uv_of(f, 3), (glm::vec4{0, c.frame * 20.0f / 128.0f, 50.0f / 128.0f, 20.0f / 128.0f}));
    }
}

TEST(Button, OpaquePictureAndNoPicture) {
    ui::Button b{pic(3, false), 0, 0, 10, 10};
    auto f = frame_of(640, 480);
    b.draw(f, 5, 5);
    // The state follows the picture: one without alpha is drawn opaque. A button with no picture
    // draws nothing, even with the mouse over it.
    EXPECT_EQ(testkit::commands(f)[0].state, ui::state::OPAQUE);
    ui::Button none{{}, 0, 0, 10, 10};
    auto g = frame_of(640, 480);
    none.draw(g, 5, 5);
    EXPECT_TRUE(g.vertices.empty());
}

TEST(SkillList, TwentyFiveShownSkillsFillARowAndStartAnother) {
    std::vector<std::uint8_t> slots;
    for (std::uint8_t s = 1; slots.size() < 28; ++s)
        slots.push_back(s);
    // Three of the 28 slots are taken out in three different ways, which leaves the 25 places
    // expected below.
    slots[3] = 0;   // empty
    slots[5] = 68;  // an order skill
    slots[7] = 77;  // hidden by its record
    // Only the value 1 hides a skill here. Skill 9 has the value 2 and still gets its place.
    const auto table = skill_table(100, {{77, 1}, {9, 2}});
    const auto p = sb::list_places(slots, table, 46.0f);
    ASSERT_EQ(p.size(), 25u);
    EXPECT_EQ(p[0], (sb::ListPlace{0, 0, 370}));
    // Hidden slots leave no gap in the row, but each place remembers its real slot: the fourth
    // place belongs to slot 4 because slot 3 is empty.
    EXPECT_EQ(p[3].slot, 4u);
    // A row holds 20 places of 32, so the last one starts at 19 · 32 = 608. The next row lies one
    // row height of 46 lower, at 370 − 46 = 324.
    EXPECT_EQ(p[19], (sb::ListPlace{p[19].slot, 608, 370}));
    EXPECT_EQ(p[20], (sb::ListPlace{p[20].slot, 0, 324}));
    EXPECT_EQ(p[24].x, 128.0f);
    // A skill beyond the table counts as shown.
    const auto short_table = skill_table(2);
    EXPECT_EQ(sb::list_places(std::vector<std::uint8_t>{200, 201}, short_table, 46).size(), 2u);
}

TEST(SkillList, SecondRowRunsOnPastFortyAndOnlyTheFirst64SlotsCount) {
    // Six slots more than the 64 that count. Repeated skills each keep a place of their own, since
    // the list goes by slot and not by skill.
    std::vector<std::uint8_t> slots(70, 0);
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = static_cast<std::uint8_t>(i < 60 ? 1 + i % 50 : 90);
    const auto p = sb::list_places(slots, skill_table(0), 52.0f);
    ASSERT_EQ(p.size(), 64u);
    // There is no third row: place 40 goes on in the second at (40 − 20) · 32 = 640, past the
    // layout's right edge, and place 63 ends up at 43 · 32 = 1376.
    EXPECT_EQ(p[40], (sb::ListPlace{40, 640, 318}));
    EXPECT_EQ(p[63].x, 43.0f * 32.0f);
    EXPECT_EQ(p.back().slot, 63u);
}

TEST(SkillList, KeyMarksGoToTheFirstSlotOfEachHotKeysSkill) {
    const std::vector<std::uint8_t> slots{5, 7, 5, 9, 0};
    std::array<std::uint8_t, 10> hot{};
    hot[1] = 5;
    hot[2] = 9;
    // Key 4 holds no skill and slot 4 is empty. The two zeros must not match, or the empty slot
    // would get a mark.
    hot[4] = 0;
    hot[7] = 9;  // a later key replaces an earlier mark
    hot[8] = 33; // held by no slot
    const auto m = sb::key_marks(slots, hot);
    // Skill 5 is in slots 0 and 2 but only slot 0 is marked. Slot 3 was marked by key 2 first and
    // ends with key 7. The result has one entry for each slot, marked or not.
    EXPECT_EQ(m, (std::vector<sb::KeyMark>{{true, 1}, {}, {}, {true, 7}, {}}));
}
