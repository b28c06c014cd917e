#pragma once
// The scrambling of the terrain folder's data files. Attribute files take two passes, the keyed
// running-byte pass and then a 3-byte repeating mask; tile mappings and the map object lists
// take the keyed pass alone. The values are the program's own (built in, replaceable from the
// [terrain] table of keys.toml); never log them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::terrain {

struct Scramble {
    std::array<std::uint8_t, 16> table{};  // keyed pass: XORed by position modulo 16
    std::uint8_t start = 0;                // the running byte before the first stored byte
    std::array<std::uint8_t, 3> mask{};    // mask pass: XORed by position modulo 3

    friend bool operator==(const Scramble&, const Scramble&) = default;
};

// The built-in values.
Scramble default_scramble();

// Keyed pass: plain[k] = (stored[k] XOR table[k mod 16]) − running, where the running byte is
// `start` before byte 0 and the stored byte k − 1 afterwards.
std::vector<std::uint8_t> unscramble_keyed(std::span<const std::uint8_t> stored, const Scramble& s);
// Mask pass, in place: bytes[k] XOR mask[k mod 3].
void unmask(std::span<std::uint8_t> bytes, const Scramble& s);

}  // namespace vorn_3d::terrain
