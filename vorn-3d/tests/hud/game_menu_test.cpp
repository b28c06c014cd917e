// The game menu's rows, hover and labels.

#include "hud.hpp"

#include "ui/interface/game_menu.hpp"

using namespace hud_test;
namespace menu = vorn_3d::ui::interface::game_menu;

TEST(GameMenu, HoveredRow) {
    struct Case {
        float x, y;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {{380, 70, std::nullopt}, {260, 60, 0},  {300, 82, std::nullopt},
                          {379, 201, 4},           {300, 59, std::nullopt}, {259, 95, std::nullopt},
                          {300, 150, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(menu::hovered(c.x, c.y), c.row) << c.x << "," << c.y;
}

TEST(GameMenu, BarsGlowAndCentredLabels) {
    testkit::FakeText w;
    const auto texts = table({{381, "Options"}, {385, "Four"}, {384, "Five"}});
    auto f = frame_of(640, 480);
    menu::render(f, w, texts, pic(401, false), 300, 125);
    EXPECT_EQ(quads_of(f, 401).size(), 6u);  // five bars and the glow over row 2
    const auto glow = draws(f, vorn_3d::ui::state::GLOW);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(rect_of(f, glow[0]), glm::vec4(260, 120, 120, 22));
    ASSERT_EQ(w.drawn.size(), 5u);
    // "Options" is 42 wide: left at 320 − 21, top at 65.
    EXPECT_FLOAT_EQ(w.drawn[0].x, 299);
    EXPECT_FLOAT_EQ(w.drawn[0].y, 65);
    EXPECT_EQ(w.drawn[3].text, "Four");
    EXPECT_EQ(w.drawn[4].text, "Five");
    EXPECT_FLOAT_EQ(w.drawn[4].y, 185);

    // Without the picture only the labels; a short table gives empty labels.
    testkit::FakeText w2;
    auto g = frame_of(640, 480);
    menu::render(g, w2, table({}, 10), {}, 300, 65);
    EXPECT_TRUE(g.vertices.empty());
    ASSERT_EQ(w2.drawn.size(), 5u);
    EXPECT_EQ(w2.drawn[0].text, "");
    EXPECT_FLOAT_EQ(w2.drawn[0].x, 320);
}
