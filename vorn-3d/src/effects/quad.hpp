#pragma once
// The corner step of the camera-facing quads the effects draw (leaves, sprites).

#include "base/math.hpp"
#include "gfx/frame.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>

namespace vorn_3d::effects {

// One quad: where it sits, the camera's axes it spans and its colour.
struct Quad {
    glm::vec3 origin{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 0.0f, 1.0f};
    std::optional<math::Mat34> rotation;  // turns the corner offsets in the quad's plane
    glm::vec4 colour{1.0f};
};

// A corner: its offsets along the right and up axes and its texture coordinate.
struct Corner {
    float a = 0.0f;
    float b = 0.0f;
    glm::vec2 uv{0.0f};
};

// The vertex of a corner: the offsets, turned by the upper-left 2 × 2 of the rotation when
// the quad has one, placed along the axes from the origin.
gfx::Vertex quad_vertex(const Quad& quad, const Corner& corner);

}  // namespace vorn_3d::effects
