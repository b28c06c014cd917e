/*
 * Fixed rules without any state: which items a mix kind takes, the log name of a ring, and the
 * four wall rectangles that belong to a ring level.
 */
#include <vorn_client/chaos.hpp>

#include <algorithm>

namespace vorn_client::chaos {

namespace {

bool is_gear(const items::Item& item) {
    return item.group <= 11;
}
bool has_harmony(const items::Item& item) {
    return item.wire[6] >= 16;
}

}  // namespace

// Kind 1 and the default kinds split gear by harmony: wire byte 6 below 16 goes to kind 1, and
// then only from level 4 up; 16 or more goes to the default kinds.
bool mix_accepts(std::uint8_t mix_kind, const items::Item& item) {
    switch (mix_kind) {
        case kiln_mix:
            return true;
        case 0:
            return item.group == 14 && item.index == 41;
        case 1:
            return is_gear(item) && !has_harmony(item) && item.level >= 4;
        default:
            return is_gear(item) && has_harmony(item);
    }
}

std::string debug_form(const Ring& ring) {
    switch (ring) {
        case Ring::Outer: return "Outer";
        case Ring::Middle: return "Middle";
        case Ring::Inner: return "Inner";
    }
    return "Outer";
}

std::array<proto::msg::Rect, 4> Ring::walls(std::uint8_t level) {
    // Past ring 5 the bands would cross over each other; no caller asks for them.
    const int l = 2 * std::min<int>(level, 5);
    // Up to the cap each level moves the band 2 cells inward: level 0 has its top wall at x
    // 23..44, y 75..76, level 1 at x 25..42, y 77..78.
    auto rect = [](int x1, int y1, int x2, int y2) {
        return proto::msg::Rect{static_cast<std::uint8_t>(x1), static_cast<std::uint8_t>(y1),
                                static_cast<std::uint8_t>(x2), static_cast<std::uint8_t>(y2)};
    };
    return {
        rect(23 + l, 75 + l, 44 - l, 76 + l),
        rect(43 - l, 77 + l, 44 - l, 108 - l),
        rect(23 + l, 107 - l, 42 - l, 108 - l),
        rect(23 + l, 77 + l, 24 + l, 106 - l),
    };
}

}  // namespace vorn_client::chaos
