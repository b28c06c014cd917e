#include "terrain/built_in_terrain.hpp"

#include <array>
#include <vector>

namespace vorn_3d {

namespace {

constexpr std::size_t table_size = 73;

// The grid data by terrain number, without the header. Terrain 33 shares terrain 10's grid.
// The maps' attribute data is game data that no build of this repository ships: every entry
// is empty until it is supplied here, and an empty entry gives none.
std::span<const std::uint8_t> carried_cells(std::uint8_t number) {
    (void)number;
    return {};
}

std::size_t expected_cells(std::uint8_t number) {
    return number == 45 ? built_in_terrain_cells + 1 : built_in_terrain_cells;
}

struct Entries {
    std::array<std::vector<std::uint8_t>, table_size> bytes;

    Entries() {
        for (std::size_t i = 0; i < table_size; ++i) {
            const auto number = static_cast<std::uint8_t>(i + 1);
            if (!carries_terrain(number))
                continue;
            const std::uint8_t source = number == 33 ? 10 : number;
            const auto cells = carried_cells(source);
            // A grid of the wrong length is left out rather than handed on cut or padded.
            if (cells.size() != expected_cells(source))
                continue;
            std::vector<std::uint8_t>& entry = bytes[i];
            entry.reserve(built_in_terrain_header + cells.size());
            entry.insert(entry.end(), {0, 255, 255});
            entry.insert(entry.end(), cells.begin(), cells.end());
        }
    }
};

}  // namespace

bool carries_terrain(std::uint8_t n) {
    return (n >= 1 && n <= 6) || (n >= 8 && n <= 12) || n == 19 || n == 25 ||
           (n >= 31 && n <= 42) || n == 45 || (n >= 52 && n <= 54) || n == 72 || n == 73;
}

std::optional<std::span<const std::uint8_t>> built_in_terrain(std::uint8_t number) {
    if (number < 1 || number > table_size)
        return std::nullopt;
    static const Entries entries;
    const auto& entry = entries.bytes[number - 1];
    if (entry.empty())
        return std::nullopt;
    return std::span<const std::uint8_t>(entry);
}

}  // namespace vorn_3d
