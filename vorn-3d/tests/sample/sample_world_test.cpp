// The generated sample world loaded through every reader that uses it, windowless: each load
// succeeds with no warning logged, the maps hold the features the world is built from (hills,
// water, a walled safe zone paved with tile 4), the figures move between key frames, and two
// runs of the generator write the same bytes.
#include "character/player_models.hpp"
#include "ui/cursors.hpp"
#include "camera.hpp"
#include "ctx.hpp"
#include "effects/effects.hpp"
#include "items/sets.hpp"
#include "math.hpp"
#include "mix/table.hpp"
#include "sound/sound.hpp"
#include "terrain/terrain.hpp"
#include "texts.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <optional>

using namespace vorn_3d;

namespace {

namespace fs = std::filesystem;

std::string warnings(const testkit::LogCapture& log) {
    std::string out;
    for (const auto& line : log.lines())
        out += fmt::format("{}: {}\n", line.target, line.message);
    return out;
}

class SampleWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testkit::TempDir;
        auto written = testkit::write_sample_world(dir_->path());
        ASSERT_TRUE(written) << written.error();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        auto data = data::DataDir::open(dir_->path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
        log = std::make_unique<testkit::LogCapture>("warn");
    }
    void TearDown() override {
        EXPECT_EQ(warnings(*log), "");
        log.reset();
        if (ctx)
            ctx->end_scene();
    }

    static testkit::TempDir* dir_;
    std::optional<Ctx> ctx;
    std::unique_ptr<testkit::LogCapture> log;
};

testkit::TempDir* SampleWorld::dir_ = nullptr;

TEST_F(SampleWorld, MapsLoadWithTheirTilesAndFeatures) {
    for (const std::uint8_t map : {0, 54, 55}) {
        SCOPED_TRACE(int{map});
        auto t = terrain::Terrain::load(*ctx, map);
        ASSERT_TRUE(t) << t.error().message;
        for (std::size_t n = 0; n < 14; ++n)
            EXPECT_TRUE(t->tiles[n]) << "tile " << n;
        for (const auto& grass : t->grass)
            EXPECT_TRUE(grass);
        std::size_t water = 0, paved_safe = 0, walls = 0;
        for (std::size_t i = 0; i < terrain::POINTS; ++i) {
            water += t->layer1[i] == terrain::WATER_TILE;
            paved_safe += t->layer1[i] == 4 && (t->attributes[i] & terrain::SAFE_ZONE);
            walls += t->attributes[i] == 0x04;
        }
        EXPECT_GT(water, 200u);
        EXPECT_GT(paved_safe, 400u);
        EXPECT_GT(walls, 60u);
        const auto [low, high] = std::minmax_element(t->heights.begin(), t->heights.end());
        EXPECT_GT(*high - *low, 60.0f);  // hills, not a flat board
    }
}

// Map 0 straight from above over the south-east corner of the town and the lake: paving inside
// the walls, the wall, grass, the path out of the gate and water.
TEST_F(SampleWorld, Map0DrawsTownGrassAndLake) {
    auto t = terrain::Terrain::load(*ctx, 0);
    ASSERT_TRUE(t) << t.error().message;
    camera::Camera cam;
    cam.x = 15000.0f;
    cam.y = 11000.0f;
    cam.z = 6000.0f;
    cam.fov = 60.0f;
    cam.distance = 9000.0f;
    auto frustum = terrain::Frustum2D::seen_by(cam, 1.0f, 0.0f, 0.0f, 400.0f, 300.0f);
    frustum.clip = cam.mvp(1.0f);
    auto frame = testkit::blank_frame(256, 256, {1.0f, 0.0f, 1.0f, 1.0f});
    frame.view({0, 0, 256, 256}, cam.mvp(1.0f));
    t->render(frame, frustum, 0.0f);
    const auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "sample_map0.png");
    ASSERT_TRUE(pic) << pic.error();

    // The colour at the centre of cell (x, y), ground heights being small beside the camera's.
    const auto at = [&](int x, int y) {
        const float k = 128.0f / (6000.0f * std::tan(3.1415927f / 6.0f));
        const float wx = 100.0f * static_cast<float>(x) + 50.0f, wy = 100.0f * static_cast<float>(y) + 50.0f;
        return pic->at(static_cast<std::uint32_t>(128 + (wx - cam.x) * k),
                       static_cast<std::uint32_t>(128 - (wy - cam.y) * k));
    };
    const auto greyish = [](testkit::Rgba c) {
        return std::abs(c[0] - c[2]) < 40 && c[0] > 90;
    };
    const auto blue = [](testkit::Rgba c) { return c[2] > c[0] + 40 && c[2] > c[1]; };
    const auto green = [](testkit::Rgba c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; };
    const auto brown = [](testkit::Rgba c) { return c[0] > c[1] && c[1] > c[2] + 15; };
    EXPECT_TRUE(greyish(at(140, 130)));  // paving inside the walls
    EXPECT_TRUE(blue(at(176, 96)));      // the lake's middle
    EXPECT_TRUE(green(at(165, 125)));    // grass east of the town
    EXPECT_TRUE(brown(at(160, 136)));    // the path out of the east gate
}

TEST_F(SampleWorld, FiguresLoadWithEveryPartAndMove) {
    auto m = character::PlayerModels::load(*ctx);
    ASSERT_TRUE(m.player);
    EXPECT_EQ(m.player->bmd.actions.size(), 212u);
    EXPECT_EQ(m.player_play.size(), 212u);
    EXPECT_EQ(m.parts.size(), 25u);  // five kinds for each of five classes
    EXPECT_TRUE(m.shadow);
    EXPECT_TRUE(m.angel);
    for (std::size_t i = 0; i < m.skins.size(); ++i)
        EXPECT_EQ(m.skins[i].has_value(), i != 7) << "skin " << i;
    EXPECT_TRUE(m.hairs[8]);
    for (const auto& sheen : m.sheens)
        EXPECT_TRUE(sheen);
    for (const auto& pass : m.item_maps.passes)
        EXPECT_TRUE(pass.loaded());
    EXPECT_EQ(m.item_table.name(0, 1), "Short Sword");
    ASSERT_EQ(m.sets.names().size(), 2u);
    EXPECT_EQ(m.sets.names()[1], "Guard Set");

    for (const auto& [group, index] : {std::pair<int, int>{0, 0}, {0, 1}, {1, 0}, {2, 0}, {3, 0},
                                      {4, 0}, {5, 0}, {6, 0}, {6, 1}, {7, 0}, {8, 0}, {9, 0},
                                      {10, 0}, {11, 0}, {12, 0}, {12, 1}, {12, 2}}) {
        const auto g = static_cast<std::uint8_t>(group), i = static_cast<std::uint8_t>(index);
        m.load_item(*ctx, g, i);
        const model::Model* item = m.item(g, i);
        ASSERT_NE(item, nullptr) << group << "," << index;
        EXPECT_TRUE(item->textures[0]) << group << "," << index;
    }

    // Where a bone stands at a frame of an action.
    std::vector<math::Mat34> bones;
    const auto at = [&](std::uint32_t action, float frame, std::size_t bone) {
        m.player->animate(bones, model::Anim{action, action, frame, frame}, glm::vec3(0.0f),
                          glm::vec2(0.0f), 0.0f);
        return math::transform(glm::vec3(0.0f), bones.at(bone));
    };
    // A walking foot and a swinging right hand travel; a standing foot stays put.
    EXPECT_GT(glm::distance(at(13, 0, 7), at(13, 2, 7)), 20.0f);
    EXPECT_GT(glm::distance(at(34, 0, 33), at(34, 3, 33)), 30.0f);
    EXPECT_LT(glm::distance(at(1, 0, 7), at(1, 2, 7)), 2.0f);
    // The head stands above the feet in the rest of a standing action.
    EXPECT_GT(at(1, 0, 20).z, at(1, 0, 7).z + 100.0f);
}

// Class 0's bare figure drawn from its side at four frames of walking (action 13), four of a
// swing (action 34), then sitting (68) and fallen (197), left to right: the frames differ where
// the legs and the right arm move, and the last two figures are lower.
TEST_F(SampleWorld, FiguresWalkAndSwingInPictures) {
    auto m = character::PlayerModels::load(*ctx);
    ASSERT_TRUE(m.player);
    constexpr std::uint32_t W = 800, H = 240;
    // Seen from −x, so world −y runs to the right; figures stand 80 units apart along −y.
    const glm::mat4 matrix = glm::orthoRH_ZO(-400.0f, 400.0f, -20.0f, 220.0f, 10.0f, 3000.0f) *
                             glm::lookAtRH(glm::vec3(-1000.0f, -360.0f, 0.0f),
                                           glm::vec3(0.0f, -360.0f, 0.0f), glm::vec3(0, 0, 1));
    gfx::Frame f = testkit::blank_frame(W, H, {0.1f, 0.1f, 0.2f, 1.0f});
    f.view({0.0f, 0.0f, float(W), float(H)}, matrix);
    for (int k = 0; k < 10; ++k) {
        const std::uint32_t action = k < 4 ? 13 : k < 8 ? 34 : k == 8 ? 68 : 197;
        const float frame = static_cast<float>(k < 4 ? 2 * k : k < 8 ? 2 * (k - 4) : 3);
        const glm::vec3 origin(0.0f, -80.0f * static_cast<float>(k) + 0.0f, 0.0f);
        model::Posed posed;
        m.player->animate(posed.bones, model::Anim{action, action, frame, frame},
                          glm::vec3(0.0f), glm::vec2(0.0f), 0.0f);
        for (std::uint8_t kind = 0; kind < 5; ++kind) {
            const model::Model& part = m.parts.at({kind, 0});
            part.transform_inflated(posed, origin, true, 1.0f, 1.0f);
            model::Draw body;
            body.flags = model::DrawFlags::TEXTURED;
            body.lit = true;
            glm::vec3 light(1.0f);
            part.render_body_lit(f, posed, body, light);
        }
    }
    auto pic = testkit::render_png(ctx->gfx, f, testkit::pictures_dir() / "sample_figures.png");
    ASSERT_TRUE(pic) << pic.error();
    // Pixels of figure k's 80-pixel column that are not the background.
    const auto filled = [&](int k, std::uint32_t y0, std::uint32_t y1) {
        std::vector<bool> out;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 0; x < 80; ++x) {
                const auto c = pic->at(static_cast<std::uint32_t>(k) * 80 + x, y);
                out.push_back(c[0] > 40 || c[1] > 40);
            }
        return out;
    };
    const auto differ = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    // Every figure is drawn: its middle is covered.
    for (int k = 0; k < 8; ++k) {
        const auto all = filled(k, 0, H);
        EXPECT_GT(std::count(all.begin(), all.end(), true), 1500) << "figure " << k;
    }
    // Legs (the lower half) move while walking; the arm (the upper half) while swinging.
    EXPECT_GT(differ(filled(0, 140, H), filled(1, 140, H)), 150u);
    EXPECT_GT(differ(filled(4, 0, 120), filled(6, 0, 120)), 150u);
    // Sitting and fallen figures leave the top rows empty that a standing head fills.
    const auto top = [&](int k) {
        const auto rows = filled(k, 0, 60);
        return std::count(rows.begin(), rows.end(), true);
    };
    EXPECT_GT(top(0), 100);
    EXPECT_EQ(top(8), 0);
    EXPECT_EQ(top(9), 0);
}

TEST_F(SampleWorld, EffectsCursorsClipsMusicAndTablesLoad) {
    const auto cursors = ui::cursors::Cursors::load(*ctx);
    for (const auto& picture : cursors.slots)
        EXPECT_TRUE(picture.loaded());

    const auto fx = effects::Effects::load(*ctx, 0);
    EXPECT_GT(fx.bitmaps.size(), 60u);
    EXPECT_NE(fx.bitmap(2002), nullptr);  // the fire of map objects
    EXPECT_NE(fx.bitmap(130), nullptr);   // the map's leaves

    for (const auto& [id, path] : sound::built_in_clips())
        ctx->sound.play(id);
    EXPECT_EQ(ctx->sound.heard().size(), sound::built_in_clips().size());
    for (const auto& [id, path] : sound::built_in_clips())
        EXPECT_NE(ctx->sound.voice(id), nullptr) << path;
    for (const char* music : {"Data\\music\\main_theme.mp3", "Data\\music\\Pub.mp3"}) {
        auto bytes = ctx->data.read(music);
        ASSERT_TRUE(bytes) << music;
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->begin() + 4, "RIFF")) << music;
    }

    const auto texts = texts::Texts::load(ctx->data);
    EXPECT_EQ(texts.size(), 3200u);
    EXPECT_EQ(texts.get(123), "Text 123");
    const auto mix = mix::MixTable::load(ctx->data);
    ASSERT_EQ(mix.recipes(0).size(), 1u);
    EXPECT_EQ(mix.recipes(0)[0].slots.size(), 2u);
}

// Two runs give the same files byte for byte.
TEST(SampleWorldFiles, AreTheSameOnEveryRun) {
    testkit::TempDir again;
    auto written = testkit::write_sample_world(again.path());
    ASSERT_TRUE(written) << written.error();
    testkit::TempDir third;
    ASSERT_TRUE(testkit::write_sample_world(third.path()));
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again.path())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path rel = fs::relative(entry.path(), again.path());
        ASSERT_TRUE(fs::exists(third.path() / rel)) << rel;
        EXPECT_TRUE(testkit::read_file(entry.path()) == testkit::read_file(third.path() / rel)) << rel;
    }
    EXPECT_GT(files, 400u);
}

}  // namespace
