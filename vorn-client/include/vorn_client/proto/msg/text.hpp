#pragma once
// Text on the wire: names and texts are GBK; received texts may also carry a byte-order mark.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::proto::msg {

// The GBK bytes of a text, or nothing when any character has no GBK form.
std::optional<std::vector<std::uint8_t>> encode_text(std::string_view text);

// A received text or name field: it ends at the first zero byte; a byte-order mark chooses
// UTF-8 or UTF-16, else it is GBK; malformed sequences become U+FFFD; white space at both ends
// is removed.
std::string decode_text(std::span<const std::uint8_t> field);

inline constexpr std::size_t name_field_size = 10;
using NameField = std::array<std::uint8_t, name_field_size>;

// The 10-byte name field: GBK with numeric character references for characters GBK cannot
// encode, cut to 10 bytes, zero-padded (no terminator when it fills all 10).
NameField name_field(std::string_view name);

}  // namespace vorn_client::proto::msg
