// The minimap picture, the gate areas, the diamond's place and the clipped view outline.

#include "hud.hpp"

#include "ui/interface/minimap.hpp"

using namespace hud_test;
namespace mm = vorn_3d::ui::interface::minimap;

namespace {

std::array<std::uint8_t, 4> pixel(const texture::Image& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * img.width + x) * 4;
    return {img.pixels[at], img.pixels[at + 1], img.pixels[at + 2], img.pixels[at + 3]};
}

using C = std::array<std::uint8_t, 4>;

}  // namespace

TEST(MinimapImage, CellColoursGatesAndMissingCells) {
    std::vector<std::uint16_t> attrs(65536, 0);
    attrs[0] = 1;            // safe, open
    attrs[1] = 5;            // safe, blocked
    attrs[2] = 4;            // blocked
    attrs[3] = 0x0108;       // outside (only the low byte counts)
    attrs[10 * 256 + 20] = 4;  // blocked, inside the gate
    attrs[10 * 256 + 22] = 8;  // outside, inside the gate
    const std::vector<gates::Gate> gates{
        {1, 3, 20, 10, 22, 11, 0, 0},  // an entrance on map 3
        {2, 3, 0, 0, 5, 5, 0, 0},      // an arrival area: not a gate area
        {1, 4, 0, 0, 5, 5, 0, 0},      // another map
    };
    EXPECT_EQ(mm::gate_areas(gates, 3), (std::vector<mm::Area>{{20, 10, 22, 11}}));

    const auto img = mm::image(3, attrs, gates);
    ASSERT_EQ(img.pixels.size(), 262144u);
    EXPECT_TRUE(img.alpha);
    EXPECT_EQ(pixel(img, 0, 0), (C{200, 180, 140, 255}));
    EXPECT_EQ(pixel(img, 1, 0), (C{122, 58, 44, 255}));
    EXPECT_EQ(pixel(img, 2, 0), (C{42, 58, 36, 255}));
    EXPECT_EQ(pixel(img, 3, 0), (C{0, 0, 0, 0}));
    EXPECT_EQ(pixel(img, 4, 0), (C{62, 122, 52, 255}));
    EXPECT_EQ(pixel(img, 21, 11), (C{224, 188, 56, 255}));  // gold, bounds included
    EXPECT_EQ(pixel(img, 22, 11), (C{224, 188, 56, 255}));
    EXPECT_EQ(pixel(img, 20, 10), (C{42, 58, 36, 255}));    // blocked, not gold
    EXPECT_EQ(pixel(img, 22, 10), (C{0, 0, 0, 0}));
    EXPECT_EQ(pixel(img, 23, 11), (C{62, 122, 52, 255}));

    // No gates on the map: attribute bits alone. A short list: the rest transparent.
    const auto plain = mm::image(9, attrs, gates);
    EXPECT_EQ(pixel(plain, 21, 11), (C{62, 122, 52, 255}));
    const std::vector<std::uint16_t> shorter(300, 1);
    const auto part = mm::image(3, shorter, {});
    EXPECT_EQ(pixel(part, 43, 1), (C{200, 180, 140, 255}));
    EXPECT_EQ(pixel(part, 44, 1), (C{0, 0, 0, 0}));
    EXPECT_EQ(pixel(part, 255, 255), (C{0, 0, 0, 0}));
}

TEST(MinimapClip, LiangBarsky) {
    struct Case {
        glm::vec2 a, b;
        std::optional<std::array<glm::vec2, 2>> want;
    };
    using S = std::array<glm::vec2, 2>;
    const Case cases[] = {
        {{10, 10}, {20, 20}, S{glm::vec2{10, 10}, {20, 20}}},
        {{-10, 128}, {300, 128}, S{glm::vec2{0, 128}, {256, 128}}},
        {{128, -50}, {128, 50}, S{glm::vec2{128, 0}, {128, 50}}},
        {{-10, -5}, {-1, 300}, std::nullopt},   // wholly left of the map
        {{300, 10}, {300, 40}, std::nullopt},   // parallel to a side, outside it
        {{-10, 250}, {10, 270}, std::nullopt},  // passes the corner outside
    };
    for (const auto& c : cases) {
        const auto got = mm::clip(c.a, c.b);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.a.x << "," << c.a.y;
        if (got) {
            EXPECT_NEAR((*got)[0].x, (*c.want)[0].x, 1e-4f);
            EXPECT_NEAR((*got)[0].y, (*c.want)[0].y, 1e-4f);
            EXPECT_NEAR((*got)[1].x, (*c.want)[1].x, 1e-4f);
            EXPECT_NEAR((*got)[1].y, (*c.want)[1].y, 1e-4f);
        }
    }
}

TEST(MinimapRender, DiamondMarkerAndOutline) {
    mm::MiniMap map;
    auto hidden = frame_of(1280, 960);
    map.render(hidden, std::nullopt, 640, 128, 128);
    EXPECT_TRUE(hidden.cmds.empty());  // no picture
    map.picture = 77;
    map.render(hidden, std::nullopt, 640, 128, 128);
    EXPECT_TRUE(hidden.cmds.empty());  // not shown
    map.shown = true;

    auto f = frame_of(1280, 960);
    map.render(f, std::nullopt, 640, 128, 128);
    const auto d = quads_of(f, 77);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], glm::vec4(960, 0, 320, 320));  // half-diagonal 160 about (1120, 160)
    const auto flat = draws(f, vorn_3d::ui::state::FLAT);
    // The marker: a white square 4 wide about the centre, a blue one 2 wide in it.
    EXPECT_EQ(rect_of(f, flat.back(), 0), glm::vec4(1118, 158, 4, 4));
    EXPECT_EQ(rect_of(f, flat.back(), 1), glm::vec4(1119, 159, 2, 2));

    // A right edge of 450: the box ends at 900. With `left` the edge is ignored.
    auto g = frame_of(1280, 960);
    map.render(g, std::nullopt, 450, 0, 0);
    EXPECT_EQ(quads_of(g, 77)[0].x, 900 - 320);
    map.left = true;
    auto h = frame_of(1280, 960);
    map.render(h, std::nullopt, 450, 0, 0);
    EXPECT_EQ(quads_of(h, 77)[0].x, 0);
    // Cell (0, 0) is the diamond's left corner.
    EXPECT_EQ(rect_of(h, draws(h, vorn_3d::ui::state::FLAT).back(), 0), glm::vec4(-2, 158, 4, 4));

    // Inside: four edges. Two corners past the right border: the top and bottom edges are
    // clipped there and the right edge, outside, is dropped. Wholly outside: none.
    const auto lines = [&](std::array<glm::vec2, 4> o) {
        auto k = frame_of(1280, 960);
        map.render(k, o, 640, 128, 128);
        return quads_of(k, gfx::WHITE).size() - 2;  // less the two marker squares
    };
    EXPECT_EQ(lines({glm::vec2{100, 100}, {200, 100}, {200, 140}, {100, 140}}), 4u);
    EXPECT_EQ(lines({glm::vec2{100, 100}, {300, 100}, {300, 140}, {100, 140}}), 3u);
    EXPECT_EQ(lines({glm::vec2{300, 300}, {400, 300}, {400, 400}, {300, 400}}), 0u);
    EXPECT_EQ(lines({glm::vec2{10, 10}, {10, 10}, {10, 10}, {10, 10}}), 0u);  // too short
}
