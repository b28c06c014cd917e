// The vault window with an item tooltip beside it, and the pet trainer's restore and combine
// pages, drawn windowless with stand-in pictures; the pictures go to build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/texts.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/tooltip.hpp"
#include "ui/interface/trainer.hpp"
#include "ui/interface/vault.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

// Fills an item in both of its forms, the plain fields and the seven raw bytes, so that code
// reading either sees the same thing. The raw form has the index first, the durability third and
// the group in the upper half of the sixth byte: group 14 gives 14 << 4 = 224. A group above 15
// would lose its top bits in the cast back to one byte.
vorn_client::items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t durability) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.durability = durability;
    it.wire = {index, 0, durability, 0, 0, static_cast<std::uint8_t>(group << 4), 0};
    return it;
}

// A text table that is blank apart from the entries these two windows are checked with. The
// highest number set is 1623, so 1700 entries leave room for it; a text that is not listed comes
// out as an empty string.
texts::Texts game_texts() {
    std::vector<std::string> t(1700);
    const std::pair<std::size_t, std::string> set[] = {{234, "Vault"},
                                                       {240, "open"},
                                                       {224, "Gold"},
                                                       {266, "Fee"},
                                                       {1227, "Trainer"},
                                                       {1228, "Restore which pet?"},
                                                       {1187, "Steed"},
                                                       {1214, "Raven"},
                                                       {1229, "No pet"},
                                                       {1232, "Cost %s"},
                                                       {1231, "Need %s"},
                                                       {1212, "pet"},
                                                       {1213, "No %s recipe"},
                                                       {584, "%s rate %d%%"},
                                                       {1205, "Combine"},
                                                       {1623, "Step %d"},
                                                       {586, "Put in the %s items"},
                                                       {587, "then press the button"},
                                                       {1622, "Price %s (%s)"}};
    // The index is unchecked, so a new entry numbered 1700 or more needs a longer vector above.
    for (const auto& [n, s] : set)
        t[n] = s;
    return texts::Texts(std::move(t));
}

// Gives each test the same set of flat coloured pictures. As a picture is a single colour, one
// pixel is enough to tell which picture was drawn at a place.
class Windows : public testkit::PictureTest {
protected:
    // The colours have to stay further apart than the tolerance of 4 used in the pixel checks. The
    // two closest, Item_Back01 and Item_Back02, differ by 10 in red and 5 in green, which is still
    // enough. The 01 and 02 buttons are a lighter and a darker shade, so the state of a button can
    // be read from the picture.
    void SetUp() override {
        jpg("Item_Back01", 256, 256, {60, 50, 40, 255});
        jpg("Item_Back02", 256, 256, {50, 45, 40, 255});
        jpg("Item_box", 32, 32, {30, 30, 30, 255});
        jpg("InventoryBox2", 32, 32, {70, 60, 20, 255});
        jpg("Item_Money", 128, 32, {90, 90, 90, 255});
        jpg("Money_01", 32, 32, {40, 140, 60, 255});
        jpg("Money_02", 32, 32, {20, 90, 30, 255});
        jpg("lock_01", 32, 32, {140, 140, 40, 255});
        jpg("lock_02", 32, 32, {90, 90, 20, 255});
        jpg("exit_01", 32, 32, {150, 40, 40, 255});
        jpg("Trading_line", 256, 16, {200, 200, 200, 255});
        jpg("mix_button1", 64, 32, {40, 80, 160, 255});
        jpg("mix_button2", 64, 32, {20, 40, 90, 255});
        jpg("Message_box", 256, 32, {120, 100, 70, 255});
        jpg("Message_box1", 256, 64, {45, 40, 55, 255});
        jpg("Message_box2", 256, 8, {150, 130, 90, 255});
        open(true);
    }
};

using testkit::light;

}  // namespace

// Draws the window and then the tooltip into one frame, takes a single picture and checks both in
// it.
TEST_F(Windows, VaultWithATooltipPicture) {
    const auto back = ib::inventory::FramePics::load(*ctx);
    const auto inv = ib::inventory::InventoryWindow::load(*ctx);
    const auto vault_win = ib::warehouse::VaultWindow::load(*ctx);
    ASSERT_TRUE(vault_win.pics[0].loaded());
    const texts::Texts texts = game_texts();
    const items::ItemTable table;  // every item 1 × 1
    ib::warehouse::Vault vault;
    // Cells count along rows of eight, so cell 0 is the top left one and cell 9 is the second cell
    // of the second row. Cell 2 stays free and is the one sampled at 325, 60 below.
    vault.items = {{0, item(0, 3, 10)}, {9, item(14, 13, 1)}};
    vault.money = 1'234'567;
    ui::TextWriter writer(*text);

    auto frame = testkit::blank_frame(640, 480);
    // The mouse on the second money button, held.
    vault_win.render(frame, writer, texts, back, inv, table, vault, true, 340, 400,
                     ib::carry::Carried{}, 100);
    // The lines of a lone line break are spacers; the four between them carry text in different
    // colour numbers, and 5 is the one expected to get a bar.
    const std::vector<ib::tooltip::Line> tip{{"\n", false, 0},
                                             {"Sword of the vault +9", true, 3},
                                             {"\n", false, 0},
                                             {"Damage: 10 ~ 20", false, 1},
                                             {"Needs more strength", false, 2},
                                             {"Barred class", false, 5},
                                             {"\n", false, 0}};
    // The top of the box is taken from the returned position, and the pixel checks below start
    // from it instead of from a fixed height.
    const auto at = ib::tooltip::place(frame, tip, 1, 120, 200);
    ib::tooltip::render(writer, frame, tip, at.x, at.y);
    // The result must be tested before use, because every check below dereferences it.
    auto pic = snap(frame, "vault.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 262, 40, {60, 50, 40, 255}, 4));     // background
    EXPECT_TRUE(testkit::pixel_near(*pic, 262, 420, {50, 45, 40, 255}, 4));    // its lower half
    // The cell under the item takes the InventoryBox2 colour, while the free cell keeps that of
    // Item_box.
    EXPECT_TRUE(testkit::pixel_near(*pic, 285, 60, {70, 60, 20, 255}, 4));     // a stored item
    EXPECT_TRUE(testkit::pixel_near(*pic, 325, 60, {30, 30, 30, 255}, 4));     // a free cell
    EXPECT_TRUE(testkit::pixel_near(*pic, 420, 368, {90, 90, 90, 255}, 4));    // money box
    EXPECT_TRUE(testkit::pixel_near(*pic, 292, 410, {40, 140, 60, 255}, 4));   // money button
    // Money_02 is expected here since the mouse at 340, 400 is on this button and held; its
    // neighbour at 292 keeps the lighter Money_01.
    EXPECT_TRUE(testkit::pixel_near(*pic, 342, 410, {20, 90, 30, 255}, 4));    // pressed one
    EXPECT_TRUE(testkit::pixel_near(*pic, 392, 410, {140, 140, 40, 255}, 4));  // lock button
    // Letters have no fixed pixel to sample, so bright pixels are counted inside the title's
    // rectangle instead.
    EXPECT_GT(light(*pic, 300, 410, 10, 28), 20);                              // the title
    // The tooltip: black box, a dark red bar behind the barred line, red text.
    const float top = at.y;
    // Three pixels below the top the box has no text yet, so its bare background is read. The sum
    // of the channels may reach 9, which allows for a black that is not exactly zero.
    const auto body = pic->at(120, static_cast<std::uint32_t>(top + 3));
    EXPECT_LT(body[0] + body[1] + body[2], 10);
    const auto y0 = static_cast<std::uint32_t>(top);
    // The two counts cannot share a pixel: the text needs a red above 200, the bar one from 151 to
    // 169. That way the bar cannot stand in for missing letters, nor the letters for a missing
    // bar.
    const int red_text = testkit::count_pixels(*pic, 40, 200, y0, 200, [](testkit::Rgba p) {
        return p[0] > 200 && p[1] < 90 && p[2] < 60;
    });
    const int bar = testkit::count_pixels(*pic, 40, 200, y0, 200, [](testkit::Rgba p) {
        return p[0] > 150 && p[0] < 170 && p[1] < 10 && p[2] < 10;
    });
    EXPECT_GT(red_text, 10);
    EXPECT_GT(bar, 100);
}

// Draws two pages of one window, each into its own frame. The trainer object is shared, so the
// second part keeps what the first one set and only changes the page and the items.
TEST_F(Windows, TrainerRestoreAndCombinePictures) {
    const auto back = ib::inventory::FramePics::load(*ctx);
    const auto inv = ib::inventory::InventoryWindow::load(*ctx);
    const auto win = ib::trainer::TrainerWindow::load(*ctx);
    ASSERT_TRUE(win.exit.loaded());
    const ib::trainer::BoxPieces box{gfx::Pic::load(*ctx, "Interface\\Message_box.jpg").tex,
                                     gfx::Pic::load(*ctx, "Interface\\Message_box1.jpg").tex,
                                     gfx::Pic::load(*ctx, "Interface\\Message_box2.jpg").tex};
    // Stops the test early if one of the three box pictures did not load, before they are handed
    // to the window.
    ASSERT_TRUE(box.band && box.middle && box.edge);
    const texts::Texts texts = game_texts();
    const items::ItemTable table;
    ui::TextWriter writer(*text);

    // Page 1: a steed at half durability, no raven; the mouse on the steed's band.
    ib::trainer::Trainer trainer;
    trainer.page = 1;
    // Only the steed is in the bag, in slot 8, so the raven's row has to fall back to "No pet".
    ib::inventory::Belongings bag{{{8, item(13, 4, 50)}}, 10};
    // A record is found at group × 512 + index. The steed, 13 and 4, is record 13 × 512 + 4 =
    // 6660, so 6661 records are just enough to hold it as the last one.
    std::vector<std::uint8_t> bytes((13 * 512 + 5) * items::ItemTable::record_length, 0);
    // Byte 45 of the steed's record is its full durability. With 100 here and 50 on the item, it
    // is half worn and there is something to restore.
    bytes[(13 * 512 + 4) * items::ItemTable::record_length + 45] = 100;
    // The bytes are moved into the table and must not be used after this.
    const items::ItemTable pets(std::move(bytes));
    {
        auto frame = testkit::blank_frame(640, 480);
        // A full durability of 100: restoring costs 1.
        win.render(frame, writer, texts, box, back, inv, pets, trainer, 300, 160, false, bag,
                   ib::carry::Carried{}, "Hero");
        auto pic = snap(frame, "trainer_restore.png");
        ASSERT_TRUE(pic) << pic.error();
        EXPECT_TRUE(testkit::pixel_near(*pic, 220, 200, {45, 40, 55, 255}, 4));    // box middle
        EXPECT_TRUE(testkit::pixel_near(*pic, 220, 92, {150, 130, 90, 255}, 4));   // top edge
        EXPECT_TRUE(testkit::pixel_near(*pic, 262, 152, {120, 100, 70, 255}, 4));  // band
        EXPECT_TRUE(testkit::pixel_near(*pic, 400, 270, {150, 40, 40, 255}, 4));   // close
        EXPECT_GT(light(*pic, 250, 390, 100, 114, 150), 100);  // the title's light box
        EXPECT_GT(light(*pic, 280, 360, 180, 194, 170), 10);   // "Cost 1" in gold
        // The raven's row: "No pet" white on the red box.
        EXPECT_GT(testkit::count_pixels(
                      *pic, 290, 350, 238, 254,
                      [](testkit::Rgba p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }),
                  50);
        EXPECT_GT(light(*pic, 290, 350, 238, 254, 200), 5);
    }

    // Page 2: the steed recipe in the box.
    trainer.page = 2;
    // Numbers the cells in the order the items are added. The recipe has 1 + 1 + 1 + 5 + 5 = 13
    // items, so cells 0 to 12 are filled.
    std::uint8_t cell = 0;
    // Each entry is group, index and how many to add. Only the first has to name the tuple type;
    // the others are converted to it.
    for (auto [g, i, n] :
         {std::tuple{14, 22, 1}, {12, 15, 1}, {13, 31, 1}, {14, 13, 5}, {14, 14, 5}})
        for (int k = 0; k < n; ++k)
            trainer.items.push_back(
                {cell++, item(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(i), 1)});
    auto frame = testkit::blank_frame(640, 480);
    win.render(frame, writer, texts, box, back, inv, table, trainer, 350, 310, false, bag,
               ib::carry::Carried{}, "Hero");
    auto pic = snap(frame, "trainer_combine.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(testkit::pixel_near(*pic, 285, 115, {70, 60, 20, 255}, 4));     // a box item
    EXPECT_TRUE(testkit::pixel_near(*pic, 425, 185, {30, 30, 30, 255}, 4));     // a free cell
    EXPECT_TRUE(testkit::pixel_near(*pic, 440, 104, {200, 200, 200, 255}, 4));  // separator
    // The mouse is on the button but not held, so the lighter mix_button1 is expected.
    EXPECT_TRUE(testkit::pixel_near(*pic, 338, 328, {40, 80, 160, 255}, 4));    // combine button
    EXPECT_TRUE(testkit::pixel_near(*pic, 285, 405, {150, 40, 40, 255}, 4));    // close
    // The recipe line in gold at y 50.
    EXPECT_GT(testkit::count_pixels(
                  *pic, 300, 410, 50, 64,
                  [](testkit::Rgba p) { return p[0] > 200 && p[1] > 150 && p[2] < 80; }),
              10);
}
