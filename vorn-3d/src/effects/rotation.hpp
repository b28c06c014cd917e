#pragma once
// The orientation of an effect: R = Rz(z) · Ry(y) · Rx(x) of three angles in degrees, applied to
// column vectors (local to world). Its forward direction is local −y.

#include "base/math.hpp"

#include <glm/vec3.hpp>

namespace vorn_3d::effects {

// Degrees to radians as the effects convert them (not the exact π / 180).
inline constexpr float DEG = 0.0174533f;

// R(angles) with a zero fourth column.
math::Mat34 rotation_matrix(glm::vec3 angles);

// m · v, the fourth column ignored.
glm::vec3 turn(const math::Mat34& m, glm::vec3 v);

// Column `i` of the rotation part of `m` (the local x, y or z axis in the world).
glm::vec3 column(const math::Mat34& m, int i);

}  // namespace vorn_3d::effects
