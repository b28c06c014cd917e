#pragma once
// Small maths shared by the model reader, the model code, the items and the effects.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cmath>
#include <cstdint>

namespace vorn_3d::math {

// A float cut toward zero into an i32, as the game converts times and sizes; NaN gives 0 and
// values beyond the range saturate instead of being undefined.
inline std::int32_t trunc_i32(float v) {
    if (v != v)
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A bone matrix: three rows of four floats (rotation and translation).
using Mat34 = std::array<std::array<float, 4>, 3>;

// The sine and cosine of half an angle in radians.
struct HalfAngle {
    float s = 0.0f;
    float c = 1.0f;
};
inline HalfAngle half_angle(float angle) {
    return {std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

// The rotation about x, then y, then z, from the half angles of the three, as a quaternion.
inline glm::quat quaternion_of(const HalfAngle& x, const HalfAngle& y, const HalfAngle& z) {
    // glm::quat takes w first.
    return glm::quat(x.c * y.c * z.c + x.s * y.s * z.s,   // w
                     x.s * y.c * z.c - x.c * y.s * z.s,   // x
                     x.c * y.s * z.c + x.s * y.c * z.s,   // y
                     x.c * y.c * z.s - x.s * y.s * z.c);  // z
}

// The rotation about x, then y, then z (angles in radians) as a quaternion.
glm::quat euler_to_quaternion(const glm::vec3& angles);

// Spherical interpolation from a (t = 0) to b (t = 1), the shorter way round.
glm::quat quaternion_slerp(const glm::quat& a, const glm::quat& b, float t);

// m · (p, 1).
glm::vec3 transform(const glm::vec3& p, const Mat34& m);

}  // namespace vorn_3d::math
