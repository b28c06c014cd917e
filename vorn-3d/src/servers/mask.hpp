#pragma once
// The mask of the published address files: a line of 8 margin characters, hexadecimal pairs and
// 8 more margin characters; each pair is one byte enciphered with a keystream made from the key
// and the multiplier.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_3d::mask {

struct Mask {
    std::vector<std::uint8_t> key;
    std::uint8_t multiplier = 0;
};

// The keystream byte for result byte `i`: low 8 bits of i * multiplier, exclusive-or every key
// byte k(j) rotated left by (i + j) mod 8.
std::uint8_t stream_byte(const Mask& mask, std::size_t i);

// The unmasked bytes of `text`, or none when its framing or one of its pairs is bad.
std::optional<std::vector<std::uint8_t>> decode(const Mask& mask, std::string_view text);

}  // namespace vorn_3d::mask
