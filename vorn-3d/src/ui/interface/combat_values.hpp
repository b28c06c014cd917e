#pragma once
// The character window's combat values: attack and wizardry damage, defence and defence rate,
// from the hero's class and stats and the weapons, armour and wings worn, each reduced by its
// wear.

#include "items/table.hpp"
#include "ui/interface/grid.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <span>

namespace vorn_3d::ui::interface::combat_values {

struct Stats {
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
};

struct Values {
    std::uint16_t attack_min = 0;
    std::uint16_t attack_max = 0;
    std::uint16_t wizardry_min = 0;
    std::uint16_t wizardry_max = 0;
    std::uint16_t defence = 0;
    std::uint16_t defence_rate = 0;
    friend bool operator==(const Values&, const Values&) = default;
};

// An inventory entry: slot 0 right hand, 1 left hand, 2..6 armour, 7 wings.
using Entry = grid::Record;

// How much of a worn value wear takes away: 0.5, 0.3, 0.2 or 0 by how much durability of
// `max` is gone; 0 when the maximum is 0.
float wear_factor(std::uint8_t durability, std::uint32_t max);
// `v` less its worn share.
std::uint16_t worn(std::uint32_t v, float factor);

Values compute(const items::ItemTable& table, std::uint8_t class_number, const Stats& stats,
               std::uint16_t level, std::span<const Entry> inventory);

}  // namespace vorn_3d::ui::interface::combat_values
