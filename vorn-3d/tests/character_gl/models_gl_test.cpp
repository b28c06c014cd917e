// The player models loaded through a windowless scene context: textures come from the scene's
// texture cache, the item maps load last, and a "partCharge2\" item finds its texture in "Item\".

#include "assets/ctx.hpp"
#include "character/player_models.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/table_writer.hpp>
#include <testkit/texture_writer.hpp>

using namespace vorn_3d;

namespace {

testkit::ModelBuilder one_mesh(const std::string& name, const char* texture) {
    testkit::ModelBuilder b(name);
    b.bone(-1);
    b.action(2);
    b.rectangle(b.mesh(texture, 0), 0, 0, 1, 1, 0);
    return b;
}

using PlayerModelsGl = testkit::PictureTest;

}  // namespace

TEST_F(PlayerModelsGl, LoadsThroughTheSceneContext) {
    testkit::write_file(dir / "Player/Player.bmd",
                        one_mesh("Player", "skin_barbarian_01.jpg").file());
    testkit::write_file(dir / "Item/partCharge2/Sword33.bmd",
                        one_mesh("Sword33", "Charge.jpg").file());
    for (const char* name : {"Player/skin_barbarian_01.ozj", "Effect/Chrome01.ozj",
                             "Effect/bab2.ozj", "Item/Charge.ozj"})
        solid(name, 8, 8, {90, 60, 30, 255});
    ASSERT_NO_FATAL_FAILURE(open());

    auto m = character::PlayerModels::load(*ctx, testkit::test_table_key());
    ASSERT_TRUE(m.player);
    ASSERT_TRUE(m.skins[0]);
    EXPECT_EQ(m.player->textures[0], m.skins[0]);  // one cached texture serves both
    EXPECT_FALSE(m.skins[2]);
    EXPECT_TRUE(m.sheens[0]);
    EXPECT_FALSE(m.sheens[1]);
    EXPECT_TRUE(m.item_maps.passes[0].loaded());
    EXPECT_FALSE(m.item_maps.passes[1].loaded());
    EXPECT_EQ(ctx->gfx.texture(*m.skins[0]).width, 8u);

    m.load_item(*ctx, 0, 32);  // "partCharge2\Sword33" in the built-in table
    const model::Model* sword = m.item(0, 32);
    ASSERT_NE(sword, nullptr);
    ASSERT_TRUE(sword->textures[0]);
    EXPECT_TRUE(ctx->textures.entries.contains(texture::Textures::load_key("Item\\Charge.jpg")));
    EXPECT_FALSE(ctx->textures.entries.contains(
        texture::Textures::load_key("Item\\partCharge2\\Charge.jpg")));
    ctx->end_scene();
}
