#pragma once
// Blur trails: the smeared band a swinging weapon leaves, as pairs of edge points, newest
// first, in the effects' pool of 100.

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace vorn_3d::effects::blurs {

inline constexpr std::size_t PAIRS = 30;

struct Blur {
    std::int32_t kind = 0;  // bitmap 2098 for kind 3, else kind + 1972
    std::int32_t life = 0;  // ticks before the trail starts to collapse
    std::uint32_t count = 0;
    glm::vec3 colour{0.0f};
    std::array<glm::vec3, PAIRS> a{};
    std::array<glm::vec3, PAIRS> b{};
    std::int32_t key = 0;  // a second key of the owner; 0 or less matches any
    std::uint16_t owner = 0;
    std::int16_t dark = 0;
    std::uint8_t live = 0;
};

}  // namespace vorn_3d::effects::blurs
