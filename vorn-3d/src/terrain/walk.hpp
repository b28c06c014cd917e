#pragma once
// Steering actors through a list of cells, and the angle helpers actors and effects share.
// Facing is in degrees: 0 faces −y, 90 faces +x, 180 faces +y, 270 faces −x. Main thread only.

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorn_3d::walk {

using Cell = std::pair<std::uint8_t, std::uint8_t>;

// The walking head every player character and monster carries. To walk, a caller stores the
// cells (at most 15), sets path_index = 0, step = 0 and walking = true.
struct Walker {
    std::vector<Cell> path;      // the first cell is where the walk starts
    std::size_t path_index = 0;  // the cell being left
    std::uint8_t step = 0;       // quarter of the way to the next cell, 0 to 3
    glm::vec3 position{0.0f};    // world units; z is the terrain height
    float facing = 0.0f;
    Cell cell{0, 0};             // the cell the walk heads for
    bool walking = false;        // set by the caller, cleared by the actor when done

    // One tick of steering: picks the point to head for and turns `facing` towards it. True
    // when the walk is over (just arrived, or nothing left to walk).
    bool move_path();
};

// `current` turned towards `target` by at most `step` degrees the shorter way.
float turn_angle(float current, float target, float step);
// The direction from point 1 to point 2 in degrees, in the convention of `facing`.
float create_angle(float x1, float y1, float x2, float y2);
// The cells of a straight walk from the first cell towards the second, diagonal first: at
// most 15.
std::vector<Cell> line(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);

}  // namespace vorn_3d::walk
