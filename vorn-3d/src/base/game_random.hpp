#pragma once
// The game's random draw. Nothing owns a generator of its own: every creation and motion step
// takes the owning scene's 32-bit state by reference and draws from it in a fixed order, so the
// same state always replays the same effects, waves and placements.

#include <cstdint>

namespace vorn_3d {

// Draws from a scene's random state: each call steps the state
// (state × 214013 + 2531011, mod 2^32) and gives (state >> 16) & 0x7FFF, a number 0..32767.
class Rand {
public:
    explicit Rand(std::uint32_t& state) : state_(state) {}

    std::int32_t operator()() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t& state_;
};

// One draw from `state`.
inline std::int32_t draw(std::uint32_t& state) {
    return Rand(state)();
}

}  // namespace vorn_3d
