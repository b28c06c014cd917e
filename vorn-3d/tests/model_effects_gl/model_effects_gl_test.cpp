// Model effects drawn windowless from above over a generated map: the fire ring's stone pieces
// as posed bodies, a skull, a ground ring decal and a rising light cylinder with its decal.
#include "../model_effects/render_fixture.hpp"
#include "assets/ctx.hpp"
#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vorn_3d;
using namespace vorn_3d::model_effects;
using testkit::Rgba;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr glm::vec3 CENTRE{2500.0f, 2500.0f, 0.0f};

Bytes box(const char* texture, float half, std::size_t bones = 1) {
    return me_test::box_builder(texture, bones, half, 20.0f).file();
}

// A white ring on black: full between radius 0.3 and 0.45 of the picture.
Bytes ring(std::uint32_t side) {
    Bytes px(std::size_t{side} * side * 4);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const float dx = (float(x) + 0.5f) / float(side) - 0.5f;
            const float dy = (float(y) + 0.5f) / float(side) - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const auto v = std::uint8_t(r > 0.3f && r < 0.45f ? 255 : 0);
            const std::size_t i = (std::size_t{y} * side + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = v;
            px[i + 3] = 255;
        }
    return px;
}

bool dark(Rgba c) { return c[0] + c[1] + c[2] < 12; }

class ModelEffectsGl : public testkit::MapPictureTest {
protected:
    void SetUp() override {
        write_map(1);
        testkit::write_file(dir / "Skill/Stone01.bmd", box("Stone.jpg", 25.0f));
        testkit::write_file(dir / "Skill/Stone02.bmd", box("Stone.jpg", 25.0f));
        testkit::write_file(dir / "Skill/Skull.bmd", box("Skull.jpg", 40.0f, 4));
        solid("Skill/Stone.ozj", 16, 16, {200, 200, 200, 255});
        solid("Skill/Skull.ozj", 16, 16, {255, 255, 255, 255});
        testkit::write_file(dir / "Effect/GroundRing.ozj", testkit::ozj_file(64, 64, ring(64)));
        solid("Effect/Cylinder.ozj", 16, 16, {255, 220, 120, 255});
        open_map(1);
        view = testkit::TopView::over(CENTRE.x, CENTRE.y, 1500.0f, 3000.0f,
                                      {0.0f, -500.0f, 1500.0f, 300.0f});
    }
};

TEST_F(ModelEffectsGl, FireRingDecalsAndBodies) {
    ModelEffects pool = ModelEffects::load(*ctx, 1);
    ASSERT_NE(pool.model_of(218), nullptr);
    ASSERT_NE(pool.model_of(312), nullptr);
    auto fx = effects::Effects::load(*ctx, 1);
    ASSERT_TRUE(fx.add_bitmap(*ctx, 2071, "Effect\\GroundRing.jpg", true));
    ASSERT_TRUE(fx.add_bitmap(*ctx, 2072, "Effect\\Cylinder.jpg", true));
    std::uint32_t rng = 31;

    // The fire ring: eight bursts at radius 220, two stone pieces at each.
    pool.inferno_ring(rng, &*land, fx, CENTRE, 0.0f);
    ASSERT_EQ(pool.live(), 16u);
    // A pulsing ground ring of four cells to the upper left, a light cylinder to the lower
    // right and a skull to the upper right.
    Made decal;
    decal.kind = 2071;
    decal.sub_kind = 4;
    decal.position = {2050.0f, 2950.0f, 0.0f};
    ASSERT_TRUE(pool.create(rng, &*land, &fx, decal).created);
    Made cylinder;
    cylinder.kind = 2072;
    cylinder.position = {2950.0f, 2050.0f, 0.0f};
    ASSERT_TRUE(pool.create(rng, &*land, &fx, cylinder).created);
    MadeSlot& ring_slot = pool.slots[16];
    ASSERT_EQ(ring_slot.kind, 2071);
    ring_slot.scale = 4.0f;
    ring_slot.life = 60;  // at its brightest: colour (0.5, 0.25, 0.05)
    pool.slots[17].life = 10;
    MadeSlot& skull = pool.slots[18];
    skull = {};
    skull.kind = 312;
    skull.alive = 1;
    skull.life = 50;
    skull.scale = 1.0f;
    skull.position = {2950.0f, 2950.0f, 0.0f};

    auto frame = view.frame();
    pool.render_ground(frame, *land, view.frustum, fx, 500.0f);
    model::Posed posed;
    RenderEnv env{.frame = frame,
                  .pose = posed,
                  .terrain = &*land,
                  .frustum = view.frustum,
                  .effects = fx,
                  .clock = 500.0f,
                  .rng = rng,
                  .ticks = 1};
    pool.render(env);
    // The skull's eyes follow bones 2 and 3, 40 and 60 units along x.
    EXPECT_EQ(skull.point_b, glm::vec3(2990.0f, 2950.0f, 0.0f));
    EXPECT_EQ(skull.point_c, glm::vec3(3010.0f, 2950.0f, 0.0f));

    const auto pic = snap(frame, "model_effects.png");
    ASSERT_TRUE(pic) << pic.error();
    const auto probe = [&](float wx, float wy, float wz = 0.0f) {
        const auto [x, y] = view.pixel(wx, wy, wz);
        return pic->at(x, y);
    };
    // Stones: lit grey boxes on the ring's circle; the middle of the ring stays dark.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const float a = 45.0f * static_cast<float>(i) * 0.0174533f;
        const Rgba c = probe(CENTRE.x + 220.0f * std::sin(a), CENTRE.y - 220.0f * std::cos(a), 50.0f);
        EXPECT_GT(c[0], 60);
        EXPECT_NEAR(c[0], c[2], 12);
    }
    EXPECT_TRUE(dark(probe(CENTRE.x, CENTRE.y)));
    // The ground ring: orange on its band (radius 0.375 of 400 units), dark at its centre.
    const Rgba band = probe(2050.0f + 150.0f, 2950.0f);
    EXPECT_GT(band[0], 90);
    EXPECT_GT(band[0], band[1] + 30);
    EXPECT_GT(band[1], band[2]);
    EXPECT_TRUE(dark(probe(2050.0f, 2950.0f)));
    // The cylinder's wall, 90 to 130 units out, glows in its texture's colour; the decal's band
    // at 0.375 × 150 units inside it adds red-orange.
    const Rgba wall = probe(2950.0f + 110.0f, 2050.0f, 50.0f);
    EXPECT_GT(wall[0], 120);
    EXPECT_GT(wall[1], wall[2]);
    const Rgba inner = probe(2950.0f - 56.0f, 2050.0f);
    EXPECT_GT(inner[0], 200);
    EXPECT_GT(inner[0], inner[2] + 60);
    // The skull: its white box in the skull's own colour (1, 0.6, 0.3), the top face shaded to
    // 0.4 by the light from the side.
    const Rgba body = probe(2950.0f, 2950.0f, 80.0f);
    EXPECT_NEAR(body[0], 102, 6);
    EXPECT_NEAR(body[1], 61, 6);
    EXPECT_NEAR(body[2], 31, 6);
    // Far corners stay black.
    EXPECT_TRUE(dark(pic->at(2, 2)));
    EXPECT_TRUE(dark(pic->at(253, 253)));
}

}  // namespace
