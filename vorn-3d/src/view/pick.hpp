#pragma once
// Mouse picking and labels: a segment from the eye through the mouse, its test against
// triangles, and world points mapped into the interface's 640 × 480 space. All use the
// camera's own projection, so what is picked and labelled matches what is drawn.
//
// A viewport is (x, y, width, height) in 640 × 480 units; W × H is the picture's size in the
// units of the mouse position (the points of the requested window size).

#include "view/camera.hpp"

#include <glm/glm.hpp>

#include <optional>

namespace vorn_3d::pick {

// A segment, not an infinite ray: from the eye to where the mouse direction reaches the view
// distance.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 end{0.0f};

    // No ray when the mouse lies outside the viewport.
    static std::optional<Ray> from_mouse(const camera::Camera& camera, glm::vec4 viewport, float w,
                                         float h, float mouse_x, float mouse_y);

    // Does the segment meet the front face (counter-clockwise a, b, c seen from the origin) of
    // the triangle? Edges and corners count; there is no tolerance.
    bool hits_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) const;
};

// Where `point` shows in 640 × 480 units; none when it lies behind the eye or on its plane.
std::optional<glm::ivec2> project(const camera::Camera& camera, glm::vec4 viewport, glm::vec3 point,
                                  float w, float h);

}  // namespace vorn_3d::pick
