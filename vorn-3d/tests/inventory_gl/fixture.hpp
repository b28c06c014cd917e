#pragma once
// The windowless fixture of the item-window pictures: a data folder of stand-in pictures, a GL
// context, the real text renderer and box models for items.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "character/player_models.hpp"
#include "tables/texts.hpp"
#include "ui/interface/inventory.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pictures_test {

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

// A box model of `w` × `h` cells' worth of units drawn with the item texture `tex`.
inline std::optional<model::Model> box_model(Ctx& ctx, const std::string& tex, float w, float h) {
    testkit::ModelBuilder b("Item");
    b.action(1);
    b.bone(-1);
    const auto m = b.mesh(tex + ".jpg", 0);
    b.box(m, {-w, -8.0f, -h}, {w, 8.0f, h});
    model::CacheSource source(ctx);
    return model::Model::with_textures(b.build(), source, "Item\\", 0, 0);
}

class ItemPictures : public testkit::PictureTest {
protected:
    void SetUp() override {
        jpg("Item_Back01", 256, 256, {60, 50, 40, 255});
        jpg("Item_Back02", 256, 256, {50, 45, 40, 255});
        for (const auto name : ib::inventory::InventoryWindow::SLOT_PICTURES)
            jpg(name, 64, 64, {90, 90, 110, 255});
        jpg("Item_box", 32, 32, {30, 30, 30, 255});
        jpg("InventoryBox2", 32, 32, {70, 60, 20, 255});
        jpg("Item_Money", 128, 32, {40, 40, 40, 255});
        jpg("exit_01", 32, 32, {150, 40, 40, 255});
        solid("Item/sword.ozj", 16, 16, {230, 60, 40, 255});
        for (const char* name : {"buy_01", "sell_01", "repair_01", "Money_01", "accept_box01",
                                 "level_01", "mix_button1"})
            jpg(name, 32, 32, {60, 120, 60, 255});
        for (const char* name : {"buy_02", "sell_02", "repair_02", "Money_02", "accept_box02",
                                 "level_02", "mix_button2"})
            jpg(name, 32, 32, {200, 200, 60, 255});
        jpg("Level_box", 128, 32, {80, 40, 90, 255});
        jpg("Trading_line", 256, 16, {150, 130, 90, 255});
        solid("Effect/Shiny01.ozj", 32, 32, {255, 255, 255, 255});
        solid("Item/potion.ozj", 16, 16, {40, 90, 230, 255});
        open(true);
    }

    std::optional<model::Model> box(std::string tex, float w, float h) {
        return box_model(*ctx, std::move(tex), w, h);
    }
};

inline vorn_client::items::Item item(std::uint8_t group, std::uint8_t index,
                                     std::uint8_t level = 0) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.level = level;
    return it;
}

// How many pixels of a region are bright in `channel` and dark in the next one.
inline int tinted(const testkit::Picture& pic, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                  std::uint32_t y1, int channel) {
    return testkit::count_pixels(pic, x0, x1, y0, y1, [channel](testkit::Rgba p) {
        return p[channel] > 180 && p[(channel + 1) % 3] < 120;
    });
}

}  // namespace pictures_test
