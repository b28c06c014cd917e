#pragma once
// The own character's attack and magic speeds, from its class, agility and what it wears, and
// how long an attack or skill animation ("motion") plays at those speeds. The attack pacing
// waits for a motion to play out before the next step.

#include <vorn_client/items.hpp>

#include <chrono>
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

    // Agility over the class's divisors, plus what its weapons, ring, gloves, speed-excellent
    // gear and pet add, plus 20 while a speed drink works. `inventory` may be null (no
    // inventory known yet): then only the drink counts. Inventory slots read: 0 right hand,
    // 1 left hand, 5 gloves, 8 pet, 9 pendant, 10 and 11 rings.
    static Speeds of(std::uint8_t class_byte, std::uint16_t agility,
                     const items::Inventory* inventory, const ItemSpeeds& item_speeds,
                     bool speed_buff);

    bool operator==(const Speeds&) const = default;
};

// A weapon: an item of group 0..5 other than arrows (4, 7) and bolts (4, 15).
bool is_weapon(const items::Item& item);

// An animation that an attack or skill plays, in frames at a rate per 40 ms tick.
struct Motion {
    bool two_phase = false;  // plays at second_speed after switch_frame
    std::uint8_t switch_frame = 0;
    float second_speed = 0;
    float base_speed = 0;  // frames per tick before any speed bonus
    // What speed adds to the rate each tick: 0 attack × 0.004, 1 magic × 0.002,
    // 2 magic × 0.004, 3 nothing.
    std::uint8_t speed_kind = 0;
    std::uint8_t frames = 0;

    // A plain weapon attack with the weapon in hand (right hand first).
    static Motion swing(const items::Inventory& inventory);
    // The motion of a skill by a character of `class_byte`.
    static Motion skill(std::uint8_t skill, std::uint8_t class_byte, const items::Inventory& inventory);

    // How long the motion plays at these speeds: whole ticks of 40 ms, computed in single
    // precision.
    std::chrono::milliseconds duration(std::uint16_t attack, std::uint16_t magic) const;

    bool operator==(const Motion&) const = default;
};

inline constexpr std::chrono::milliseconds tick{40};

}  // namespace vorn_client::speed
