#pragma once
// Byte-string helpers shared by the data readers.

#include <string>
#include <string_view>

namespace vorn_3d::data {

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// ASCII-only lower-casing: bytes 'A'..'Z' gain 0x20, every other byte is kept.
std::string ascii_lower(std::string_view bytes);

}  // namespace vorn_3d::data
