// A generated map folder loaded with its textures and drawn windowless: two tile colours, a
// hole showing the clear colour, a water cell. Also the texture-dependent parts of loading
// (tile sizes, grass heights, map 39's tile 3, water frames) and the water surface's load.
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
};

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
    auto frame = view.frame({1.0f, 0.0f, 1.0f, 1.0f});
    t->render(frame, view.frustum, 0.0f);
    const auto pic = snap(frame, "terrain.png");
    ASSERT_TRUE(pic) << pic.error();

    const auto probe = [&](float wx, float wy, Rgba want) {
        const auto [x, y] = view.pixel(wx, wy);
        return pixel_near(*pic, x, y, want, 6);
    };
    EXPECT_TRUE(probe(2050, 2050, GREEN));
    EXPECT_TRUE(probe(2350, 2350, GREEN));
    EXPECT_TRUE(probe(3050, 3050, ORANGE));
    EXPECT_TRUE(probe(2650, 2450, ORANGE));
    EXPECT_TRUE(probe(2250, 2750, MAGENTA));  // the hole in cell (22, 27)
    EXPECT_TRUE(probe(2750, 2250, BLUE));     // the water cell (27, 22)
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
