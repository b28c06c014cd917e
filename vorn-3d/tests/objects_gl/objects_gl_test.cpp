// A generated map's objects loaded through the scene context and drawn windowless from above:
// one in view, one faded out, one far outside the view; and a heap of coins on the ground.
#include "assets/ctx.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "ground/ground.hpp"
#include "objects/objects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorn_3d;
using testkit::Rgba;

namespace {

constexpr Rgba ORANGE{220, 120, 30, 255};
constexpr Rgba GOLD{240, 200, 40, 255};

// Here half is half the width, so the sides are twice that long. The texture is named inside the
// model and looked up when the model loads.
std::vector<std::uint8_t> box(const char* texture, float half, float height) {
    testkit::ModelBuilder b("Box");
    b.action(1);
    b.bone(-1);
    b.box(b.mesh(texture, 0), {-half, -half, 0.0f}, {half, half, height});
    return b.file();
}

// All files are written before open_map, so the opened map finds them. The three listed objects
// share kind 0 and thus one model, and differ only in where they stand.
class ObjectsGl : public testkit::MapPictureTest {
protected:
    void SetUp() override {
        write_map(1);
        testkit::write_file(
            dir / "World2/EncTerrain2.obj",
            testkit::object_list_file(
                {{0, {2500, 2500, 0}}, {0, {2900, 2500, 0}}, {0, {15000, 15000, 0}}},
                testkit::test_scramble()));
        testkit::write_file(dir / "Object2/Object01.bmd", box("Box.jpg", 80, 80));
        solid("Object2/Box.ozj", 16, 16, ORANGE);
        testkit::write_file(dir / "Item/Coin.bmd", box("Coin.jpg", 30, 4));
        solid("Item/Coin.ozj", 16, 16, GOLD);
        open_map(1);
        view = testkit::TopView::over(2500.0f, 2500.0f, 1500.0f, 3000.0f,
                                      {0.0f, -500.0f, 1500.0f, 300.0f});
    }
};

TEST_F(ObjectsGl, InViewDrawnFadedAndFarOnesNot) {
    auto s = objects::Objects::load(*ctx, 1, testkit::test_scramble());
    ASSERT_EQ(s.objects.size(), 3u);
    ASSERT_TRUE(s.models[0]);
    // Faded by hand, with no tick run. The object remains seen, as its place is in view, but
    // leaves nothing in the picture.
    s.objects[1].alpha = 0.0f;
    testkit::FakeTextures fake;
    auto effects = effects::Effects::load(fake, 1);
    std::uint32_t rng = 1;

    auto frame = view.frame();
    s.render(frame, *land, view.frustum, rng, effects, nullptr, 1, 0.0f);
    EXPECT_TRUE(s.objects[0].seen);
    EXPECT_TRUE(s.objects[1].seen);
    EXPECT_FALSE(s.objects[2].seen);

    // A heap of 400 coins beside the box.
    character::PlayerModels models;
    auto coin = model::Model::load_textured(*ctx, "Item\\", "Coin.bmd", "Item\\", 1, 0);
    ASSERT_TRUE(coin) << coin.error();
    models.items[{14, 15}] = *coin;
    ground::GroundItems heap;
    // The upper half of the number is the item: 7183 is 14 * 512 + 15, the key the coin model was
    // stored under. The lower half is the amount, 400. Cell (20, 30) has its middle at 2050, 3050,
    // where the heap is probed below.
    heap.create(*ctx, models, 1, static_cast<std::uint64_t>(7183) << 32 | 400, 20, 30, false,
                &*land, rng, 0.0f);
    model::Posed posed;
    heap.render(models, posed, frame, &*land, view.frustum, 1, {view.cam}, 0.0f, nullptr);
    ASSERT_TRUE(heap.items.at(1).label);

    const auto pic = snap(frame, "objects_and_coins.png");
    ASSERT_TRUE(pic) << pic.error();
    const auto probe = [&](float wx, float wy) {
        const auto [x, y] = view.pixel(wx, wy);
        return pic->at(x, y);
    };
    // The bodies are shaded by their light, so their hue is what tells them apart.
    const auto orange = [](Rgba c) {
        // Only ratios are tested, so shading does not matter. ORANGE passes with 360 between 220
        // and 440; GOLD fails, as 600 is not below 480.
        return c[0] > 60 && c[1] * 3 > c[0] && c[1] * 3 < c[0] * 2 && c[2] * 3 < c[0];
    };
    // GOLD passes with 2000 above 1680, while ORANGE fails with 1200 against 1540, so no colour
    // passes for the other.
    const auto gold = [](Rgba c) { return c[0] > 60 && c[1] * 10 > c[0] * 7 && c[2] * 3 < c[0]; };
    const auto dark = [](Rgba c) { return c[0] + c[1] + c[2] < 6; };
    EXPECT_TRUE(orange(probe(2500, 2500)));  // the box
    EXPECT_TRUE(dark(probe(2900, 2500)));    // faded out
    // The box spans 2420 to 2580, so this point is beside it. The land is not drawn into the
    // frame, which leaves bare ground black.
    EXPECT_TRUE(dark(probe(2200, 2200)));
    EXPECT_TRUE(gold(probe(2050, 3050)));  // the heap
    EXPECT_TRUE(dark(probe(2050, 2850)));
}

}  // namespace
