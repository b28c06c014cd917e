// Name labels (placing, separating, clamping, drawing) and the balloon lines.

#include "hud.hpp"

#include "ui/interface/names.hpp"

using namespace hud_test;
namespace names = vorn_3d::ui::names;
using names::Label;

namespace {

// Projects a world point straight to layout units: x and y as they are.
const names::Project flat = [](glm::vec3 p) -> std::optional<glm::ivec2> {
    if (p.x < 0)
        return std::nullopt;
    return glm::ivec2{static_cast<int>(p.x), static_cast<int>(p.y)};
};

Label label(std::string name, std::uint16_t kind, std::uint16_t id) {
    Label l;
    l.name = std::move(name);
    l.actor = {kind, id};
    l.name_timer = 5;
    return l;
}

}  // namespace

TEST(Balloon, TimesAndSplits) {
    struct Case {
        std::size_t narrow;
        bool long_time;
        std::int32_t time;
        bool split;
    };
    const Case cases[] = {{5, false, 170, false}, {19, false, 198, false},
                          {20, false, 200, true},  {5, true, 1000, false},
                          {0, false, 160, false}};
    for (const auto& c : cases) {
        Label l;
        names::balloon_lines(l, std::string(c.narrow, 'a'), c.long_time);
        EXPECT_EQ(l.timer1, c.time) << c.narrow;
        EXPECT_EQ(!l.line2.empty(), c.split) << c.narrow;
        EXPECT_EQ(l.timer2, c.split ? c.time : 0) << c.narrow;
        EXPECT_EQ(l.line2 + l.line1, std::string(c.narrow, 'a'));
    }
}

TEST(Balloon, ShortLinesStackAndExpiredOnesDoNot) {
    Label l;
    names::balloon_lines(l, "one", false);
    l.timer1 -= 50;  // 116 left
    names::balloon_lines(l, "two", false);
    EXPECT_EQ(l.line2, "one");
    EXPECT_EQ(l.timer2, 116);
    EXPECT_EQ(l.line1, "two");
    EXPECT_EQ(l.timer1, 166);
    names::balloon_lines(l, "three", false);
    EXPECT_EQ(l.line2, "two");
    EXPECT_EQ(l.line1, "three");

    // After expiry the old line is not pushed up; line2 keeps what it had.
    l.timer1 = 0;
    l.timer2 = 0;
    names::balloon_lines(l, "four", false);
    EXPECT_EQ(l.line1, "four");
    EXPECT_EQ(l.line2, "two");
    EXPECT_EQ(l.timer2, 0);
}

TEST(SplitLine, NearTheMiddlePreferringASpace) {
    // 24 columns: cut where 14 columns lie before, or 10 before a space.
    EXPECT_EQ(names::split_line(std::string(24, 'a')),
              std::pair(std::string(14, 'a'), std::string(10, 'a')));
    EXPECT_EQ(names::split_line("aaaaaaaaaaa bbbbbbbbbbbb"),
              std::pair(std::string("aaaaaaaaaaa"), std::string(" bbbbbbbbbbbb")));
    // Two-column characters are never cut in half.
    std::string wide;
    for (int i = 0; i < 10; ++i)
        wide += "\xed\x95\x9c";
    const auto [a, b] = names::split_line(wide);
    EXPECT_EQ(a.size(), 6u * 3);  // 12 columns before the cut
    EXPECT_EQ(a + b, wide);
}

TEST(Labels, OnlyDrawnActorsGetLabels) {
    testkit::FakeText w;
    const auto f = frame_of(640, 480);
    std::vector<Label> labels{label("Ann", 1, 7), label("Hero", 2, 99), label("", 1, 8),
                              label("Off", 1, 9), label("Gone", 1, 10)};
    labels[3].actor = {1, 9};
    labels[4].name_timer = 0;
    labels[4].timer2 = 50;  // line 2 alone does not show a label
    const std::vector<names::Drawn> drawn{{1, 6, 1, 1, 1},      {1, 7, 100, 200, 40},
                                          {2, 3, 300, 200, 40}, {1, 8, 1, 1, 1},
                                          {1, 9, -5, 0, 0},     {1, 10, 1, 1, 1}};
    const auto placed = names::place(labels, w, f, drawn, flat);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].label, &labels[0]);
    // "Ann" is 18 wide + 3 = 21; the point (100, 200) less half the width and 36.
    EXPECT_FLOAT_EQ(placed[0].width, 21);
    EXPECT_EQ(placed[0].x, 100 - 10);
    EXPECT_EQ(placed[0].y, 200 - 36);
    EXPECT_EQ(placed[1].label, &labels[1]);  // the hero by kind alone
}

TEST(Labels, TwoAtOnePointSeparate) {
    testkit::FakeText w;
    const auto f = frame_of(640, 480);  // row height 60
    ASSERT_EQ(names::row_height(f), 60);
    std::vector<Label> labels{label("Ann", 1, 1), label("Bob", 1, 2)};
    const std::vector<names::Drawn> drawn{{1, 1, 200, 200, 0}, {1, 2, 200, 200, 0}};
    const auto placed = names::place(labels, w, f, drawn, flat);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].y, 200 - 36 - 60);  // moved above the second
    EXPECT_EQ(placed[1].y, 200 - 36);       // then clear of the moved first
}

TEST(Labels, ClampsBoxesAndFadingLines) {
    testkit::FakeText w;
    auto f = frame_of(1280, 960);  // size 15, row height 37
    Label l = label("Edge", 1, 1);
    l.line1 = "said";
    l.timer1 = 9;
    std::vector<Label> labels{l};
    const std::vector<names::Drawn> drawn{{1, 1, 639, 0, 0}};
    const auto placed = names::place(labels, w, f, drawn, flat);
    ASSERT_EQ(placed.size(), 1u);
    names::draw_placed(placed, w, f);
    // Width 4 × 7.5 + 3 = 33 frame units, 16 layout units: x 624 (1248), y 0.
    const auto boxes = draws(f, vorn_3d::ui::state::FLAT);
    ASSERT_EQ(boxes.size(), 1u);  // name and lines box in one run
    EXPECT_EQ(rect_of(f, boxes[0], 0), glm::vec4(1248, 0, 33, 15));
    EXPECT_EQ(rect_of(f, boxes[0], 1), glm::vec4(1248, 15, 33, 15));
    const auto* said = w.find("said");
    ASSERT_NE(said, nullptr);
    EXPECT_FLOAT_EQ(said->colour.a, 128.0f / 255);
    EXPECT_FLOAT_EQ(said->y, 15);
    EXPECT_FLOAT_EQ(w.find("Edge")->x, 1248);

    // With line 2 shown, line 1 comes along even when its own time is out.
    w.drawn.clear();
    labels[0].timer1 = 0;
    labels[0].timer2 = 30;
    labels[0].line2 = "above";
    labels[0].prefix = "[P] ";
    labels[0].prefix_flag = true;
    auto g = frame_of(640, 480);
    names::draw_placed(names::place(labels, w, g, {{1, 1, 100, 300, 0}}, flat), w, g);
    EXPECT_FLOAT_EQ(w.find("above")->y, 264 + 12);
    EXPECT_FLOAT_EQ(w.find("said")->y, 264 + 24);
    EXPECT_FLOAT_EQ(w.find("Edge")->x, w.find("[P] ")->x + 24);
    EXPECT_NEAR(g.vertices[0].color.r, 60.0f / 255, 1e-6f);  // the prefix's box colour
    EXPECT_NEAR(g.vertices[0].color.g, 100.0f / 255, 1e-6f);
}
