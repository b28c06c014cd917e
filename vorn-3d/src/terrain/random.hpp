#pragma once
// The game's random generator: a u32 state owned by the scene and handed to whatever draws.

#include <cstdint>

namespace vorn_3d::terrain {

// One draw: state = state × 214013 + 2531011 (mod 2^32), yielding (state >> 16) & 0x7FFF.
inline std::uint32_t next_random(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}

}  // namespace vorn_3d::terrain
