/*
 * Recovers the bytes hidden in a masked line: decode checks the framing, drops the margins and
 * combines each hexadecimal pair with stream_byte, which depends only on the mask and the byte's
 * index.
 */
#include "servers/mask.hpp"

#include "base/value_read.hpp"

#include <vorn_client/text/unicode.hpp>

namespace vorn_3d::mask {

namespace {

// Two characters as one byte in base 16; a plus sign followed by one digit reads as that digit.
std::optional<std::uint8_t> read_pair(char a, char b) {
    const int lo = value_read::digit_value(b, 16);
    if (lo < 0)
        return std::nullopt;
    if (a == '+')
        return static_cast<std::uint8_t>(lo);
    const int hi = value_read::digit_value(a, 16);
    if (hi < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

// Bits pushed out at the top return at the bottom: 0x81 turned by 1 is 0x03.
std::uint8_t rotl(std::uint8_t v, unsigned n) {
    n &= 7;
    if (n == 0)
        return v;
    return static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}

}  // namespace

std::uint8_t stream_byte(const Mask& mask, std::size_t i) {
    // With i 3 and multiplier 100 the start value is 300 & 0xFF, or 44. An empty key leaves it
    // unchanged.
    auto s = static_cast<std::uint8_t>((i * mask.multiplier) & 0xFF);
    for (std::size_t j = 0; j < mask.key.size(); ++j)
        s ^= rotl(mask.key[j], static_cast<unsigned>((i + j) % 8));
    return s;
}

std::optional<std::vector<std::uint8_t>> decode(const Mask& mask, std::string_view text) {
    const std::size_t n = text.size();
    if (n < 16 || n % 2 != 0)
        return std::nullopt;
    // Margins are counted in bytes, so a cut inside a multi-byte character is refused.
    if (!vorn_client::text::is_char_boundary(text, 8) ||
        !vorn_client::text::is_char_boundary(text, n - 8))
        return std::nullopt;
    const std::string_view middle = text.substr(8, n - 16);
    std::vector<std::uint8_t> out;
    out.reserve(middle.size() / 2);
    for (std::size_t p = 0; p < middle.size(); p += 2) {
        const auto byte = read_pair(middle[p], middle[p + 1]);
        if (!byte)
            return std::nullopt;
        // Before the push, out.size() is this byte's index.
        out.push_back(static_cast<std::uint8_t>(*byte ^ stream_byte(mask, out.size())));
    }
    return out;
}

}  // namespace vorn_3d::mask
