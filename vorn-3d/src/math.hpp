#pragma once
// Small maths shared by the model reader and the model code.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace vorn_3d::math {

// A bone matrix: three rows of four floats (rotation and translation).
using Mat34 = std::array<std::array<float, 4>, 3>;

// The rotation about x, then y, then z (angles in radians) as a quaternion.
glm::quat euler_to_quaternion(const glm::vec3& angles);

// Spherical interpolation from a (t = 0) to b (t = 1), the shorter way round.
glm::quat quaternion_slerp(const glm::quat& a, const glm::quat& b, float t);

// m · (p, 1).
glm::vec3 transform(const glm::vec3& p, const Mat34& m);

}  // namespace vorn_3d::math
