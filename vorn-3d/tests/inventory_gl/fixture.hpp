#pragma once
// The windowless fixture of the item-window pictures: a data folder of stand-in pictures, a GL
// context, the real text renderer and box models for items.

#include "character/player_models.hpp"
#include "ctx.hpp"
#include "text.hpp"
#include "texts.hpp"
#include "ui/interface/inventory.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pictures_test {

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

inline const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class ItemPictures : public ::testing::Test {
protected:
    void SetUp() override {
        const auto jpg = [&](std::string name, std::uint32_t w, std::uint32_t h, testkit::Rgba c) {
            testkit::write_file(dir / (name + ".ozj"),
                                testkit::ozj_file(w, h, testkit::solid_rgba(w, h, c)));
        };
        jpg("Interface/Item_Back01", 256, 256, {60, 50, 40, 255});
        jpg("Interface/Item_Back02", 256, 256, {50, 45, 40, 255});
        for (const auto name : ib::inventory::InventoryWindow::SLOT_PICTURES)
            jpg("Interface/" + std::string(name), 64, 64, {90, 90, 110, 255});
        jpg("Interface/Item_box", 32, 32, {30, 30, 30, 255});
        jpg("Interface/InventoryBox2", 32, 32, {70, 60, 20, 255});
        jpg("Interface/Item_Money", 128, 32, {40, 40, 40, 255});
        jpg("Interface/exit_01", 32, 32, {150, 40, 40, 255});
        jpg("Item/sword", 16, 16, {230, 60, 40, 255});
        for (const char* name : {"buy_01", "sell_01", "repair_01", "Money_01", "accept_box01",
                                 "level_01", "mix_button1"})
            jpg(std::string("Interface/") + name, 32, 32, {60, 120, 60, 255});
        for (const char* name : {"buy_02", "sell_02", "repair_02", "Money_02", "accept_box02",
                                 "level_02", "mix_button2"})
            jpg(std::string("Interface/") + name, 32, 32, {200, 200, 60, 255});
        jpg("Interface/Level_box", 128, 32, {80, 40, 90, 255});
        jpg("Interface/Trading_line", 256, 16, {150, 130, 90, 255});
        jpg("Effect/Shiny01", 32, 32, {255, 255, 255, 255});
        jpg("Item/potion", 16, 16, {40, 90, 230, 255});
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
        text.emplace(ctx->gfx, WQY, 1.0f);
        ASSERT_TRUE(text->has_regular());
    }

    // A box model of `w` × `h` cells' worth of units drawn with texture `tex`.
    std::optional<model::Model> box(std::string tex, float w, float h) {
        testkit::ModelBuilder b("Item");
        b.action(1);
        b.bone(-1);
        const auto m = b.mesh(tex + ".jpg", 0);
        b.box(m, {-w, -8.0f, -h}, {w, 8.0f, h});
        model::CacheSource source(*ctx);
        return model::Model::with_textures(b.build(), source, "Item\\", 0, 0);
    }

    testkit::TempDir dir;
    std::optional<Ctx> ctx;
    std::optional<text::Text> text;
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
    int n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const auto p = pic.at(x, y);
            n += p[channel] > 180 && p[(channel + 1) % 3] < 120;
        }
    return n;
}

}  // namespace pictures_test
