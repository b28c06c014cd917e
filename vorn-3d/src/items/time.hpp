#pragma once
// The time values the item looks pulse and scroll by.

#include "base/math.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn_3d::items {

// sin(time × rate), taken in double precision from the f32 time.
inline float wave(float time, double rate) {
    return static_cast<float>(std::sin(static_cast<double>(time) * rate));
}

// A time cut toward zero to whole milliseconds, saturated at the i32 range; NaN gives 0.
inline std::int32_t whole_ms(float t) {
    return math::trunc_i32(t);
}

}  // namespace vorn_3d::items
