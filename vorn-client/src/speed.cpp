#include <vorn_client/items/inventory.hpp>
#include <vorn_client/speed.hpp>

#include <algorithm>
#include <array>

namespace vorn_client::speed {

using items::Inventory;
using items::Item;

void ItemSpeeds::set(std::uint8_t group, std::uint8_t index, std::uint8_t speed) {
    speeds_[static_cast<std::uint16_t>(group << 8 | index)] = speed;
}

std::uint8_t ItemSpeeds::get(std::uint8_t group, std::uint8_t index) const {
    auto it = speeds_.find(static_cast<std::uint16_t>(group << 8 | index));
    return it == speeds_.end() ? 0 : it->second;
}

namespace {

// Arrows (4, 7) and bolts (4, 15) sit in a hand but are no weapons.
bool is_weapon(const Item& item) {
    return item.group <= 5 && !(item.group == 4 && (item.index == 7 || item.index == 15));
}

bool speed_excellent(const Item& item) {
    return (item.wire[3] & 0x04) != 0;
}

unsigned item_speed(const Item& item, const ItemSpeeds& speeds) {
    return item.durability > 0 ? speeds.get(item.group, item.index) : 0;
}

unsigned weapon_bonus(const Inventory& inv, const ItemSpeeds& speeds) {
    auto right = inv.get(0);
    auto left = inv.get(1);
    const bool r = right && is_weapon(*right);
    const bool l = left && is_weapon(*left);
    if (r && l)
        return (item_speed(*right, speeds) + item_speed(*left, speeds)) / 2;
    if (r)
        return item_speed(*right, speeds);
    if (l)
        return item_speed(*left, speeds);
    return 0;
}

bool speed_ring(const std::optional<Item>& item) {
    return item && item->group == 13 && item->index == 20 &&
           (item->level == 0 || item->level == 3) && item->durability > 0;
}

bool counts_excellent(const std::optional<Item>& item) {
    if (!item || item->durability == 0 || !speed_excellent(*item))
        return false;
    if (item->group <= 5)
        return true;
    static constexpr std::array<std::uint8_t, 6> jewels{12, 13, 25, 26, 27, 28};
    return item->group == 13 && std::ranges::find(jewels, item->index) != jewels.end();
}

}  // namespace

Speeds Speeds::of(std::uint8_t class_byte, std::uint16_t agility, const Inventory* inventory,
                  const ItemSpeeds& item_speeds, bool speed_buff) {
    unsigned bonus = speed_buff ? 20 : 0;
    if (inventory) {
        const Inventory& inv = *inventory;
        bonus += weapon_bonus(inv, item_speeds);
        if (speed_ring(inv.get(10)) || speed_ring(inv.get(11)))
            bonus += 10;
        if (auto gloves = inv.get(5))
            bonus += item_speed(*gloves, item_speeds);
        for (std::uint8_t slot : {0, 1, 9})
            if (counts_excellent(inv.get(slot)))
                bonus += 7;
        if (auto pet = inv.get(8); pet && pet->group == 13 && pet->index == 3 &&
                                   pet->durability > 0 && speed_excellent(*pet)) {
            bonus += 5;
        }
    }
    struct Divisors {
        unsigned attack, magic;
    };
    static constexpr std::array<Divisors, 8> table{{
        {20, 10},
        {15, 20},
        {50, 50},
        {15, 20},
        {10, 10},
        {20, 10},
        {20, 10},
        {20, 10},
    }};
    const Divisors d = table[class_byte >> 5];
    auto clamp = [](unsigned v) { return static_cast<std::uint16_t>(std::min(v, 0xFFFFu)); };
    return Speeds{clamp(agility / d.attack + bonus), clamp(agility / d.magic + bonus)};
}

}  // namespace vorn_client::speed
