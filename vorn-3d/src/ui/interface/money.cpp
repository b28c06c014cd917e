/*
 * Caps an amount at 4294967295 and writes its decimal digits with commas between groups of three.
 */
#include "ui/interface/money.hpp"

#include <algorithm>
#include <limits>

namespace vorn_3d::ui::interface {

std::string money_text(std::uint64_t amount) {
    const std::uint64_t capped =
        std::min<std::uint64_t>(amount, std::numeric_limits<std::uint32_t>::max());
    const std::string digits = std::to_string(capped);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 1234567 commas precede i = 1 and i = 4, with 6 and 3 digits left.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace vorn_3d::ui::interface
