#pragma once
// The mix check: what the items in the mixing machine's box would make under the recipes of
// one mix kind (the first recipe the box matches, its success rate and price) and, for the
// window's hints, the recipe the box comes closest to with what each of its slots still takes.
// It runs on the client only and never fails.

#include "items/table.hpp"
#include "mix/table.hpp"

#include <vorn_client/items.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::mix::check {

// What the check uses of item conversion (asked with the extra number 0): the option lines
// (a kind letter and a value byte each) and the level figure.
struct ItemFacts {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> options;
    std::uint16_t level_figure = 0;
};

// The item rules the check relies on.
struct ItemRules {
    // Item conversion: the item table, group, index and the options word (level-and-option
    // byte | excellent byte << 8 | set byte << 16).
    std::function<ItemFacts(const items::ItemTable&, std::uint8_t group, std::uint8_t index,
                            std::uint32_t options)>
        convert;
    // The item's full value in gold (not the selling value).
    std::function<std::int32_t(const items::ItemTable&, const vorn_client::items::Item&)> value;
};

// The item tables as the check sees them.
struct Tables {
    const items::ItemTable& items;
    const ItemRules& rules;
};

// An item in the box with its box slot.
struct BoxItem {
    std::uint8_t slot = 0;
    vorn_client::items::Item item;
};

inline constexpr std::uint32_t flag_excellent = 1;
inline constexpr std::uint32_t flag_high_level = 2;
inline constexpr std::uint32_t flag_set = 4;

// The facts of one kind of item in the box, identical items merged.
struct Info {
    std::uint32_t code = 0;
    std::uint32_t level = 0;
    std::uint32_t option = 0;
    std::uint32_t durability = 0;
    std::uint32_t flags = 0;
    std::uint32_t count = 0;
    // Working count of the matching; the hint's arithmetic can take it below zero.
    std::int64_t remaining = 0;
    // Gold value of the merged items, summed wide so that many dear items cannot overflow.
    std::int64_t value = 0;
    bool luck = false;
    bool gear = false;
    bool stackable = false;
    bool low_wings = false;
    bool bonus = false;

    static Info of(const Tables& tables, const vorn_client::items::Item& item, std::int64_t value);
};

// The options word of an item: its level-and-option byte, excellent byte << 8, set byte << 16.
std::uint32_t options_word(const vorn_client::items::Item& item);

std::vector<Info> infos(const Tables& tables, std::span<const BoxItem> box);

// The variables a formula reads.
struct Variables {
    float cap = 0;
    float total = 0;
    float low_wings = 0;
    float excellent = 0;
    float gear = 0;
    float set = 0;
    float first_level = 0;
    float luck = 0;
};

// Evaluates the formula from `pos` up to a closing bracket (left in place) or the end of the
// tokens; `factor` evaluates one factor at `pos`. Both advance `pos`.
float expression(std::span<const Token> tokens, std::size_t& pos, const Variables& vars);
float factor(std::span<const Token> tokens, std::size_t& pos, const Variables& vars);
// The whole formula.
float evaluate(std::span<const Token> tokens, const Variables& vars);

struct Outcome {
    bool matched = false;
    std::size_t matched_index = 0;
    bool shown = false;
    std::size_t shown_index = 0;
    std::array<std::int32_t, 8> hint{};
    std::int32_t rate = 0;
    // Price figure × rate can exceed 32 bits.
    std::int64_t price = 0;
    bool empty = false;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome check(std::span<const Recipe> recipes, const Tables& tables, std::span<const BoxItem> box);

}  // namespace vorn_3d::mix::check
