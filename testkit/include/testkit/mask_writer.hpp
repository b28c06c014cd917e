#pragma once
// Writes masked address lines the way the publishing side does, for tests of the unmasking.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace testkit {

// 8 margin characters, one lower-case hex pair per byte of `plain` enciphered with the
// keystream of `key` and `multiplier`, 8 more margin characters.
std::string mask_line(std::span<const std::uint8_t> key, std::uint8_t multiplier,
                      std::string_view plain, std::string_view left = "Kv3dMeta",
                      std::string_view right = "EndLine0");

}  // namespace testkit
