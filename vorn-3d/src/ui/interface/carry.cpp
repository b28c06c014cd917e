/*
 * Turns mouse presses into changes of the carried item and, when a drop is allowed, into a request
 * naming a source and a target slot. An empty hand picks up the record under the mouse. A full one
 * is tested against the worn slots, the bag or a window grid, and a refused drop leaves the item
 * in the hand. The `Carried` value is the state shared between presses, and the item lists are
 * only read. Inventory slots below 12 are worn ones and 12 to 75 are the 8 × 8 bag, so bag cells
 * are shifted by 12 on the way in and out.
 */
#include "ui/interface/carry.hpp"

#include "items/convert.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::carry {

// The last two numbers are the drawn size over the texture size: 40 / 64 = 0.625 and 60 / 64 =
// 0.9375, while the 20-unit rows use 20 / 32 = 0.625. Row order matters to `worn_at`, which takes
// the first hit.
const std::array<WornRow, 12> WORN{{
    {8, "Item_Fairy", 15, 46, 40, 40, 0.625f, 0.625f},
    {7, "Item_Wing", 115, 46, 60, 40, 0.9375f, 0.625f},
    {2, "Item_Cap", 75, 46, 40, 40, 0.625f, 0.625f},
    {3, "Item_Upper", 75, 89, 40, 60, 0.625f, 0.9375f},
    {4, "Item_Lower", 75, 152, 40, 40, 0.625f, 0.625f},
    {0, "Item_Weapon01", 15, 89, 40, 60, 0.625f, 0.9375f},
    {1, "Item_Weapon02", 134, 89, 40, 60, 0.625f, 0.9375f},
    {5, "Item_Gloves", 15, 152, 40, 40, 0.625f, 0.625f},
    {6, "Item_Boots", 134, 152, 40, 40, 0.625f, 0.625f},
    {9, "Item_NeckLace", 55, 89, 20, 20, 0.625f, 0.625f},
    {10, "Item_Ring", 55, 152, 20, 20, 0.625f, 0.625f},
    {11, "Item_Ring", 115, 152, 20, 20, 0.625f, 0.625f},
}};

namespace {

// The item table keeps the worn slot of an item kind in record byte 31.
constexpr std::size_t WORN_SLOT_BYTE = 31;

// The bounds are half-open, so x = wx + 175 is already outside. `press` makes this test before
// `bag_record_under`, which needs it because a mouse left of or above the bag would give a
// negative offset to convert to unsigned.
bool in_bag_area(float wx, float mx, float my) {
    return wx + 15.0f <= mx && mx < wx + 175.0f && inventory::BAG_Y <= my && my < 360.0f;
}

// The result points into the caller's list and is valid only as long as that list is; an empty
// slot gives null.
const grid::Record* at_slot(std::span<const grid::Record> items, std::uint8_t slot) {
    for (const grid::Record& r : items)
        if (r.slot == slot)
            return &r;
    return nullptr;
}

// The first bag record whose rectangle holds the bag cell under the mouse.
const grid::Record* bag_record_under(const inventory::Belongings& belongings,
                                     const items::ItemTable& table, float wx, float mx, float my) {
    // The cell is the offset from the bag's corner divided by the cell size, with the fraction cut
    // off. The offset must not be negative here.
    const auto c = std::min(static_cast<unsigned>((mx - (wx + 15.0f)) / grid::CELL), 255u);
    const auto r = std::min(static_cast<unsigned>((my - inventory::BAG_Y) / grid::CELL), 255u);
    return belongings.bag_record_at(table, c, r);
}

// The item is copied into the hand and its record stays in the list, so the old slot still counts
// as occupied until the list itself changes.
void pick_up(Carried& carried, std::uint8_t source, const grid::Record& rec) {
    carried.source = source;
    carried.slot = rec.slot;
    carried.item = rec.item;
}

}  // namespace

std::optional<std::uint8_t> worn_slot_of(const items::ItemTable& table, const Item& item) {
    const auto rec = table.record(items::ItemTable::code_of(item.group, item.index));
    // A record that is too short counts as no record, which must be settled before a fixed byte is
    // read from it.
    if (rec.size() < items::ItemTable::record_length)
        return std::nullopt;
    return rec[WORN_SLOT_BYTE];
}

// The rectangles of slots 6 and 11 share the strip from x 134 to 135; slot 6 comes first in the
// table and wins there.
std::optional<std::uint8_t> worn_at(float wx, float mx, float my) {
    for (const WornRow& row : WORN)
        if (wx + row.x <= mx && mx < wx + row.x + row.w && row.y <= my && my < row.y + row.h)
            return row.slot;
    return std::nullopt;
}

// Checks the place first and then the wearer's class tier, attributes and level. `worn_slot_of`
// has already proved that the record is long enough, so the second lookup of the same code needs
// no length test.
bool fits_worn(const items::ItemTable& table, const Item& item, std::uint8_t slot,
               const Wearer& wearer) {
    const auto worn = worn_slot_of(table, item);
    if (!worn)
        return false;
    const auto rec = table.record(items::ItemTable::code_of(item.group, item.index));
    const bool one_handed = rec[30] == 0;
    // Three ways to match: the item's own slot, slot 11 for an item listed under 10, or slot 1 for
    // an item listed under 0 when its byte 30 is zero and the class is 1 or 3.
    const bool place =
        slot == *worn || (slot == 11 && *worn == 10) ||
        (slot == 1 && *worn == 0 && one_handed && (wearer.class_ == 1 || wearer.class_ == 3));
    if (!place)
        return false;
    // Wire bytes 1, 3 and 4 become the low, middle and high byte, and byte 2 is left out: 0x12,
    // 0x34 and 0x56 give 0x563412.
    const std::uint32_t word = std::uint32_t{item.wire[1]} | std::uint32_t{item.wire[3]} << 8 |
                               std::uint32_t{item.wire[4]} << 16;
    const auto need = items::convert::convert(table, item.group, item.index, word, wearer.level);
    // Classes 0 to 3 index `bytes_69`; 4 and above are cut to 4 and read `byte_73` instead, which
    // keeps the index in range.
    const std::size_t c = std::min<std::uint8_t>(wearer.class_, 4);
    const std::uint8_t tier = c < 4 ? need.bytes_69[c] : need.byte_73;
    // A tier of 0 bars the class whatever the wearer's tier. The other needs are minimums, so an
    // equal value passes.
    return tier != 0 && tier <= wearer.tier && wearer.strength >= need.need_48 &&
           wearer.agility >= need.need_50 && wearer.energy >= need.need_52 &&
           wearer.vitality >= need.need_54 && wearer.level >= need.need_level &&
           wearer.command >= need.need_56;
}

bool fits_bag(const inventory::Belongings& belongings, const items::ItemTable& table,
              const Carried& carried, std::uint8_t target) {
    if (target < inventory::FIRST_BAG_SLOT || target > 75)
        return false;
    // Slot 30 is bag cell 18, hence column 2, row 2. The range test above keeps the subtraction
    // from wrapping.
    const unsigned column = (target - 12u) % 8, row = (target - 12u) / 8;
    const grid::Size s = grid::size_of(table, carried.item);
    // Testing the edges first keeps every index into `taken` below 64; a 2-wide item at column 7
    // is refused.
    if (column + s.w > 8 || row + s.h > 8)
        return false;
    const auto taken = belongings.occupancy(table, carried.slot);
    for (unsigned r = row; r < row + s.h; ++r)
        for (unsigned c = column; c < column + s.w; ++c)
            if (taken[r * 8 + c])
                return false;
    return true;
}

// Takes an item from whatever source the hand holds, so `from` is a slot number of that source and
// the caller must still know which one it was.
IntoBag into_bag(Carried& carried, const inventory::Belongings& belongings,
                 const items::ItemTable& table, float wx, float mx, float my) {
    if (!carried.carrying())
        return {};
    const grid::Size s = grid::size_of(table, carried.item);
    const auto [column, row] = grid::drop_at(mx, my, wx + 15.0f, inventory::BAG_Y, s);
    if (column < 0 || row < 0 || column + s.w > 8 || row + s.h > 8)
        return {};
    const auto bag = inventory::bag_grid(wx);
    const auto slot = static_cast<std::uint8_t>(column + 8 * row);
    // The grid numbers its cells from 0, so the records are shifted to match and 12 is added back
    // afterwards: column 3, row 2 is cell 19 and inventory slot 31.
    if (!bag.fits(slot, s.w, s.h, bag_items(belongings.items), table, std::nullopt))
        return {};
    const IntoBag out{true, carried.slot, static_cast<std::uint8_t>(12 + slot)};
    carried.drop();
    return out;
}

// Worn slots are tried before the bag. Picking up changes only the hand and gives no action; a
// drop gives at most one.
ItemAction press(Carried& carried, const inventory::Belongings& belongings,
                 const items::ItemTable& table, const Wearer& wearer, float wx, float mx,
                 float my) {
    const auto none = action::pack(action::NONE);
    const auto worn = worn_at(wx, mx, my);
    if (!carried.carrying()) {
        if (worn) {
            if (const auto* r = at_slot(belongings.items, *worn))
                pick_up(carried, Source::INVENTORY, *r);
        } else if (in_bag_area(wx, mx, my)) {
            if (const auto* r = bag_record_under(belongings, table, wx, mx, my))
                pick_up(carried, Source::INVENTORY, *r);
        }
        return none;
    }
    // An item from another window's box stays in the hand here; `into_bag` is the path that
    // accepts it.
    if (carried.source != Source::INVENTORY)
        return none;
    if (worn) {
        // Putting an item back on its own worn slot just empties the hand. This must precede the
        // occupied test, which would find the item's own record there.
        if (*worn == carried.slot) {
            carried.drop();
            return none;
        }
        if (at_slot(belongings.items, *worn) != nullptr)
            return none;  // no swapping: the item stays in the hand
        if (!fits_worn(table, carried.item, *worn, wearer))
            return none;
        const auto from = carried.slot;
        carried.drop();
        return action::pack(action::MOVE, from, *worn);
    }
    if (!in_bag_area(wx, mx, my))
        return none;
    const Item& it = carried.item;
    // These three items dropped on another bag item ask to be applied to it. This comes before the
    // fit test, which an occupied cell would fail; over a free cell or their own, they move like
    // any other item.
    if (it.group == 14 && (it.index == 13 || it.index == 14 || it.index == 16)) {
        const auto* r = bag_record_under(belongings, table, wx, mx, my);
        if (r != nullptr && r->slot != carried.slot) {
            const auto from = carried.slot;
            carried.drop();
            return action::pack(action::APPLY_JEWEL, from, r->slot);
        }
    }
    const grid::Size s = grid::size_of(table, it);
    const auto [column, row] = grid::drop_at(mx, my, wx + 15.0f, inventory::BAG_Y, s);
    if (column < 0 || row < 0 || column + s.w > 8 || row + s.h > 8)
        return none;
    const auto target = static_cast<std::uint8_t>(12 + column + 8 * row);
    if (!fits_bag(belongings, table, carried, target))
        return none;
    const auto from = carried.slot;
    carried.drop();
    // Dropping on the starting slot empties the hand but asks for no move.
    return target == from ? none : action::pack(action::MOVE, from, target);
}

// Works on a window's own grid, with slots counted from 0 row by row; `grid_id` is stored as the
// source so that a later drop can tell a put from a shift.
GridPress grid_press(const grid::Grid& grid, std::span<const grid::Record> items,
                     std::uint8_t grid_id, Carried& carried, const items::ItemTable& table,
                     float mx, float my) {
    if (!carried.carrying()) {
        if (const auto h = grid.hovered(items, table, mx, my))
            if (const auto* r = at_slot(items, h->slot))
                pick_up(carried, grid_id, *r);
        return {};
    }
    if (carried.source != Source::INVENTORY && carried.source != grid_id)
        return {};
    const grid::Size s = grid::size_of(table, carried.item);
    const auto [column, row] = grid::drop_at(mx, my, grid.x, grid.y, s);
    if (column < 0 || row < 0 || column + s.w > grid.columns || row + s.h > grid.rows)
        return {};
    const auto target = static_cast<std::uint8_t>(column + row * grid.columns);
    const bool same_grid = carried.source == grid_id;
    // The carried slot is skipped only within the same grid. For an item from the inventory that
    // number belongs to another numbering and would leave out an unrelated record.
    const auto skip = same_grid ? std::optional<std::uint8_t>{carried.slot} : std::nullopt;
    if (!grid.fits(target, s.w, s.h, items, table, skip))
        return {};
    const auto from = carried.slot;
    carried.drop();
    if (!same_grid)
        return {0, from, target};
    // Kind 2 with the slots filled in means the item went back to its place: the hand is empty,
    // yet there is nothing to ask for.
    return target != from ? GridPress{1, from, target} : GridPress{2, from, target};
}

// For a put, `from` is an inventory slot and `to` a box slot; for a shift both are box slots.
ItemAction box_action(const GridPress& r, std::uint8_t put, std::uint8_t shift) {
    if (r.kind == 0)
        return action::pack(put, r.from, r.to);
    if (r.kind == 1)
        return action::pack(shift, r.from, r.to);
    return action::pack(action::NONE);
}

// Slot 12 becomes 0 and slot 75 becomes 63, keeping the list's order.
std::vector<grid::Record> bag_items(std::span<const grid::Record> items) {
    std::vector<grid::Record> out;
    for (const grid::Record& r : items)
        if (r.slot >= inventory::FIRST_BAG_SLOT)
            out.push_back({static_cast<std::uint8_t>(r.slot - 12), r.item});
    return out;
}

// Builds a new list and leaves the given one unchanged; every record with that slot is left out.
std::vector<grid::Record> without_slot(std::span<const grid::Record> items, std::uint8_t slot) {
    std::vector<grid::Record> out;
    for (const grid::Record& r : items)
        if (r.slot != slot)
            out.push_back(r);
    return out;
}

}  // namespace vorn_3d::ui::interface::carry
