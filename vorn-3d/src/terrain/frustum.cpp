/*
 * Decides what the camera can see, in two independent ways. One projects a box's eight corners
 * through `clip` and rejects the box only when a single plane excludes them all. The other cuts
 * the view's corner rays to a band of heights, bounds the resulting points in axes turned to the
 * camera's heading, and stores that rectangle as ground corners in cells.
 */
#include "terrain/frustum.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn_3d::terrain {

bool Frustum2D::sees(glm::vec3 min, glm::vec3 max) const {
    if (!clip)
        return true;
    // Bits of the planes every corner so far lies beyond: x < −w, x > w, y < −w, y > w, w < 0.
    unsigned all = 0x1F;
    for (int k = 0; k < 8; ++k) {
        const glm::vec4 p((k & 1) ? max.x : min.x, (k & 2) ? max.y : min.y, (k & 4) ? max.z : min.z,
                          1.0f);
        const glm::vec4 c = *clip * p;
        unsigned out = 0;
        if (c.x < -c.w)
            out |= 0x01;
        if (c.x > c.w)
            out |= 0x02;
        if (c.y < -c.w)
            out |= 0x04;
        if (c.y > c.w)
            out |= 0x08;
        if (c.w < 0.0f)
            out |= 0x10;
        // Only planes that exclude every corner so far survive the AND. Corners with codes 0x01
        // and 0x04 leave 0, so a box that spans two planes counts as seen.
        all &= out;
        if (all == 0)
            return true;
    }
    return false;
}

Frustum2D Frustum2D::seen_by(const camera::Camera& camera, float aspect, float ground_z,
                             float low_z, float high_z, float margin) {
    const glm::mat4 m = camera.mvp(aspect);
    const glm::mat4 inv = glm::inverse(m);
    const glm::vec3 c = camera.eye();

    // The view looks along −z in view space; its world direction is the inverse view's.
    const glm::vec3 forward = glm::vec3(glm::inverse(camera.view()) * glm::vec4(0, 0, -1, 0));
    float fx = forward.x, fy = forward.y;
    const float flat = std::sqrt(fx * fx + fy * fy);
    // A camera looking straight up or down has no heading on the ground, so +y stands in and the
    // division by zero is avoided.
    if (flat > 1e-6f && std::isfinite(flat)) {
        fx /= flat;
        fy /= flat;
    } else {
        fx = 0.0f;
        fy = 1.0f;
    }

    const auto far_end = [&](float sx, float sy) {
        const glm::vec4 f = inv * glm::vec4(sx, sy, 1.0f, 1.0f);
        return glm::vec3(f) / f.w;
    };

    std::array<glm::vec3, 9> points{};
    std::size_t count = 0;
    points[count++] = c;
    constexpr std::array<glm::vec2, 4> corners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (const glm::vec2 corner : corners) {
        const glm::vec3 f = far_end(corner.x, corner.y);
        const float dz = f.z - c.z;
        float t0 = 0.0f, t1 = 1.0f;
        if (std::abs(dz) < 0.001f) {
            if (c.z < low_z || c.z > high_z)
                continue;
        } else {
            // Fractions of the ray at which it crosses the two heights. From z 500 to −500 with
            // heights 0 and 300, ta is 0.5 and tb 0.2, so the part from 0.2 to 0.5 is kept.
            const float ta = (low_z - c.z) / dz, tb = (high_z - c.z) / dz;
            t0 = std::max(std::min(ta, tb), 0.0f);
            t1 = std::min(std::max(ta, tb), 1.0f);
            if (t0 > t1)
                continue;
        }
        points[count++] = c + (f - c) * t0;
        points[count++] = c + (f - c) * t1;
    }

    float a_min = INFINITY, a_max = -INFINITY, b_min = INFINITY, b_max = -INFINITY;
    for (std::size_t k = 0; k < count; ++k) {
        // Turned axes: a runs to the right of the heading, b along it.
        const float a = points[k].x * fy - points[k].y * fx;
        const float b = points[k].x * fx + points[k].y * fy;
        a_min = std::min(a_min, a);
        a_max = std::max(a_max, a);
        b_min = std::min(b_min, b);
        b_max = std::max(b_max, b);
    }
    float near = b_min - margin;
    const float far = b_max + margin;
    const float left = a_min - margin, right = a_max + margin;

    const glm::vec3 g = far_end(0.0f, -1.0f);
    const float gz = g.z - c.z;
    if (gz < 0.0f) {
        const float t = std::clamp((ground_z - c.z) / gz, 0.0f, 1.0f);
        const glm::vec3 h = c + (g - c) * t;
        const float hb = h.x * fx + h.y * fy;
        // The near edge only moves forward, and never past the far edge.
        near = std::max(near, std::min(far, hb - margin));
    }

    Frustum2D out;
    const std::array<glm::vec2, 4> ground{{{left, far}, {right, far}, {right, near}, {left, near}}};
    for (int k = 0; k < 4; ++k) {
        const float a = ground[k].x, b = ground[k].y;
        // Turns (a, b) back to world x and y, then divides by 100 to get cells.
        out.quad_x[k] = (a * fy + b * fx) / 100.0f;
        out.quad_y[k] = (b * fy - a * fx) / 100.0f;
    }
    return out;
}

}  // namespace vorn_3d::terrain
