/*
 * Works out which cells of an item grid are covered, hovered or aimed at, and paints the cell
 * backs. An item record names its top left cell by slot, numbered row by row, and the item table
 * gives its size; cells turns the two into a list that covered, hovered and tint build on. For a
 * carried item, drop_at finds the target cell and shadow asks fits whether it can lie there.
 * render_cells joins the covered map and the tint codes, which share the cell numbering, and hands
 * them to paint_cells.
 */
#include "ui/interface/grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::ui::interface::grid {

Size size_of(const items::ItemTable& table, std::uint8_t group, std::uint8_t index) {
    const auto rec = table.record(items::ItemTable::code_of(group, index));
    // The length is tested first, so bytes 36 (width) and 37 (height) are read from full records
    // only. A short record or a zero side gives the default Size.
    if (rec.size() < items::ItemTable::record_length || rec[36] == 0 || rec[37] == 0)
        return {};
    return {rec[36], rec[37]};
}

std::pair<std::int32_t, std::int32_t> drop_at(float mx, float my, float gx, float gy, Size size) {
    // Truncation toward zero: a value between −1 and 0 lands in column (row) 0.
    const auto axis = [](float m, float g, std::uint8_t n) {
        // The item is centred on the pointer, at 20 units a cell. With the pointer 55 units right
        // of the grid's edge and an item 2 wide, 2.75 - 1 + 0.5 = 2.25 gives column 2.
        const double v = (static_cast<double>(std::floor(m)) - g) * 0.05 - n * 0.5 + 0.5;
        // Written so that NaN fails too; casting such a value to an integer would be undefined.
        // The -1 makes shadow leave the grid untinted.
        if (!(v > -2147483648.0 && v < 2147483647.0))
            return std::int32_t{-1};
        return static_cast<std::int32_t>(v);
    };
    return {axis(mx, gx, size.w), axis(my, gy, size.h)};
}

glm::vec4 tint_colour(std::uint8_t code) {
    switch (code) {
        case 1:
            return {0.8f, 0.8f, 0.8f, 1.0f};
        case 2:
            return {0.6f, 0.7f, 1.0f, 1.0f};
        case 3:
        case 99:
            return {1.0f, 0.2f, 0.1f, 1.0f};
        case 4:
            return {0.5f, 1.0f, 0.6f, 1.0f};
        case 5:
            return {0.8f, 0.7f, 0.0f, 1.0f};
        case 6:
            return {0.8f, 0.5f, 0.0f, 1.0f};
        case 7:
            return {0.8f, 0.3f, 0.3f, 1.0f};
        case 8:
            return {1.0f, 0.0f, 0.0f, 1.0f};
        // Code 0, the value of an untouched cell, ends here.
        default:
            return WHITE;
    }
}

bool jewel_like(const Item& item) {
    static constexpr std::array<std::uint8_t, 8> kinds{13, 14, 16, 22, 31, 42, 43, 44};
    // Such an item gets code 4 in place of 3 in shadow where it can't be laid down.
    return item.group == 14 && std::find(kinds.begin(), kinds.end(), item.index) != kinds.end();
}

void paint_cells(gfx::Frame& frame, const CellPics& pics, std::uint8_t columns,
                 std::span<const std::uint8_t> covered, std::span<const std::uint8_t> tint, float x,
                 float y) {
    // The column count is a divisor below.
    if (columns == 0)
        return;
    for (std::size_t i = 0; i < covered.size(); ++i) {
        const float cx = x + CELL * static_cast<float>(i % columns);
        const float cy = y + CELL * static_cast<float>(i / columns);
        // A tint list shorter than the covered list counts as 0 for the remaining cells.
        const glm::vec4 colour = tint_colour(i < tint.size() ? tint[i] : 0);
        const bool taken = covered[i] != 0;
        const gfx::Pic& pic = taken ? pics.covered : pics.free;
        if (!pic.tex)
            continue;
        const glm::vec4 uv =
            taken ? glm::vec4{0.0f, 0.0f, 0.625f, 0.6666667f} : glm::vec4{0.0f, 0.0f, 1.0f, 1.0f};
        frame.bitmap(*pic.tex, state::picture(pic.alpha), {cx, cy, CELL, CELL}, uv, colour);
    }
}

std::vector<std::uint8_t> Grid::cells(std::uint8_t columns, std::uint8_t rows, std::uint8_t slot,
                                      std::uint8_t group, std::uint8_t index,
                                      const items::ItemTable& table) {
    std::vector<std::uint8_t> out;
    if (columns == 0)
        return out;
    const Size s = size_of(table, group, index);
    const unsigned c0 = slot % columns, r0 = slot / columns;
    // The block is clipped at the bottom and right edges. In an 8 by 8 grid, slot 15 is column 7
    // of row 1, so a 2 by 2 item there gives cells 15 and 23. A slot below the last row gives an
    // empty list.
    const unsigned r_end = std::min<unsigned>(r0 + s.h, rows);
    const unsigned c_end = std::min<unsigned>(c0 + s.w, columns);
    for (unsigned r = r0; r < r_end; ++r)
        for (unsigned c = c0; c < c_end; ++c)
            out.push_back(static_cast<std::uint8_t>(r * columns + c));
    return out;
}

std::vector<std::uint8_t> Grid::covered(std::span<const Record> items,
                                        const items::ItemTable& table) const {
    std::vector<std::uint8_t> out(cell_count(), 0);
    for (const Record& r : items)
        for (std::uint8_t c : cells(columns, rows, r.slot, r.item.group, r.item.index, table))
            if (c < out.size())
                out[c] = 1;
    return out;
}

bool Grid::fits(std::uint8_t slot, std::uint8_t width, std::uint8_t height,
                std::span<const Record> items, const items::ItemTable& table,
                std::optional<std::uint8_t> skip) const {
    if (columns == 0)
        return false;
    const unsigned c0 = slot % columns, r0 = slot / columns;
    // This must come before the scan below, which indexes the map without a check of its own.
    // Column 7 of 8 with width 2 fails, since 7 + 2 is above 8.
    if (c0 + width > columns || r0 + height > rows)
        return false;
    // Leaving out the record at `skip` lets an item be tested against a place that overlaps the
    // cells it lies on now.
    std::vector<Record> others;
    others.reserve(items.size());
    for (const Record& r : items)
        if (!skip || r.slot != *skip)
            others.push_back(r);
    const auto taken = covered(others, table);
    for (unsigned r = r0; r < r0 + height; ++r)
        for (unsigned c = c0; c < c0 + width; ++c)
            if (taken[r * columns + c] != 0)
                return false;
    return true;
}

std::optional<Hovered> Grid::hovered(std::span<const Record> items, const items::ItemTable& table,
                                     float mx, float my) const {
    if (!(x <= mx && mx < x + CELL * columns && y <= my && my < y + CELL * rows) || items.empty())
        return std::nullopt;
    const auto c = std::min(static_cast<unsigned>((mx - x) / CELL), 255u);
    const auto r = std::min(static_cast<unsigned>((my - y) / CELL), 255u);
    const auto index = static_cast<std::uint8_t>(c + r * columns);
    // Any cell of an item counts, not just its slot. If two records share the cell, the first in
    // the list wins.
    for (const Record& rec : items) {
        const auto mine = cells(columns, rows, rec.slot, rec.item.group, rec.item.index, table);
        if (std::find(mine.begin(), mine.end(), index) == mine.end())
            continue;
        const Size s = size_of(table, rec.item);
        // The x given back is the item's middle, 10 units for each column of its width; the y is
        // its top edge.
        return Hovered{x + CELL * static_cast<float>(rec.slot % columns) + 10.0f * s.w,
                       y + CELL * static_cast<float>(rec.slot / columns), rec.slot, s.h};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> Grid::shadow(const Held& carried, std::span<const Record> items,
                                       const items::ItemTable& table, float mx, float my) const {
    std::vector<std::uint8_t> out(cell_count(), 0);
    const Size s = size_of(table, carried.item);
    const auto [column, row] = drop_at(mx, my, x, y, s);
    if (column < 0 || row < 0)
        return out;
    const bool inside = column + s.w <= columns && row + s.h <= rows;
    // `inside` is tested before fits, so the slot is computed for a place within the grid. No
    // record is skipped: whatever is in `items` blocks the place.
    const bool ok = !carried.blocked && inside &&
                    fits(static_cast<std::uint8_t>(column + row * columns), s.w, s.h, items, table,
                         std::nullopt);
    const std::uint8_t code = ok ? 2 : jewel_like(carried.item) ? 4 : 3;
    // An item hanging over the edge still tints the cells that lie inside. At column 7 of 8 with
    // width 2, column 7 alone is marked, with code 3 or 4.
    const auto r_end = std::min<std::int32_t>(row + s.h, rows);
    const auto c_end = std::min<std::int32_t>(column + s.w, columns);
    for (std::int32_t r = row; r < r_end; ++r)
        for (std::int32_t c = column; c < c_end; ++c)
            out[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = code;
    return out;
}

std::vector<std::uint8_t> Grid::tint(std::span<const Record> items, const items::ItemTable& table,
                                     bool hover_on, const std::optional<Held>& carried, float mx,
                                     float my) const {
    // A carried item takes precedence and ignores `hover_on`.
    if (carried)
        return shadow(*carried, items, table, mx, my);
    std::vector<std::uint8_t> out(cell_count(), 0);
    if (!hover_on)
        return out;
    if (const auto h = hovered(items, table, mx, my)) {
        // hovered gives back the slot but not the group and index that cells needs, so the record
        // is looked up again.
        for (const Record& rec : items)
            if (rec.slot == h->slot) {
                for (std::uint8_t c :
                     cells(columns, rows, rec.slot, rec.item.group, rec.item.index, table))
                    out[c] = 2;
                break;
            }
    }
    return out;
}

void Grid::render_cells(gfx::Frame& frame, const CellPics& pics, std::span<const Record> items,
                        const items::ItemTable& table, bool hover_on,
                        const std::optional<Held>& carried, float mx, float my) const {
    const auto cov = covered(items, table);
    const auto t = tint(items, table, hover_on, carried, mx, my);
    paint_cells(frame, pics, columns, cov, t, x, y);
}

}  // namespace vorn_3d::ui::interface::grid
