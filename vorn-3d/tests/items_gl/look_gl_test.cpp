// One item model drawn windowless at levels 2, 9 and 13 side by side through its look, probed
// at pixels: the glowing levels come out brighter. The picture goes to build/pictures/.

#include "assets/ctx.hpp"
#include "items/look.hpp"
#include "items/passes.hpp"
#include "model/model.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_writer.hpp>

#include <glm/gtc/matrix_transform.hpp>

using namespace vorn_3d;
using namespace vorn_3d::model::DrawFlags;
using testkit::brightness;

namespace {

constexpr std::uint32_t W = 360, H = 200;
// Group 0, index 3 at 512 numbers a group, plus an offset of 634, gives 637.
constexpr std::uint32_t SWORD = 0 * 512 + 3 + 634;

using ItemLookPicture = testkit::PictureTest;

}  // namespace

TEST_F(ItemLookPicture, GlowingLevelsAreBrighter) {
    testkit::ModelBuilder b("Sword");
    b.action(1);
    b.bone(-1);
    b.box(b.mesh("Sword.jpg", 0), {-40.0f, -40.0f, 0.0f}, {40.0f, 40.0f, 80.0f});
    testkit::write_file(dir / "Item/Sword.bmd", b.file());
    // The base colour has a little more blue (120) than red (110), so an unglowing box under white
    // light cannot pass the red-over-blue check at the end.
    solid("Item/Sword.ozj", 16, 16, {110, 110, 120, 255});
    // A sheen picture with some structure, so the glows show as streaks.
    std::vector<std::uint8_t> chrome = testkit::solid_rgba(32, 32, {60, 60, 60, 255});
    // Squares of 4 × 4 texels alternate between 200 and 60: texel (0, 0) is raised, (4, 0) is
    // left. Alpha stays 255 because only the first three channels are written.
    for (std::size_t y = 0; y < 32; ++y)
        for (std::size_t x = 0; x < 32; ++x)
            if ((x / 4 + y / 4) % 2 == 0)
                for (std::size_t c = 0; c < 3; ++c)
                    chrome[(y * 32 + x) * 4 + c] = 200;
    testkit::write_file(dir / "Effect/Chrome01.ozj", testkit::ozj_file(32, 32, chrome));
    // A fatal failure inside open() returns only from open() itself, so this check stops the test
    // before ctx is used.
    ASSERT_NO_FATAL_FAILURE(open());

    auto loaded =
        model::Model::load_textured(*ctx, "Data\\Item\\", "Sword.bmd", "Data\\Item\\", 1, 0);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto sheen = ctx->textures.load(ctx->gfx, ctx->data, "Effect\\Chrome01.jpg",
                                          gfx::Filter::Linear, gfx::Wrap::Repeat);
    ASSERT_TRUE(sheen);
    const items::passes::ItemMaps maps = items::passes::ItemMaps::load(*ctx);

    // The middle box stands on the view axis, which puts it at the picture's centre. The cast
    // keeps the aspect at 1.8; whole-number division would give 1.
    const testkit::LookView look(
        W, H, {0.0f, -600.0f, 260.0f}, {0.0f, 0.0f, 40.0f},
        glm::perspectiveRH_ZO(glm::radians(40.0f), float(W) / H, 20.0f, 3000.0f));
    gfx::Frame f = look.frame({0.02f, 0.02f, 0.05f, 1.0f});

    // A box's diagonal is about 113, so at 150 apart the boxes stay separate whichever way they
    // are turned about z.
    const float xs[] = {-150.0f, 0.0f, 150.0f};
    const std::uint32_t levels[] = {2, 9, 13};
    model::Posed posed;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 origin(xs[i], 0.0f, 0.0f);
        // One Posed serves all three boxes, so the bones are set again before each transform and
        // draw.
        loaded->animate(posed.bones, {}, {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f}, 0.0f);
        loaded->transform_inflated(posed, origin, true, 1.0f, 1.0f);
        model::Draw draw;
        draw.flags = TEXTURED;
        draw.light = glm::vec3(0.9f);
        draw.lit = true;
        // A fixed time keeps the animated sheen the same on every run.
        draw.time = 1200.0f;
        draw.sheen_texture = draw.swirl_texture = draw.still_texture = *sheen;
        items::look::render_by_level(*loaded, SWORD, f, posed, draw, levels[i], maps, nullptr);
    }

    auto pic = snap(f, "item_levels_2_9_13.png");
    ASSERT_TRUE(pic) << pic.error();

    // The front face of each box, summed over a small patch.
    const auto patch = [&](float x) {
        const glm::ivec2 p = look.pixel({x, -40.0f, 40.0f});
        int sum = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                sum += brightness(pic->at(static_cast<std::uint32_t>(p.x + dx),
                                          static_cast<std::uint32_t>(p.y + dy)));
        // The mean of 7 × 7 pixels keeps a single streak of the sheen from deciding the result.
        return sum / 49;
    };
    const int level2 = patch(xs[0]), level9 = patch(xs[1]), level13 = patch(xs[2]);
    const int background = brightness(pic->at(5, 5));
    EXPECT_GT(level2, background + 100) << "the plain box shows";
    // Both glowing levels are measured against level 2, not against each other, so level 13 may be
    // dimmer than level 9.
    EXPECT_GT(level9, level2 + 60) << level9 << " vs " << level2;
    EXPECT_GT(level13, level2 + 60) << level13 << " vs " << level2;
    // Level 9 glows in the item's colour 0, orange: red above blue.
    const auto c9 = pic->at(W / 2, H / 2);
    EXPECT_GT(c9[0], c9[2]);
}
