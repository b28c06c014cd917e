/*
 * Finds a walking path on a 256 × 256 attribute grid with a best-first search in the style of A*.
 * `find` first searches for the exact goal, then for the nearest cell it can reach, and trims the
 * result. Both searches share the flag, cost and parent grids kept in the object, so one
 * PathFinder must not run two searches at once. `path_to` turns the parent links into a list of
 * cells.
 */
#include "terrain/path.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <queue>
#include <tuple>

namespace vorn_3d::path {

namespace {

constexpr std::size_t CELLS = 256 * 256;
// QUEUED is set when a cell enters the queue and stays set, so no cell enters twice. CLOSED means
// its cost and parent are final.
constexpr std::uint8_t QUEUED = 0x01, CLOSED = 0x02, GOAL = 0x04;
constexpr std::int32_t INFINITE = 1950000000;
constexpr std::size_t LONGEST_RECONSTRUCTION = 500;
constexpr std::size_t LONGEST_PATH = 15;

struct Step {
    int dx, dy;
};
constexpr std::array<Step, 8> NEIGHBOURS{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// About three quarters of the real cost of 5 per straight and 7 per diagonal step, rounded up.
// Offsets 3 and 1 give 21 + 30 = 51, so 13. A diagonal neighbour is rated like a straight one: 4,
// not 6.
std::int32_t estimate(int x, int y, int gx, int gy) {
    int dx = std::abs(x - gx), dy = std::abs(y - gy);
    if (dx == 1 && dy == 1)
        dy = 0;
    const int h = 21 * std::min(dx, dy) + 15 * std::abs(dx - dy);
    return (h + 3) / 4;
}

// (priority, sequence, cell index), smallest first.
using Entry = std::tuple<std::int64_t, std::uint32_t, std::size_t>;

}  // namespace

PathFinder::PathFinder() : flags_(CELLS, 0), cost_(CELLS, 0), parent_(CELLS, {0, 0}) {}

// Must be called for each cell whose flags are set; the next search clears only the range recorded
// here.
void PathFinder::touch(std::size_t index) {
    if (!dirty_)
        dirty_ = {index, index};
    else
        dirty_ = {std::min(dirty_->first, index), std::max(dirty_->second, index)};
}

// Returns 2 to 15 cells, start included. Equal start and goal give a single cell and therefore
// nullopt.
std::optional<std::vector<Cell>> PathFinder::find(std::span<const std::uint16_t> attributes,
                                                  std::uint8_t x1, std::uint8_t y1, std::uint8_t x2,
                                                  std::uint8_t y2) {
    if (attributes.size() != CELLS)
        return std::nullopt;
    auto found = search(attributes, Mode::Exact, 2, x1, y1, x2, y2);
    if (!found) {
        const std::uint16_t s = attributes[std::size_t{y1} * 256 + x1];
        const std::uint16_t g = attributes[std::size_t{y2} * 256 + x2];
        // If either end has bit 0x01, the limit rises to 4, unless the goal also has 0x02, which
        // brings it back to 2.
        const std::uint16_t limit = ((s | g) & 0x01) ? static_cast<std::uint16_t>(4 - (g & 0x02)) : 2;
        found = search(attributes, Mode::Nearest, limit, x1, y1, x2, y2);
    }
    if (!found)
        return std::nullopt;
    // Cuts the far end, so a long path stops short of its goal.
    if (found->size() >= LONGEST_PATH)
        found->resize(LONGEST_PATH);
    if (found->size() < 2)
        return std::nullopt;
    return found;
}

std::optional<std::vector<Cell>> PathFinder::search(std::span<const std::uint16_t> attributes, Mode mode,
                                                    std::uint16_t limit, std::uint8_t x1, std::uint8_t y1,
                                                    std::uint8_t x2, std::uint8_t y2) {
    // Costs and parents need no clearing: they are read only for cells closed in the current
    // search.
    if (dirty_)
        std::fill(flags_.begin() + static_cast<std::ptrdiff_t>(dirty_->first),
                  flags_.begin() + static_cast<std::ptrdiff_t>(dirty_->second) + 1, std::uint8_t{0});
    dirty_.reset();
    if (x1 == 0 || y1 == 0)
        return std::nullopt;

    const std::size_t goal = std::size_t{y2} * 256 + x2;
    if (mode == Mode::Exact && !(attributes[goal] < limit || (attributes[goal] & 0x20)))
        return std::nullopt;
    flags_[goal] = GOAL;
    touch(goal);

    const std::size_t start = std::size_t{y1} * 256 + x1;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    // The sequence number settles equal priorities in favour of the cell queued first.
    open.emplace(0, 0u, start);
    std::uint32_t sequence = 1;
    flags_[start] |= QUEUED;
    touch(start);

    int budget = mode == Mode::Exact ? 500 : 50;
    std::int32_t best_estimate = INFINITE;
    std::pair<int, int> best{x1, y1};
    bool first = true;
    while (!open.empty()) {
        const std::size_t i = std::get<2>(open.top());
        open.pop();
        const int x = static_cast<int>(i % 256), y = static_cast<int>(i / 256);

        // The cost is worked out only now, from the cheapest closed neighbour. The cell that
        // queued this one is closed already, so all but the start find a finite cost.
        cost_[i] = first ? 0 : INFINITE;
        first = false;
        for (const Step s : NEIGHBOURS) {
            const int nx = x + s.dx, ny = y + s.dy;
            if (nx < 0 || nx > 255 || ny < 0 || ny > 255)
                continue;
            const std::size_t n = static_cast<std::size_t>(ny) * 256 + static_cast<std::size_t>(nx);
            if (!(flags_[n] & CLOSED))
                continue;
            const std::int64_t c = std::int64_t{cost_[n]} + (s.dx != 0 && s.dy != 0 ? 7 : 5);
            if (c < cost_[i]) {
                cost_[i] = static_cast<std::int32_t>(c);
                parent_[i] = {static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny)};
            }
        }

        const bool reached = flags_[i] & GOAL;
        flags_[i] |= CLOSED;
        if (reached)
            return path_to(x1, y1, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));

        for (const Step s : NEIGHBOURS) {
            const int nx = x + s.dx, ny = y + s.dy;
            if (nx < 0 || nx > 255 || ny < 0 || ny > 255)
                continue;
            const std::size_t n = static_cast<std::size_t>(ny) * 256 + static_cast<std::size_t>(nx);
            if (flags_[n] & QUEUED)
                continue;
            // The mask ignores bits 0x20, 0x40 and 0x80: with limit 2, 0x21 counts as 1 and
            // passes, while 0x04 blocks.
            if ((attributes[n] & 0xFF1F) >= limit)
                continue;
            // Uses the cost of the current cell without the step itself, which is added when n is
            // popped.
            open.emplace(std::int64_t{cost_[i]} + estimate(nx, ny, x2, y2), sequence++, n);
            flags_[n] |= QUEUED;
            touch(n);
            parent_[n] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        }

        if (mode == Mode::Nearest) {
            const std::int32_t e = estimate(x, y, x2, y2);
            // The strict comparison keeps the earliest of equally near cells.
            if (e < best_estimate) {
                best_estimate = e;
                best = {x, y};
            }
        }
        // Counts expanded cells. When it runs out, an exact search fails and a nearest search
        // settles for `best`.
        if (--budget <= 0)
            break;
    }
    if (mode == Mode::Exact)
        return std::nullopt;
    return path_to(x1, y1, static_cast<std::uint32_t>(best.first), static_cast<std::uint32_t>(best.second));
}

// Follows parents from the target back to the start, then reverses the list. The length cap also
// ends the walk if the links never lead to the start.
std::optional<std::vector<Cell>> PathFinder::path_to(std::uint32_t x1, std::uint32_t y1, std::uint32_t x,
                                                     std::uint32_t y) const {
    std::vector<Cell> cells{{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)}};
    while (x != x1 || y != y1) {
        std::tie(x, y) = parent_[std::size_t{y} * 256 + x];
        if (cells.size() >= LONGEST_RECONSTRUCTION)
            return std::nullopt;
        cells.emplace_back(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
    }
    std::reverse(cells.begin(), cells.end());
    return cells;
}

}  // namespace vorn_3d::path
