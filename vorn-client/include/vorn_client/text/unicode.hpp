#pragma once
// Unicode character classes and the UTF-8 / UTF-16 conversions the text codecs share.
//
// Texts inside the library are UTF-8 `std::string`s. Bytes from the network or from files may
// be anything, so every decoder here is lossy: a malformed sequence becomes U+FFFD.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn_client::text {

inline constexpr char32_t replacement_character = 0xFFFD;

// The Unicode White_Space property: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// The control characters (general category Cc): U+0000..U+001F and U+007F..U+009F.
bool is_control(char32_t c);

// Whether any character of `text` is a control or white-space character. Malformed bytes count
// as neither.
bool has_control_or_white_space(std::string_view text);

// One step of UTF-8 decoding.
struct Utf8Step {
    char32_t code_point;  // U+FFFD when `valid` is false
    std::size_t length;   // bytes taken, at least 1
    bool valid;
};

// Decodes the sequence starting at `text[at]` (at < text.size()). A malformed sequence takes
// its maximal valid prefix (at least one byte), as the WHATWG UTF-8 decoder does.
Utf8Step utf8_step(std::string_view text, std::size_t at);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t code_point);

// Lossy UTF-8: malformed sequences become U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
std::string utf8_lossy(std::string_view bytes);

// The first `chars` characters of `text` (all of it when shorter), for log lines; a malformed
// sequence counts as one character.
std::string_view utf8_head(std::string_view text, std::size_t chars);

// Whether byte `pos` of `text` starts a character (or is the end of the text).
bool is_char_boundary(std::string_view text, std::size_t pos);

// Lossy UTF-16: unpaired surrogates and a trailing odd byte become U+FFFD.
std::string utf16_lossy(std::span<const std::uint8_t> bytes, bool big_endian);

// `text` without Unicode white space at either end. Malformed bytes count as text.
std::string_view trim_white_space(std::string_view text);

}  // namespace vorn_client::text
