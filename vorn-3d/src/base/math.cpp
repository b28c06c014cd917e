/*
 * Builds and blends rotations as quaternions and applies a bone matrix to a point.
 */
#include "base/math.hpp"

#include <cmath>

namespace vorn_3d::math {

glm::quat euler_to_quaternion(const glm::vec3& angles) {
    return quaternion_of(half_angle(angles.x), half_angle(angles.y), half_angle(angles.z));
}

glm::quat quaternion_slerp(const glm::quat& a, const glm::quat& b_in, float t) {
    const glm::vec4 va(a.x, a.y, a.z, a.w);
    glm::vec4 vb(b_in.x, b_in.y, b_in.z, b_in.w);
    const glm::vec4 diff = va - vb, sum = va + vb;
    // Negating a quaternion keeps its rotation, so b flips when its dot product with a is
    // negative.
    if (glm::dot(diff, diff) > glm::dot(sum, sum))
        vb = -vb;
    const float c = glm::dot(va, vb);
    glm::vec4 r;
    // Near c = 1 the sine would divide by almost zero; the linear branch also takes a c rounded
    // above 1, where acos gives NaN.
    if (1.0f - c > 1e-8f) {
        const float omega = std::acos(c);
        const float s = std::sin(omega);
        r = va * (std::sin((1.0f - t) * omega) / s) + vb * (std::sin(t * omega) / s);
    } else {
        r = va * (1.0f - t) + vb * t;
    }
    return glm::quat(r.w, r.x, r.y, r.z);
}

glm::vec3 transform(const glm::vec3& p, const Mat34& m) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        out[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
    }
    return out;
}

}  // namespace vorn_3d::math
