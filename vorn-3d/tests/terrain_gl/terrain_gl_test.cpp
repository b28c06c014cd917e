// A generated map folder loaded with its textures and drawn windowless: two tile colours, a
// hole showing the clear colour, a water cell, grass standing on a cell. Also the
// texture-dependent parts of loading (tile sizes, grass heights, map 39's tile 3, water frames)
// and the water surface's load.
#include "assets/ctx.hpp"
#include "terrain/terrain.hpp"
#include "terrain/water.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>

using namespace vorn_3d;
using terrain::Terrain;
using testkit::pixel_near;
using testkit::Rgba;

namespace {

constexpr Rgba GREEN{40, 160, 40, 255};
constexpr Rgba ORANGE{220, 120, 30, 255};
constexpr Rgba BLUE{30, 60, 210, 255};
constexpr Rgba MAGENTA{255, 0, 255, 255};
constexpr Rgba YELLOW{230, 220, 40, 255};

std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}

class TerrainGl : public testkit::PictureTest {
protected:
    std::expected<Terrain, terrain::LoadError> load(const testkit::MapFolder& m) {
        auto written = testkit::write_map_folder(dir.path(), m, testkit::test_scramble());
        EXPECT_TRUE(written) << written.error();
        open();
        if (!ctx) {
            terrain::LoadError none;
            none.message = "no scene context";
            return std::unexpected(none);
        }
        return Terrain::load(*ctx, m.map, testkit::test_scramble());
    }
    // The terrain seen straight down through `view` on magenta, kept as `name`.
    testkit::Picture above(Terrain& t, const testkit::TopView& view, const std::string& name) {
        auto frame = view.frame({1.0f, 0.0f, 1.0f, 1.0f});
        t.render(frame, view.frustum, 0.0f);
        return picture(frame, name);
    }
};

// Whether the world point (wx, wy, wz) shows `want` in a picture taken through `view`.
::testing::AssertionResult shows(const testkit::Picture& pic, const testkit::TopView& view,
                                 float wx, float wy, float wz, Rgba want) {
    const auto [x, y] = view.pixel(wx, wy, wz);
    return pixel_near(pic, x, y, want, 6);
}

TEST_F(TerrainGl, DrawsTilesHoleAndWater) {
    testkit::MapFolder m;
    m.map = 1;
    m.tiles = {{"TileGrass01.jpg", GREEN}, {"TileGround01.jpg", ORANGE}, {"TileWater01.jpg", BLUE}};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            m.layer1[at(x, y)] = x < 25 ? 0 : 2;
    m.layer1[at(27, 22)] = 5;
    m.attributes[at(22, 27)] = 0x08;
    testkit::LogCapture log;
    auto t = load(m);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_FALSE(log.contains("texture not loaded"));  // absent tiles are not looked for
    ASSERT_TRUE(t->tiles[0] && t->tiles[2] && t->tiles[5]);
    EXPECT_FALSE(t->tiles[1]);
    EXPECT_EQ(t->tile_sizes[0], (std::pair{16.0f, 16.0f}));
    EXPECT_EQ(t->tile_sizes[1], (std::pair{1.0f, 1.0f}));

    // Straight down onto cell (25, 25) from 1500 units up: 256 pixels span 2·1500·tan 30°.
    const auto view =
        testkit::TopView::over(2500.0f, 2500.0f, 1500.0f, 3000.0f, {0.0f, -500.0f, 1500.0f, 300.0f});
    const auto pic = above(*t, view, "terrain.png");
    const auto probe = [&](float wx, float wy, Rgba want) {
        return shows(pic, view, wx, wy, 0, want);
    };
    EXPECT_TRUE(probe(2050, 2050, GREEN));
    EXPECT_TRUE(probe(2350, 2350, GREEN));
    EXPECT_TRUE(probe(3050, 3050, ORANGE));
    EXPECT_TRUE(probe(2650, 2450, ORANGE));
    EXPECT_TRUE(probe(2250, 2750, MAGENTA));  // the hole in cell (22, 27)
    EXPECT_TRUE(probe(2750, 2250, BLUE));     // the water cell (27, 22)
}

// Grass on cell (24, 24) only: an upright quad whose foot runs along the cell's diagonal from
// P00 to P11 and whose top leans 50 units west, so from above it covers the strip west of the
// diagonal, half of it over the next cell west; seen from the south it stands twice the grass
// texture's height (64 pixels: 128 units) tall. Cell (26, 24) has grass tile 0 too but a corner
// with weight, so it grows none.
TEST_F(TerrainGl, GrassStandsOnItsCell) {
    testkit::MapFolder m;
    m.map = 1;
    m.tile_side = 64;
    m.tiles = {
        {"TileGrass01.jpg", GREEN}, {"TileGround02.jpg", ORANGE}, {"TileGrass01.tga", YELLOW}};
    std::fill(m.layer1.begin(), m.layer1.end(), 3);
    std::fill(m.layer2.begin(), m.layer2.end(), 3);
    m.layer1[at(24, 24)] = 0;
    m.layer1[at(26, 24)] = 0;
    m.alpha[at(27, 25)] = 255;
    auto t = load(m);
    ASSERT_TRUE(t) << t.error().message;
    ASSERT_TRUE(t->grass[0]);
    ASSERT_EQ(t->grass_heights[0], 128.0f);

    const auto top =
        testkit::TopView::over(2450.0f, 2450.0f, 700.0f, 3000.0f, {0.0f, -500.0f, 1500.0f, 300.0f});
    const auto pic = above(*t, top, "terrain_grass_top.png");
    const auto from_above = [&](float wx, float wy, float wz, Rgba want) {
        return shows(pic, top, wx, wy, wz, want);
    };
    // Half way up the quad, (25, 50) into the cell; a point of the lean over cell (23, 24).
    EXPECT_TRUE(from_above(2425, 2450, 64, YELLOW));
    EXPECT_TRUE(from_above(2385, 2420, 26, YELLOW));
    // East of the diagonal the cell's own tile shows; its neighbours are bare, and so is the
    // weighted cell (26, 24).
    EXPECT_TRUE(from_above(2475, 2425, 0, GREEN));
    EXPECT_TRUE(from_above(2350, 2470, 0, ORANGE));
    EXPECT_TRUE(from_above(2525, 2450, 0, ORANGE));
    EXPECT_FALSE(from_above(2625, 2450, 64, YELLOW));
    const int yellow = testkit::count_pixels(pic, 0, pic.width, 0, pic.height, [](Rgba c) {
        return c[0] > 200 && c[1] > 200 && c[2] < 80;
    });
    // Half a cell (5000 square units) at 3.16 units a pixel, its top a little nearer the
    // camera: some 600 pixels.
    EXPECT_GT(yellow, 450);
    EXPECT_LT(yellow, 650);

    // From the south, low: the quad stands up to 128 units above the ground.
    const testkit::LookView side(256, 256, {2450.0f, 1950.0f, 200.0f}, {2450.0f, 2450.0f, 50.0f});
    terrain::Frustum2D near;
    near.quad_x = {18.0f, 31.0f, 31.0f, 18.0f};
    near.quad_y = {31.0f, 31.0f, 18.0f, 18.0f};
    auto front = side.frame({1.0f, 0.0f, 1.0f, 1.0f});
    t->render(front, near, 0.0f);
    const auto upright = snap(front, "terrain_grass_side.png");
    ASSERT_TRUE(upright) << upright.error();
    const auto probe = [&](glm::vec3 p, Rgba want) {
        const auto q = side.pixel(p);
        return pixel_near(*upright, static_cast<std::uint32_t>(q.x),
                          static_cast<std::uint32_t>(q.y), want, 6);
    };
    EXPECT_TRUE(probe({2425, 2450, 64}, YELLOW));
    EXPECT_TRUE(probe({2425, 2450, 110}, YELLOW));
    EXPECT_TRUE(probe({2425, 2450, 190}, MAGENTA));  // above the top: nothing drawn
    EXPECT_TRUE(probe({2625, 2450, 64}, ORANGE));   // no grass on cell (26, 24)
}

TEST_F(TerrainGl, TextureSlotsByMap) {
    testkit::MapFolder m;
    m.map = 39;
    m.tiles = {{"TileGround02.jpg", ORANGE}, {"ExtTile16.jpg", BLUE}, {"TileGrass02.tga", GREEN}};
    auto t = load(m);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_FALSE(t->tiles[3]);  // map 39 takes tile 3 from AlphaTileGround02.Tga only
    EXPECT_TRUE(t->tiles[29]);
    ASSERT_TRUE(t->grass[1]);
    EXPECT_FALSE(t->grass[0]);
    EXPECT_EQ(t->grass_heights[1], 32.0f);
    EXPECT_EQ(t->grass_heights[0], 0.0f);
    EXPECT_TRUE(t->water_frames.empty());

    ctx->end_scene();
    m.tiles["AlphaTileGround02.Tga"] = GREEN;
    m.tile_side = 8;
    t = load(m);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->tiles[3]);
    EXPECT_TRUE(ctx->gfx.texture(*t->tiles[3]).alpha);
    EXPECT_EQ(t->tile_sizes[3], (std::pair{8.0f, 8.0f}));
}

TEST_F(TerrainGl, WaterFramesOfMap7) {
    testkit::MapFolder m;
    m.map = 7;
    m.water_frames = 3;
    testkit::LogCapture log;
    auto t = load(m);
    ASSERT_TRUE(t) << t.error().message;
    ASSERT_EQ(t->water_frames.size(), 3u);
    EXPECT_EQ(t->water_frames[2].width, 16.0f);
    // The missing frames 3 to 31 are only logged by the texture cache.
    EXPECT_TRUE(log.contains("texture not loaded: Object8\\wt31.jpg"));
}

TEST_F(TerrainGl, WaterLoadsOnWaterMaps) {
    solid("Object25/water1.ozt", 4, 4, {255, 255, 255, 128});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(water::Water::load(*ctx, 30));
    EXPECT_FALSE(water::Water::load(*ctx, 37));
    auto w = water::Water::load(*ctx, 36);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->shine);
    EXPECT_FALSE(w->tint);
    for (const auto& grid : {w->ripple[0], w->ripple[1], w->swell_a, w->swell_b})
        EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](int v) { return v == 0; }));
}

}  // namespace
