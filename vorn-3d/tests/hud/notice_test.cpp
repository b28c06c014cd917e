// Notices: the six rows, splitting heard notices, the idle countdown and the blink.

#include "hud.hpp"

#include "ui/interface/notice.hpp"

using namespace hud_test;
namespace notice = vorn_3d::ui::interface::notice;

TEST(Notices, SeventhPushDropsTheFirstAndEmptyRowsKeepTheirPlace) {
    notice::Notices n;
    for (int i = 0; i < 7; ++i)
        n.push("n" + std::to_string(i), 1);
    ASSERT_EQ(n.lines.size(), 6u);
    EXPECT_EQ(n.lines.front().text, "n1");

    testkit::FakeText w;
    notice::Notices e;
    e.push("", 0);
    e.push("", 0);
    e.push("abcd", 1);  // 24 units wide at size 12
    auto f = frame_of(640, 480);
    e.render(w, f);
    ASSERT_EQ(w.drawn.size(), 2u);  // a regular smear of two copies
    EXPECT_FLOAT_EQ(w.drawn[0].y, 326);
    EXPECT_FLOAT_EQ(w.drawn[0].x, 320 - 12);
    EXPECT_EQ(w.drawn[0].colour, glm::vec4(0.392f, 1, 0.784f, 1));
    EXPECT_EQ(draws(f, vorn_3d::ui::state::FLAT).size(), 1u);  // the one background
}

TEST(Notices, SplitAt256) {
    testkit::FakeText w;  // 6 units a narrow character at size 12
    EXPECT_EQ(notice::split_notice(std::string(50, 'a'), w, 12), 42u);  // 42 × 6 = 252
    EXPECT_EQ(notice::split_notice(std::string(50, 'a'), w, 512), std::nullopt);

    notice::Notices n;
    n.countdown = 3;
    n.hear(std::string(42, 'a'), w, 12);  // 252: whole
    EXPECT_EQ(n.lines.size(), 1u);
    EXPECT_EQ(n.countdown, 300u);
    n.hear(std::string(43, 'b'), w, 12);  // 258: split into 42 and 1
    ASSERT_EQ(n.lines.size(), 3u);
    EXPECT_EQ(n.lines[1].text.size(), 42u);
    EXPECT_EQ(n.lines[2], (notice::Notice{"b", 0}));
    n.hear(std::string(100, 'c'), w, 12);  // the rest is still wider and stays whole
    EXPECT_EQ(n.lines.back().text.size(), 58u);
    // A first character of 256 or more: an empty first line, then the whole text.
    notice::Notices m;
    m.hear("xy", w, 600);
    ASSERT_EQ(m.lines.size(), 2u);
    EXPECT_EQ(m.lines[0].text, "");
    EXPECT_EQ(m.lines[1].text, "xy");
}

TEST(Notices, CountdownPushesAnEmptyLineEvery301Ticks) {
    notice::Notices n;
    n.push("x", 1);
    for (int i = 0; i < 300; ++i)
        n.tick();
    EXPECT_EQ(n.lines.size(), 1u);
    EXPECT_EQ(n.countdown, 0u);
    n.tick();
    EXPECT_EQ(n.lines.size(), 2u);
    EXPECT_EQ(n.countdown, 300u);
    EXPECT_EQ(n.blink, 301u);
}

TEST(Notices, KindZeroBlinksEveryFiveTicks) {
    testkit::FakeText w;
    notice::Notices n;
    n.push("hi", 0);
    for (std::uint32_t b : {0u, 4u, 5u, 9u, 10u}) {
        n.blink = b;
        w.drawn.clear();
        auto f = frame_of(640, 480);
        n.render(w, f);
        EXPECT_FLOAT_EQ(w.drawn.at(0).colour.a, b % 10 < 5 ? 0.502f : 1.0f) << b;
    }
}
