#pragma once
// What the camera can see, for culling the world's drawing: the view-projection matrix for box
// tests in three dimensions, and a four-cornered area on the ground (the ground quad, in cells)
// for cheap tests of cells and 4 × 4 blocks of cells.

#include "view/camera.hpp"

#include <glm/glm.hpp>

#include <array>
#include <optional>

namespace vorn_3d::terrain {

struct Frustum2D {
    // The box test's matrix; none counts every box as seen.
    std::optional<glm::mat4> clip;
    // Corners in cells (world units / 100), clockwise seen from above (x right, y up).
    std::array<float, 4> quad_x{};
    std::array<float, 4> quad_y{};

    // The ground quad of a freely placed camera between the heights low_z and high_z, widened by
    // `margin` world units, its near edge moved forward to where the lowest line of sight meets
    // ground_z. `clip` stays empty.
    static Frustum2D seen_by(const camera::Camera& camera, float aspect, float ground_z, float low_z,
                             float high_z, float margin);

    // Whether the axis-aligned box (world units) may be in view: false only when all eight
    // corners lie beyond the same side plane or behind the eye. Depth is not tested.
    bool sees(glm::vec3 min, glm::vec3 max) const;

    // The edge value of edge (i, j) for the point (cx, cy) in cells: positive on the inner side.
    float edge(int i, int j, float cx, float cy) const {
        return (quad_y[i] - cy) * (quad_x[j] - cx) - (quad_y[j] - cy) * (quad_x[i] - cx);
    }
    // Every edge value of (cx, cy) above `limit`.
    bool inside(float cx, float cy, float limit) const {
        return edge(3, 0, cx, cy) > limit && edge(0, 1, cx, cy) > limit &&
               edge(1, 2, cx, cy) > limit && edge(2, 3, cx, cy) > limit;
    }
    // Cell (x, y): its centre strictly inside the quad.
    bool cell_seen(int x, int y) const { return inside(x + 0.5f, y + 0.5f, 0.0f); }
    // The 4 × 4 block from (x0, y0): its centre inside the quad widened to edge values of −40.
    bool block_seen(int x0, int y0) const {
        return inside(static_cast<float>(x0 + 2), static_cast<float>(y0 + 2), -40.0f);
    }
};

}  // namespace vorn_3d::terrain
