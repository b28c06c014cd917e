#pragma once
// The bag items a quick slot stands for, in the order they are used: the slot names an item
// kind (a code and a level), and kinds of one family stand in for one another, highest first.

#include "ui/interface/grid.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::ui::interface::potions {

// The range of codes that stand in for `code` (the code alone outside the families).
std::pair<std::uint16_t, std::uint16_t> family_of(std::uint16_t code);
// Whether items of `code` match only at the quick slot's level.
bool level_bound(std::uint16_t code);

std::vector<grid::Record> matching(std::span<const grid::Record> items, std::uint16_t code,
                                   std::uint8_t level);

}  // namespace vorn_3d::ui::interface::potions
