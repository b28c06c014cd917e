/*
 * Works out the view and projection matrices from the camera's fields on each call and keeps
 * nothing between calls, so a changed field takes effect at once.
 */
#include "view/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace vorn_3d::camera {

namespace {
constexpr float RADIANS = 3.14159265358979323846f / 180.0f;
}

glm::mat4 Camera::view() const {
    const glm::mat4 id(1.0f);
    const glm::mat4 ry = glm::rotate(id, angle_y * RADIANS, {0.0f, 1.0f, 0.0f});
    const glm::mat4 rx = glm::rotate(id, angle_x * RADIANS, {1.0f, 0.0f, 0.0f});
    const glm::mat4 rz = glm::rotate(id, angle_z * RADIANS, {0.0f, 0.0f, 1.0f});
    return ry * rx * rz * glm::translate(id, -eye());
}

glm::mat4 Camera::projection(float aspect) const {
    const float half = fov * RADIANS / 2.0f;
    const float h = std::cos(half) / std::sin(half);
    const float w = h / aspect;
    const float f = distance * FAR_FACTOR;
    // Puts depth 0 at z = -20 and depth 1 at z = -f. `f` must exceed 20, so `distance` must be
    // above about 14.3.
    const float r = f / (NEAR - f);
    glm::mat4 p(0.0f);
    p[0] = {w, 0.0f, 0.0f, 0.0f};
    p[1] = {0.0f, h, 0.0f, 0.0f};
    // The -1 makes clip w the depth in front of the eye.
    p[2] = {0.0f, 0.0f, r, -1.0f};
    p[3] = {0.0f, 0.0f, r * NEAR, 0.0f};
    return p;
}

glm::mat4 Camera::mvp(float aspect) const {
    return projection(aspect) * view();
}

}  // namespace vorn_3d::camera
