/*
 * Builds and applies the rotations that orient effects; the matrices are indexed row first, then
 * column.
 */
#include "effects/rotation.hpp"

#include <cmath>

namespace vorn_3d::effects {

// Angles (0, 0, 90) send local −y to about +x, so a growing z angle swings forward from −y through
// +x to +y.
math::Mat34 rotation_matrix(glm::vec3 angles) {
    const float sx = std::sin(angles.x * DEG), cx = std::cos(angles.x * DEG);
    const float sy = std::sin(angles.y * DEG), cy = std::cos(angles.y * DEG);
    const float sz = std::sin(angles.z * DEG), cz = std::cos(angles.z * DEG);
    return {{
        {cz * cy, cz * sy * sx - sz * cx, sz * sx + cz * sy * cx, 0.0f},
        {sz * cy, cz * cx + sz * sy * sx, sz * sy * cx - cz * sx, 0.0f},
        {-sy, cy * sx, cy * cx, 0.0f},
    }};
}

glm::vec3 turn(const math::Mat34& m, glm::vec3 v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// `i` must be 0 to 2; 3 would read the fourth column.
glm::vec3 column(const math::Mat34& m, int i) {
    const auto c = static_cast<std::size_t>(i);
    return {m[0][c], m[1][c], m[2][c]};
}

}  // namespace vorn_3d::effects
