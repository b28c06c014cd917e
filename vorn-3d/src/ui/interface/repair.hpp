#pragma once
// Repair prices: what mending one item costs at the interface's surcharge step, the total for
// everything worn and carried, which items a single click never repairs, and the short
// tooltip that repair mode shows over an item.

#include "items/table.hpp"
#include "tables/texts.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/tooltip.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::ui::interface::repair {

struct Price {
    std::uint32_t price = 0;
    std::uint8_t durability = 0;
    std::uint16_t max_durability = 0;
    friend bool operator==(const Price&, const Price&) = default;
};

// The price before the step surcharge and the rounding (double precision, 0 when whole).
double raw_price(std::uint64_t value, std::uint8_t durability, std::uint32_t max);

Price price(const items::ItemTable& table, const vorn_client::items::Item& item, std::uint8_t step);

// Whether a single repair click never mends an item of this code.
bool excluded(std::uint32_t code);

// An inventory entry: the slot (0..11 worn) and the item.
using Entry = grid::Record;

// The price of mending every damaged, repairable item of the list (wrapping 32-bit sum).
std::uint32_t total(const items::ItemTable& table, std::span<const Entry> entries,
                    std::uint8_t step);

struct Tooltip {
    std::vector<tooltip::Line> lines;
    bool damaged = false;
};

// Nothing for items this box does not cover.
std::optional<Tooltip> tooltip(const items::ItemTable& table, const texts::Texts& texts,
                               const vorn_client::items::Item& item, std::uint8_t step);

}  // namespace vorn_3d::ui::interface::repair
