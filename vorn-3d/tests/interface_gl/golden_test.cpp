// The whole interface drawn windowless with the real text renderer over a cleared frame: the
// bottom bar, the chat line and log, the party list, the character window with the inventory
// beside it, the notices, the move list, the question box and the game menu; then the shop
// with its sale confirmation; then the item models in the bag, its worn slots, the potion
// slots, the hand and every NPC window's boxes. The pictures go to build/pictures.

#include "../inventory_gl/fixture.hpp"
#include "fixture.hpp"

#include "assets/text.hpp"
#include "character/player_models.hpp"
#include "ui/interface/interface.hpp"
#include "ui/interface/render_item.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class Golden : public iface_gl::DataFolder {
protected:
    void SetUp() override {
        jpg("Menu01_new", 256, 64, {90, 60, 40, 255});
        jpg("Menu02", 128, 64, {70, 70, 90, 255});
        jpg("Menu03_new", 256, 64, {90, 60, 40, 255});
        jpg("Menu_Red", 64, 64, {200, 30, 30, 255});
        jpg("Menu_Blue", 64, 64, {30, 50, 210, 255});
        jpg("dialogue1", 256, 32, {40, 40, 60, 255});
        jpg("Item_Back01", 256, 256, {50, 70, 50, 255});
        jpg("Item_Back02", 256, 256, {50, 50, 80, 255});
        jpg("Item_box", 32, 32, {30, 30, 30, 255});
        jpg("InventoryBox2", 32, 32, {120, 90, 30, 255});
        jpg("Message_box", 256, 64, {100, 40, 100, 255});
        jpg("Message_box1", 256, 64, {140, 110, 60, 255});
        jpg("Message_box2", 256, 8, {220, 220, 220, 255});
        solid("Item/sword.ozj", {230, 60, 40, 255});
        solid("Item/potion.ozj", {40, 90, 230, 255});
        open();
        ASSERT_TRUE(ctx);
        text.emplace(ctx->gfx, WQY, 1.0f);
        ASSERT_TRUE(text->has_regular());
        std::vector<std::string> t(1740);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = "T" + std::to_string(i);
        texts = texts::Texts(std::move(t));
    }

    std::optional<testkit::Picture> draw(ib::Interface& ui, const std::string& name,
                                         glm::vec2 mouse) {
        status.level = 30;
        status.life = status.max_life = 100;
        status.mana = 40;
        status.max_mana = 100;
        status.next_exp = 1000;
        status.strength = 40;
        status.agility = 30;
        ui::TextWriter writer(*text);
        auto frame = testkit::blank_frame(640, 480);
        input::FrameInput in;
        in.mouse = mouse;
        ib::Interface::RenderArgs a(slots);
        a.status = &status;
        a.belongings = &bag;
        a.table = &table;
        a.hero = &hero;
        a.name = "hero";
        ui.render(writer, texts, frame, in, a);
        text->flush(ctx->gfx);
        auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / name);
        EXPECT_TRUE(pic) << pic.error();
        if (!pic)
            return std::nullopt;
        return *std::move(pic);
    }

    void solid(const std::string& name, testkit::Rgba c) {
        testkit::write_file(dir / name, testkit::ozj_file(16, 16, testkit::solid_rgba(16, 16, c)));
    }

    std::optional<text::Text> text;
    character::PlayerModels models;
    ib::item3d::SlotRenderer slots{models};
    texts::Texts texts;
    ib::Status status;
    ib::inventory::Belongings bag;
    items::ItemTable table;
    ib::HeroSummary hero;
};

int bright(const testkit::Picture& p, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
          std::uint32_t y1) {
    int n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            n += p.at(x, y)[1] > 150;
    return n;
}

TEST_F(Golden, EveryPlainWindowAndBox) {
    auto ui = ib::Interface::load(*ctx);
    ui.windows.character = 1;
    ui.windows.inventory = 1;
    ui.windows.move_list = 1;
    ui.party_members = {{"leader", 90, 100, true}, {"second", 30, 100, true}};
    ui.own_name = "hero";
    ui.chat_log.push("ann", "hello there", 3);
    ui.chat_log.push("", "a system line", 1);
    ui.notices.push("the castle opens soon", 1);
    ui.question = ib::AskedQuestion{
        ib::Question{{"join the guild?", "", "second line"}, {}, true, ib::Question::NONE}, {}, {}};
    ui.chat_line.open = true;
    ui.chat_line.text = "typing";
    ui.menu_open = true;
    const auto pic = draw(ui, "interface_windows.png", {5, 5});
    ASSERT_TRUE(pic);
    EXPECT_TRUE(testkit::pixel_near(*pic, 10, 470, {90, 60, 40, 255}, 4));    // the bar
    EXPECT_TRUE(testkit::pixel_near(*pic, 120, 440, {200, 30, 30, 255}, 4));  // life orb
    EXPECT_TRUE(testkit::pixel_near(*pic, 270, 20, {50, 70, 50, 255}, 4));    // inventory at 260
    EXPECT_TRUE(testkit::pixel_near(*pic, 630, 20, {50, 70, 50, 255}, 4));    // character window
    EXPECT_TRUE(testkit::pixel_near(*pic, 450 - 12, 420, {50, 50, 80, 255}, 4));  // lower back
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 87, {220, 220, 220, 255}, 4));     // question edge
    EXPECT_TRUE(testkit::pixel_near(*pic, 265, 70, {100, 40, 100, 255}, 4));      // menu row
    EXPECT_GT(bright(*pic, 0, 191, 61, 120), 20);     // the move list's rows
    EXPECT_GT(bright(*pic, 214, 427, 100, 150), 20);  // the question's lines
    EXPECT_GT(bright(*pic, 0, 250, 330, 415), 20);    // the chat log
}

TEST_F(Golden, TheShopWithItsSaleQuestion) {
    auto ui = ib::Interface::load(*ctx);
    ib::shop::Shop shop;
    shop.asking = true;
    ui.npc_window = shop;
    ui.windows.inventory = 1;
    ui.windows.npc_panel = 1;
    const auto pic = draw(ui, "interface_shop.png", {5, 5});
    ASSERT_TRUE(pic);
    EXPECT_TRUE(testkit::pixel_near(*pic, 270, 20, {50, 70, 50, 255}, 4));  // the shop panel
    EXPECT_TRUE(testkit::pixel_near(*pic, 630, 20, {50, 70, 50, 255}, 4));  // the inventory
    EXPECT_GT(bright(*pic, 213, 426, 125, 190), 20);  // the sale question's lines
    // A notice box covers the question.
    ui.notice_box = std::string("a notice in its box");
    const auto boxed = draw(ui, "interface_notice.png", {5, 5});
    ASSERT_TRUE(boxed);
    EXPECT_GT(bright(*boxed, 260, 380, 125, 145), 10);
}

// The event entry box's time lines: each paragraph wrapped to lines of 50 columns, every line
// orange, centred on x 320, 18 apart from y 115; the box's OK and cancel below them.
TEST_F(Golden, TheEventEntryBoxWrapsItsTimeLinesInOrange) {
    auto ui = ib::Interface::load(*ctx);
    const std::string first =
        "The next run of the crag opens in 12 minutes, wait by the gate until it does";
    ui.chaos_entry = ib::ChaosEntryBox{{first, "Enter now?"}, 20};
    const auto pic = draw(ui, "interface_event_entry.png", {5, 5});
    ASSERT_TRUE(pic);
    const auto orange = [](testkit::Rgba c) {
        return c[0] > 170 && c[1] > 90 && c[1] < 0.85 * c[0] && c[2] < 70;
    };
    const auto red = [](testkit::Rgba c) { return c[0] > 170 && c[1] < 60 && c[2] < 60; };
    // The first paragraph takes two lines, the second one more; nothing below the third.
    for (std::uint32_t row = 0; row < 3; ++row) {
        const std::uint32_t top = 113 + 18 * row;
        EXPECT_GT(testkit::count_pixels(*pic, 150, 490, top, top + 16, orange), 40) << row;
    }
    EXPECT_EQ(testkit::count_pixels(*pic, 150, 490, 167, 215, orange), 0);
    EXPECT_EQ(testkit::count_pixels(*pic, 150, 490, 100, 215, red), 0);
    // Centred on x 320: as many orange pixels on either side of it, within a fifth.
    const int left = testkit::count_pixels(*pic, 150, 320, 113, 167, orange);
    const int right = testkit::count_pixels(*pic, 320, 490, 113, 167, orange);
    EXPECT_NEAR(left, right, (left + right) / 5);
}

using pictures_test::item;
using pictures_test::tinted;

constexpr int RED = 0, BLUE = 2;

struct Items : Golden {
    void SetUp() override {
        Golden::SetUp();
        // Swords (0, 0) are 1 × 3 cells, potions (14, 0) 1 × 1.
        std::vector<std::uint8_t> bytes(items::ItemTable::record_length * (14 * 512 + 1), 0);
        bytes[items::ItemTable::offset_of(0) + 36] = 1;
        bytes[items::ItemTable::offset_of(0) + 37] = 3;
        bytes[items::ItemTable::offset_of(14 * 512) + 36] = 1;
        bytes[items::ItemTable::offset_of(14 * 512) + 37] = 1;
        table = items::ItemTable(bytes);
        models.items[{0, 0}] = pictures_test::box_model(*ctx, "sword", 6.0f, 30.0f);
        models.items[{14, 0}] = pictures_test::box_model(*ctx, "potion", 10.0f, 10.0f);
        ASSERT_TRUE(models.item(0, 0));
        ASSERT_TRUE(models.item(14, 0));
    }
};

// The bag's sword and potion, the worn sword, the potion in the first potion slot and the
// sword in hand at the pointer are drawn as their models.
TEST_F(Items, TheBagTheWornSlotsThePotionSlotAndTheHand) {
    auto ui = ib::Interface::load(*ctx);
    ui.windows.inventory = 1;
    bag.items = {{0, item(0, 0)}, {12, item(0, 0)}, {12 + 5, item(14, 0)}};
    const auto plain = draw(ui, "interface_items.png", {5, 5});
    ASSERT_TRUE(plain);
    EXPECT_GT(tinted(*plain, 465, 89, 505, 149, RED), 10);    // the worn weapon slot
    EXPECT_GT(tinted(*plain, 465, 200, 485, 260, RED), 10);   // the bag's sword in cell (0, 0)
    EXPECT_GT(tinted(*plain, 565, 200, 585, 220, BLUE), 5);   // the potion in cell (5, 0)
    EXPECT_GT(tinted(*plain, 208, 454, 228, 474, BLUE), 5);   // the first potion slot
    EXPECT_EQ(tinted(*plain, 505, 240, 625, 360, RED) + tinted(*plain, 505, 240, 625, 360, BLUE),
              0);  // empty cells

    // The bag's sword taken in hand leaves its cell and shows at the pointer.
    ui.carried = {ib::carry::Source::INVENTORY, 12, item(0, 0)};
    const auto held = draw(ui, "interface_item_in_hand.png", {150, 250});
    ASSERT_TRUE(held);
    EXPECT_EQ(tinted(*held, 465, 200, 485, 260, RED), 0);
    EXPECT_GT(tinted(*held, 130, 210, 170, 290, RED), 10);
}

// Every NPC window's boxes draw their items' models at their grids' first cells.
TEST_F(Items, EveryNpcWindowsBoxes) {
    const auto one = [](std::uint8_t slot) {
        return std::vector<ib::grid::Record>{{slot, item(0, 0)}};
    };
    struct Case {
        const char* name;
        ib::NpcWindow window;
        std::uint32_t x, y;  // the first cell's corner
    };
    ib::shop::Shop shop;
    shop.goods = one(0);
    ib::warehouse::Vault vault;
    vault.items = one(0);
    ib::trainer::Trainer trainer;
    trainer.items = one(0);
    trainer.page = 2;
    ib::trade::TradeBox theirs;
    theirs.their_items = one(0);
    ib::trade::TradeBox own;
    own.own_items = one(0);
    ib::chaos::Chaos kiln;
    kiln.items = one(0);
    kiln.choosing = false;
    ib::harmony::Harmony harmony;
    harmony.items = one(0);
    const std::vector<Case> cases{{"shop", shop, 275, 50},         {"vault", vault, 275, 50},
                                  {"trainer", trainer, 275, 110},  {"trade_theirs", theirs, 275, 70},
                                  {"trade_own", own, 275, 270},    {"kiln", kiln, 275, 110},
                                  {"harmony", harmony, 275, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ui = ib::Interface::load(*ctx);
        ui.windows.inventory = 1;
        ui.windows.npc_panel = 1;
        ui.npc_window = c.window;
        const auto pic = draw(ui, fmt::format("interface_items_{}.png", c.name), {5, 5});
        ASSERT_TRUE(pic);
        EXPECT_GT(tinted(*pic, c.x, c.y, c.x + 20, c.y + 60, RED), 10);
    }
}

}  // namespace
