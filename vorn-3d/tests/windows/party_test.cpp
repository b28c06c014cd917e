// The party window's press rule, map titles, its full and compact drawings, the head bars and
// the party question.

#include "windows.hpp"

#include "ui/interface/party.hpp"

using namespace windows_test;
namespace party = vorn_3d::ui::interface::party;

namespace {

// The members carry the edge cases. "Me" has a maximum life of 0, is not in the scene and has 14
// tenths, more than the ten that are shown; "Third" has 200 life of 100 and no tenths. Maps 35 and
// 71 take titles outside the plain 30 + map rule.
std::vector<party::Entry> members() {
    return {{"Lead", 50, 100, true, 0, 10, 20, 5},
            {"Me", 10, 0, false, 35, 1, 2, 14},
            {"Third", 200, 100, true, 71, 3, 4, 0}};
}

party::PartyWindow window() {
    party::PartyWindow w;
    stand_ins(w.pics, 50);
    return w;
}

// These count from the 50 that window() passes, in the order of the picture slots.
constexpr gfx::TexId EXIT = 50, EXIT_HELD = 51, STRIP = 52;

}  // namespace

TEST(PartyPress, LeaderMayPressEveryRowOthersOnlyTheirOwn) {
    const auto list = members();
    using R = std::pair<std::uint8_t, std::size_t>;
    // The answer is a code and a row. When no member is meant the row equals the list's size, 3
    // here, so it may be used as an index only with MEMBER.
    EXPECT_EQ(party::press(list, "Lead", 600, 55), (R{party::MEMBER, 0}));
    // The buttons are 24 square, at x 590 and 35 apart from y 55. The third covers 125 to 149, so
    // 148.5 still hits it, while x 614 in the next check is the far edge and misses.
    EXPECT_EQ(party::press(list, "Lead", 600, 55 + 35 * 2 + 23.5f), (R{party::MEMBER, 2}));
    EXPECT_EQ(party::press(list, "Lead", 614, 60), (R{party::ELSEWHERE, 3}));
    // "Lead", the first in the list, may press the other rows; "Me" gets ELSEWHERE on rows 0 and 2
    // and MEMBER on row 1.
    EXPECT_EQ(party::press(list, "Me", 600, 60), (R{party::ELSEWHERE, 3}));
    EXPECT_EQ(party::press(list, "Me", 600, 95), (R{party::MEMBER, 1}));
    EXPECT_EQ(party::press(list, "Me", 600, 130), (R{party::ELSEWHERE, 3}));
    EXPECT_EQ(party::press(list, "Me", 480, 400), (R{party::CLOSE, 3}));
    // With no members the place of the first button is dead, but the close square still answers.
    EXPECT_EQ(party::press({}, "Me", 600, 60), (R{party::ELSEWHERE, 0}));
    EXPECT_EQ(party::press({}, "Me", 475, 395), (R{party::CLOSE, 0}));
}

TEST(PartyMapTitle, TableRows) {
    // The highest entry needed below is 2369, so 2400 entries leave no title blank for want of
    // table rows.
    const auto t = table({}, 2400);
    // Runs of maps that share one title are checked at both ends, such as 18 and 23. Many others
    // follow 30 + map, so 51 gives 81 and 255 gives 285. Maps 71 and 72 have fixed names that do
    // not come from the table.
    const std::vector<std::pair<int, std::string>> rows{
        {0, "t30"},    {9, "t39"},     {10, "t55"},    {11, "t56"},   {17, "t56"},  {18, "t57"},
        {23, "t57"},   {24, "t58"},    {29, "t58"},    {30, "t669"},  {31, "t59"},  {32, "t39"},
        {33, "t1850"}, {34, "t1851"},  {35, "t65"},    {36, "t58"},   {37, "t2177"}, {39, "t2179"},
        {40, "t2324"}, {41, "t71"},    {44, "t74"},    {45, "t2369"}, {50, "t2369"}, {51, "t81"},
        {70, "t100"},  {71, "琉光泽"}, {72, "沉砂洼地"}, {73, "t103"}, {255, "t285"},
    };
    for (const auto& [map, title] : rows)
        EXPECT_EQ(party::map_title(t, static_cast<std::uint8_t>(map)), title) << map;
    EXPECT_EQ(party::map_title(table({}, 100), 40), "");  // past the table's end
}

TEST(PartyWindow, MemberRowsLifeBarsAndButtons) {
    const auto w = window();
    const auto list = members();
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    // The mouse at 600, 95 with the button held is on the second row's square, the one row that
    // "Me" may press.
    w.render(f, t, table({}, 400), pic(60), pic(61), list, "Me", 600, 95, true);
    EXPECT_EQ(t.find("Lead")->y, 52.0f);
    EXPECT_EQ(t.find("t30")->y, 60.0f);
    EXPECT_EQ(t.find("10,20")->x, 540.0f);
    EXPECT_NE(t.find("( 50 / 100 )"), nullptr);
    EXPECT_NE(t.find("( 10 / 0 )"), nullptr);
    EXPECT_NE(t.find("t65"), nullptr);
    EXPECT_NE(t.find("琉光泽"), nullptr);
    EXPECT_EQ(t.find("t189")->y, 42.0f + 35);  // the held own button's label
    // The own row's button (held: the pressed picture over it) and the close button.
    EXPECT_EQ(quads_of(f, EXIT), (std::vector<glm::vec4>{{590, 90, 24, 24}, {475, 395, 24, 24}}));
    EXPECT_EQ(quads_of(f, EXIT_HELD), (std::vector<glm::vec4>{{590, 90, 24, 24}}));
    // Life fills: half of 90, none for max life 0, full (clamped) for 200 of 100.
    std::vector<glm::vec4> fills;
    // The fourth number of a rectangle is its height. Life fills are 3 tall, which picks them out
    // from the other flat quads.
    for (const auto& d : draws(f, ui::state::FLAT))
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
            if (rect_of(f, d, q).w == 3.0f)
                fills.push_back(rect_of(f, d, q));
    // A fill is 90 * life / maximum wide and the rows are 35 apart. The missing one at y 105
    // belongs to the maximum of 0, which must not be divided by.
    EXPECT_EQ(fills, (std::vector<glm::vec4>{{470, 70, 45, 3}, {470, 140, 90, 3}}));

    testkit::FakeText lead;
    auto f2 = frame_of(640, 480);
    w.render(f2, lead, table({}, 400), pic(60), pic(61), list, "Lead", 0, 0, false);
    // Three member squares, as the leader may press each row, and the close square.
    EXPECT_EQ(quads_of(f2, EXIT).size(), 4u);
    EXPECT_TRUE(quads_of(f2, EXIT_HELD).empty());
}

TEST(PartyWindow, EmptyPartyShowsItsTexts) {
    const auto w = window();
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    w.render(f, t, table({}, 400), {}, {}, {}, "Me", 480, 400, false);
    EXPECT_EQ(t.find("t191")->y, 50.0f);
    EXPECT_EQ(t.find("t197")->y, 145.0f);
    EXPECT_NE(t.find("t221"), nullptr);  // the close square's tooltip
}

TEST(PartyList, CompactBoxesSegmentsAndEdges) {
    const auto w = window();
    const auto list = members();
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    // The number after the list is its right edge; the last two are the mouse. The box itself ends
    // at 587 + 50 = 637, yet a mouse at 640 lights it, so the reach goes to the list's edge.
    w.render_list(f, t, list, 640, 640, 5);  // exactly on the right edge
    const auto boxes = draws(f, ui::state::FLAT);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(rect_of(f, boxes[0]), (glm::vec4{587, 5, 50, 19}));
    EXPECT_EQ(f.vertices[boxes[0].first].color, (glm::vec4{0.5f, 0.5f, 0.5f, 0.8f}));
    std::size_t segments = 0, shades = 0;
    for (const auto& d : boxes)
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q) {
            const auto r = rect_of(f, d, q);
            // Segments are recognised by their size of 3 x 2. The comparison gives 0 or 1, which
            // the sum uses as a count: 5, 10 and 0 for the three members.
            segments += r.z == 3.0f && r.w == 2.0f;
            shades += f.vertices[d.first + q * 6].color == glm::vec4{0.3f, 0.0f, 0.0f, 0.5f};
        }
    EXPECT_EQ(segments, 5u + 10u);  // tenths 14 shows ten
    EXPECT_EQ(shades, 1u);          // the member not in the scene
    EXPECT_EQ(t.find("Me")->x, 590.0f);
    EXPECT_EQ(t.find("Me")->y, 26.0f);
    // Rows are 20 apart, so the lower strip lies 3 * 20 below the upper one, at 62.
    EXPECT_EQ(quads_of(f, STRIP), (std::vector<glm::vec4>{{585, 2, 54, 3}, {585, 62, 54, 3}}));

    auto off = frame_of(640, 480);
    testkit::FakeText t2;
    // One point past the right edge of 450 the box keeps its dark colour.
    w.render_list(off, t2, list, 450, 451, 5);
    EXPECT_EQ(off.vertices[draws(off, ui::state::FLAT)[0].first].color, (glm::vec4{0.1f, 0.1f, 0.1f, 0.7f}));
    auto none = frame_of(640, 480);
    // An empty list draws neither boxes nor the two strips.
    w.render_list(none, t2, {}, 640, 0, 0);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(PartyHeadBar, HoverTextShadowAndGlow) {
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    // The mouse's y of 199 is one above the bar, which starts at 200, and still brings up the
    // text.
    party::render_head_bar(f, t, 100, 200, 7, 90, 199);
    ASSERT_EQ(t.drawn.size(), 1u);
    EXPECT_EQ(t.drawn[0].text, "HP : 70%");
    EXPECT_EQ(t.drawn[0].x, 81.0f);
    EXPECT_EQ(t.drawn[0].y, 194.0f);
    const auto glow = draws(f, ui::state::GLOW);
    ASSERT_EQ(glow.size(), 1u);
    // One draw holds two fixed quads and one quad for each tenth, at six vertices a quad.
    EXPECT_EQ((glow[0].end - glow[0].first) / 6, 2u + 7u);
    EXPECT_EQ(rect_of(f, glow[0], 0), (glm::vec4{81, 200, 42, 5}));
    // The shadow is the same 42 x 5 bar moved one point right and down, in a draw state of its
    // own.
    EXPECT_EQ(rect_of(f, draws(f, ui::state::PICTURE_ALPHA)[0]), (glm::vec4{82, 201, 42, 5}));

    testkit::FakeText away;
    auto g = frame_of(640, 480);
    // Thirty tenths are held to ten, which gives 2 + 10 = 12 quads. The mouse at 119 is within the
    // drawn bar, 81 to 123, but brings up no text, so the hover range is the narrower of the two.
    party::render_head_bar(g, away, 100, 200, 30, 119, 199);
    EXPECT_TRUE(away.drawn.empty());
    EXPECT_EQ((draws(g, ui::state::GLOW)[0].end - draws(g, ui::state::GLOW)[0].first) / 6, 12u);
}

TEST(PartyRequest, NameFillsOnlyTheFirstMark) {
    vorn_3d::ui::interface::msg_box::MessageBox boxes;
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    // The name has marks of its own and must go in as plain text. Using it as a format would ask
    // for values nobody passes, and filling again after the first mark would change the second
    // one. The boxes have no pictures here, so the two texts are what is left to check.
    party::render_request(f, t, table({{418, "%s asks %s"}, {425, "join?"}}, 500), boxes,
                          "Ann%d%s", 0, 0);
    ASSERT_EQ(t.drawn.size(), 2u);
    EXPECT_EQ(t.drawn[0].text, "Ann%d%s asks %s");
    EXPECT_EQ(t.drawn[0].y, 69.0f);
    EXPECT_EQ(t.drawn[1].text, "join?");
    EXPECT_EQ(t.drawn[1].y, 81.0f);
}
