/*
 * Picks the bag items that serve a quick slot: matching asks family_of for the codes to accept and
 * level_bound whether the level counts, then walks the codes downwards.
 */
#include "ui/interface/potions.hpp"

#include <algorithm>
#include <array>

namespace vorn_3d::ui::interface::potions {

namespace {

constexpr std::uint16_t code_of(unsigned group, unsigned index) {
    return static_cast<std::uint16_t>(group * 512 + index);
}

}  // namespace

std::pair<std::uint16_t, std::uint16_t> family_of(std::uint16_t code) {
    // Both ends belong to the family: 7168 to 7171 are group 14, indexes 0 to 3.
    static constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 4> families{
        {{7168, 7171}, {7172, 7174}, {7203, 7205}, {7206, 7208}}};
    for (const auto& f : families)
        if (code >= f.first && code <= f.second)
            return f;
    return {code, code};
}

bool level_bound(std::uint16_t code) {
    return code == code_of(14, 7) || code == code_of(14, 10) || code == code_of(14, 20) ||
           code == code_of(14, 70) || code == code_of(14, 71) ||
           (code >= code_of(14, 78) && code <= code_of(14, 82));
}

std::vector<grid::Record> matching(std::span<const grid::Record> items, std::uint16_t code,
                                   std::uint8_t level) {
    std::vector<grid::Record> out;
    const auto [low, high] = family_of(code);
    // The 32-bit counter lets high be 65535 without wrapping, and testing before the decrement
    // ends the loop even when low is 0.
    for (std::uint32_t n = high + 1u; n-- > low;) {
        const auto first = out.size();
        for (const grid::Record& r : items)
            if (r.slot >= 12 && r.item.code() == n &&
                (!level_bound(static_cast<std::uint16_t>(n)) || r.item.level == level))
                out.push_back(r);
        // Sorts just the records added for this code, highest slot first, so the order by code
        // stays intact.
        std::stable_sort(
            out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const grid::Record& a, const grid::Record& b) { return a.slot > b.slot; });
    }
    return out;
}

}  // namespace vorn_3d::ui::interface::potions
