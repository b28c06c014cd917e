#pragma once
// Small text helpers shared by the settings, state and lookup files: UTF-8 checks, lossy
// decoding, white-space trimming with the Unicode White_Space set, and cutting a text to a
// number of characters for log lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn_3d::utf8_text {

// Is `text` well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)?
bool valid(std::string_view text);

// `bytes` as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

// `text` without leading and trailing white space (Unicode White_Space). Ill-formed bytes are
// never white space.
std::string_view trim(std::string_view text);

// The first `chars` characters of `text` (all of it when shorter); ill-formed bytes count as one
// character each.
std::string_view head(std::string_view text, std::size_t chars);

// Is byte `pos` of `text` the start of a character (or the end of the text)?
bool is_boundary(std::string_view text, std::size_t pos);

}  // namespace vorn_3d::utf8_text
