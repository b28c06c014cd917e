#pragma once
// The mouse hand: picking items up from the inventory and the window boxes, where a carried
// item lands, which worn slot takes which item, and the item action a drop asks for. Nothing is
// moved here: the items change when the session reports the server's answer.

#include "items/table.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface::carry {

using vorn_client::items::Item;

// Where the item in the hand came from (the grid id a window passes to `grid_press`).
namespace Source {
inline constexpr std::uint8_t NOTHING = 255;
inline constexpr std::uint8_t INVENTORY = 0;
inline constexpr std::uint8_t VAULT = 1;
inline constexpr std::uint8_t KILN = 2;  // the fusion kiln's or the harmony window's box
inline constexpr std::uint8_t TRAINER = 3;
inline constexpr std::uint8_t TRADE = 4;
}  // namespace Source

struct Carried {
    std::uint8_t source = Source::NOTHING;
    std::uint8_t slot = 0;
    Item item;

    bool carrying() const { return source != Source::NOTHING; }
    void drop() { source = Source::NOTHING; }
};

// One worn slot of the inventory window: x relative to the window's left edge, y absolute,
// the empty-slot picture's name and its texture extents.
struct WornRow {
    std::uint8_t slot;
    std::string_view picture;
    float x, y, w, h;
    float u, v;
};

extern const std::array<WornRow, 12> WORN;

// What the wearing rules need of the own character; class 0..4, tier at least 1.
struct Wearer {
    std::uint16_t level = 0;
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
    std::uint16_t command = 0;
    std::uint8_t class_ = 0;
    std::uint8_t tier = 1;
};

// The worn slot an item kind goes to (byte 31 of its record); none without a record.
std::optional<std::uint8_t> worn_slot_of(const items::ItemTable& table, const Item& item);

std::optional<std::uint8_t> worn_at(float window_x, float mx, float my);
bool fits_worn(const items::ItemTable& table, const Item& item, std::uint8_t slot,
               const Wearer& wearer);
bool fits_bag(const inventory::Belongings& belongings, const items::ItemTable& table,
              const Carried& carried, std::uint8_t target);

struct IntoBag {
    bool ok = false;
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    friend bool operator==(const IntoBag&, const IntoBag&) = default;
};
IntoBag into_bag(Carried& carried, const inventory::Belongings& belongings,
                 const items::ItemTable& table, float window_x, float mx, float my);

ItemAction press(Carried& carried, const inventory::Belongings& belongings,
                 const items::ItemTable& table, const Wearer& wearer, float window_x, float mx,
                 float my);

// A press on a window grid: kind 0 put (from the inventory), 1 shift (within this grid),
// 2 nothing; from is the carried slot, to the target slot in the grid.
struct GridPress {
    std::uint8_t kind = 2;
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    friend bool operator==(const GridPress&, const GridPress&) = default;
};
GridPress grid_press(const grid::Grid& grid, std::span<const grid::Record> items,
                     std::uint8_t grid_id, Carried& carried, const items::ItemTable& table,
                     float mx, float my);

// A window box's action for a grid press: kind 0 gives `put`, kind 1 `shift` (both with the
// from and to slots), kind 2 no action.
ItemAction box_action(const GridPress& press, std::uint8_t put, std::uint8_t shift);

// The bag's records as records of the 8 × 8 grid (worn slots left out, slot − 12).
std::vector<grid::Record> bag_items(std::span<const grid::Record> items);
std::vector<grid::Record> without_slot(std::span<const grid::Record> items, std::uint8_t slot);

}  // namespace vorn_3d::ui::interface::carry
