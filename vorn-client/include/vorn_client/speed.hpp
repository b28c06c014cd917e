#pragma once
// The own character's attack and magic speeds, from its class, agility and what it wears.

#include <cstdint>
#include <unordered_map>

namespace vorn_client::items {
class Inventory;
}

namespace vorn_client::speed {

// The attack speed each item kind adds; built by the application from its game data.
class ItemSpeeds {
public:
    void set(std::uint8_t group, std::uint8_t index, std::uint8_t speed);
    // The speed of an item kind; 0 when the table has no entry.
    std::uint8_t get(std::uint8_t group, std::uint8_t index) const;
    std::size_t size() const { return speeds_.size(); }

private:
    std::unordered_map<std::uint16_t, std::uint8_t> speeds_;  // key: group << 8 | index
};

struct Speeds {
    std::uint16_t attack = 0;
    std::uint16_t magic = 0;

    // `inventory` may be null (no inventory known yet): then only the drink counts.
    static Speeds of(std::uint8_t class_byte, std::uint16_t agility,
                     const items::Inventory* inventory, const ItemSpeeds& item_speeds,
                     bool speed_buff);

    bool operator==(const Speeds&) const = default;
};

}  // namespace vorn_client::speed
