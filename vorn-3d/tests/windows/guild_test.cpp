// The guild window's input codes, its tabs and list, and what it draws.

#include "windows.hpp"

#include "ui/interface/guild.hpp"

using namespace windows_test;
namespace guild = vorn_3d::ui::interface::guild;

namespace {

guild::GuildRecord record(std::size_t members, bool master = false) {
    guild::GuildRecord g;
    g.name = "Oak";
    g.score = 77;
    g.member_limit = 40;
    g.is_master = master;
    // Members with an even index are online and each one's server number equals its index. The
    // first three get 128, 64 and 32 and the rest 0, so four members are enough to meet all four
    // values.
    for (std::size_t i = 0; i < members; ++i)
        g.members.push_back({"m" + std::to_string(i), i % 2 == 0, static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(i == 0 ? 128 : i == 1 ? 64 : i == 2 ? 32 : 0),
                             i == 0});
    return g;
}

guild::GuildWindow window() {
    guild::GuildWindow w;
    stand_ins(w.pics, 30);
    return w;
}

// These are pictures 3, 4 and 5 counted from the first id 30 given in window(), so the two have to
// change together.
constexpr gfx::TexId EXIT = 33, WIN_BUTTON = 34, SCROLLBAR = 35;

}  // namespace

TEST(GuildWin, WithoutAGuildOnlyCloseAnswers) {
    guild::GuildWin win;
    testkit::RecordingSound s;
    EXPECT_EQ(win.update(mouse(PRESS), nullptr, s, 480, 400), guild::CLOSE);
    EXPECT_EQ(win.update(mouse(PRESS), nullptr, s, 500, 200), guild::NOT_MINE);
    // With a guild this held button would switch to the tab under it. Without one the tab stays at
    // 1, its starting value.
    EXPECT_EQ(win.update(mouse(HOLD), nullptr, s, 520, 80), guild::NOT_MINE);
    EXPECT_EQ(win.tab, 1);
    const auto g = record(3);
    // The close square covers x 475 up to but not including 499. With a guild the press there is
    // still taken by the window, where a press without a guild was left to others.
    EXPECT_EQ(win.update(mouse(PRESS), &g, s, 499, 400), guild::TAKEN);  // the square is half-open
    EXPECT_TRUE(s.played.empty());
}

TEST(GuildWin, TabZones) {
    const auto g = record(3);
    testkit::RecordingSound s;
    struct Case {
        float x, y;
        Mouse m;
        std::uint8_t code, tab;
    };
    // One window goes through the rows in order, so the tab expected in a row that switches
    // nothing is the one left by the row before. Moving a row changes what the following rows must
    // expect.
    const std::vector<Case> table{
        {518, 80, PRESS, guild::TAKEN, 1},    // between the drawn tabs: zone 1, already open
        {470, 80, PRESS, guild::TAKEN, 0},
        {518, 80, HOLD, guild::TAKEN, 1},     // held, no press: switches all the same
        {600, 90, HOLD, guild::TAKEN, 2},
        {623, 80, PRESS, guild::TAKEN, 2},    // on the drawn tab 2 but past the zones
        {600, 91, HOLD, guild::NOT_MINE, 2},  // below the zones
        {470, 80, IDLE_, guild::NOT_MINE, 2},
    };
    guild::GuildWin win;
    for (const Case& c : table) {
        EXPECT_EQ(win.update(mouse(c.m), &g, s, c.x, c.y), c.code) << c.x << "," << c.y;
        EXPECT_EQ(win.tab, c.tab) << c.x << "," << c.y;
    }
}

TEST(GuildWin, LeaveButtonArmsOnPressAndFiresOnReleaseOverIt) {
    testkit::RecordingSound s;
    guild::GuildWin win;
    // Tab 0 is the one with the leave button, and a new window starts on tab 1.
    win.tab = 0;
    const auto member = record(3);
    const auto master = record(3, true);
    EXPECT_EQ(win.update(mouse(PRESS), &member, s, 530, 370), guild::TAKEN);
    EXPECT_EQ(win.button, guild::ARMED);
    EXPECT_EQ(win.update(mouse(RELEASE), &member, s, 530, 370), guild::LEAVE);
    EXPECT_EQ(win.button, guild::IDLE);
    EXPECT_EQ(clicks(s), 1u);
    // The same button gives another code for the master. A press and release in one frame is
    // enough to fire it.
    EXPECT_EQ(win.update(mouse(CLICK_), &master, s, 569, 379), guild::DISBAND);
    // Pressed, released off it: nothing; back on it without a new press: nothing.
    win.update(mouse(PRESS), &member, s, 530, 370);
    // Being off the button for one frame disarms it, even while the mouse button is still held.
    EXPECT_EQ(win.update(mouse(HOLD), &member, s, 600, 370), guild::NOT_MINE);
    EXPECT_EQ(win.button, guild::IDLE);
    EXPECT_EQ(win.update(mouse(RELEASE), &member, s, 530, 370), guild::NOT_MINE);
    // The sound goes with the firing and not with the press: one for leaving, one for disbanding,
    // none for the abandoned press.
    EXPECT_EQ(clicks(s), 2u);
    // A release with no press on it first does nothing.
    EXPECT_EQ(win.update(mouse(RELEASE), &member, s, 530, 370), guild::NOT_MINE);
}

TEST(GuildWin, ScrollingAndSelecting) {
    testkit::RecordingSound s;
    guild::GuildWin win;
    const auto many = record(30);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(win.update(mouse(PRESS), &many, s, 615, 340), guild::TAKEN);
    // Eighteen rows are visible, so the first row stops at 30 − 18 = 12 however many presses
    // follow.
    EXPECT_EQ(win.first_row, 12u);
    win.update(mouse(PRESS), &many, s, 615, 115);
    EXPECT_EQ(win.first_row, 11u);
    win.update(mouse(PRESS), &many, s, 500, 110 + 13 * 2 + 5);
    // Rows are 13 high from y 110, so y 141 is row 2 of the view. The list starts at member 11,
    // and 11 + 2 = 13: the selection is an index into the whole list, not into the view.
    EXPECT_EQ(win.selected, std::optional<std::uint64_t>(13));
    // Held without a press does nothing on the list.
    EXPECT_EQ(win.update(mouse(HOLD), &many, s, 500, 120), guild::NOT_MINE);
    EXPECT_EQ(win.selected, std::optional<std::uint64_t>(13));

    guild::GuildWin few;
    const auto short_list = record(18);
    few.update(mouse(PRESS), &short_list, s, 615, 340);
    // Eighteen members just fill the view, so there is nothing to scroll. The up arrow at row 0
    // must stay there too, since the first row can't go below zero.
    EXPECT_EQ(few.first_row, 0u);
    few.update(mouse(PRESS), &short_list, s, 615, 115);
    EXPECT_EQ(few.first_row, 0u);
    // Below the last member: the selection stays.
    few.update(mouse(PRESS), &short_list, s, 500, 111);
    few.update(mouse(PRESS), &short_list, s, 500, 110 + 13 * 17 + 1);
    EXPECT_EQ(few.selected, std::optional<std::uint64_t>(17));
    const auto three = record(3);
    // Row 5 doesn't exist in a list of three. The old selection of 17 stays although it now lies
    // past the end, so drawing has to cope with an index that has no member.
    few.update(mouse(PRESS), &three, s, 500, 110 + 13 * 5);
    EXPECT_EQ(few.selected, std::optional<std::uint64_t>(17));
    EXPECT_TRUE(s.played.empty());
}

TEST(GuildWindow, WithoutAGuildOnlyTheFrameAndItsTexts) {
    const auto w = window();
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    w.render(f, t, table({}, 1400), {}, nullptr, 480, 400);
    EXPECT_EQ(texts_of(t), (std::vector<std::string>{"t180", "t180", "t185", "t186", "t187",
                                                       "t220"}));
    // The background is made of two pictures, the second starting where the first ends at y 256.
    EXPECT_EQ(quads_of(f, 30), (std::vector<glm::vec4>{{450, 0, 190, 256}}));
    EXPECT_EQ(quads_of(f, 31), (std::vector<glm::vec4>{{450, 256, 190, 177}}));
    EXPECT_EQ(quads_of(f, EXIT), (std::vector<glm::vec4>{{475, 395, 24, 24}}));
    EXPECT_TRUE(quads_of(f, WIN_BUTTON).empty());
}

TEST(GuildWindow, InformationTab) {
    const auto w = window();
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    auto g = record(5, true);
    g.mark[0] = 4;
    // 0x1C is 28 and its low four bits give 28 − 16 = 12. Only those bits choose the colour, as
    // the palette check at the end confirms.
    g.mark[9] = 0x1C;  // low bits 12
    guild::GuildWin win;
    win.tab = 0;
    // Only these three texts get a format to fill in. The others keep their "t" and number, which
    // makes them easy to find in the output.
    const auto txt = table({{1256, "Score %d"}, {1362, "%d of %d"}, {1310, "%d"}}, 1400);
    w.render(f, t, txt, win, &g, 0, 0);
    EXPECT_NE(t.find("Oak ( Score:77 )"), nullptr);
    EXPECT_NE(t.find("t1332 :"), nullptr);
    EXPECT_NE(t.find("Score 77"), nullptr);
    EXPECT_NE(t.find("5 of 40"), nullptr);
    EXPECT_NE(t.find("t1321 : t1361"), nullptr);
    EXPECT_NE(t.find("t188"), nullptr);
    EXPECT_EQ(t.find("t1332 :")->y, 178.0f);
    const auto cells = draws(f, ui::state::FLAT);
    // Other flat quads share this state, so the mark's cells are picked out by their size of 6 by
    // 6.
    std::vector<glm::vec4> mark;
    for (const auto& d : cells)
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
            if (rect_of(f, d, q).z == 6.0f && rect_of(f, d, q).w == 6.0f)
                mark.push_back(rect_of(f, d, q));
    // Cells without a colour are not drawn, which leaves two. Index 9 is row 1 and column 1, so it
    // lies 6 right of and 6 below the first cell.
    EXPECT_EQ(mark, (std::vector<glm::vec4>{{522, 107, 6, 6}, {528, 113, 6, 6}}));

    testkit::FakeText plain;
    auto f2 = frame_of(640, 480);
    g.is_master = false;
    w.render(f2, plain, txt, win, &g, 0, 0);
    // A plain member sees the number of members alone, where the master also sees the limit of 40.
    EXPECT_NE(plain.find("5"), nullptr);
    EXPECT_NE(plain.find("t189"), nullptr);
    EXPECT_EQ(guild::palette(0x1C), (glm::vec4{0, 0, 1, 1}));
    EXPECT_TRUE(near(guild::palette(5), {1, 128 / 255.0f, 0, 1}));
}

TEST(GuildWindow, MemberTabRowsRolesAndSelection) {
    const auto w = window();
    auto g = record(4, true);
    guild::GuildWin win;
    win.selected = 1;
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    w.render(f, t, table({}, 1400), win, &g, 0, 0);
    const auto* first = t.find("m0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 474.0f);
    EXPECT_EQ(first->y, 113.0f);
    EXPECT_EQ(t.find("t1300")->x, 519.0f);
    EXPECT_EQ(t.find("m1")->colour, (glm::vec4{0, 0, 0, 1}));  // selected: black
    // Rows are 13 apart as in the input test: 113 + 3 · 13 = 152.
    EXPECT_EQ(t.find("m3")->y, 152.0f);
    EXPECT_NE(t.find("1"), nullptr);  // m0 online on server 0
    // Servers are counted from 0 in the record and from 1 on the screen.
    EXPECT_EQ(t.find("1")->x, 593.0f);
    // m1 is on server 1 and would show a "2", but an offline member gets no server number.
    EXPECT_EQ(t.find("2"), nullptr);  // m1 is offline
    EXPECT_EQ(quads_of(f, SCROLLBAR).size(), 2u);
    EXPECT_NE(t.find("t1308"), nullptr);  // the master's buttons
    // A selection past the list's end highlights nothing and draws the rows all the same.
    win.selected = 30;
    testkit::FakeText t2;
    auto f2 = frame_of(640, 480);
    w.render(f2, t2, table({}, 1400), win, &g, 0, 0);
    // The two members differ only by the selection, so equal colours show that neither is
    // highlighted.
    EXPECT_EQ(t2.find("m1")->colour, t2.find("m3")->colour);

    // An empty list: no ground, arrows or headers, but the master's buttons.
    guild::GuildRecord empty = record(0, true);
    testkit::FakeText t3;
    auto f3 = frame_of(640, 480);
    w.render(f3, t3, table({}, 1400), guild::GuildWin{}, &empty, 0, 0);
    EXPECT_TRUE(quads_of(f3, SCROLLBAR).empty());
    EXPECT_EQ(t3.find("t1389"), nullptr);
    EXPECT_NE(t3.find("t1309"), nullptr);
}

TEST(GuildWindow, HeldArrowShowsTheOtherArrowTurned) {
    const auto w = window();
    const auto g = record(20);
    guild::GuildWin win;
    win.left_held = true;
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    // The mouse is over the up arrow while the left button is held. Both are set here, the first
    // through the position given to render and the second through left_held.
    w.render(f, t, table({}, 1400), win, &g, 615, 115);
    // The up arrow's first corner carries the down picture's far corner.
    bool turned = false;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == SCROLLBAR) {
            // The first draw with the scroll bar's texture is the up arrow. Its first corner takes
            // the far corner of the other arrow's picture, which turns that picture round without
            // a texture of its own.
            EXPECT_EQ(f.vertices[d->first].uv, (glm::vec2{0.8125f, 0.90625f}));
            turned = true;
            break;
        }
    // Without this the test would also pass if no arrow had been drawn at all, because the check
    // inside the loop would never run.
    EXPECT_TRUE(turned);
}

TEST(GuildWindow, TextsTab) {
    const auto w = window();
    const auto g = record(2);
    guild::GuildWin win;
    win.tab = 2;
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    w.render(f, t, table({}, 1400), win, &g, 0, 0);
    EXPECT_EQ(t.find("t1257")->y, 106.0f);
    // Five text numbers take 191 − 106 = 85 here and the next five take 266 − 191 = 75, so a
    // single line height doesn't give all the positions.
    EXPECT_EQ(t.find("t1262")->y, 191.0f);
    EXPECT_EQ(t.find("t1267")->y, 266.0f);
    EXPECT_EQ(t.find("t1267")->x, 475.0f);
}
