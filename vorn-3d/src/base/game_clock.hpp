#pragma once
// The game clock counts milliseconds of play in double precision, so a frame's step stays exact
// after days of play: in single precision a 16.7 ms step rounds to 32 ms after about 75 hours
// and to nothing after about 149. The rules take the clock in single precision. A rule that
// repeats takes it reduced by its own period first (`phase`), so what it shows steps exactly
// however long the game has run; a rule that keeps times of its own takes it whole (`narrow`).

#include <cmath>

namespace vorn_3d::game_clock {

// `ms` reduced into [0, period), then narrowed; 0 for a clock or period that is not finite or a
// period that is not above 0.
inline float phase(double ms, double period) {
    if (!std::isfinite(ms) || !std::isfinite(period) || !(period > 0.0))
        return 0.0f;
    double r = std::fmod(ms, period);
    if (r < 0.0)
        r += period;
    const auto f = static_cast<float>(r);
    // Rounding up to the period itself would be the next cycle's start.
    return f < static_cast<float>(period) ? f : 0.0f;
}

// The clock whole, as the rules that keep their own single-precision times take it.
inline float narrow(double ms) {
    return static_cast<float>(ms);
}

}  // namespace vorn_3d::game_clock
