// The login backdrop and the character scene drawn windowless over the sample world: pixel
// probes of what must show, a comparison with the golden pictures beside this file, and the
// pictures left in build/pictures. VORN_UPDATE_GOLDEN=1 rewrites the golden pictures.

#include "../front_scenes/fixture.hpp"
#include "assets/text.hpp"
#include "scenes/front/character.hpp"
#include "scenes/front/login.hpp"

#include <testkit/golden.hpp>
#include <testkit/pictures.hpp>
#include <testkit/recording_sound.hpp>
#include <testkit/render.hpp>

#include <algorithm>
#include <filesystem>

using namespace vorn_3d;
namespace fs = std::filesystem;

namespace {

const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

#ifndef VORN_GOLDEN_DIR
#error "VORN_GOLDEN_DIR must name the golden pictures' folder in the source tree"
#endif

// Beside this file in the source tree, named by the build: the build folder may be anywhere.
fs::path golden_dir() { return VORN_GOLDEN_DIR; }

// How many pixels differ from the golden picture by more than `tolerance` in some channel.
std::size_t differing(const testkit::Picture& got, const fs::path& golden, int tolerance = 24) {
    return testkit::golden_differences(got, golden, tolerance);
}

// Pixels that may differ from a golden picture: rasteriser versions round edges differently.
constexpr std::size_t ALLOWED = 640 * 480 / 100;

class FrontPictures : public front_test::FrontData {
protected:
    void SetUp() override {
        FrontData::SetUp();
        text.emplace(ctx->gfx, WQY, 1.0f);
    }
    testkit::Picture render(gfx::Frame& frame, const std::string& name) {
        text->flush(ctx->gfx);
        auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / name);
        EXPECT_TRUE(pic) << pic.error();
        return pic ? *pic : testkit::Picture{};
    }
    // Pixels in the rectangle that are not the clear colour.
    static std::size_t lit(const testkit::Picture& p, std::uint32_t x0, std::uint32_t y0,
                           std::uint32_t x1, std::uint32_t y1) {
        std::size_t n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) {
                const auto c = p.at(x, y);
                n += (c[0] + c[1] + c[2]) > 30;
            }
        return n;
    }
    // Pixels in the rectangle that pass `keep`.
    template <class Keep>
    static std::size_t count(const testkit::Picture& p, glm::ivec2 low, glm::ivec2 high,
                             Keep keep) {
        std::size_t n = 0;
        for (int y = std::max(low.y, 0); y < std::min(high.y, static_cast<int>(p.height)); ++y)
            for (int x = std::max(low.x, 0); x < std::min(high.x, static_cast<int>(p.width)); ++x)
                n += keep(p.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
        return n;
    }
    std::optional<text::Text> text;
};

// Where a world point of the login backdrop lands in a 640 × 480 picture.
glm::ivec2 on_login_picture(const scenes::login::LoginScene& scene, glm::vec3 p) {
    const glm::vec4 q = scene.camera.mvp(640.0f / 430.0f) * glm::vec4(p, 1.0f);
    return {static_cast<int>((q.x / q.w + 1.0f) * 320.0f),
            static_cast<int>(25.0f + (1.0f - q.y / q.w) * 215.0f)};
}

TEST_F(FrontPictures, TheLoginBackdrop) {
    scenes::login::LoginScene scene(*ctx);
    ASSERT_TRUE(scene.terrain);
    for (int i = 0; i < 10; ++i)
        scene.tick(200.0f + 40.0f * static_cast<float>(i));
    gfx::Frame frame = testkit::blank_frame(640, 480);
    scene.render(ctx->sound, frame, 2000.0f);
    const auto pic = render(frame, "front_login.png");
    ASSERT_EQ(pic.width, 640u);
    // The band above the scene stays clear; the background and the ground fill the view.
    EXPECT_TRUE(testkit::pixel_near(pic, 320, 10, {0, 0, 0, 255}));
    EXPECT_GT(lit(pic, 0, 25, 640, 455), 640u * 430u * 9 / 10);
    // The logo plate, gold, high in the view.
    const auto logo = pic.at(320, 100);
    EXPECT_GT(logo[0], 200);
    EXPECT_GT(logo[1], 150);
    EXPECT_LT(logo[2], 140);
    // The raven, dark and small, where it flies; the pale steed under the figure.
    ASSERT_EQ(scene.ravens.ravens.size(), 1u);
    const glm::ivec2 raven = on_login_picture(scene, scene.ravens.ravens[0].position);
    EXPECT_GT(
        count(pic, raven - 8, raven + 8, [](const auto& c) { return c[0] + c[1] + c[2] < 200; }),
        4u);
    const glm::ivec2 feet = on_login_picture(scene, scene.figure->walker.position);
    EXPECT_GT(count(pic, feet + glm::ivec2(-45, -80), feet + glm::ivec2(45, 15),
                    [](const auto& c) {
                        const auto [lo, hi] = std::minmax({c[0], c[1], c[2]});
                        return lo > 120 && hi - lo < 50;
                    }),
              400u);
    EXPECT_LE(differing(pic, golden_dir() / "login.png"), ALLOWED);
}

TEST_F(FrontPictures, TheCharacterScreen) {
    scenes::character::CharacterScene scene(*ctx);
    ASSERT_TRUE(scene.terrain);
    std::vector<vorn_client::proto::msg::CharEntry> list;
    for (std::uint8_t slot : {0, 2, 4}) {
        vorn_client::proto::msg::CharEntry e;
        e.name = fmt::format("角色{}", slot);
        e.level = static_cast<std::uint16_t>(100 + slot);
        e.slot = slot;
        e.class_ = static_cast<std::uint8_t>(slot * 0x20);
        e.wear = vorn_client::proto::msg::Wear{};
        list.push_back(e);
    }
    texts::Texts texts;
    testkit::RecordingSound sound;
    ui::TextWriter writer(*text);
    scene.selected = 2;
    for (int f = 0; f < 6; ++f) {
        for (int t = 0; t < 2; ++t)
            scene.tick(80.0f * static_cast<float>(f));
        gfx::Frame frame = testkit::blank_frame(640, 480);
        (void)scene.frame(*ctx, writer, sound, texts, {}, frame, list, {},
                          80.0f * static_cast<float>(f));
        if (f < 5)
            continue;
        const auto pic = render(frame, "front_character.png");
        EXPECT_GT(lit(pic, 0, 25, 640, 455), 640u * 430u * 9 / 10);
        EXPECT_LE(differing(pic, golden_dir() / "character.png"), ALLOWED);
        // The figures stand in the list scene: lit by its fixed 0.4, not by the map's light
        // under them, which the same frame drawn with the flag cleared shows.
        for (auto& l : scene.listed) {
            EXPECT_TRUE(l.figure.display) << int{l.slot};
            l.figure.display = false;
        }
        gfx::Frame map_lit = testkit::blank_frame(640, 480);
        (void)scene.frame(*ctx, writer, sound, texts, {}, map_lit, list, {},
                          80.0f * static_cast<float>(f));
        const auto other = render(map_lit, "front_character_map_lit.png");
        // The unselected figure of slot 4 stands at about (522, 325).
        const auto brightness = [](const testkit::Picture& p) {
            int sum = 0;
            for (std::uint32_t y = 305; y < 345; ++y)
                for (std::uint32_t x = 512; x < 532; ++x) {
                    const auto c = p.at(x, y);
                    sum += c[0] + c[1] + c[2];
                }
            return sum;
        };
        EXPECT_LT(brightness(pic), brightness(other));
    }
    EXPECT_EQ(scene.listed.size(), 3u);
}

}  // namespace
