/*
 * Works out attack, wizardry and defence values from the stats and worn items. compute first turns
 * the inventory into eight slots, each holding a converted item and its wear factor, then adds
 * item values to class formulas. Nearly everything taken from an item passes through
 * Worn::reduced, so wear cuts each addition before it joins the total. Sums are kept in 32 bits
 * and capped to 16 at the end.
 */
#include "ui/interface/combat_values.hpp"

#include "items/convert.hpp"
#include "items/value.hpp"
#include "ui/interface/codes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace vorn_3d::ui::interface::combat_values {

namespace {

using codes::in;
using codes::one_of;
using vorn_client::items::Item;

constexpr std::uint32_t U16_MAX = 0xFFFF;

std::uint16_t clamp16(std::uint64_t v) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, U16_MAX));
}

// One worn item as the values read it.
struct Worn {
    std::uint32_t code = 0;
    bool usable = false;
    float factor = 0.0f;
    items::convert::Converted conv;

    // An item may list the same option kind more than once; the values add up, and an absent kind
    // gives 0.
    std::uint32_t sum(std::uint8_t kind) const {
        std::uint32_t s = 0;
        for (const auto& [k, v] : conv.options)
            if (k == kind)
                s += v;
        return s;
    }
    // The cap comes before the wear cut, so the 16-bit result of worn cannot wrap.
    std::uint16_t reduced(std::uint32_t v) const { return worn(std::min(v, U16_MAX), factor); }
};

struct Pair {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
};

bool bow_left(std::uint32_t d) {
    return in(d, 2048, 2054) || one_of(d, {2065, 2068, 2069, 2070});
}

// The kind of value a right-hand item adds to wizardry: swords 21..31 by code, others 81.
std::uint8_t wizardry_kind(std::uint32_t d) {
    static constexpr std::array<std::uint8_t, 11> kinds{80, 81, 80, 81, 80, 81, 81, 81, 81, 81, 80};
    return in(d, 21, 31) ? kinds[d - 21] : 81;
}

}  // namespace

float wear_factor(std::uint8_t durability, std::uint32_t max) {
    if (max == 0)
        return 0.0f;
    // The comparisons are strict: 50 of 100 left is a loss of 0.5 and costs nothing, 40 left gives
    // 0.2, and 10 left gives 0.5. Durability above the maximum makes the loss negative and also
    // gives 0.
    const float r = 1.0f - static_cast<float>(durability) / static_cast<float>(max);
    return r > 0.8f ? 0.5f : r > 0.7f ? 0.3f : r > 0.5f ? 0.2f : 0.0f;
}

std::uint16_t worn(std::uint32_t v, float factor) {
    // The share taken away is rounded down, so the rest rounds in the wearer's favour: 25 at
    // factor 0.3 loses 7 and keeps 18.
    const auto cut = std::min<double>(std::floor(static_cast<double>(v) * factor), U16_MAX);
    return static_cast<std::uint16_t>(v - static_cast<std::uint32_t>(cut));
}

Values compute(const items::ItemTable& table, std::uint8_t c, const Stats& stats,
               std::uint16_t level, std::span<const Entry> inventory) {
    std::array<std::optional<Worn>, 8> slots;
    for (const auto& [slot, item] : inventory) {
        // Entries past slot 7 are not worn and are ignored. If two entries name the same slot, the
        // later one replaces the earlier.
        if (slot >= slots.size())
            continue;
        const std::uint32_t d = item.code();
        const std::uint32_t flags = items::value::flags_of(item);
        const auto record = table.record(d);
        const std::uint8_t base = record.size() > 45 ? record[45] : 0;
        Worn w;
        w.code = d;
        w.usable = item.durability != 0;
        w.factor = wear_factor(item.durability, items::value::max_durability(base, d, flags));
        w.conv = items::convert::convert(table, item.group, item.index, flags, level);
        slots[slot] = std::move(w);
    }
    // An item with no durability left counts as absent here and adds nothing, although its code
    // still steers the hand choice below. The pointers refer into `slots`, which must not change
    // from here on.
    const auto usable = [&](std::size_t s) -> const Worn* {
        return slots[s] && slots[s]->usable ? &*slots[s] : nullptr;
    };
    const Worn* right = usable(0);
    const Worn* left = usable(1);
    const Worn* wings = usable(7);
    const std::uint32_t S = stats.strength, A = stats.agility, E = stats.energy;

    // Attack damage.
    const bool holds_bow = (right && in(right->code, 2056, 2062)) || (left && bow_left(left->code));
    Pair base;
    // With a bow in either hand, or a usable right-hand code from 2064 to 2559, agility drives the
    // damage whatever the class. Agility 140 and strength 56 give 20 + 4 = 24 to 7 + 35 = 42.
    if ((right && (holds_bow || in(right->code, 2064, 2559))) || (!right && holds_bow)) {
        base = {A / 7 + S / 14, S / 8 + A / 4};
    } else {
        switch (c) {
            case 1:
                base = {S / 6, S / 4};
                break;
            case 2:
                base = {(S + A) / 7, (S + A) / 4};
                break;
            case 3:
                base = {E / 12 + S / 6, S / 4 + E / 8};
                break;
            case 4:
                base = {E / 14 + S / 7, E / 10 + S / 5};
                break;
            default:
                base = {S / 8, S / 4};
                break;
        }
    }
    if (wings) {
        const std::uint32_t add = wings->reduced(wings->sum(80));
        base.min += add;
        base.max += add;
    }
    // Copied after the wings are added, so both hands' totals start with the stat damage and the
    // wings' bonus.
    Pair right_total = base, left_total = base;
    const auto add_weapon = [](Pair& to, const Worn& w) {
        const std::uint32_t extra = w.sum(80);
        to.min += w.reduced(w.conv.damage_min + extra);
        to.max += w.reduced(w.conv.damage_max + extra);
    };
    // Right-hand codes 2560 to 3071 count towards the left total, and the choice of `attack` below
    // follows the same split. Codes from 3072 on add no damage.
    if (right && right->code < 3072)
        add_weapon(right->code <= 2559 ? right_total : left_total, *right);
    if (left && left->code < 3072)
        add_weapon(left_total, *left);

    // The codes of the items in the hands, usable or not; NONE for an empty hand.
    constexpr std::uint32_t NONE = 0xFFFFFFFF;
    const std::uint32_t right_code = slots[0] ? slots[0]->code : NONE;
    const std::uint32_t left_code = slots[1] ? slots[1]->code : NONE;
    // NONE lies above 3072, so an empty hand rules this out.
    const bool dual = (c == 1 || c == 3) && right_code < 3072 && left_code < 3072;
    Pair attack;
    if (in(right_code, 2056, 2062) || right_code == 2064 || in(right_code, 2066, 2559))
        attack = right_total;
    else if (bow_left(left_code) || right_code == NONE)
        attack = left_total;
    else
        attack = in(right_code, 2560, 3071) ? left_total : right_total;
    // Each total already holds the base, so the base counts in both shares. Totals of 26 and 30
    // give 14 + 16 = 30, each share rounded down on its own.
    if (dual)
        attack = {left_total.min * 55 / 100 + right_total.min * 55 / 100,
                  left_total.max * 55 / 100 + right_total.max * 55 / 100};

    // Wizardry damage.
    Pair wizardry{E / 9, E / 4};
    if (wings) {
        const std::uint32_t add = wings->reduced(wings->sum(81));
        wizardry.min += add;
        wizardry.max += add;
    }
    if (right) {
        const std::uint32_t add = right->reduced(right->sum(wizardry_kind(right->code)));
        wizardry.min += add;
        wizardry.max += add;
    }

    // Defence and defence rate.
    std::uint32_t defence = c == 0   ? A / 4
                            : c == 1 ? A / 3
                            : c == 2 ? A / 10
                            : c == 4 ? A / 7
                                     : A / 5;
    // Slots 1 to 6 cover the left hand and the armour; the right hand and wings add no defence.
    for (std::size_t s = 1; s <= 6; ++s)
        if (const Worn* w = usable(s))
            defence += w->reduced(w->conv.defence + w->sum(83));
    std::uint32_t rate = c == 2 ? A / 4 : c == 4 ? A / 7 : A / 3;
    // The two parts are reduced separately, which changes the rounding: 5 and 5 at factor 0.5 give
    // 3 + 3 = 6, where 10 together would give 5.
    if (left)
        rate += left->reduced(left->conv.rate) + left->reduced(left->sum(82));

    return {clamp16(attack.min),   clamp16(attack.max), clamp16(wizardry.min),
            clamp16(wizardry.max), clamp16(defence),    clamp16(rate)};
}

}  // namespace vorn_3d::ui::interface::combat_values
