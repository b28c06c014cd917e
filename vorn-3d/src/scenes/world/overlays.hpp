#pragma once
// What the 2D layer over the world is placed by: the ground the camera shows as the minimap's
// outline, and the points over the party members' heads where their life bars go; and the
// objects' screen overlay drifting over the 3D view. Main thread only.

#include "gfx/frame.hpp"
#include "objects/objects.hpp"
#include "scenes/world/select.hpp"
#include "view/camera.hpp"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::scenes::world::overlays {

// The ground points (in cells) under the four corners of the 3D view, vw layout units wide, in
// a window of W × H; none when a corner gives no ray.
std::optional<std::array<glm::vec2, 4>> minimap_outline(const camera::Camera& camera, float vw,
                                                        glm::vec2 window, float focus_z);

struct Member {
    std::string name;
    std::uint8_t tenths = 0;
};
struct HeadBar {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t tenths = 0;
    friend bool operator==(const HeadBar&, const HeadBar&) = default;
};
// One point for each party member in sight, in party order: over the top of its drawn box.
std::vector<HeadBar> head_bar_points(
    std::span<const Member> members, std::string_view own_name,
    const std::function<std::optional<select::Target>(std::string_view, std::string_view)>& find,
    std::span<const select::Drawn> drawn, const camera::Camera& camera, glm::vec4 viewport,
    glm::vec2 window);

// The objects' screen overlay over the 3D view (the 640 × 480 layout down to y 435), drifting
// with the clock (milliseconds): the second texture three by two times over, darkened and
// blended, then the first, a third of it each way, added over it. The drift starts again every
// OVERLAY_PERIOD_MS.
inline constexpr double OVERLAY_PERIOD_MS = 100000.0;
void draw_screen_overlay(const objects::Objects::ScreenOverlay& overlay, gfx::Frame& frame,
                         float time);

}  // namespace vorn_3d::scenes::world::overlays
