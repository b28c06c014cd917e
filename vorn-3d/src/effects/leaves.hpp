#pragma once
// Ambient leaves, flakes and drops around the hero: the effects' pool of 200 records.

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::effects::leaves {

struct Leaf {
    std::uint32_t bitmap = 0;
    float size = 0.0f;
    glm::vec3 colour{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 origin{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 spin{0.0f};
    float half_width = 0.0f;
    float half_height = 0.0f;
    std::uint8_t live = 0;
};

}  // namespace vorn_3d::effects::leaves
