#pragma once
// The one model of an item grid on the 640 × 480 interface plane (the bag, the shop's goods,
// the trade and mixing boxes): which cells the listed items cover, which item is under the
// mouse, whether an item fits at a cell, where a carried item would land and how each cell is
// tinted. A grid holds no items: every call gets the window's current item list.

#include "items/table.hpp"
#include "ui/draw.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::ui::interface::item3d {
struct SlotRenderer;
}

namespace vorn_3d::ui::interface::grid {

using vorn_client::items::Item;

inline constexpr float CELL = 20.0f;

// An item lying in a grid, placed by the slot of its top-left cell.
struct Record {
    std::uint8_t slot = 0;
    Item item;
    friend bool operator==(const Record&, const Record&) = default;
};

// Width and height in cells.
struct Size {
    std::uint8_t w = 1;
    std::uint8_t h = 1;
};

// An item's size from the item table; a missing record or a zero side measures 1 × 1.
Size size_of(const items::ItemTable& table, std::uint8_t group, std::uint8_t index);
inline Size size_of(const items::ItemTable& table, const Item& item) {
    return size_of(table, item.group, item.index);
}

// The item in the mouse hand as a grid sees it; `blocked` makes every place show as not
// fitting (a box that takes no drops just now).
struct Held {
    bool blocked = false;
    Item item;
};

// Where a hovered item lies: the top centre of its rectangle (tooltips go there), its slot and
// its height in cells.
struct Hovered {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t slot = 0;
    std::uint8_t height = 0;
    friend bool operator==(const Hovered&, const Hovered&) = default;
};

// The top-left cell at which a carried item of w × h lands with the mouse at (mx, my) over a
// grid whose corner is (gx, gy). Truncation toward zero makes −1..0 count as 0; a negative
// column or row means no drop position.
std::pair<std::int32_t, std::int32_t> drop_at(float mx, float my, float gx, float gy, Size size);

// The colour of a tint code; unknown codes draw plain.
glm::vec4 tint_colour(std::uint8_t code);

// Whether an item of group 14 is one of the jewel-like kinds that tint green over a taken place.
bool jewel_like(const Item& item);

// The two cell pictures every grid draws with.
struct CellPics {
    gfx::Pic free;     // "Interface\Item_box.jpg"
    gfx::Pic covered;  // "Interface\InventoryBox2.jpg"
};

// Paints `covered.size()` cells of a grid of `columns` at (x, y): covered cells with the
// covered picture, free ones with the free picture, each in its tint.
void paint_cells(gfx::Frame& frame, const CellPics& pics, std::uint8_t columns,
                 std::span<const std::uint8_t> covered, std::span<const std::uint8_t> tint, float x,
                 float y);

struct Grid {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t columns = 1;
    std::uint8_t rows = 0;

    std::size_t cell_count() const { return std::size_t{columns} * rows; }

    // The cells an item of (group, index) at `slot` covers, row-major, clipped to the grid.
    static std::vector<std::uint8_t> cells(std::uint8_t columns, std::uint8_t rows,
                                           std::uint8_t slot, std::uint8_t group,
                                           std::uint8_t index, const items::ItemTable& table);

    std::vector<std::uint8_t> covered(std::span<const Record> items,
                                      const items::ItemTable& table) const;
    bool fits(std::uint8_t slot, std::uint8_t width, std::uint8_t height,
              std::span<const Record> items, const items::ItemTable& table,
              std::optional<std::uint8_t> skip) const;
    std::optional<Hovered> hovered(std::span<const Record> items, const items::ItemTable& table,
                                   float mx, float my) const;
    std::vector<std::uint8_t> shadow(const Held& carried, std::span<const Record> items,
                                     const items::ItemTable& table, float mx, float my) const;
    std::vector<std::uint8_t> tint(std::span<const Record> items, const items::ItemTable& table,
                                   bool hover_on, const std::optional<Held>& carried, float mx,
                                   float my) const;

    void render_cells(gfx::Frame& frame, const CellPics& pics, std::span<const Record> items,
                      const items::ItemTable& table, bool hover_on,
                      const std::optional<Held>& carried, float mx, float my) const;
    // Each item's model in its slot rectangle, in list order.
    void render_items(item3d::SlotRenderer& renderer, gfx::Frame& frame,
                      std::span<const Record> items, const items::ItemTable& table) const;
};

}  // namespace vorn_3d::ui::interface::grid
