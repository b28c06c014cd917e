#pragma once
// The library's item value: what an item is on the wire and how it is named in log lines.

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vorn_client::items {

// An item as the server describes it. Only group, index, level and durability are decoded;
// the other options stay in the wire bytes, which go back to the server unchanged whenever
// the item is sent (an item move).
struct Item {
    std::uint8_t group = 0;  // 0..15
    std::uint8_t index = 0;
    std::uint8_t level = 0;  // 0..15
    std::uint8_t durability = 0;
    std::array<std::uint8_t, 7> wire{};

    static Item decode(std::span<const std::uint8_t, 7> wire);

    // The item's code in the tables: group × 512 + index.
    std::uint16_t code() const { return static_cast<std::uint16_t>(group * 512 + index); }

    // The ashen steed (13, 4) and the raven (13, 5), the two pets.
    bool is_steed() const { return group == 13 && index == 4; }
    bool is_raven() const { return group == 13 && index == 5; }

    bool operator==(const Item&) const = default;
};

static_assert(sizeof(Item) == 11);

// "E-0D" for group 14, index 13.
std::string display(const Item& item);

// Item { group: 14, index: 13, level: 3, durability: 30 }
std::string debug_form(const Item& item);

}  // namespace vorn_client::items

template <>
struct fmt::formatter<vorn_client::items::Item> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const vorn_client::items::Item& item, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vorn_client::items::display(item), ctx);
    }
};
