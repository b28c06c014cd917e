#pragma once
// Small value types that messages and commands share.

#include <vorn_client/items.hpp>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vorn_client::proto::msg {

// A facing direction 0..7. Each names a step on the cell grid: 0 (−1, −1), 1 (0, −1),
// 2 (+1, −1), 3 (+1, 0), 4 (+1, +1), 5 (0, +1), 6 (−1, +1), 7 (−1, 0).
struct Dir {
    std::uint8_t value = 0;

    // The direction of a step whose parts are each −1, 0 or +1; none for (0, 0).
    static std::optional<Dir> of_step(int dx, int dy);
    // The step (dx, dy) of this direction (the value taken AND 7).
    std::pair<int, int> step() const;

    bool operator==(const Dir&) const = default;
};

std::string debug_form(Dir dir);

// A cell on a map.
struct Pos {
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    // The direction toward `other`: straight along an axis when the target is at most
    // two-fifths as far across as along it, else diagonal. None on another map or the same cell.
    std::optional<Dir> dir_to(const Pos& other) const;
    // The heading toward `other` in 256ths of a turn: 0 toward −y, 64 toward +x.
    std::optional<std::uint8_t> angle_to(const Pos& other) const;

    bool operator==(const Pos&) const = default;
};

// Pos { map: 0, x: 130, y: 45 }
std::string debug_form(const Pos& pos);

// The poses a character can take.
enum class Pose : std::uint8_t { Sit, Lean, Heal };

std::string_view debug_name(Pose pose);

// The pose in the low four bits of a player's class byte: 2 Sit, 3 Lean, 4 Heal, else none.
std::optional<Pose> pose_of_class(std::uint8_t class_byte);

// A pose as one byte: its ordinal, 255 for none.
std::uint8_t pose_byte(std::optional<Pose> pose);

// The stats that points can be added to; the ordinal is the byte the request sends.
enum class Stat : std::uint8_t { Strength, Agility, Vitality, Energy, Command };

std::string_view debug_name(Stat stat);

// "str", "agi", "vit", "ene", "cmd"
std::string_view describe(Stat stat);

// The item level of a level code: 0, 3, 5, 7, 9, 11, 12, 13 for codes 0 to 7; 0 for 8 to 15
// (the gear-change message's four-bit codes).
std::uint8_t level_of_code(std::uint8_t code);

// An item kind: group and index.
struct ItemId {
    std::uint8_t group = 0;
    std::uint8_t index = 0;

    bool operator==(const ItemId&) const = default;
};

std::string debug_form(const ItemId& id);

// One worn piece of a character's look.
struct Gear {
    bool excellent = false;
    bool extra = false;
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    std::uint8_t level = 0;

    bool operator==(const Gear&) const = default;
};

inline constexpr std::size_t wear_size = 18;
using Wear = std::array<std::uint8_t, wear_size>;

// The group of the left-hand item (w1, w12 >> 5): the raven (13, 5) when a character of class
// byte 0x80..0x9F shows index 5 of group 5 there.
std::uint8_t left_hand_group(std::uint8_t class_byte, const Wear& wear);

// A character's appearance, decoded from the 18 packed wear bytes.
struct Look {
    bool extra = false;
    std::optional<Gear> right_hand;
    std::optional<Gear> left_hand;
    std::optional<Gear> helm;
    std::optional<Gear> armour;
    std::optional<Gear> pants;
    std::optional<Gear> gloves;
    std::optional<Gear> boots;

    static Look from_wear(std::uint8_t class_byte, const Wear& wear);

    bool operator==(const Look&) const = default;
};

// One character of the account.
struct CharEntry {
    std::string name;
    std::uint16_t level = 0;
    std::optional<Wear> wear;  // absent for a character just created
    std::uint8_t slot = 0;
    std::uint8_t class_ = 0;  // the class byte as received

    bool operator==(const CharEntry&) const = default;
};

std::string debug_form(const CharEntry& entry);

// The answer to a pickup request: money picked up, an item put into a slot, or a refusal.
struct PickupGold {
    std::uint32_t amount = 0;
    bool operator==(const PickupGold&) const = default;
};
struct PickupItem {
    std::uint8_t slot = 0;
    items::Item item;
    bool operator==(const PickupItem&) const = default;
};
struct PickupRefused {
    bool operator==(const PickupRefused&) const = default;
};

using Pickup = std::variant<PickupGold, PickupItem, PickupRefused>;

// Gold { amount: 5 }, Item { slot: 3, item: Item { .. } }, Refused
std::string debug_form(const Pickup& pickup);

}  // namespace vorn_client::proto::msg

template <>
struct fmt::formatter<vorn_client::proto::msg::Stat> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(vorn_client::proto::msg::Stat s, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vorn_client::proto::msg::describe(s), ctx);
    }
};
