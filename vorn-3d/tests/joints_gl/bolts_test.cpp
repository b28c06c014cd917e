// Bolts and lightning drawn on a windowless GL context with a thunder texture from a data
// folder: the ribbons light the sky between their origins and their targets, the rest stays
// black.
#include "assets/ctx.hpp"
#include "effects/effects.hpp"

#include <testkit/joint_world.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

using namespace vorn_3d;
using effects::joints::Owner;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A thunder ribbon: a bright blue-white core across the middle of v, flickering along u.
Bytes thunder(std::uint32_t w, std::uint32_t h) {
    Bytes px(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const float v = (float(y) + 0.5f) / float(h) - 0.5f;
            const float flicker = 0.75f + 0.25f * std::sin(float(x) * 0.7f);
            const float k = std::clamp(1.0f - std::fabs(v) * 3.0f, 0.0f, 1.0f) * flicker;
            const std::size_t i = (std::size_t{y} * w + x) * 4;
            px[i + 0] = std::uint8_t(255.0f * k * k);
            px[i + 1] = std::uint8_t(255.0f * k * (0.6f + 0.4f * k));
            px[i + 2] = std::uint8_t(255.0f * k);
            px[i + 3] = 255;
        }
    return px;
}

// Pixels of the rectangle lit blue by a bolt.
int lit_in(const testkit::Picture& pic, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
           std::uint32_t y1) {
    return testkit::count_pixels(pic, x0, x1, y0, y1, [](testkit::Rgba p) { return p[2] > 120; });
}

using JointsGl = testkit::PictureTest;

}  // namespace

TEST_F(JointsGl, BoltsPicture) {
    testkit::write_file(dir / "Effect/JointThunder01.ozj",
                        testkit::ozj_file(64, 32, thunder(64, 32)));
    ASSERT_NO_FATAL_FAILURE(open());

    effects::Effects fx = effects::Effects::load(*ctx, 1);
    ASSERT_NE(fx.bitmap(2061), nullptr);

    std::uint32_t rng = 4711;
    testkit::FakeJointWorld world(rng, nullptr, 120.0f, 3);
    // Left: a bolt falling from the sky onto its target; middle: a bolt laid from above;
    // right: a lightning chain homing on an actor standing on the ground.
    fx.create_joint(rng, 2062, {-400, 0, 0}, {-400, 0, 0}, {}, 2, Owner::none(), 60);
    fx.create_joint(rng, 2062, {0, 0, -250}, {0, 0, -250}, {}, 8, Owner::none(), 60);
    world.actors[7] = {400, 0, -300};
    fx.create_joint(rng, 2061, {400, 0, 700}, {400, 0, 700}, {0, 0, 0}, 0, Owner::actor(7), 50);
    fx.move_joints(world);
    for (const auto& j : fx.joints)
        if (j.alive && j.bitmap != 0) {
            EXPECT_GT(j.trail_used, 5) << j.bitmap << "/" << j.sub_kind;
        }

    const testkit::LookView look(256, 256, {0, -1500, 300}, {0, 0, 300},
                                 glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 20.0f, 5000.0f));
    gfx::Frame frame = look.frame({0.0f, 0.0f, 0.0f, 1.0f});
    fx.render_joints(frame, 120.0f);
    ASSERT_GE(frame.indices.size(), 6u * 40);  // 40 segments at least, two triangles each

    const auto pic = snap(frame, "joints_bolts.png");
    ASSERT_TRUE(pic) << pic.error();

    // Each bolt lights its own third of the picture from top to bottom; the corners stay black.
    const std::uint32_t thirds[] = {0, 85, 171, 256};
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(lit_in(*pic, thirds[k], thirds[k + 1], 40, 128), 40) << "upper third " << k;
        EXPECT_GT(lit_in(*pic, thirds[k], thirds[k + 1], 128, 230), 40) << "lower third " << k;
    }
    EXPECT_TRUE(testkit::pixel_near(*pic, 2, 253, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(testkit::pixel_near(*pic, 253, 2, {0, 0, 0, 255}, 4));
    // Blue-white: blue at least as strong as red where lit.
    const int lit = testkit::count_pixels(
        *pic, 0, 256, 0, 256, [](testkit::Rgba p) { return testkit::brightness(p) > 200; });
    const int blue = testkit::count_pixels(*pic, 0, 256, 0, 256, [](testkit::Rgba p) {
        return testkit::brightness(p) > 200 && p[2] + 2 >= p[0];
    });
    EXPECT_GT(lit, 300);
    EXPECT_GT(blue, lit * 9 / 10);
}
