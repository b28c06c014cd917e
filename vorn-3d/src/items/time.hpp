#pragma once
// The time values the item looks pulse and scroll by.

#include "base/game_clock.hpp"
#include "base/math.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn_3d::items {

// sin(time × rate), taken in double precision from the f32 time reduced by a whole period of
// the sine.
inline float wave(game_clock::Time time, double rate) {
    return static_cast<float>(std::sin(static_cast<double>(time.wave) * rate));
}

// A time cut toward zero to whole milliseconds, saturated at the i32 range; NaN gives 0.
inline std::int32_t whole_ms(float t) {
    return math::trunc_i32(t);
}

}  // namespace vorn_3d::items
