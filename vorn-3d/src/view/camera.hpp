#pragma once
// A scene's camera: where it looks from, and the view and projection of the scene's view
// command. Matrices are column-major for column vectors; the world is right-handed and clip
// depth runs from 0 at the near plane to 1 at the far plane.

#include <glm/glm.hpp>

namespace vorn_3d::camera {

// The near plane's distance from the eye, in world units.
inline constexpr float NEAR = 20.0f;
// The far plane lies this many view distances from the eye.
inline constexpr float FAR_FACTOR = 1.4f;

struct Camera {
    float x = 0.0f, y = 0.0f, z = 0.0f;                    // the eye, in world units
    float angle_x = 0.0f, angle_y = 0.0f, angle_z = 0.0f;  // degrees
    float fov = 0.0f;                                      // vertical field of view, degrees
    float distance = 0.0f;  // how far picking reaches; the far plane is 1.4 × this away

    glm::vec3 eye() const { return {x, y, z}; }

    // Ry(angle_y) × Rx(angle_x) × Rz(angle_z) × T(−eye): the eye moves to the origin, then the
    // world turns about z, x and y.
    glm::mat4 view() const;
    // The right-handed perspective for `fov`, `aspect` (width over height), near 20 and far
    // 1.4 × distance, mapping depth to 0..1.
    glm::mat4 projection(float aspect) const;
    // projection × view.
    glm::mat4 mvp(float aspect) const;
};

}  // namespace vorn_3d::camera
