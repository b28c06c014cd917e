// A generated map folder loaded with its textures and drawn windowless: two tile colours, a
// hole showing the clear colour, a water cell. Also the texture-dependent parts of loading
// (tile sizes, grass heights, map 39's tile 3, water frames) and the water surface's load.
#include "ctx.hpp"
#include "terrain/terrain.hpp"
#include "water.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>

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

// The folder the pictures of the GL tests go to: build/pictures beside the build tree the test
// runs in, else the test's temporary folder.
std::filesystem::path pictures() {
    for (auto p = std::filesystem::current_path(); p.has_parent_path() && p != p.parent_path();
         p = p.parent_path())
        if (p.filename() == "build") {
            std::error_code ec;
            std::filesystem::create_directories(p / "pictures", ec);
            return p / "pictures";
        }
    return ::testing::TempDir();
}

class TerrainGl : public ::testing::Test {
protected:
    void open() {
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
    }
    std::expected<Terrain, terrain::LoadError> load(const testkit::MapFolder& m) {
        auto written = testkit::write_map_folder(dir.path(), m, testkit::test_scramble());
        EXPECT_TRUE(written) << written.error();
        open();
        return Terrain::load(*ctx, m.map, testkit::test_scramble());
    }

    testkit::TempDir dir;
    std::optional<Ctx> ctx;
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
    camera::Camera cam;
    cam.x = 2500.0f;
    cam.y = 2500.0f;
    cam.z = 1500.0f;
    cam.fov = 60.0f;
    cam.distance = 3000.0f;
    auto frustum = terrain::Frustum2D::seen_by(cam, 1.0f, 0.0f, -500.0f, 1500.0f, 300.0f);
    frustum.clip = cam.mvp(1.0f);

    auto frame = testkit::blank_frame(256, 256, {1.0f, 0.0f, 1.0f, 1.0f});
    frame.view({0, 0, 256, 256}, cam.mvp(1.0f));
    t->render(frame, frustum, 0.0f);
    const auto pic = testkit::render_png(ctx->gfx, frame, pictures() / "terrain.png");
    ASSERT_TRUE(pic) << pic.error();

    // World (wx, wy) shows at pixel (128 + (wx − 2500)·k, 128 − (wy − 2500)·k).
    const auto px = [](float wx, float wy) {
        const float k = 128.0f / (1500.0f * std::tan(3.1415927f / 6.0f));
        return std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(128 + (wx - 2500) * k),
                                                       static_cast<std::uint32_t>(128 - (wy - 2500) * k));
    };
    const auto probe = [&](float wx, float wy, Rgba want) {
        const auto [x, y] = px(wx, wy);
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
    testkit::write_file(dir / "Object25/water1.ozt",
                        testkit::ozt_file(4, 4, testkit::solid_rgba(4, 4, {255, 255, 255, 128})));
    open();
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
