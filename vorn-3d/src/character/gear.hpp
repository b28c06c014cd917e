#pragma once
// What a player figure wears and the standing and walking actions that choice implies: `Worn`
// is the look of one worn item, `Gear` the nine worn slots. Pure functions of the gear, the
// place and the item table; main thread only like every actor.

#include "character/table.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace vorn_3d::character::gear {

struct Worn {
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    std::uint8_t level = 0;      // look level 0..15
    std::uint8_t excellent = 0;  // 0 or 1
    std::uint8_t set = 0;        // 0 or 1: the item belongs to an item set

    std::uint16_t code() const { return static_cast<std::uint16_t>(group * 512 + index); }
    bool is(std::uint8_t g, std::uint8_t i) const { return group == g && index == i; }
    friend bool operator==(const Worn&, const Worn&) = default;
};

// The slots of a gear.
enum Slot : std::size_t {
    RIGHT = 0,
    LEFT = 1,
    HELM = 2,
    ARMOUR = 3,
    PANTS = 4,
    GLOVES = 5,
    BOOTS = 6,
    WINGS = 7,
    PET = 8,
};

// Part kinds of the bare body parts.
enum PartKind : std::uint8_t { HELM_PART = 0, ARMOUR_PART, PANTS_PART, GLOVES_PART, BOOTS_PART };

// One body entry of `Gear::parts`: nothing, a bare part of a kind, or a worn item.
struct BarePart {
    std::uint8_t kind = 0;
    friend bool operator==(const BarePart&, const BarePart&) = default;
};
using Part = std::variant<std::monostate, BarePart, Worn>;

// (class byte & 0xE0) == 0x40.
inline bool is_female(std::uint8_t class_byte) {
    return (class_byte & 0xE0) == 0x40;
}
// Bits 5..7 of the class byte, 4 whenever bit 7 is set.
inline std::uint8_t class_index(std::uint8_t class_byte) {
    return (class_byte & 0x80) ? 4 : static_cast<std::uint8_t>(class_byte >> 5);
}

// Whether the item of `code` is two-handed (byte 30 of its record); a record beyond the table
// counts as one-handed.
bool two_handed(const items::ItemTable& table, std::uint16_t code);

// Weapon kinds by code.
bool is_bow(std::uint16_t left_code);
bool is_crossbow(std::uint16_t right_code);

struct Gear {
    std::array<std::optional<Worn>, 9> slots{};

    const std::optional<Worn>& operator[](std::size_t slot) const { return slots[slot]; }
    std::optional<Worn>& operator[](std::size_t slot) { return slots[slot]; }
    friend bool operator==(const Gear&, const Gear&) = default;

    // Decodes the 16 wear bytes of a character-list entry (the pet slot stays absent).
    static Gear from_list_wear(std::uint8_t class_byte, std::span<const std::uint8_t, 16> wear);

    // The standing and walking actions of the player skeleton.
    std::uint32_t stop_action(bool female, bool safe, bool swim, std::uint8_t map,
                              const items::ItemTable& table) const;
    std::uint32_t walk_action(bool female, bool safe, std::uint8_t map, bool run,
                              const items::ItemTable& table) const;

    // The six body entries: 0 the bare head under an open helm, 1..5 helm, armour, pants,
    // gloves and boots (the worn item when it has a model name, else the bare part).
    std::array<Part, 6> parts(std::span<const table::Row> names = table::rows()) const;

    // The worn list of the whole-set check: slots 0..6 in order, the other five absent.
    items::sets::WornGear set_items() const;

    // Helpers the actions share.
    bool holds(std::size_t slot, std::uint8_t g, std::uint8_t i) const {
        return slots[slot] && slots[slot]->is(g, i);
    }
    bool pet_is(std::uint8_t g, std::uint8_t i) const { return holds(PET, g, i); }
    bool riding() const { return pet_is(13, 2) || pet_is(13, 3); }
    bool has_bow() const { return slots[LEFT] && is_bow(slots[LEFT]->code()); }
    bool has_crossbow() const { return slots[RIGHT] && is_crossbow(slots[RIGHT]->code()); }
};

}  // namespace vorn_3d::character::gear
