/*
 * Builds a masked text line as hex digits between two fixed pieces of text.
 */
#include "testkit/mask_writer.hpp"

#include <fmt/format.h>

namespace testkit {

std::string mask_line(std::span<const std::uint8_t> key, std::uint8_t multiplier,
                      std::string_view plain, std::string_view left, std::string_view right) {
    std::string out(left);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The mask depends on the position as well as the key, so equal characters can give
        // different digits.
        unsigned s = (static_cast<unsigned>(i) * multiplier) & 0xFFu;
        for (std::size_t j = 0; j < key.size(); ++j) {
            const unsigned r = (i + j) % 8;
            const unsigned k = key[j];
            // Rotates the key byte left by r: 0x81 by 1 gives 0x03. The outer % 8 turns a shift by
            // 8 into 0 when r is 0.
            s ^= ((k << r) | (k >> ((8 - r) % 8))) & 0xFFu;
        }
        out += fmt::format("{:02x}", static_cast<unsigned char>(plain[i]) ^ s);
    }
    return out + std::string(right);
}

}  // namespace testkit
