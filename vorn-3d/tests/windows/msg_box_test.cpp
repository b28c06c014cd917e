// Notice wrapping, the question layouts and the four boxes' quads and lines.

#include "windows.hpp"

#include "ui/interface/msg_box.hpp"

using namespace windows_test;
namespace mb = vorn_3d::ui::interface::msg_box;

namespace {

// The piece is a whole string rather than a single char, so a multi-byte character such as 中 can
// be repeated intact. A count of zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The slots get ids 20, 21, 22 and on in array order, so the id of a drawn quad tells which
// picture it used.
mb::MessageBox boxes() {
    mb::MessageBox b;
    stand_ins(b.pics, 20);
    return b;
}

// These follow the order of the box's picture slots, counted from the 20 that boxes() passes.
// Reordering the slots or changing that start means changing these as well.
constexpr gfx::TexId SMALL = 20, MIDDLE = 21, EDGE = 22, OK = 23, OK_LIT = 24, CANCEL = 25,
                     CANCEL_LIT = 26;

}  // namespace

TEST(Wrap, BreaksAtWidthPreferringANearSpace) {
    using V = std::vector<std::string_view>;
    // A line stays below the width, so it holds 7 columns at width 8. A cut at 7 would split the
    // second word; the space at index 4 is 3 back, within min(8 / 2, 10) = 4, so the break moves
    // there and the space stays on the first line.
    EXPECT_EQ(mb::wrap("aaaa bbbbbb", 7, 8), (V{"aaaa ", "bbbbbb"}));
    // The space lies too far back (look is min(width / 2, 10)): a hard break.
    EXPECT_EQ(mb::wrap("a bbbbbbbbbb", 7, 8), (V{"a bbbbb", "bbbbb"}));
    // 中 counts as two columns: four make 8 and a fifth would reach the width of 10, so 20
    // characters give five lines. Counting UTF-8 bytes would break sooner, as four of them take
    // 12.
    const std::string wide = repeat("中", 20);
    const auto lines = mb::wrap(wide, 7, 10);
    ASSERT_EQ(lines.size(), 5u);
    for (auto l : lines)
        EXPECT_EQ(l, repeat("中", 4));
    // Empty text gives one empty line rather than no lines.
    EXPECT_EQ(mb::wrap("", 7, 50), (V{""}));
    EXPECT_EQ(mb::wrap("short", 7, 50), (V{"short"}));
    // Ending exactly before the width keeps one line.
    EXPECT_EQ(mb::wrap("abcdefg", 7, 8), (V{"abcdefg"}));
}

TEST(Wrap, MostLinesDropsTheRest) {
    const std::string text = repeat("x", 9 * 9);  // nine lines of nine at width 10
    // A limit of 100 is far above the nine lines needed, so this count shows what the text takes
    // before the limit of 7 is tried.
    const auto all = mb::wrap(text, 100, 10);
    EXPECT_EQ(all.size(), 9u);
    const auto kept = mb::wrap(text, 7, 10);
    ASSERT_EQ(kept.size(), 7u);
    // The last kept line is an ordinary full one: the 18 characters dropped after it leave no
    // mark.
    EXPECT_EQ(kept[6], "xxxxxxxxx");
}

// When not even one character fits, wrap must still take one per line, or it would never reach the
// end of the text. The limit of 100 is high so that it cannot be what ends the loop.
TEST(Wrap, AWidthTooNarrowForACharacterStillMovesOn) {
    const auto lines = mb::wrap("中中中", 100, 1);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"中", "中", "中"}));
    EXPECT_EQ(mb::wrap("abc", 100, 0).size(), 3u);
}

TEST(QuestionLines, ThreeLayouts) {
    const std::vector<std::string> t{"a", "b", "c", "d"};
    const auto l0 = mb::lines(0, std::span(t).first(3));
    ASSERT_EQ(l0.size(), 3u);
    // Layout 0 steps down by 18 from 130, so its third line stands at 130 + 2 * 18 = 166.
    EXPECT_EQ(l0[0], (mb::Line{"a", {1, 0, 0, 1}, 350, 130}));
    EXPECT_EQ(l0[2], (mb::Line{"c", {1, 0.7f, 0, 1}, 350, 166}));
    // The title becomes the first entry and moves the texts one place on, so "b" is found at index
    // 2. Without a title no blank entry is left in its place, as the size of 1 below shows.
    const auto l1 = mb::lines(1, std::span(t).first(2), std::string("title"));
    ASSERT_EQ(l1.size(), 3u);
    EXPECT_EQ(l1[0], (mb::Line{"title", {1, 1, 0, 1}, 320, 125}));
    EXPECT_EQ(l1[2], (mb::Line{"b", {0.9f, 0.9f, 1, 1}, 320, 177}));
    EXPECT_EQ(mb::lines(1, std::span(t).first(1)).size(), 1u);
    const auto l2 = mb::lines(2, t);
    // Layout 2 uses the same step of 18 from a higher start: 115 + 3 * 18 = 169 for the fourth
    // line.
    EXPECT_EQ(l2[0], (mb::Line{"a", {1, 0.7f, 0, 1}, 320, 115}));
    EXPECT_EQ(l2[3], (mb::Line{"d", {1, 0.1f, 0.1f, 1}, 320, 169}));
}

TEST(NoticeBox, PiecesAndLinePlaces) {
    // The counts agree with half the lines rounded up, held between 4 and 9: 8 lines give 4, 9
    // lines give 5 and 500 lines stop at 9.
    EXPECT_EQ(mb::notice_pieces(1), 4u);
    EXPECT_EQ(mb::notice_pieces(6), 4u);
    EXPECT_EQ(mb::notice_pieces(7), 4u);
    EXPECT_EQ(mb::notice_pieces(8), 4u);
    EXPECT_EQ(mb::notice_pieces(9), 5u);
    EXPECT_EQ(mb::notice_pieces(18), 9u);
    EXPECT_EQ(mb::notice_pieces(500), 9u);

    const auto b = boxes();
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    const std::vector<std::string_view> one{"hello"};
    b.render_notice(f, w, one, 0, 0);
    EXPECT_EQ(quads_of(f, MIDDLE).size(), 4u);
    // Rectangles are x, y, width, height. The top edge covers 60 to 65 and a piece is 40 tall, so
    // the fourth starts at 65 + 3 * 40 = 185 and ends at 225, where the bottom edge begins.
    EXPECT_EQ(quads_of(f, MIDDLE)[3], (glm::vec4{213, 185, 213, 40}));
    EXPECT_EQ(quads_of(f, EDGE), (std::vector<glm::vec4>{{213, 60, 213, 5}, {213, 225, 213, 5}}));
    // The quad shows part of a larger picture: 213 of 256 across is 0.832 and 5 of 8 down is
    // 0.625.
    EXPECT_EQ(uv_of(f, EDGE), (glm::vec4{0, 0, 0.832f, 0.625f}));
    EXPECT_EQ(quads_of(f, OK), (std::vector<glm::vec4>{{284, 200, 70, 21}}));
    ASSERT_EQ(w.drawn.size(), 1u);
    // Five letters of 6 points at size 12: 30 wide, centred on 320.
    EXPECT_EQ(w.drawn[0].x, 305.0f);
    EXPECT_EQ(w.drawn[0].y, 130.0f);
    EXPECT_EQ(w.drawn[0].colour, ui::WHITE);

    testkit::FakeText w7;
    auto f7 = frame_of(640, 480);
    const std::vector<std::string_view> seven(7, "x");
    b.render_notice(f7, w7, seven, 0, 0);
    ASSERT_EQ(w7.drawn.size(), 7u);
    // The block grows both ways around the single line's 130: seven lines start three steps of 18
    // higher, at 76, and the fourth lands on 130.
    EXPECT_EQ(w7.drawn[0].y, 76.0f);
    EXPECT_EQ(w7.drawn[6].y, 76.0f + 6 * 18);
}

TEST(MessageBoxes, BigBoxesLightOkOnTheirEdgesTheSmallBoxDoesNot) {
    const auto b = boxes();
    testkit::FakeText w;
    const std::vector<std::string_view> one{"n"};
    // OK spans 284 to 354 and 200 to 221. The points are on its right edge, its bottom edge and
    // its top left corner, and each must count as inside.
    for (glm::vec2 m : {glm::vec2{354, 210}, glm::vec2{300, 221}, glm::vec2{284, 200}}) {
        auto f = frame_of(640, 480);
        b.render_notice(f, w, one, m.x, m.y);
        EXPECT_EQ(quads_of(f, OK_LIT).size(), 1u) << m.x << "," << m.y;
        // The lit picture takes the place of the plain one; it is not laid over it.
        EXPECT_TRUE(quads_of(f, OK).empty());
    }
    auto away = frame_of(640, 480);
    b.render_notice(away, w, one, 355, 210);
    EXPECT_EQ(quads_of(away, OK).size(), 1u);

    const std::vector<mb::SmallLine> lines{{"one", 69, false}};
    auto edge = frame_of(640, 480);
    // The number after the lines is the count of buttons. Here x 354 and y 119 are the far edges
    // and count as outside, unlike in the big boxes; half a point less in both directions is
    // inside.
    b.render_small(edge, w, lines, 1, 354, 105);
    EXPECT_EQ(quads_of(edge, OK).size(), 1u);
    auto bottom = frame_of(640, 480);
    b.render_small(bottom, w, lines, 1, 300, 119);
    EXPECT_EQ(quads_of(bottom, OK).size(), 1u);
    auto inside = frame_of(640, 480);
    b.render_small(inside, w, lines, 1, 353.5f, 118.5f);
    EXPECT_EQ(quads_of(inside, OK_LIT).size(), 1u);
}

TEST(MessageBoxes, QuestionBoxRowsButtonsAndBoldLines) {
    const auto b = boxes();
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    const auto lines = mb::lines(0, std::vector<std::string>{"q", "r", "s"});
    // After the lines come the count of middle pieces, the mouse and the buttons' distance below
    // the box's top at 100. OK is thus at 100 + 120 = 220 and the bottom edge at 105 + 4 * 40 =
    // 265. The mouse is on Cancel's bottom right corner, 333 + 70 and 220 + 21.
    b.render_question(f, w, lines, 4, 403, 241, 120);
    EXPECT_EQ(quads_of(f, MIDDLE).size(), 4u);
    EXPECT_EQ(quads_of(f, EDGE)[1], (glm::vec4{213, 265, 213, 5}));
    EXPECT_EQ(quads_of(f, OK), (std::vector<glm::vec4>{{234, 220, 70, 21}}));
    EXPECT_EQ(quads_of(f, CANCEL_LIT), (std::vector<glm::vec4>{{333, 220, 70, 21}}));
    ASSERT_EQ(w.drawn.size(), 6u);  // no bold face: two passes a line at one pixel a point
    EXPECT_EQ(w.drawn[0].x, 347.0f);
    EXPECT_EQ(w.drawn[0].y, 130.0f);
    EXPECT_EQ(w.drawn[0].colour, (glm::vec4{1, 0, 0, 1}));

    auto three = frame_of(640, 480);
    b.render_question(three, w, lines, 3, 0, 0, 90);
    EXPECT_EQ(quads_of(three, MIDDLE).size(), 3u);
    EXPECT_EQ(quads_of(three, OK)[0].y, 190.0f);
}

TEST(MessageBoxes, ResultAndSmallBoxes) {
    const auto b = boxes();
    testkit::FakeText w;
    // The flag after the text tells whether the number behind it is used as x. "free" is centred
    // instead, at 320 - 24 / 2 = 308, while "at" starts at its own 250.
    const std::vector<mb::ResultLine> lines{{"free", false, 0, {1, 1, 0, 1}, 100, false},
                                            {"at", true, 250, {1, 1, 1, 1}, 120, false}};
    auto chaos = frame_of(640, 480);
    b.render_result(chaos, w, mb::ResultKind::Chaos, lines, 0, 0);
    EXPECT_EQ(quads_of(chaos, MIDDLE).size(), 4u);
    EXPECT_EQ(quads_of(chaos, OK)[0], (glm::vec4{284, 190, 70, 21}));
    ASSERT_EQ(w.drawn.size(), 2u);
    EXPECT_EQ(w.drawn[0].x, 308.0f);
    EXPECT_EQ(w.drawn[1].x, 250.0f);
    auto square = frame_of(640, 480);
    // The kind alone changes the box here: with the same lines, Square takes 7 pieces and puts OK
    // at 320, where Chaos takes 4 and puts it at 190.
    b.render_result(square, w, mb::ResultKind::Square, lines, 0, 0);
    EXPECT_EQ(quads_of(square, MIDDLE).size(), 7u);
    EXPECT_EQ(quads_of(square, OK)[0].y, 320.0f);

    testkit::FakeText ws;
    // Rectangles still come out in 640 x 480 terms on this larger frame, while the text sizes are
    // picked for its real width.
    auto small = frame_of(1280, 960);
    const std::vector<mb::SmallLine> two{{"big", 70, true}, {"n", 90, false}};
    b.render_small(small, ws, two, 2, -1, -1);
    EXPECT_EQ(quads_of(small, SMALL), (std::vector<glm::vec4>{{213, 60, 213, 64}}));
    EXPECT_EQ(uv_of(small, SMALL), (glm::vec4{0, 0, 0.832f, 1}));
    EXPECT_EQ(quads_of(small, OK)[0].x, 234.0f);
    EXPECT_EQ(quads_of(small, CANCEL)[0].x, 334.0f);
    ASSERT_GE(ws.drawn.size(), 2u);
    EXPECT_EQ(ws.drawn.front().size, 30.0f);  // the large size at width 1280
    EXPECT_EQ(ws.drawn.back().size, 15.0f);
    auto none = frame_of(640, 480);
    b.render_small(none, ws, two, 0, 0, 0);
    EXPECT_TRUE(quads_of(none, OK).empty() && quads_of(none, CANCEL).empty());
}

// Slots without a picture give no quads, yet the text is still written, so a notice stays readable
// when its pictures are absent.
TEST(MessageBoxes, AbsentPicturesAreSkipped) {
    mb::MessageBox b;
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    const std::vector<std::string_view> one{"n"};
    b.render_notice(f, w, one, 0, 0);
    EXPECT_TRUE(f.vertices.empty());
    EXPECT_EQ(w.drawn.size(), 1u);
}
