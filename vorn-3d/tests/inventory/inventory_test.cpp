// The inventory window: its drawing by class, level and mode, the money text, and the bag
// helpers.

#include "fixture.hpp"

#include "ui/interface/inventory.hpp"

using namespace inv_test;
namespace inventory = vorn_3d::ui::interface::inventory;

namespace {

// Stand-in pictures: the empty-slot pictures get ids 10..20, cells 30 and 31, money 32, close
// 33, repair 34 and 35, personal shop 36; the background 40..42.
inventory::InventoryWindow window() {
    inventory::InventoryWindow w;
    // Each picture gets its own id, so a test can tell from the texture of a draw which picture it
    // came from.
    for (std::size_t i = 0; i < w.slots.size(); ++i)
        w.slots[i] = pic(static_cast<gfx::TexId>(10 + i));
    w.cells = {pic(30), pic(31)};
    w.money = pic(32);
    w.close = pic(33);
    w.repair = pic(34);
    w.repair_on = pic(35);
    w.shop = pic(36);
    return w;
}

const inventory::FramePics BACK{pic(40), pic(41), pic(42)};

struct Drawn {
    gfx::Frame frame = frame_of(640, 480);
    testkit::FakeText text;
};

// The pictures and texts stay the same from call to call, so two draws differ only by the options
// and the gold passed in.
std::unique_ptr<Drawn> draw_window(inventory::RenderOptions o, std::uint32_t gold = 0) {
    auto d = std::make_unique<Drawn>();
    const auto texts = table({{223, "Inventory"}, {225, "Close"}, {233, "Repair"}, {1125, "Shop"}});
    const inventory::Belongings b{{rec(2, item(7, 0))}, gold};
    window().render(d->frame, d->text, texts, BACK, b, table_of({}), o);
    return d;
}

// A quad is six vertices and one draw may hold several quads, so the vertex range is divided by 6:
// a run of 12 vertices counts as 2.
std::size_t count_tex(const gfx::Frame& f, gfx::TexId tex) {
    std::size_t n = 0;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex)
            n += (d->end - d->first) / 6;
    return n;
}

// The colour of the first quad drawn with `tex`.
std::optional<glm::vec4> first_colour(const gfx::Frame& f, gfx::TexId tex) {
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex)
            return f.vertices[d->first].color;
    // No value means the picture was not drawn at all, which a caller can tell apart from a wrong
    // tint.
    return std::nullopt;
}

}  // namespace

TEST(InventoryWindow, ClassThreeHidesTheCapPicture) {
    inventory::RenderOptions o;
    // The default class draws the picture once, so the zero below comes from the class and not
    // from a picture that never shows.
    EXPECT_EQ(count_tex(draw_window(o)->frame, 10), 1u);
    o.class_byte = 3;
    EXPECT_EQ(count_tex(draw_window(o)->frame, 10), 0u);
    EXPECT_EQ(count_tex(draw_window(o)->frame, 17), 2u);  // the ring picture, both ring slots
}

TEST(InventoryWindow, ButtonsByLevelAndTheirTips) {
    inventory::RenderOptions o;
    o.level = 49;
    auto d = draw_window(o);
    EXPECT_EQ(count_tex(d->frame, 33), 1u);
    // Both repair pictures are summed because either of them would mean the button is there at
    // level 49.
    EXPECT_EQ(count_tex(d->frame, 34) + count_tex(d->frame, 35), 0u);
    EXPECT_EQ(count_tex(d->frame, 36), 1u);
    o.level = 5;
    d = draw_window(o);
    EXPECT_EQ(count_tex(d->frame, 36), 0u);
    // Level 50 is the first with the repair button, and repair mode swaps picture 34 for 35. Both
    // settings stay in `o` for the tip checks below, where the repair tip needs the level.
    o.level = 50;
    o.repair_mode = true;
    d = draw_window(o);
    EXPECT_EQ(count_tex(d->frame, 35), 1u);
    EXPECT_EQ(count_tex(d->frame, 34), 0u);

    // The close button's tip alone when it is shown; the repair tip even with close hidden.
    o.mx = 450.0f + 25.0f;
    o.my = 400.0f;
    d = draw_window(o);
    EXPECT_TRUE(d->text.find("Close"));
    // Hiding the close button must remove its tip as well as its picture, with the mouse still
    // over its place.
    o.hide_close = true;
    d = draw_window(o);
    EXPECT_FALSE(d->text.find("Close"));
    EXPECT_EQ(count_tex(d->frame, 33), 0u);
    o.mx = 450.0f + 50.0f;
    d = draw_window(o);
    ASSERT_TRUE(d->text.find("Repair"));
    o.hide_close = false;
    o.mx = 450.0f + 80.0f;
    EXPECT_TRUE(draw_window(o)->text.find("Shop"));
}

TEST(InventoryWindow, WornHighlightTintsItsSlot) {
    inventory::RenderOptions o;
    o.worn_highlight = inventory::WornHighlight{3, 3};
    const auto d = draw_window(o);
    // Picture 11 is second in `slots` yet belongs to worn slot 3: the order of the pictures is not
    // the slot numbering.
    const auto quads = first_colour(d->frame, 11);
    ASSERT_TRUE(quads);
    EXPECT_EQ(*quads, grid::tint_colour(3));
}

TEST(InventoryWindow, MoneyTextAndColour) {
    EXPECT_EQ(inventory::gold_text(0), "0");
    EXPECT_EQ(inventory::gold_text(999), "999");
    EXPECT_EQ(inventory::gold_text(1000), "1,000");
    EXPECT_EQ(inventory::gold_text(100000), "100,000");
    // The largest 32-bit amount, which takes three separators.
    EXPECT_EQ(inventory::gold_text(4294967295u), "4,294,967,295");
    // The colour steps up at 100,000, 1,000,000 and 10,000,000. Each limit is tested with the
    // amount one below it, which must still have the colour of the step before.
    EXPECT_EQ(inventory::gold_colour(100000), (glm::vec4{0.0f, 0.7882353f, 0.0941176f, 1.0f}));
    EXPECT_EQ(inventory::gold_colour(99999), inventory::LABEL);
    EXPECT_EQ(inventory::gold_colour(1000000), (glm::vec4{1.0f, 0.5882353f, 0.0f, 1.0f}));
    EXPECT_EQ(inventory::gold_colour(999999), inventory::gold_colour(100000));
    EXPECT_EQ(inventory::gold_colour(10000000), (glm::vec4{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(inventory::gold_colour(9999999), inventory::gold_colour(1000000));

    const auto d = draw_window({}, 100000);
    const auto* t = d->text.find("100,000");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->colour, inventory::gold_colour(100000));
    EXPECT_EQ(t->x, 510.0f);
}

TEST(InventoryWindow, FindPrefersTheLeftmostColumn) {
    // Bag slots start at 12 and run in rows of 8, so these are a worn slot, column 3 of row 0,
    // column 1 of row 5, and column 0 of row 0 at level 2.
    const inventory::Belongings b{{rec(0, item(14, 3)), rec(12 + 3, item(14, 3)),
                                   rec(12 + 1 + 8 * 5, item(14, 3)), rec(12 + 0, item(14, 3, 2))},
                                  0};
    EXPECT_EQ(b.find(14, 3, false, 0), std::optional<std::uint8_t>{12});
    // With the level compared, the level 2 item in slot 12 drops out. Column 1 then beats column 3
    // although it lies five rows lower, and the match in worn slot 0 is passed over.
    EXPECT_EQ(b.find(14, 3, true, 0), std::optional<std::uint8_t>{12 + 1 + 8 * 5});
    EXPECT_FALSE(b.find(14, 4, false, 0));
}

TEST(InventoryWindow, RoomLowestThenRightmost) {
    const auto t = table_of({{{0, 0}, sized(2, 3)}, {{0, 1}, sized(8, 8)}});
    inventory::Belongings b;
    // A 2 × 3 item in the 8 × 8 bag can start no lower than row 5 and no further right than column
    // 6: 12 + 5 × 8 + 6 = 58.
    EXPECT_EQ(b.room_for(t, 2, 3), std::optional<std::uint8_t>{58});
    EXPECT_FALSE(b.room_for(t, 9, 1));
    b.items = {rec(58, item(0, 0))};
    // The item at 58 takes columns 6 and 7, so the next place in the same rows starts at column 4:
    // 12 + 40 + 4 = 56.
    EXPECT_EQ(b.room_for(t, 2, 3), std::optional<std::uint8_t>{56});
    // An 8 × 8 item in the first bag slot covers the whole grid, so not even one cell is left.
    b.items = {rec(12, item(0, 1))};
    EXPECT_FALSE(b.room_for(t, 1, 1));
}

TEST(InventoryWindow, HoveredWornSlotsThenTheBag) {
    const auto t = table_of({{{0, 0}, sized(1, 3)}});
    const inventory::Belongings b{{rec(0, item(0, 0)), rec(20, item(0, 0))}, 0};
    // The result holds the centre x, the top y, the slot and the height in cells: the slot starts
    // at 465 and is 40 wide, which gives 485.
    EXPECT_EQ(inventory::InventoryWindow::hovered(b, t, 450.0f, 470.0f, 100.0f),
              (grid::Hovered{485.0f, 89.0f, 0, 3}));
    // An empty worn slot goes on to the bag test and finds nothing.
    EXPECT_FALSE(inventory::InventoryWindow::hovered(b, t, 450.0f, 590.0f, 100.0f));
    // Slot 20 is column 0 of row 1, and the bag starts at (465, 200), so the anchor is (475, 220).
    // The mouse is in row 2, which the item's three cells also cover.
    EXPECT_EQ(inventory::InventoryWindow::hovered(b, t, 450.0f, 450.0f + 15.0f + 5.0f, 250.0f),
              (grid::Hovered{475.0f, 220.0f, 20, 3}));
    EXPECT_FALSE(inventory::InventoryWindow::hovered(b, t, 450.0f, 640.0f, 250.0f));
}
