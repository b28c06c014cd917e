/*
 * Answers questions about the items in the bag and draws the inventory window with the background
 * it stands on. Bag slots 12 to 75 number an 8 × 8 grid row by row, so slot minus 12 gives the
 * column as its remainder by eight and the row as its quotient; a record's slot is the top left
 * cell of its item. `occupancy` turns records into a map of taken cells for `room_for`, while
 * `bag_record_at` goes from a cell back to its record for `hovered`. The window's pictures come
 * from `load`, and what changes per frame reaches `render` through its arguments.
 */
#include "ui/interface/inventory.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"
#include "ui/interface/carry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::inventory {

namespace {

// `slot_picture` returns a reference, so its fallback needs an object that outlives the call.
const gfx::Pic NO_PIC{};

gfx::Pic interface_pic(Ctx& ctx, std::string_view name) {
    return gfx::Pic::load(ctx, fmt::format("Interface\\{}.jpg", name));
}

}  // namespace

std::optional<std::uint8_t> Belongings::find(std::uint8_t group, std::uint8_t index,
                                             bool match_level, std::uint8_t level) const {
    std::optional<std::uint8_t> best;
    for (const grid::Record& r : items) {
        if (r.slot < FIRST_BAG_SLOT || r.slot > 75 || r.item.group != group ||
            r.item.index != index || (match_level && r.item.level != level))
            continue;
        // Pairs compare by column first, then by row. Slot 20 is column 0, row 1 and slot 13 is
        // column 1, row 0, so slot 20 wins although its number is higher.
        const auto key = [](std::uint8_t s) { return std::pair{(s - 12) % 8, (s - 12) / 8}; };
        if (!best || key(r.slot) < key(*best))
            best = r.slot;
    }
    return best;
}

// The pointer leads into `items` and holds until that vector changes.
const grid::Record* Belongings::bag_record_at(const items::ItemTable& table, unsigned column,
                                              unsigned row) const {
    for (const grid::Record& rec : items) {
        if (rec.slot < FIRST_BAG_SLOT || rec.slot > 75)
            continue;
        // The range check above keeps this unsigned subtraction from wrapping. Slot 22 gives b =
        // 10, so column 2, row 1; a 2 × 3 item there covers columns 2 to 3 and rows 1 to 3.
        const unsigned b = rec.slot - 12u, c0 = b % 8, r0 = b / 8;
        const grid::Size s = grid::size_of(table, rec.item);
        if (column >= c0 && column < c0 + s.w && row >= r0 && row < r0 + s.h)
            return &rec;
    }
    return nullptr;
}

// The record at `skip` is left out, so the cells it covers count as free unless another item takes
// them. The array has one entry per bag cell, so the indices from `cells` must stay below 64.
std::array<bool, 64> Belongings::occupancy(const items::ItemTable& table,
                                           std::optional<std::uint8_t> skip) const {
    std::array<bool, 64> taken{};
    for (const grid::Record& r : items) {
        if (r.slot < FIRST_BAG_SLOT || r.slot > 75 || (skip && r.slot == *skip))
            continue;
        const auto bag = static_cast<std::uint8_t>(r.slot - 12);
        for (std::uint8_t c : grid::Grid::cells(8, 8, bag, r.item.group, r.item.index, table))
            taken[c] = true;
    }
    return taken;
}

std::optional<std::uint8_t> Belongings::room_for(const items::ItemTable& table, std::uint8_t width,
                                                 std::uint8_t height) const {
    if (width > 8 || height > 8)
        return std::nullopt;
    const auto taken = occupancy(table);
    // Starting at 8 minus the size keeps the whole rectangle inside the bag, so the inner loops
    // need no bounds check. In an empty bag a 2 × 3 item fits at once at row 5, column 6, which is
    // slot 12 + 6 + 40 = 58.
    for (int r = 8 - height; r >= 0; --r)
        for (int c = 8 - width; c >= 0; --c) {
            bool free = true;
            for (int y = r; free && y < r + height; ++y)
                for (int x = c; free && x < c + width; ++x)
                    free = !taken[static_cast<std::size_t>(y * 8 + x)];
            if (free)
                return static_cast<std::uint8_t>(12 + c + 8 * r);
        }
    return std::nullopt;
}

std::string gold_text(std::uint32_t amount) {
    const std::string digits = std::to_string(amount);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come form whole groups of three: 1234567 gets
        // one before the 2 and one before the 5. The test on `i` stops a leading comma for lengths
        // such as six.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The limits are tested from the highest down, since an amount above the top one also passes the
// lower tests.
glm::vec4 gold_colour(std::uint32_t amount) {
    if (amount > 9'999'999)
        return {1.0f, 0.0f, 0.0f, 1.0f};
    if (amount > 999'999)
        return {1.0f, 0.5882353f, 0.0f, 1.0f};
    if (amount > 99'999)
        return {0.0f, 0.7882353f, 0.0941176f, 1.0f};
    return LABEL;
}

// The result has one entry per name in the same order, even for a picture that is absent, so
// callers can pair names and pictures by index.
std::vector<gfx::Pic> load_pics(Ctx& ctx, std::span<const std::string_view> names) {
    std::vector<gfx::Pic> out;
    out.reserve(names.size());
    for (std::string_view n : names)
        out.push_back(interface_pic(ctx, n));
    return out;
}

FramePics FramePics::load(Ctx& ctx) {
    return {interface_pic(ctx, "Item_Back01"), interface_pic(ctx, "Item_Back02"),
            interface_pic(ctx, "Trading_line")};
}

// The texture extents match the drawn sizes as parts of 256: 190 / 256 is 0.7421875 and 177 / 256
// is 0.69140625. The divider lies at 225 to 235, inside the top half, so it has to be drawn after
// it.
void FramePics::render(gfx::Frame& frame, bool with_divider, float x, float y) const {
    pic_at(frame, top, x, y, 190.0f, 256.0f, 0.7421875f, 1.0f);
    pic_at(frame, bottom, x, y + 256.0f, 190.0f, 177.0f, 0.7421875f, 0.69140625f);
    if (with_divider)
        pic_at(frame, line, x, y + 225.0f, 190.0f, 10.0f, 0.7421875f, 0.625f);
}

InventoryWindow InventoryWindow::load(Ctx& ctx) {
    InventoryWindow w;
    const auto slots = load_pics(ctx, SLOT_PICTURES);
    // The copy has no bound of its own; it fits because `slots` and `SLOT_PICTURES` both have
    // eleven entries.
    std::copy(slots.begin(), slots.end(), w.slots.begin());
    w.cells = {interface_pic(ctx, "Item_box"), interface_pic(ctx, "InventoryBox2")};
    w.money = interface_pic(ctx, "Item_Money");
    w.close = interface_pic(ctx, "exit_01");
    w.repair = interface_pic(ctx, "repair_01");
    w.repair_on = interface_pic(ctx, "repair_02");
    w.shop = interface_pic(ctx, "btn_pshop");
    return w;
}

const gfx::Pic& InventoryWindow::slot_picture(std::string_view name) const {
    for (std::size_t i = 0; i < SLOT_PICTURES.size(); ++i)
        if (SLOT_PICTURES[i] == name)
            return slots[i];
    return NO_PIC;
}

// Draws from back to front: background, worn slots, bag cells, title, money, buttons, and the
// button tip last so that nothing drawn here covers it.
void InventoryWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                             const FramePics& back, const Belongings& belongings,
                             const items::ItemTable& table, const RenderOptions& o) const {
    const float wx = o.window_x;
    layout_view(frame);
    back.render(frame, false, wx, 0.0f);

    for (const carry::WornRow& row : carry::WORN) {
        // Class byte 3 gets no picture for worn slot 2.
        if (row.slot == 2 && o.class_byte == 3)
            continue;
        const bool lit = o.worn_highlight && o.worn_highlight->slot == row.slot;
        pic_at(frame, slot_picture(row.picture), wx + row.x, row.y, row.w, row.h, row.u, row.v,
               grid::tint_colour(lit ? o.worn_highlight->code : 0));
    }

    const auto bag = bag_grid(wx);
    const auto records = carry::bag_items(belongings.items);
    render_cells(cells, frame, bag.columns, bag.covered(records, table),
                 bag.tint(records, table, true, o.carried, o.mx, o.my), bag.x, bag.y);

    draw::centred_text(writer, frame, game_text(texts, 223), WHITE,
                       {0.0784314f, 0.0784314f, 0.0784314f, 1.0f}, true, wx + 35.0f, 12.0f, 120.0f);

    pic_at(frame, money, wx + 50.0f, 367.7f, 113.0f, 18.0f, 0.8828125f, 0.5625f);
    // Both money texts hang on this whole-numbered position: with the window at 450 it is 500, so
    // the label starts at 470 and the amount at 510.
    const float m = std::trunc(wx + 50.0f);
    constexpr glm::vec4 money_back{0.1568627f, 0.1568627f, 0.1568627f, 1.0f};
    draw::text(writer, frame, game_text(texts, 224), LABEL, money_back, m - 30.0f, 370.0f);
    draw::text(writer, frame, gold_text(belongings.gold), gold_colour(belongings.gold), money_back,
               m + 10.0f, 370.0f);

    // A hidden button leaves its place empty and the others do not move up. Repair appears from
    // level 50 and the shop from level 6; the tips below repeat these conditions so that an
    // undrawn button shows no tip.
    const bool close_shown = !o.hide_close;
    if (close_shown)
        pic_at(frame, close, wx + 20.0f, 395.0f, 24.0f, 24.0f, 0.75f, 0.75f);
    if (o.level > 49)
        pic_at(frame, o.repair_mode ? repair_on : repair, wx + 48.0f, 395.0f, 24.0f, 24.0f, 0.75f,
               0.75f);
    if (o.level > 5)
        pic_at(frame, shop, wx + 76.0f, 395.0f, 24.0f, 24.0f, 0.75f, 0.75f);

    const bool in_row = 395.0f <= o.my && o.my < 419.0f;
    // The left edge counts and the right does not. The buttons are 24 wide and start 28 apart, so
    // the pointer is over one at most.
    const auto over = [&](float left) { return in_row && left <= o.mx && o.mx < left + 24.0f; };
    if (close_shown && over(wx + 20.0f))
        draw::tip_text(writer, frame, game_text(texts, 225), wx + 20.0f, 382.0f);
    else if (o.level > 49 && over(wx + 48.0f))
        draw::tip_text(writer, frame, game_text(texts, 233), wx + 48.0f, 383.0f);
    else if (o.level > 5 && over(wx + 76.0f))
        draw::tip_text(writer, frame, game_text(texts, 1125), wx + 76.0f, 383.0f);
}

// Worn slots are tried before the bag, and one without an item does not end the search. The result
// describes the item's whole place, not the cell under the pointer: its middle x, its top, its
// slot and its height in cells.
std::optional<grid::Hovered> InventoryWindow::hovered(const Belongings& belongings,
                                                      const items::ItemTable& table, float wx,
                                                      float mx, float my) {
    for (const carry::WornRow& row : carry::WORN) {
        if (!(wx + row.x <= mx && mx < wx + row.x + row.w && row.y <= my && my < row.y + row.h))
            continue;
        for (const grid::Record& r : belongings.items)
            if (r.slot == row.slot)
                return grid::Hovered{wx + row.x + std::floor(row.w * 0.5f), row.y, row.slot,
                                     static_cast<std::uint8_t>(std::min(row.h / 20.0f, 255.0f))};
    }
    // This must come before the casts below, because converting a negative float to unsigned is
    // undefined. Points right of or below the bag pass here and are turned away by the check on
    // `c` and `r`.
    if (!(mx >= wx + 15.0f && my >= BAG_Y))
        return std::nullopt;
    const auto c = std::min(static_cast<unsigned>((mx - wx - 15.0f) / grid::CELL), 255u);
    const auto r = std::min(static_cast<unsigned>((my - BAG_Y) / grid::CELL), 255u);
    if (c > 7 || r > 7)
        return std::nullopt;
    if (const grid::Record* rec = belongings.bag_record_at(table, c, r)) {
        const unsigned b = rec->slot - 12u;
        const grid::Size s = grid::size_of(table, rec->item);
        // With the window at 450, a 2 × 3 item in slot 22 has b = 10, giving x = 465 + 40 + 20 =
        // 525 and y = 220, whichever of its cells is pointed at.
        return grid::Hovered{wx + 15.0f + 20.0f * static_cast<float>(b % 8) + 10.0f * s.w,
                             BAG_Y + 20.0f * static_cast<float>(b / 8), rec->slot, s.h};
    }
    return std::nullopt;
}

}  // namespace vorn_3d::ui::interface::inventory
