#pragma once
// The game clock counts milliseconds of play in double precision, so a frame's step stays exact
// after days of play: in single precision a 16.7 ms step rounds to 32 ms after about 75 hours
// and to nothing after about 149. The rules take the clock in single precision. A rule that
// repeats takes it reduced by its own period first (`phase`), so what it shows steps exactly
// however long the game has run; a rule that keeps times of its own takes it whole (`narrow`).
//
// The world's rules take a `Time`: the clock less an origin the world moves on by whole
// `WORLD_PERIOD_MS` (so its time stamps stay small and every rule repeating over whole
// milliseconds goes on as if the clock were whole), and the clock reduced by `WAVE_PERIOD_MS`
// for the sines. Below both periods both are the clock itself.

#include <cmath>
#include <numbers>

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

// A whole period of every world rule that repeats over whole milliseconds (cycles of 500, 900,
// 1000, 1024, 1440, 1800, 2000, 3600, 4000, 5000, 10000, 18000, 20000, 40000, 50000 and 720000
// ms): 2^10 × 3^2 × 5^5 ms, 8 hours. Within it the clock's single-precision step is at most 2 ms.
inline constexpr double WORLD_PERIOD_MS = 28'800'000.0;

// A whole period of every sine the world takes of the clock: each rate is a whole multiple of
// 1e-4 per millisecond, so 2π × 10^4 ms is one; 33 of them (34.6 minutes) keep the clocks of a
// short game untouched.
inline constexpr double WAVE_PERIOD_MS = 33.0 * 2.0 * std::numbers::pi * 1e4;

// The world clock of one frame. `ms` is the clock since the world's origin, for the rules that
// keep time stamps and the ones repeating over whole milliseconds; `wave` is the clock reduced
// by `WAVE_PERIOD_MS`, for the sines. A plain number stands for both (a clock below both
// periods), and the time reads as its milliseconds.
struct Time {
    float ms = 0.0f;
    float wave = 0.0f;

    constexpr Time() = default;
    constexpr Time(float clock) : ms(clock), wave(clock) {}
    constexpr Time(float ms, float wave) : ms(ms), wave(wave) {}
    constexpr operator float() const { return ms; }
};

// The world's origin for the clock `ms`: the last whole `WORLD_PERIOD_MS` at or below it (0 for a
// clock that is not finite or below 0).
inline double world_origin(double ms) {
    if (!std::isfinite(ms) || !(ms > 0.0))
        return 0.0;
    return std::floor(ms / WORLD_PERIOD_MS) * WORLD_PERIOD_MS;
}

// The world clock `ms` from the origin `origin`.
inline Time world_time(double ms, double origin) {
    return {narrow(ms - origin), phase(ms, WAVE_PERIOD_MS)};
}

}  // namespace vorn_3d::game_clock
