#pragma once
// Writes the game's wrapped texture files: ozj (a 24-byte wrapper, then JPEG) and ozt (a 4-byte
// wrapper, then an uncompressed 32-bit TGA, bottom row first).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace testkit {

// `rgba`: width × height pixels, rows top to bottom.
std::vector<std::uint8_t> ozj_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba, int quality = 100);
std::vector<std::uint8_t> ozt_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba);

// A picture of one colour.
std::vector<std::uint8_t> solid_rgba(std::uint32_t width, std::uint32_t height,
                                     std::array<std::uint8_t, 4> color);

}  // namespace testkit
