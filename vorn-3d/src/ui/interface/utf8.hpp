#pragma once
// Stepping through UTF-8 texts by character, the way the interface counts columns: a lead byte
// with the continuation bytes after it is one character; a stray byte is one of its own.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn_3d::ui::interface::utf8 {

// The byte length of the character that starts at `i` (at least 1 while i < text.size()).
inline std::size_t char_len(std::string_view text, std::size_t i) {
    std::size_t n = 1;
    if (static_cast<unsigned char>(text[i]) >= 0x80)
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
    return n;
}

// The columns of the character that starts at `i`: 1 below 128, else 2.
inline std::size_t char_columns(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
}

// The code point of the character of `n` bytes at `i`; a malformed one gives its lead byte.
inline std::uint32_t code_of(std::string_view text, std::size_t i, std::size_t n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (n == 1)
        return b;
    const std::uint32_t lead_bits = n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
    std::uint32_t c = b & lead_bits;
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

}  // namespace vorn_3d::ui::interface::utf8
