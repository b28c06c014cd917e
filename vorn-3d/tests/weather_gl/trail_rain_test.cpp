// A blur trail fed by a scripted swing and a few rain streaks, drawn on a windowless GL context
// from textures loaded out of a data folder: the trail glows brightest at its newest pairs and
// fades toward its tail; the streaks stand where their records are; the rest stays black.
#include "assets/ctx.hpp"
#include "effects/effects.hpp"
#include "effects/rotation.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using namespace vorn_3d;
using testkit::pixel_near;

namespace {

int brightness(const testkit::Picture& pic, std::uint32_t x, std::uint32_t y) {
    return testkit::brightness(pic.at(x, y));
}

// World (x, z) seen from −y through a 256-unit orthographic window: one unit a pixel.
std::pair<std::uint32_t, std::uint32_t> pixel_of(float x, float z) {
    return {static_cast<std::uint32_t>(x + 128.0f), static_cast<std::uint32_t>(128.0f - z)};
}

using WeatherGl = testkit::PictureTest;

}  // namespace

TEST_F(WeatherGl, SwingTrailAndRainPicture) {
    solid("Effect/motion_blur.ozj", 64, 16, {255, 255, 255, 255});
    solid("World1/rain01.ozt", 8, 32, {160, 200, 255, 255});
    ASSERT_NO_FATAL_FAILURE(open());

    effects::Effects fx = effects::Effects::load(*ctx, 9);
    ASSERT_NE(fx.bitmap(1973), nullptr);
    ASSERT_NE(fx.bitmap(132), nullptr);

    // A swing over the upper half circle, three pairs a tick for eight ticks.
    int step = 0;
    for (int tick = 0; tick < 8; ++tick) {
        for (int i = 0; i < 3; ++i, ++step) {
            const float theta = static_cast<float>(step) * 7.5f * effects::DEG;
            const glm::vec3 dir3{std::cos(theta), 0.0f, std::sin(theta)};
            fx.create_blur(12, 0, dir3 * 40.0f, dir3 * 100.0f, {1.0f, 0.6f, 0.2f}, 1, false, 0);
        }
        fx.move_blurs();
    }
    ASSERT_EQ(fx.blurs[0].count, 16);

    // Three streaks below the swing, one slanted.
    const float xs[] = {-60.0f, 0.0f, 60.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        effects::leaves::Leaf& l = fx.leaves[i];
        l.live = 1;
        l.bitmap = 132;
        l.position = {xs[i], 0.0f, -70.0f};
        l.angles = {i == 2 ? -30.0f : 0.0f, 0.0f, 0.0f};
    }

    const glm::mat4 view = glm::lookAt(glm::vec3(0, -300, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    const glm::mat4 proj = glm::orthoRH_ZO(-128.0f, 128.0f, -128.0f, 128.0f, 10.0f, 1000.0f);
    gfx::Frame frame = testkit::blank_frame(256, 256);
    frame.view({0, 0, 256, 256}, proj * view);
    fx.render_leaves(frame, view);
    fx.render_blurs(frame);

    const auto pic = snap(frame, "weather_trail_rain.png");
    ASSERT_TRUE(pic) << pic.error();

    // The newest pairs (the swing's end, at about 165°) are bright orange; older ones at about
    // 115° are dimmer; the start of the swing has left the trail; the hub stays black.
    const auto at = [&](float degrees, float radius) {
        const float t = degrees * effects::DEG;
        return pixel_of(std::cos(t) * radius, std::sin(t) * radius);
    };
    const auto [nx, ny] = at(160.0f, 70.0f);
    const auto newest = pic->at(nx, ny);
    EXPECT_GT(newest[0], 200);
    EXPECT_GT(newest[0], newest[2] + 100);
    const auto [ox, oy] = at(115.0f, 70.0f);
    EXPECT_LT(brightness(*pic, ox, oy), brightness(*pic, nx, ny) * 0.6f);
    EXPECT_GT(brightness(*pic, ox, oy), 30.0f);
    const auto [sx, sy] = at(10.0f, 70.0f);
    EXPECT_TRUE(pixel_near(*pic, sx, sy, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(pixel_near(*pic, 128, 120, {0, 0, 0, 255}, 4));

    // The streaks: upright ones 40 units tall, the slanted one shorter; black between them.
    const auto [r0x, r0y] = pixel_of(0.0f, -70.0f);
    EXPECT_TRUE(pixel_near(*pic, r0x, r0y, {160, 200, 255, 255}, 8));
    EXPECT_TRUE(pixel_near(*pic, r0x, r0y + 18, {160, 200, 255, 255}, 8));
    EXPECT_TRUE(pixel_near(*pic, r0x, r0y + 23, {0, 0, 0, 255}, 4));
    const auto [r2x, r2y] = pixel_of(60.0f, -70.0f);
    EXPECT_TRUE(pixel_near(*pic, r2x, r2y + 15, {160, 200, 255, 255}, 8));
    EXPECT_TRUE(pixel_near(*pic, r2x, r2y + 19, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(pixel_near(*pic, r0x + 30, r0y, {0, 0, 0, 255}, 4));
}
