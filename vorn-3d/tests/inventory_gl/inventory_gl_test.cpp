// The inventory window drawn windowless with stand-in pictures and stand-in item models in its
// worn slots and bag; the picture goes to build/pictures.

#include "fixture.hpp"

#include "ui/interface/render_item.hpp"

using namespace pictures_test;

TEST_F(ItemPictures, WindowWithItemModels) {
    const auto window = ib::inventory::InventoryWindow::load(*ctx);
    ASSERT_TRUE(window.cells.free.loaded());
    ASSERT_FALSE(window.shop.loaded());  // absent pictures are left out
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
    auto pic = snap(frame, "inventory.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 455, 30, {60, 50, 40, 255}, 4));         // background
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 140, 70, {90, 90, 110, 255}, 4));  // wing slot
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 15 + 150, 350, {30, 30, 30, 255}, 4));  // free
    // The covered cells of the sword in bag cell (0, 0) and of a potion: the covered picture.
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 + 15 + 2, 200 + 2, {70, 60, 20, 255}, 4));
    // Models: the sword's red in its worn slot and in the bag, the potion's blue in cell (3, 2).
    const auto has = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                         int channel) { return tinted(*pic, x0, y0, x1, y1, channel); };
    EXPECT_GT(has(465, 89, 505, 149, 0), 10);   // worn weapon slot
    EXPECT_GT(has(465, 200, 485, 260, 0), 10);  // the bag sword
    EXPECT_GT(has(525, 240, 545, 260, 2), 5);   // the potion in cell (3, 2)
    EXPECT_EQ(has(545, 280, 625, 360, 0) + has(545, 280, 625, 360, 2), 0);  // empty cells
}
