#pragma once
// What an item is worth in gold, how much durability it has when whole, and whether a shop
// buys it back. Values are computed in 64 bits and never exceed `VALUE_CAP` before the
// selling division, however large the table's numbers are.

#include "items/convert.hpp"
#include "items/table.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <span>

namespace vorn_3d::items::value {

inline constexpr std::uint64_t VALUE_CAP = 3'000'000'000;

// The item's options word: level byte | excellent byte << 8 | set byte << 16 (wire bytes 1, 3
// and 4).
std::uint32_t flags_of(const vorn_client::items::Item& item);

// The shop's price: buying with `selling` 0, selling with 1. 0 for an item beyond the table.
std::uint64_t price(const ItemTable& table, const vorn_client::items::Item& item,
                    std::uint8_t selling);

// The value formula over the rank value `v` (rank + 3 × level, + 25 with excellent lines), the
// level and the option lines; saturates at `VALUE_CAP`.
std::uint64_t base_value(std::uint32_t d, std::uint8_t group, std::uint32_t v, std::uint32_t level,
                         std::uint8_t two_handed, std::span<const convert::Option> lines);

// The full durability of an item of durability base `base` at the level and marks of `flags`.
std::uint32_t max_durability(std::uint8_t base, std::uint32_t d, std::uint32_t flags);

bool sellable(const vorn_client::items::Item& item);

// R: 1000 and above cut to a multiple of 100, 100 to 999 to a multiple of 10.
std::uint64_t round_price(std::uint64_t gold);

}  // namespace vorn_3d::items::value
