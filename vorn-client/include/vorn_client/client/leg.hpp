#pragma once
// One leg of a walk as it was sent, and where the character is along it at a given moment.

#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/clock.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn_client::client::leg {

using proto::msg::Dir;
using Ms = std::chrono::milliseconds;

// A cell of the current map.
struct Cell {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool operator==(const Cell&) const = default;
};

// The cell one step away, or none when the step would leave the map (x or y outside 0..=255).
std::optional<Cell> step(Cell from, Dir dir);

// A straight step takes `step_ms`, a diagonal one step_ms × 14 / 10 (rounded down); the time
// saturates instead of overflowing.
Ms step_time(Dir dir, std::uint64_t step_ms);

// Time arithmetic of the pacing, which never leaves the clock's range.
// A number of milliseconds as a duration; the longest duration when it does not fit.
runtime::Duration ms_duration(std::uint64_t ms);
// The same for a number of seconds.
runtime::Duration seconds_duration(std::uint64_t s);
// `at` + `d` (d ≥ 0); the clock's last instant when that does not fit.
runtime::Instant saturating_add(runtime::Instant at, runtime::Duration d);
// `at` − `d` (d ≥ 0); none when that does not fit.
std::optional<runtime::Instant> checked_sub(runtime::Instant at, runtime::Duration d);
// How long after `at` the clock's range ends.
runtime::Duration room_after(runtime::Instant at);

// Where a leg is under way: the cell walked towards, the step's direction and how long ago
// the step began.
struct UnderWay {
    Cell cell;
    Dir dir;
    runtime::Duration elapsed{};
    bool operator==(const UnderWay&) const = default;
};

struct Leg {
    std::vector<Dir> steps;
    runtime::Instant start{};  // when the leg counts as begun
    std::uint64_t step_ms = 0;
    std::uint8_t from_x = 0;
    std::uint8_t from_y = 0;

    // The sum of the step times.
    Ms duration() const;
    // The step in progress at `now`: none before the start, after the last step, or at a step
    // that would leave the map.
    std::optional<UnderWay> under_way(runtime::Instant now) const;
    // Whether (x, y) is the from cell or a cell the steps reach.
    bool passes(std::uint8_t x, std::uint8_t y) const;
    // The from cell before the start; afterwards the cell after the last step.
    Cell end_cell(runtime::Instant now) const;

    bool operator==(const Leg&) const = default;
};

}  // namespace vorn_client::client::leg
