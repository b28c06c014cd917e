// The item grid: covering, fitting, hovering, the drop rule and the tints.

#include "fixture.hpp"

using namespace inv_test;

namespace {

// (0, 0) is 2 × 2, (0, 1) 1 × 3, (0, 5) has a zero width, (14, 13) is a 1 × 1 jewel; the table
// ends there, so (15, 200) has no record.
items::ItemTable sample() {
    return table_of({{{0, 0}, sized(2, 2)},
                     {{0, 1}, sized(1, 3)},
                     {{0, 5}, sized(0, 4)},
                     {{14, 13}, ItemKind{}}});
}

const grid::Grid BAG{100.0f, 200.0f, 8, 8};

}  // namespace

TEST(Grid, ItemsWithoutSizeCoverTheirOwnCell) {
    const auto t = sample();
    EXPECT_EQ(grid::Grid::cells(8, 8, 9, 0, 5, t), std::vector<std::uint8_t>{9});
    EXPECT_EQ(grid::Grid::cells(8, 8, 9, 15, 200, t), std::vector<std::uint8_t>{9});
    EXPECT_EQ(grid::Grid::cells(8, 8, 9, 0, 0, t), (std::vector<std::uint8_t>{9, 10, 17, 18}));
}

TEST(Grid, CoverIsClippedAtTheEdgesAndNeverWrapsIntoTheNextRow) {
    const auto t = sample();
    const std::vector<grid::Record> items{rec(7, item(0, 0)), rec(62, item(0, 1))};
    const auto cov = BAG.covered(items, t);
    ASSERT_EQ(cov.size(), 64u);
    std::vector<std::uint8_t> want(64, 0);
    want[7] = want[15] = 1;  // the right column only, not cells 8 and 16
    want[62] = 1;            // the bottom row only
    EXPECT_EQ(cov, want);
}

TEST(Grid, FitsStaysInsideAndSkipsTheMovingItem) {
    const auto t = sample();
    const std::vector<grid::Record> items{rec(0, item(0, 0))};
    EXPECT_FALSE(BAG.fits(7, 2, 1, {}, t, std::nullopt));   // leaves the grid on the right
    EXPECT_FALSE(BAG.fits(56, 1, 2, {}, t, std::nullopt));  // leaves it at the bottom
    EXPECT_TRUE(BAG.fits(6, 2, 2, {}, t, std::nullopt));
    EXPECT_FALSE(BAG.fits(1, 2, 2, items, t, std::nullopt));
    EXPECT_TRUE(BAG.fits(1, 2, 2, items, t, std::uint8_t{0}));
}

TEST(Grid, HoveredGivesTheFirstOverlappingItemAndItsAnchor) {
    const auto t = sample();
    const std::vector<grid::Record> items{rec(9, item(0, 1)), rec(9, item(0, 0))};
    const auto h = BAG.hovered(items, t, 125.0f, 245.0f);  // cell (1, 2)
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, (grid::Hovered{130.0f, 220.0f, 9, 3}));
    EXPECT_FALSE(BAG.hovered(items, t, 99.0f, 245.0f));
    EXPECT_FALSE(BAG.hovered(items, t, 260.0f, 245.0f));
    EXPECT_FALSE(BAG.hovered({}, t, 125.0f, 245.0f));
    EXPECT_FALSE(BAG.hovered(items, t, 165.0f, 245.0f));  // an empty cell
}

TEST(Grid, DropRuleCountsMinusOneToZeroAsColumnZero) {
    const grid::Size one{1, 1};
    EXPECT_EQ(grid::drop_at(100.0f - 19.0f, 205.0f, 100.0f, 200.0f, one).first, 0);
    EXPECT_EQ(grid::drop_at(100.0f - 20.0f, 205.0f, 100.0f, 200.0f, one).first, -1);
    EXPECT_EQ(grid::drop_at(145.5f, 239.0f, 100.0f, 200.0f, one), std::make_pair(2, 1));
    // A 2 × 2 item lands by its centre: the mouse at 1.5 cells puts it at column 1.
    EXPECT_EQ(grid::drop_at(130.0f, 230.0f, 100.0f, 200.0f, {2, 2}), std::make_pair(1, 1));
}

TEST(Grid, ShadowCodes) {
    const auto t = sample();
    const std::vector<grid::Record> items{rec(0, item(0, 0))};
    struct Case {
        Item carried;
        bool blocked;
        float mx, my;
        std::uint8_t code;
        std::size_t cell;
    };
    const Case cases[] = {
        {item(14, 13), false, 105.0f, 205.0f, 4, 0},  // jewel over an occupied place
        {item(14, 13), false, 165.0f, 205.0f, 2, 3},  // jewel over room
        {item(0, 1), false, 105.0f, 205.0f, 3, 0},    // ordinary item over an occupied place
        {item(0, 1), true, 165.0f, 205.0f, 3, 3},     // blocked: never fits
        {item(14, 13), true, 165.0f, 205.0f, 4, 3},   // blocked jewel: green
    };
    for (const Case& c : cases) {
        const auto s = BAG.shadow({c.blocked, c.carried}, items, t, c.mx, c.my);
        EXPECT_EQ(s[c.cell], c.code) << int(c.carried.index) << " at " << c.mx;
    }
}

TEST(Grid, ShadowOutsideTheGridIsClippedAndRed) {
    const auto t = sample();
    // The 1 × 3 item lowered to row 6 sticks out by one row.
    const auto s = BAG.shadow({false, item(0, 1)}, {}, t, 105.0f, 200.0f + 20.0f * 7.0f + 5.0f);
    std::vector<std::uint8_t> want(64, 0);
    want[48] = want[56] = 3;
    EXPECT_EQ(s, want);
    // Left of the grid by a whole cell: no shadow at all.
    EXPECT_EQ(BAG.shadow({false, item(0, 1)}, {}, t, 79.0f, 250.0f), std::vector<std::uint8_t>(64));
}

TEST(Grid, TintShowsTheHoveredItemOrTheShadow) {
    const auto t = sample();
    const std::vector<grid::Record> items{rec(0, item(0, 0))};
    auto hover = BAG.tint(items, t, true, std::nullopt, 125.0f, 225.0f);
    EXPECT_EQ(hover[0] + hover[1] + hover[8] + hover[9], 8);
    EXPECT_EQ(std::count(hover.begin(), hover.end(), 2), 4);
    EXPECT_EQ(BAG.tint(items, t, false, std::nullopt, 125.0f, 225.0f),
              std::vector<std::uint8_t>(64));
    auto carried = BAG.tint(items, t, true, grid::Held{false, item(0, 1)}, 165.0f, 205.0f);
    EXPECT_EQ(carried[3], 2);
    EXPECT_EQ(carried[11], 2);
}

TEST(Grid, TintColoursAndCellPictures) {
    EXPECT_EQ(grid::tint_colour(99), grid::tint_colour(3));
    EXPECT_EQ(grid::tint_colour(42), grid::tint_colour(0));
    EXPECT_EQ(grid::tint_colour(4), (glm::vec4{0.5f, 1.0f, 0.6f, 1.0f}));

    const auto t = sample();
    auto f = frame_of(640, 480);
    const grid::CellPics pics{pic(5, false), pic(6, false)};
    const grid::Grid g{10.0f, 20.0f, 2, 2};
    g.render_cells(f, pics, std::vector<grid::Record>{rec(3, item(14, 13))}, t, true, std::nullopt,
                   35.0f, 45.0f);
    const auto d = draws(f, ui::state::OPAQUE);
    ASSERT_EQ(d.size(), 2u);  // the free cells in one run, the covered one after
    EXPECT_EQ(d[0].tex, 5u);
    EXPECT_EQ(d[1].tex, 6u);
    EXPECT_EQ(rect_of(f, d[1]), (glm::vec4{30.0f, 40.0f, 20.0f, 20.0f}));
    EXPECT_EQ(f.vertices[d[1].first].color, grid::tint_colour(2));
    // A missing picture leaves its cells out.
    auto f2 = frame_of(640, 480);
    g.render_cells(f2, {gfx::Pic{}, pic(6, false)}, {}, t, true, std::nullopt, 0.0f, 0.0f);
    EXPECT_TRUE(draws(f2, ui::state::OPAQUE).empty());
}
