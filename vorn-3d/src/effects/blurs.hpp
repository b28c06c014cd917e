#pragma once
// Blur trails: the smeared band a swinging weapon leaves, as pairs of edge points, newest
// first, in the effects' pool of 100.

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace vorn_3d::effects::blurs {

inline constexpr std::int32_t PAIRS = 30;
inline constexpr std::int32_t MAX_COUNT = 29;  // pairs a trail keeps

struct Blur {
    std::int32_t kind = 0;  // bitmap 2098 for kind 3, else kind + 1972
    std::int32_t life = 0;  // ticks before the trail starts to collapse
    // Pairs in use, 0 to 29. Signed: a trail that is not fed drops below 0 before it ends, and
    // nothing may read it as a huge count.
    std::int32_t count = 0;
    glm::vec3 colour{0.0f};
    std::array<glm::vec3, PAIRS> a{};
    std::array<glm::vec3, PAIRS> b{};
    std::int32_t key = 0;  // a second key of the owner; 0 or less matches any
    std::uint16_t owner = 0;
    std::int16_t dark = 0;
    std::uint8_t live = 0;
};

// For i from m down to 1: pair i = pair i − 1 (pairs 0 .. m − 1 move one place towards the
// tail). Nothing when m is outside 1 .. 29, so no index leaves the arrays.
void shift(Blur& trail, std::int32_t m);

// The bitmap id a kind draws with: 2098 for kind 3, kind + 1972 for the others.
std::uint32_t bitmap_of(std::int32_t kind);

}  // namespace vorn_3d::effects::blurs
