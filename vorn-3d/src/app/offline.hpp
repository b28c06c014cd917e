#pragma once
// The dressed players (--dress) and drops (--drop) of the offline scenario.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace vorn_3d::app {

// One worn item of a dressed player.
struct Slot {
    bool present = false;
    std::uint8_t category = 0;
    std::uint8_t number = 0;
    std::uint8_t level = 0;
    std::uint8_t excellent = 0;  // 0 or 1
    std::uint8_t set = 0;        // 0 or 1
    friend bool operator==(const Slot&, const Slot&) = default;
};

// `class@x,y,dir=c-n[+level],...`: a player put on the map, fully dressed.
struct Dressed {
    // Slot indices, by what the slot holds.
    enum : std::size_t {
        kRightHand,
        kLeftHand,
        kHelm,
        kArmour,
        kPants,
        kGloves,
        kBoots,
        kWings,
        kCompanion,
    };

    std::array<Slot, 9> slots{};
    std::uint8_t class_ = 0;  // the base class 0..=4 shifted left by 5
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t dir = 0;

    static std::expected<Dressed, std::string> from_str(std::string_view text);
    friend bool operator==(const Dressed&, const Dressed&) = default;
};

// An item as the server sends it: group, index, level, durability, the excellent and set bytes,
// and its seven wire bytes (index; level × 8; durability; excellent; set; group × 16; 0).
// Stands in for the library's item record, which the ground items will use.
struct DropItem {
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    std::uint8_t level = 0;
    std::uint8_t durability = 0;
    std::uint8_t excellent = 0;
    std::uint8_t set = 0;
    std::array<std::uint8_t, 7> bytes{};
    friend bool operator==(const DropItem&, const DropItem&) = default;
};

// `c-n[+level]@x,y` or `gold=amount@x,y`: something lying on a tile as the game starts.
struct Dropped {
    struct Gold {
        std::uint32_t amount = 0;
        friend bool operator==(const Gold&, const Gold&) = default;
    };
    struct Item {
        DropItem item;
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::variant<Gold, Item> what;
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    static std::expected<Dropped, std::string> from_str(std::string_view text);
    friend bool operator==(const Dropped&, const Dropped&) = default;
};

}  // namespace vorn_3d::app
