#pragma once
// The reading rules shared by every structured option value: trimming, splitting at a character
// and strict readers of numbers. A reader takes one piece of text exactly as it stands (no
// trimming of its own) and answers the value, or nothing / a short reason when the piece is not
// one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <vorn_client/text/unicode.hpp>

namespace vorn_3d::value_read {

// The Unicode White_Space property, and trimming by it (malformed bytes are never white space).
using vorn_client::text::is_white_space;
inline std::string_view trim(std::string_view text) { return vorn_client::text::trim_white_space(text); }

// Cuts at the first (last) occurrence of `at`: the pieces left and right of it, or nothing when
// `at` does not occur.
std::optional<std::pair<std::string_view, std::string_view>> split_first(std::string_view text,
                                                                         char at);
std::optional<std::pair<std::string_view, std::string_view>> split_last(std::string_view text,
                                                                        char at);

// The first N pieces of the text split at every `at` (the last of them stops at the next `at`
// or the end; later pieces are dropped), or nothing when there are fewer than N.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> first_pieces(std::string_view text, char at) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto pos = text.find(at);
        if (pos == std::string_view::npos) {
            if (i + 1 < N)
                return std::nullopt;
            out[i] = text;
        } else {
            out[i] = text.substr(0, pos);
            text.remove_prefix(pos + 1);
        }
    }
    return out;
}

// The value of one digit of `base` (up to 36, either letter case), or -1 when `c` is none.
int digit_value(char c, unsigned base);

// An optional `+` and one or more digits of `base` (10 or 16, either letter case), within
// 0..=max. Nothing else is accepted: no sign `-`, no white space, no prefix.
std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max,
                                           unsigned base = 10);

std::optional<std::uint8_t> read_u8(std::string_view text);
std::optional<std::uint16_t> read_u16(std::string_view text);
std::optional<std::uint32_t> read_u32(std::string_view text);
// An optional `+` or `-` and one or more decimal digits, within -128..=127.
std::optional<std::int8_t> read_i8(std::string_view text);

// An optional `+` or `-` and one or more decimal digits, as a 64-bit number; a reason when the
// text is not one or does not fit.
std::expected<std::int64_t, std::string> read_i64(std::string_view text);

// A decimal floating-point literal: an optional sign, then digits with an optional point (at
// least one digit in all) and an optional exponent (`e` or `E`, an optional sign, digits), or
// one of the words inf, infinity and nan in any letter case. A value beyond the float's range
// reads as an infinity, one below its smallest step as a zero. The error is the reason.
std::expected<float, std::string> read_f32(std::string_view text);

// True when the texts are equal but for the letter case of ASCII letters.
bool ascii_iequal(std::string_view a, std::string_view b);

using vorn_client::text::is_utf8;

}  // namespace vorn_3d::value_read
