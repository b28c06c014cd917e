/*
 * Works out where a walk along a list of steps is at a given time, with clock arithmetic that
 * clamps at its limits instead of overflowing. The Leg methods replay the steps from the start
 * cell through step and step_time, so position and timing follow the same rules.
 */
#include <vorn_client/client/leg.hpp>

#include <limits>

namespace vorn_client::client::leg {

namespace {

// The longest step time that still fits the clock's duration type.
constexpr std::uint64_t max_ms =
    static_cast<std::uint64_t>(std::chrono::duration_cast<Ms>(runtime::Duration::max()).count());

// Expects `a` between 0 and max_ms; comparing with the remaining room avoids forming a sum that
// overflows.
Ms saturating_add(Ms a, Ms b) {
    const auto room = static_cast<std::int64_t>(max_ms) - a.count();
    return b.count() >= room ? Ms(static_cast<std::int64_t>(max_ms)) : a + b;
}

}  // namespace

runtime::Duration ms_duration(std::uint64_t ms) {
    return ms >= max_ms ? runtime::Duration::max()
                        : runtime::Duration(Ms(static_cast<std::int64_t>(ms)));
}

runtime::Duration seconds_duration(std::uint64_t s) {
    constexpr auto max_s = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(runtime::Duration::max()).count());
    return s >= max_s ? runtime::Duration::max()
                      : runtime::Duration(std::chrono::seconds(static_cast<std::int64_t>(s)));
}

// A time before the epoch returns the maximum, because subtracting a negative value from it would
// overflow.
runtime::Duration room_after(runtime::Instant at) {
    const auto since = at.time_since_epoch();
    if (since.count() < 0)
        return runtime::Duration::max();
    return runtime::Duration::max() - since;
}

// A zero or negative duration leaves the time unchanged.
runtime::Instant saturating_add(runtime::Instant at, runtime::Duration d) {
    if (d.count() <= 0)
        return at;
    return d >= room_after(at) ? runtime::Instant::max() : at + d;
}

std::optional<runtime::Instant> checked_sub(runtime::Instant at, runtime::Duration d) {
    const auto since = at.time_since_epoch();
    // Only times before the epoch can underflow. If `since` is 5 ticks above the minimum, d = 5
    // passes and d = 6 gives none.
    if (since.count() < 0 && d > since - runtime::Duration::min())
        return std::nullopt;
    return at - d;
}

std::optional<Cell> step(Cell from, Dir dir) {
    const auto [dx, dy] = dir.step();
    // Widened to int so that 255 + 1 is seen as 256 and rejected, not wrapped to 0.
    const int x = int(from.x) + dx;
    const int y = int(from.y) + dy;
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return std::nullopt;
    return Cell{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}

Ms step_time(Dir dir, std::uint64_t step_ms) {
    const bool straight = (dir.value & 1) != 0;
    std::uint64_t ms;
    if (straight) {
        ms = step_ms;
    } else {
        // Even directions take 1.4 times as long: 400 ms becomes 560. The limit is tested before
        // multiplying, which could overflow.
        ms = step_ms > max_ms / 14 ? max_ms : step_ms * 14 / 10;
    }
    return Ms(static_cast<std::int64_t>(ms > max_ms ? max_ms : ms));
}

Ms Leg::duration() const {
    Ms total{0};
    for (Dir d : steps)
        total = saturating_add(total, step_time(d, step_ms));
    return total;
}

// Returns the cell being entered and the time spent on that step. With two 400 ms steps, 500 ms in
// gives the second cell and 100 ms. None means not started, finished or off the grid.
std::optional<UnderWay> Leg::under_way(runtime::Instant now) const {
    if (now < start)
        return std::nullopt;
    runtime::Duration elapsed = now - start;
    Cell at{from_x, from_y};
    for (Dir d : steps) {
        auto next = step(at, d);
        if (!next)
            return std::nullopt;
        at = *next;
        const runtime::Duration t = step_time(d, step_ms);
        if (elapsed < t)
            return UnderWay{at, d, elapsed};
        elapsed -= t;
    }
    return std::nullopt;
}

bool Leg::passes(std::uint8_t x, std::uint8_t y) const {
    Cell at{from_x, from_y};
    const Cell want{x, y};
    if (at == want)
        return true;
    for (Dir d : steps) {
        auto next = step(at, d);
        if (!next)
            return false;
        at = *next;
        if (at == want)
            return true;
    }
    return false;
}

// Once started, this is the destination even while walking; a step off the grid ends it at the
// last valid cell.
Cell Leg::end_cell(runtime::Instant now) const {
    Cell at{from_x, from_y};
    if (now < start)
        return at;
    for (Dir d : steps) {
        auto next = step(at, d);
        if (!next)
            break;
        at = *next;
    }
    return at;
}

}  // namespace vorn_client::client::leg
