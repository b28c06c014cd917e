#pragma once
// The terrain attribute grids: one flag byte per cell of a map's 256 × 256 cells, loaded once
// per map from "Terrain{n}.att" and changed only by replacement, so a holder of an older grid
// keeps seeing it unchanged.

#include <vorn_client/proto/msg/records.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vorn_client::terrain {

inline constexpr std::size_t grid_side = 256;
inline constexpr std::size_t grid_cells = grid_side * grid_side;
// The attribute file: 3 leading bytes, then the cells row by row; anything after is ignored.
inline constexpr std::size_t file_header = 3;

class Grid {
public:
    Grid() = default;
    explicit Grid(std::span<const std::uint8_t, grid_cells> cells);

    std::uint8_t at(std::uint8_t x, std::uint8_t y) const { return cells_[y * grid_side + x]; }
    const std::array<std::uint8_t, grid_cells>& cells() const { return cells_; }

    // A copy with `bits` cleared (or set) in every cell of the rectangles, both corners
    // included, whichever order they are given in.
    std::shared_ptr<const Grid> changed(std::uint8_t bits, bool clear,
                                        std::span<const proto::msg::Rect> rects) const;

    bool operator==(const Grid&) const = default;

private:
    std::array<std::uint8_t, grid_cells> cells_{};
};

using GridHandle = std::shared_ptr<const Grid>;

// Reads attribute file number n from wherever the application keeps its data.
using Reader = std::function<std::optional<std::vector<std::uint8_t>>(std::uint8_t)>;

// The file number n of "Terrain{n}.att" for a map; none for maps without a file.
std::optional<std::uint8_t> terrain_file_number(std::uint8_t map);

// The castle event's maps, 11 to 17: their grids lose bit 0x20 when they are loaded.
constexpr bool castle_map(std::uint8_t map) {
    return map >= 11 && map <= 17;
}

// The fortress event's maps (the Riven Crag), 18 to 23: its falling rings wall off their grid.
constexpr bool fortress_map(std::uint8_t map) {
    return map >= 18 && map <= 23;
}

class Terrain {
public:
    // Reads from the folder (the data folder's `maps`).
    explicit Terrain(std::filesystem::path folder);
    explicit Terrain(Reader reader);

    // The map's grid, loaded on first use. A failure (no file number, a missing, unreadable or
    // short file) is logged once and remembered until the map is forgotten.
    GridHandle get(std::uint8_t map);
    // Applies a server attribute change to the map's grid; ignored for a map without one.
    void change(std::uint8_t map, std::uint8_t bits, bool clear,
                std::span<const proto::msg::Rect> rects);
    // For maps 11 to 23: drops the cache entry, so the next `get` reads the file again.
    void forget(std::uint8_t map);

private:
    GridHandle load(std::uint8_t map) const;

    std::variant<std::filesystem::path, Reader> source_;
    std::unordered_map<std::uint8_t, GridHandle> cache_;  // null: loading failed
};

}  // namespace vorn_client::terrain
