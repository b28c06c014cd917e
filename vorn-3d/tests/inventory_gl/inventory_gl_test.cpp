// The inventory window drawn windowless with stand-in pictures and stand-in item models in its
// worn slots and bag; the picture goes to build/pictures.

#include "character/player_models.hpp"
#include "ctx.hpp"
#include "text.hpp"
#include "texts.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/render_item.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class InventoryPicture : public ::testing::Test {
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

vorn_client::items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.level = level;
    return it;
}

}  // namespace

TEST_F(InventoryPicture, WindowWithItemModels) {
    const auto window = ib::inventory::InventoryWindow::load(*ctx);
    ASSERT_TRUE(window.cells.free.loaded());
    ASSERT_FALSE(window.repair.loaded());  // absent pictures are left out
    const auto back = ib::inventory::FramePics::load(*ctx);

    // Swords (0, 0) are 1 × 3, potions (14, 3) 1 × 1.
    std::vector<std::uint8_t> bytes(items::ItemTable::record_length * (14 * 512 + 4), 0);
    const auto set_size = [&](std::size_t code, std::uint8_t w, std::uint8_t h) {
        bytes[items::ItemTable::offset_of(code) + 36] = w;
        bytes[items::ItemTable::offset_of(code) + 37] = h;
    };
    set_size(0, 1, 3);
    set_size(14 * 512 + 3, 1, 1);
    const items::ItemTable table(bytes);

    character::PlayerModels models;
    models.items[{0, 0}] = box("sword", 6.0f, 30.0f);
    models.items[{14, 3}] = box("potion", 10.0f, 10.0f);
    ASSERT_TRUE(models.item(0, 0));

    ib::inventory::Belongings b;
    b.items = {
        {0, item(0, 0)}, {12, item(0, 0, 7)}, {12 + 3 + 8 * 2, item(14, 3)}, {12 + 5, item(14, 3)}};
    b.gold = 1234567;
    const texts::Texts texts(std::vector<std::string>(300, "背包 Inventory"));
    ui::TextWriter writer(*text);

    auto frame = testkit::blank_frame(640, 480);
    ib::inventory::RenderOptions o;
    o.level = 60;
    window.render(frame, writer, texts, back, b, table, o);
    ib::item3d::SlotRenderer slots(models);
    slots.mouse_x = -100.0f;
    ib::item3d::item_camera(frame);
    ib::inventory::InventoryWindow::render_items(slots, frame, b, table, o.window_x);
    text->flush(ctx->gfx);
    auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "inventory.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 455, 30, {60, 50, 40, 255}, 4));         // background
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 140, 70, {90, 90, 110, 255}, 4));  // wing slot
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 15 + 150, 350, {30, 30, 30, 255}, 4));  // free
    // The covered cells of the sword in bag cell (0, 0) and of a potion: the covered picture.
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 15 + 2, 200 + 2, {70, 60, 20, 255}, 4));
    // Models: the sword's red in its worn slot and in the bag, the potion's blue in cell (3, 2).
    const auto has = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                         int channel) {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) {
                const auto p = pic->at(x, y);
                n += p[channel] > 180 && p[(channel + 1) % 3] < 120;
            }
        return n;
    };
    EXPECT_GT(has(465, 89, 505, 149, 0), 10);   // worn weapon slot
    EXPECT_GT(has(465, 200, 485, 260, 0), 10);  // the bag sword
    EXPECT_GT(has(525, 240, 545, 260, 2), 5);   // the potion in cell (3, 2)
    EXPECT_EQ(has(545, 280, 625, 360, 0) + has(545, 280, 625, 360, 2), 0);  // empty cells
}
