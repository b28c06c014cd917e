// Heights, light, dynamic lights, sight lines and picks; the frustum's box, cell and block
// tests and the ground quad of a free camera.
#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d;
using terrain::Frustum2D;
using terrain_test::at;
using terrain_test::flat;

namespace {

TEST(TerrainHeight, OutsideRaisedAndInterpolated) {
    auto t = flat();
    t.heights[at(5, 5)] = 100.0f;
    t.heights[at(6, 5)] = 200.0f;
    t.heights[at(5, 6)] = 300.0f;
    t.heights[at(6, 6)] = 400.0f;
    EXPECT_EQ(t.height(-1.0f, 500.0f), 0.0f);
    EXPECT_EQ(t.height(500.0f, -0.5f), 0.0f);
    EXPECT_EQ(t.height(500.0f, 25650.0f), 1200.0f);  // row 256, index 65,541
    EXPECT_FLOAT_EQ(t.height(550.0f, 550.0f), 250.0f);
    EXPECT_FLOAT_EQ(t.height(500.0f, 500.0f), 100.0f);

    // A raised cell is 1200 throughout; its west neighbour still bends towards its corners.
    t.attributes[at(5, 5)] = 0x40;
    EXPECT_EQ(t.height(501.0f, 599.0f), 1200.0f);
    EXPECT_FLOAT_EQ(t.height(450.0f, 500.0f), 50.0f);

    // Continuity across a cell edge, and the wrap of the last column to column 0.
    t.heights[at(9, 3)] = 30.0f;
    t.heights[at(9, 4)] = 70.0f;
    EXPECT_NEAR(t.height(899.999f, 350.0f), t.height(900.0f, 350.0f), 0.01f);
    EXPECT_FLOAT_EQ(t.height(900.0f, 350.0f), 50.0f);
    t.heights[at(0, 3)] = 500.0f;
    EXPECT_NEAR(t.height(25599.0f, 300.0f), 495.0f, 0.01f);
    // A column of 256 runs into the next row: x = 25,650 on row 3 takes the attribute of cell
    // (0, 4) while its corners wrap to columns 0 and 1 of rows 3 and 4.
    t.heights[at(0, 4)] = 80.0f;
    t.heights[at(1, 4)] = 80.0f;
    EXPECT_FLOAT_EQ(t.height(25650.0f, 350.0f), 165.0f);
    t.attributes[at(0, 4)] = 0x40;
    EXPECT_EQ(t.height(25650.0f, 350.0f), 1200.0f);
}

TEST(TerrainLight, BlackEdgeAndExtrapolation) {
    auto t = flat();
    for (auto& l : t.light)
        l = glm::vec3(0.5f);
    t.light[at(1, 3)] = glm::vec3(1.0f);
    EXPECT_EQ(t.light_at(25500.0f, 300.0f), glm::vec3(0.0f));
    EXPECT_EQ(t.light_at(300.0f, 25550.0f), glm::vec3(0.0f));
    EXPECT_EQ(t.light_at(-100.0f, 300.0f), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(t.light_at(150.0f, 300.0f).r, 0.75f);
    // Between −100 and 0 the column truncates to 0 and fx = −0.5 extrapolates.
    t.light[at(0, 3)] = glm::vec3(0.5f);
    t.light[at(1, 3)] = glm::vec3(0.7f);
    EXPECT_FLOAT_EQ(t.light_at(-50.0f, 300.0f).r, 0.4f);
}

TEST(TerrainLight, AddLightSquareAndWeights) {
    auto t = flat();
    for (auto& l : t.light)
        l = glm::vec3(0.0f);
    t.add_light({1.0f, 0.5f, -1.0f}, 3, 1050.0f, 1050.0f);
    // (13, 10) is 2.55 from (10.5, 10.5): weight 0.15. (7, 10) is 3.54 away: untouched.
    EXPECT_NEAR(t.light[at(13, 10)].r, 0.15f, 1e-3f);
    EXPECT_NEAR(t.light[at(13, 10)].g, 0.075f, 1e-3f);
    EXPECT_EQ(t.light[at(13, 10)].b, 0.0f);  // darkening stops at 0
    EXPECT_EQ(t.light[at(7, 10)].r, 0.0f);
    EXPECT_EQ(t.light[at(14, 10)].r, 0.0f);  // outside the square around cell (10, 10)

    t.add_light({1.0f, 1.0f, 1.0f}, 3, 50.0f, 50.0f);
    EXPECT_GT(t.light[at(255, 255)].r, 0.0f);
    EXPECT_GT(t.light[at(254, 0)].r, 0.0f);
    EXPECT_GT(t.light[at(0, 254)].r, 0.0f);

    auto before = t.light;
    t.add_light({1.0f, 1.0f, 1.0f}, 0, 5000.0f, 5000.0f);
    t.add_light({1.0f, 1.0f, 1.0f}, -2, 5000.0f, 5000.0f);
    EXPECT_EQ(t.light, before);
}

// The tick's restore: all of the grid the first time, then every cell a light changed (rows and
// columns wrapping, blocks on both sides of a block edge), so each tick starts from the base.
TEST(TerrainLight, RestoreUndoesEveryLightSinceTheLast) {
    auto t = flat();
    for (std::size_t i = 0; i < t.base_light.size(); ++i)
        t.base_light[i] = glm::vec3(float(i % 7) * 0.1f, float(i % 5) * 0.1f, 0.25f);
    for (auto& l : t.light)
        l = glm::vec3(0.9f);
    t.restore_light();
    EXPECT_EQ(t.light, t.base_light);
    for (int tick = 0; tick < 3; ++tick) {
        t.add_light({1.0f, 0.5f, -1.0f}, 3, 1050.0f, 1050.0f);
        t.add_light({1.0f, 1.0f, 1.0f}, 3, 50.0f, 50.0f);       // wraps to row and column 255
        t.add_light({0.3f, 0.3f, 0.3f}, 4, 1600.0f, 12800.0f);  // across the edge of column 16
        t.add_light({0.2f, 0.2f, 0.2f}, 2, 25550.0f, 25550.0f);
        EXPECT_NE(t.light, t.base_light);
        t.restore_light();
        EXPECT_EQ(t.light, t.base_light) << "tick " << tick;
    }
}

TEST(TerrainSight, ClearLine) {
    struct Case {
        std::uint16_t attribute;
        bool clear;
    };
    for (const Case c : {Case{0x00, true}, {0x01, true}, {0x02, true}, {0x04, false}, {0x08, false},
                         {0x10, false}, {0x1F, false}, {0x24, true}, {0x44, true}, {0x84, true}}) {
        auto t = flat();
        t.attributes[at(15, 12)] = c.attribute;
        EXPECT_EQ(t.clear_line(10, 10, 20, 14), c.clear) << c.attribute;
        EXPECT_EQ(t.clear_line(20, 14, 10, 10), c.clear) << c.attribute;
        EXPECT_TRUE(t.clear_line(10, 10, 20, 10));
    }
    auto t = flat();
    t.attributes[at(10, 10)] = 0x04;
    EXPECT_FALSE(t.clear_line(10, 10, 10, 10));  // one cell, tested
    EXPECT_FALSE(t.clear_line(12, 12, 10, 10));  // the end cell is tested too
    EXPECT_TRUE(t.clear_line(11, 11, 11, 11));
}

TEST(TerrainPick, NearerHitAndHiddenCells) {
    using Cell = std::pair<std::uint8_t, std::uint8_t>;
    auto t = flat();
    // A slanted ray towards −y reaching the ground at (1050, 1050).
    const pick::Ray ray{{1050.0f, 1650.0f, 3000.0f}, {1050.0f, 450.0f, -3000.0f}};
    EXPECT_EQ(t.pick(terrain_test::everything(), ray), (Cell{10, 10}));

    // A plateau at 1200 over rows 11 to 15 meets the ray first (at y = 1290), although its cell
    // comes later in the visiting order.
    for (int y = 11; y <= 15; ++y)
        for (int x = 8; x <= 12; ++x)
            t.attributes[at(x, y)] = 0x40;
    EXPECT_EQ(t.pick(terrain_test::everything(), ray), (Cell{10, 12}));

    t.attributes[at(10, 12)] = 0x48;
    EXPECT_NE(t.pick(terrain_test::everything(), ray), (Cell{10, 12}));

    // Cells outside the frustum are not tried.
    auto plain = flat();
    EXPECT_EQ(plain.pick(terrain_test::area(100, 100, 120, 120), ray), std::nullopt);
    EXPECT_EQ(plain.pick(terrain_test::area(9, 9, 12, 12), ray), (Cell{10, 10}));
}

TEST(Frustum, BoxTest) {
    Frustum2D open;
    EXPECT_TRUE(open.sees({0, 0, 1e6f}, {1, 1, 1e6f + 1}));

    camera::Camera cam;  // at the origin, looking along −z
    cam.fov = 60.0f;
    cam.distance = 1000.0f;
    Frustum2D f;
    f.clip = cam.mvp(1.0f);
    EXPECT_TRUE(f.sees({-10, -10, -110}, {10, 10, -100}));
    EXPECT_FALSE(f.sees({-10, -10, 100}, {10, 10, 110}));         // behind
    EXPECT_FALSE(f.sees({-500, -10, -110}, {-400, 10, -100}));    // left
    EXPECT_TRUE(f.sees({-500, -10, -110}, {0, 10, -100}));        // crossing the left plane
    EXPECT_FALSE(f.sees({-10, 400, -110}, {10, 500, -100}));      // above
    EXPECT_TRUE(f.sees({-10, -10, -1e7f}, {10, 10, -1e7f + 1}));  // depth is not tested
}

TEST(Frustum, CellAndBlockTests) {
    const Frustum2D f = terrain_test::area(10, 10, 20, 20);
    EXPECT_TRUE(f.cell_seen(10, 10));
    EXPECT_TRUE(f.cell_seen(19, 19));
    EXPECT_FALSE(f.cell_seen(20, 15));
    // A centre exactly on an edge is outside.
    const Frustum2D half = terrain_test::area(10.5f, 10, 20, 20);
    EXPECT_FALSE(half.cell_seen(10, 15));
    // The block test takes edge values above −40: along this 10-cell edge that is 10 per cell.
    EXPECT_TRUE(f.block_seen(5, 12));   // centre (7, 14): −30
    EXPECT_FALSE(f.block_seen(4, 12));  // centre (6, 14): −40
    EXPECT_FALSE(f.block_seen(0, 12));  // centre (2, 14): −80
}

TEST(Frustum, SeenByStraightDown) {
    camera::Camera cam;
    cam.x = 5000.0f;
    cam.y = 6000.0f;
    cam.z = 1000.0f;
    cam.fov = 90.0f;
    cam.distance = 2000.0f;
    const Frustum2D f = Frustum2D::seen_by(cam, 1.0f, 0.0f, -500.0f, 1500.0f, 300.0f);
    EXPECT_FALSE(f.clip);
    // Looking down: forward falls back to (0, 1), so the quad is an axis-aligned rectangle
    // around the camera, clockwise from the far-left corner.
    EXPECT_FLOAT_EQ(f.quad_x[0], f.quad_x[3]);
    EXPECT_FLOAT_EQ(f.quad_x[1], f.quad_x[2]);
    EXPECT_FLOAT_EQ(f.quad_y[0], f.quad_y[1]);
    EXPECT_FLOAT_EQ(f.quad_y[2], f.quad_y[3]);
    EXPECT_LT(f.quad_x[0], 50.0f - 3.0f);
    EXPECT_GT(f.quad_x[1], 50.0f + 3.0f);
    EXPECT_GT(f.quad_y[0], 60.0f + 3.0f);
    EXPECT_LT(f.quad_y[2], 60.0f);
    // The footprint reaches the band's bottom (z −500, 1500 below): ±1500 plus the margin.
    EXPECT_NEAR(f.quad_x[1] - 50.0f, 18.0f, 0.05f);
    EXPECT_TRUE(f.cell_seen(50, 60));
    EXPECT_FALSE(f.cell_seen(70, 60));
}

TEST(Frustum, SeenByHorizontalCamera) {
    // Looking along +y (angle_x −90 turns −z into +y) from inside the height band: the quad
    // opens ahead of the camera.
    camera::Camera cam;
    cam.x = 5000.0f;
    cam.y = 5000.0f;
    cam.z = 0.0f;
    cam.angle_x = -90.0f;
    cam.fov = 60.0f;
    cam.distance = 1000.0f;
    const Frustum2D f = Frustum2D::seen_by(cam, 1.0f, 0.0f, -500.0f, 1500.0f, 0.0f);
    EXPECT_TRUE(f.cell_seen(50, 55));
    EXPECT_FALSE(f.cell_seen(50, 45));
    const Frustum2D high = Frustum2D::seen_by(
        [&] { auto c = cam; c.z = 3000.0f; return c; }(), 1.0f, 0.0f, -500.0f, 1500.0f, 0.0f);
    // From above the band no corner ray enters it: only the eye remains.
    EXPECT_FALSE(high.cell_seen(50, 55));
}

}  // namespace
