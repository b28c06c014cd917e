#pragma once
// The terrain attribute grids that the program carries, handed to the library's terrain model
// in place of the maps' terrain files. An entry is a 3-byte header (0, 255, 255) and the
// 65,536 cell bytes of a 256 × 256 grid (65,539 bytes; terrain 45's entry is one byte longer).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorn_3d {

inline constexpr std::size_t built_in_terrain_header = 3;
inline constexpr std::size_t built_in_terrain_cells = 256 * 256;

// Whether terrain `number` is one of the 31 maps the program carries a grid for: 1 to 6,
// 8 to 12, 19, 25, 31 to 42, 45, 52 to 54, 72 and 73.
bool carries_terrain(std::uint8_t number);

// The entry of terrain `number` (1 to 73), or none for numbers outside that range, without an
// entry, or whose grid data is not in this build. The bytes live for the whole program.
std::optional<std::span<const std::uint8_t>> built_in_terrain(std::uint8_t number);

}  // namespace vorn_3d
