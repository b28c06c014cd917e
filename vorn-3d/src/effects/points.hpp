#pragma once
// Markers placed in the world, drawn as flat pictures that face the camera: a number in digits
// or, for the value -1, one fixed picture of the sheet.

#include "base/math.hpp"
#include "gfx/frame.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorn_3d::points {

struct Point {
    std::int32_t value = 0;  // -1 the fixed picture; other negative values show as 0
    glm::vec3 position{0.0f};
    glm::vec3 colour{1.0f};
    float alpha = 1.0f;
    float size = 16.0f;  // digit size in world units
    bool live = false;
};

class Points {
public:
    std::vector<Point> points;
    std::optional<gfx::TexId> texture;  // the picture sheet; none draws nothing

    // Draws the live points (pass 2: only those above z = 300). `axes` has the camera's right
    // axis in its first column and its up axis in its second.
    void render_pass(gfx::Frame& frame, const math::Mat34& axes, std::uint8_t pass) const;
};

}  // namespace vorn_3d::points
