// The shop, trade, character, kiln and harmony windows drawn windowless beside the inventory,
// with the real text renderer; each picture goes to build/pictures.

#include "fixture.hpp"

#include "ui/interface/chaos.hpp"
#include "ui/interface/character_window.hpp"
#include "ui/interface/harmony.hpp"
#include "ui/interface/render_item.hpp"
#include "ui/interface/shop.hpp"
#include "ui/interface/trade.hpp"

using namespace pictures_test;

namespace {

// Swords are 1 × 3, potions 1 × 1.
items::ItemTable small_table() {
    // Records sit at group × 512 + index, so 14 × 512 + 4 of them make (14, 3) the last one.
    // Records left at zero have no size, and only the two items given one below are placed in the
    // windows.
    std::vector<std::uint8_t> bytes(items::ItemTable::record_length * (14 * 512 + 4), 0);
    // Byte 36 holds the width in cells and byte 37 the height. Record 0 is the sword (0, 0), so no
    // offset is needed.
    bytes[36] = 1;
    bytes[37] = 3;
    bytes[items::ItemTable::offset_of(14 * 512 + 3) + 36] = 1;
    bytes[items::ItemTable::offset_of(14 * 512 + 3) + 37] = 1;
    return items::ItemTable(bytes);
}

// The list must reach past index 2346, the highest one set here. The filler mixes Chinese and
// Latin letters, so a line whose index is not named below still draws visible text of both kinds.
texts::Texts npc_texts() {
    std::vector<std::string> t(2400, "文字 text");
    t[230] = "商店 Shop";
    t[226] = "交易 Trade";
    t[735] = "Kiln";
    t[601] = "No recipe";
    t[2346] = "Put items in";
    return texts::Texts(std::move(t));
}

}  // namespace

// The windows' shared pictures, texts and models are loaded once. Each block then draws into its
// own blank 640 × 480 frame, so nothing from one window can satisfy the checks of the next.
TEST_F(ItemPictures, NpcWindows) {
    const auto back = ib::inventory::FramePics::load(*ctx);
    const auto inv = ib::inventory::InventoryWindow::load(*ctx);
    const auto table = small_table();
    const auto texts = npc_texts();
    ui::TextWriter writer(*text);
    // The keys are {group, index} and must match the records sized in small_table and the items
    // placed below.
    character::PlayerModels models;
    models.items[{0, 0}] = box("sword", 6.0f, 30.0f);
    models.items[{14, 3}] = box("potion", 10.0f, 10.0f);

    // Draws the 3D items of one grid into a frame that already holds its window.
    const auto items_of = [&](gfx::Frame& frame, const ib::grid::Grid& g,
                              const std::vector<ib::grid::Record>& records) {
        ib::item3d::SlotRenderer slots(models);
        // A pointer left of the screen keeps every slot from counting as the one under the mouse.
        slots.mouse_x = -100.0f;
        // The camera has to be set on the frame before the grid draws its models.
        ib::item3d::item_camera(frame);
        g.render_items(slots, frame, records, table);
    };

    {  // The shop with goods, repairs offered and the repair mode on.
        const auto w = ib::shop::ShopWindow::load(*ctx);
        ib::shop::Shop shop;
        // Each entry is a slot and its item. The sword in slot 0 also takes the two cells below
        // it.
        shop.goods = {{0, item(0, 0)}, {3, item(14, 3)}, {17, item(14, 3)}};
        shop.repairs = true;
        auto frame = testkit::blank_frame(640, 480);
        w.render(frame, writer, texts, back, inv.cells, shop, table, 350.0f, 370.0f, true, true,
                 1'500'000, false);
        items_of(frame, ib::shop::GOODS, shop.goods);
        const auto pic = picture(frame, "shop.png");
        EXPECT_TRUE(testkit::pixel_near(pic, 265, 20, {60, 50, 40, 255}, 4));              // back
        // With cells of 20 pixels from (275, 50), this is column 5, row 10, well below all the
        // goods.
        EXPECT_TRUE(testkit::pixel_near(pic, 275 + 100, 50 + 200, {30, 30, 30, 255}, 4));  // free
        // Two pixels inside the corner of slot 0, where the cell's cover colour shows beside the
        // sword.
        EXPECT_TRUE(testkit::pixel_near(pic, 277, 52, {70, 60, 20, 255}, 4));     // covered
        EXPECT_TRUE(testkit::pixel_near(pic, 290, 370, {200, 200, 60, 255}, 4));  // buy lit
        EXPECT_TRUE(testkit::pixel_near(pic, 320, 370, {60, 120, 60, 255}, 4));   // sell
        // The repair button in its active mode has the same colour as the lit buy button; sell
        // keeps the plain green.
        EXPECT_TRUE(testkit::pixel_near(pic, 350, 380, {200, 200, 60, 255}, 4));  // repair on
        // The area is 1 × 3 cells, 20 × 60 pixels. Only a minimum count is asked, since the exact
        // number of pixels depends on how the model is rasterised.
        EXPECT_GT(tinted(pic, 275, 50, 295, 110, 0), 10);                         // a sword
        // Slot 3 begins at 275 + 3 × 20 = 335.
        EXPECT_GT(tinted(pic, 335, 50, 355, 70, 2), 3);                           // a potion
    }
    {  // The trade with items in both boxes, locked after a change.
        const auto w = ib::trade::TradeWindow::load(*ctx);
        ib::trade::TradeBox box;
        box.partner = "伙伴 Partner";
        box.their_level = 120;
        box.their_items = {{0, item(0, 0)}};
        box.own_items = {{2, item(14, 3)}};
        box.own_gold = 250000;
        box.lock = 100;
        box.they_accepted = true;
        auto frame = testkit::blank_frame(640, 480);
        w.render(frame, writer, texts, back, inv.cells, box, false, 0.0f, 0.0f, 0.0f, table,
                 std::nullopt, "我 Me");
        // Each box has its own grid, so the same helper runs once for each list of items.
        items_of(frame, ib::trade::THEIR_BOX, box.their_items);
        items_of(frame, ib::trade::OWN_BOX, box.own_items);
        const auto pic = picture(frame, "trade.png");
        EXPECT_TRUE(testkit::pixel_near(pic, 300, 230, {150, 130, 90, 255}, 4));  // divider
        EXPECT_TRUE(testkit::pixel_near(pic, 405, 190, {200, 200, 60, 255}, 4));  // they accepted
        EXPECT_TRUE(testkit::pixel_near(pic, 362, 395, {60, 0, 0, 255}, 6));      // accept, red
        EXPECT_GT(tinted(pic, 275, 70, 295, 130, 0), 10);
        // Slot 2 of the own box begins at 275 + 2 × 20 = 315. This box starts at y 270, the
        // partner's at y 70.
        EXPECT_GT(tinted(pic, 315, 270, 335, 290, 2), 3);
    }
    {  // The character window of a lord with free points.
        const auto w = ib::character_window::CharacterWindow::load(*ctx);
        ib::character_window::Stats s;
        s.class_ = 4;
        s.level = 80;
        // Points left to spend bring up the plus button that the last check of this block looks
        // for.
        s.free_points = 7;
        s.strength = 120;
        auto frame = testkit::blank_frame(640, 480);
        // The window's left edge is given as 450, and the checks below add their offsets to it.
        w.render(frame, writer, texts, back, false, s, "我 Me", 450.0f, 0.0f, 0.0f, 0.0f, {});
        const auto pic = picture(frame, "character.png");
        EXPECT_TRUE(testkit::pixel_near(pic, 450 + 15, 358, {80, 40, 90, 255}, 4));  // sixth frame
        EXPECT_TRUE(testkit::pixel_near(pic, 450 + 130, 360, {60, 120, 60, 255}, 4));  // plus
    }
    {  // The kiln while a mix runs: sparkles over its items.
        auto w = ib::chaos::ChaosWindow::load(*ctx);
        // A missing sparkle picture would otherwise show up only as a low pixel count. As an
        // ASSERT it ends the whole test, so the harmony block would not run either.
        ASSERT_TRUE(w.shiny1.loaded());
        ib::chaos::Chaos state;
        state.items = {{0, item(0, 0)}, {12, item(14, 3)}};
        state.result.empty = false;
        state.mixing = 1;
        auto frame = testkit::blank_frame(640, 480);
        ib::chaos::render(w, frame, writer, texts, back, inv.cells, state, false, 0.0f, 0.0f, table,
                          std::nullopt);
        // The kiln draws its items through its own function, which adds the sparkles, so the slots
        // and camera are set up here instead of through items_of.
        ib::item3d::SlotRenderer slots(models);
        slots.mouse_x = -100.0f;
        ib::item3d::item_camera(frame);
        // A fixed seed gives the same sparkles on every run.
        std::uint32_t rng = 7;
        ib::chaos::render_items(w, slots, frame, state, table, rng, 0.0f);
        const auto pic = picture(frame, "kiln.png");
        EXPECT_TRUE(testkit::pixel_near(pic, 340, 385, {60, 120, 60, 255}, 4));  // mix button
        // The bounds here are x from 265 to 450, then y from 100 to 200, unlike tinted, which
        // takes two corners. Red above 200 with green above 100 leaves out the plain button green
        // (60, 120, 60) and even the lit colour, whose red is just 200.
        EXPECT_GT(testkit::count_pixels(pic, 265, 450, 100, 200,
                                        [](testkit::Rgba p) { return p[0] > 200 && p[1] > 100; }),
                  20);  // the sparkles
    }
    {  // Harmony house 1 with a refusal showing.
        const auto w = ib::harmony::HarmonyWindow::load(*ctx);
        ib::harmony::Harmony h;
        h.house = 1;
        h.state = 2;
        h.items = {{0, item(0, 0)}};
        auto frame = testkit::blank_frame(640, 480);
        w.render(frame, writer, texts, back, inv.cells, h, false, 0.0f, 0.0f, table, std::nullopt);
        items_of(frame, ib::harmony::BOX, h.items);
        const auto pic = picture(frame, "harmony.png");
        // Again two pixels inside slot 0, for a grid that starts at (275, 112).
        EXPECT_TRUE(testkit::pixel_near(pic, 277, 114, {70, 60, 20, 255}, 4));  // covered cell
        EXPECT_GT(tinted(pic, 275, 112, 295, 172, 0), 10);
    }
}
