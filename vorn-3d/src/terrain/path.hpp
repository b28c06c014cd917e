#pragma once
// The path finder: the cells a walk passes through, at most 15, over an attribute grid the
// caller hands in (the world scene's copy of the terrain attributes with 0x02 on occupied
// cells). Scratch grids live between searches; a search clears only what the last one touched.
// Main thread only; `find` is not reentrant.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::path {

using Cell = std::pair<std::uint8_t, std::uint8_t>;

class PathFinder {
public:
    PathFinder();

    // A path from (x1, y1) to (x2, y2), or to the reachable cell nearest the goal, beginning
    // with the start; none when the grid is not 65,536 cells or fewer than two cells result.
    std::optional<std::vector<Cell>> find(std::span<const std::uint16_t> attributes, std::uint8_t x1,
                                          std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);

private:
    enum class Mode { Exact, Nearest };
    std::optional<std::vector<Cell>> search(std::span<const std::uint16_t> attributes, Mode mode,
                                            std::uint16_t limit, std::uint8_t x1, std::uint8_t y1,
                                            std::uint8_t x2, std::uint8_t y2);
    std::optional<std::vector<Cell>> path_to(std::uint32_t x1, std::uint32_t y1, std::uint32_t x,
                                             std::uint32_t y) const;
    void touch(std::size_t index);

    std::optional<std::pair<std::size_t, std::size_t>> dirty_;
    std::vector<std::uint8_t> flags_;  // 0x01 queued, 0x02 closed, 0x04 goal
    std::vector<std::int32_t> cost_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parent_;
};

}  // namespace vorn_3d::path
