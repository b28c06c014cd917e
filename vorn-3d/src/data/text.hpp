#pragma once
// Byte-string helpers shared by the data readers.

#include <vorn_client/text/unicode.hpp>

#include <string>
#include <string_view>

namespace vorn_3d::data {

using vorn_client::text::utf8_lossy;

// ASCII-only lower-casing: bytes 'A'..'Z' gain 0x20, every other byte is kept.
std::string ascii_lower(std::string_view bytes);

}  // namespace vorn_3d::data
