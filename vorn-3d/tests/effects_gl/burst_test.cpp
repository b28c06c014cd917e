// A burst drawn on a windowless GL context from effect textures loaded out of a data folder:
// the explosion's atlas cell glows at the centre, sparks fly around it, the rest stays black.
#include "assets/ctx.hpp"
#include "effects/effects.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

using namespace vorn_3d;
using testkit::pixel_near;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A soft disc of `rgb` on black in each cell of a cells × cells atlas of side `side`, its
// radius growing with the cell number.
Bytes glow_atlas(std::uint32_t side, std::uint32_t cells, glm::vec3 rgb) {
    Bytes px(std::size_t{side} * side * 4);
    const std::uint32_t cell = side / cells;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t n = (y / cell) * cells + x / cell;
            const float r = 0.25f + 0.2f * float(n) / float(cells * cells);
            const float dx = (float(x % cell) + 0.5f) / float(cell) - 0.5f;
            const float dy = (float(y % cell) + 0.5f) / float(cell) - 0.5f;
            const float k = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / r, 0.0f, 1.0f);
            const std::size_t i = (std::size_t{y} * side + x) * 4;
            px[i + 0] = std::uint8_t(255.0f * rgb.r * k);
            px[i + 1] = std::uint8_t(255.0f * rgb.g * k);
            px[i + 2] = std::uint8_t(255.0f * rgb.b * k);
            px[i + 3] = 255;
        }
    return px;
}

using EffectsGl = testkit::PictureTest;

}  // namespace

TEST_F(EffectsGl, BurstPicture) {
    testkit::write_file(dir / "Effect/Explotion01.ozj",
                        testkit::ozj_file(256, 256, glow_atlas(256, 4, {1.0f, 0.6f, 0.2f})));
    testkit::write_file(dir / "Effect/Spark02.ozj",
                        testkit::ozj_file(32, 32, glow_atlas(32, 1, {1.0f, 1.0f, 0.7f})));
    ASSERT_NO_FATAL_FAILURE(open());

    effects::Effects fx = effects::Effects::load(*ctx, 1);
    ASSERT_EQ(fx.bitmaps.size(), 2u);
    ASSERT_NE(fx.bitmap(2022), nullptr);
    EXPECT_EQ(fx.bitmap(2022)->additive, 1);
    EXPECT_EQ(fx.bitmap(2022)->size, glm::vec2(256, 256));

    std::uint32_t rng = 20240;
    testkit::FakeGround ground;
    float time = 0.0f;
    fx.burst(rng, {0, 0, 0}, time);
    const effects::OwnerLookup none = [](std::uint16_t) { return std::optional<std::uint64_t>{}; };
    for (int t = 0; t < 6; ++t) {
        time += 40.0f;
        fx.move_particles(rng, &ground, none, nullptr, time);
    }
    ASSERT_EQ(fx.particles[20].frame, 3);

    const testkit::LookView look(256, 256, {0, -260, 80}, {0, 0, 80},
                                 glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 20.0f, 5000.0f));
    gfx::Frame frame = look.frame({0.0f, 0.0f, 0.0f, 1.0f});
    fx.render_particles_pass(frame, look.view, 0, time);
    ASSERT_GE(frame.vertices.size(), 6u * 10);

    const auto pic = snap(frame, "effects_burst.png");
    ASSERT_TRUE(pic) << pic.error();

    // The explosion cell glows orange at the centre; the corners stay black.
    const auto mid = pic->at(128, 128);
    EXPECT_GT(mid[0], 150);
    EXPECT_GT(mid[0], mid[2]);
    EXPECT_TRUE(pixel_near(*pic, 2, 2, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(pixel_near(*pic, 253, 253, {0, 0, 0, 255}, 4));
    // Sparks light some pixels away from the explosion's own disc.
    int lit = 0;
    for (std::uint32_t y = 0; y < 256; y += 2)
        for (std::uint32_t x = 0; x < 256; x += 2) {
            const float dx = float(x) - 128, dy = float(y) - 128;
            if (dx * dx + dy * dy > 70.0f * 70.0f && testkit::brightness(pic->at(x, y)) > 150)
                ++lit;
        }
    EXPECT_GT(lit, 3);
}
