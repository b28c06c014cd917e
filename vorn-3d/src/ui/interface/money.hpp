#pragma once
// Money as the tooltips and NPC windows write it: digits grouped by three with commas. Prices
// are computed in 64 bits; an amount beyond 32 bits is written as the largest 32-bit one.

#include <cstdint>
#include <string>

namespace vorn_3d::ui::interface {

std::string money_text(std::uint64_t amount);

}  // namespace vorn_3d::ui::interface
