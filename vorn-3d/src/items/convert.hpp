#pragma once
// Item conversion: the values an item shows and is checked by (damage, defence, magic, rate,
// requirements and the option lines of its tooltip), from its record of the item table and its
// level, option, excellent and set bytes. Pure; never fails.

#include "items/table.hpp"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorn_3d::items::convert {

// One tooltip line: the option code (a text table entry) and the value it prints.
using Option = std::pair<std::uint8_t, std::uint8_t>;

struct Converted {
    std::vector<Option> options;
    std::uint16_t need_48 = 0;
    std::uint16_t need_50 = 0;
    std::uint16_t need_52 = 0;
    std::uint16_t need_54 = 0;
    std::uint16_t need_56 = 0;
    std::uint16_t need_level = 0;
    std::uint16_t damage_min = 0;
    std::uint16_t damage_max = 0;
    std::uint16_t defence = 0;
    std::uint16_t defence_42 = 0;
    bool two_handed = false;
    std::uint8_t rate = 0;
    std::uint8_t magic = 0;
    std::array<std::uint8_t, 4> bytes_69{};
    std::uint8_t byte_73 = 0;
    std::array<std::uint8_t, 4> bytes_74{};
    std::uint8_t durability = 0;

    friend bool operator==(const Converted&, const Converted&) = default;
};

// `flags` = set byte << 16 | excellent byte << 8 | level byte; `c` is the number one
// excellent line shows (the hero's level in the tooltip, 0 for prices). An item whose record
// lies beyond the table gives the empty result.
Converted convert(const ItemTable& table, std::uint8_t group, std::uint8_t index,
                  std::uint32_t flags, std::uint16_t c);

// The level bonus added to damage, rate and second defence: 3 per level up to 9, then 31,
// 36, 42, 49 and 27 for levels 14 and 15.
std::uint32_t level_bonus(std::uint32_t level);

}  // namespace vorn_3d::items::convert
