/*
 * Links the 3D view to the 2D layer above it. Two functions convert through the pick helpers, one
 * casting rays from the view's corners to the ground, the other projecting points above drawn
 * boxes to the window; both return values and draw nothing. The third draws the overlay textures
 * into the frame.
 */
#include "scenes/world/overlays.hpp"

#include "scenes/front/common.hpp"
#include "ui/draw.hpp"
#include "view/pick.hpp"

#include <algorithm>

namespace vorn_3d::scenes::world::overlays {

std::optional<std::array<glm::vec2, 4>> minimap_outline(const camera::Camera& camera, float vw,
                                                        glm::vec2 window, float focus_z) {
    // The corners lie one layout unit inside the viewport given to the ray, hence vw - 1 and 431:
    // a 1280 × 960 window with vw 640 gives right 1278 and bottom 862.
    const float right = window.x * (vw - 1.0f) / 640.0f;
    const float bottom = window.y * 431.0f / 480.0f;
    const std::array<glm::vec2, 4> corners{glm::vec2{0.0f, 0.0f}, glm::vec2{right, 0.0f},
                                           glm::vec2{right, bottom}, glm::vec2{0.0f, bottom}};
    std::array<glm::vec2, 4> out{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto ray = pick::Ray::from_mouse(camera, {0.0f, 0.0f, vw, 432.0f}, window.x, window.y,
                                               corners[i].x, corners[i].y);
        if (!ray)
            return std::nullopt;
        const glm::vec3 d = ray->end - ray->origin;
        // A downward ray is cut at height focus_z: from z 1000 to z -1000 with focus_z 0, t is
        // 0.5. A level or rising ray keeps t at 1, its far end, which also avoids a division by
        // zero.
        float t = 1.0f;
        if (d.z < 0.0f)
            t = std::clamp((focus_z - ray->origin.z) / d.z, 0.0f, 1.0f);
        const glm::vec3 ground = ray->origin + t * d;
        out[i] = {ground.x / 100.0f, ground.y / 100.0f};
    }
    return out;
}

std::vector<HeadBar> head_bar_points(
    std::span<const Member> members, std::string_view own_name,
    const std::function<std::optional<select::Target>(std::string_view, std::string_view)>& find,
    std::span<const select::Drawn> drawn, const camera::Camera& camera, glm::vec4 viewport,
    glm::vec2 window) {
    std::vector<HeadBar> out;
    for (const Member& m : members) {
        const auto target = find ? find(m.name, own_name) : std::nullopt;
        if (!target)
            continue;
        // The hero is matched by kind alone, whatever its id; other kinds need the id too.
        const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const select::Drawn& d) {
            return target->kind == select::HERO ? d.kind == select::HERO
                                                : d.kind == target->kind && d.id == target->id;
        });
        if (it == drawn.end())
            continue;
        const glm::vec3 top{it->position.x, it->position.y, it->high.z + 100.0f};
        if (const auto p = pick::project(camera, viewport, top, window.x, window.y))
            out.push_back({p->x, p->y, m.tenths});
    }
    return out;
}

void draw_screen_overlay(const objects::Objects::ScreenOverlay& overlay, gfx::Frame& frame,
                         float time) {
    frame.screen_view();
    // The wrap comes where both drifts are whole, 100000 × 0.0005 = 50 and 100000 × 0.0002 = 20,
    // so a repeating texture shows no jump.
    const float c = static_cast<float>(front::whole_ms<std::int64_t>(time) % 100000);
    const glm::vec4 colour{0.4f, 0.4f, 0.45f, 1.0f};
    if (overlay.shade) {
        const float u = c * 0.0005f;
        front::quad(frame, *overlay.shade, ui::state::PICTURE_ALPHA, 0.0f, 0.0f, 640.0f, 435.0f,
                    {u, 0.0f}, {u + 3.0f, 2.0f}, colour);
    }
    if (overlay.glow) {
        const float u = c * 0.0002f;
        front::quad(frame, *overlay.glow, ui::state::GLOW, 0.0f, 0.0f, 640.0f, 435.0f,
                    {u, 0.0f}, {u + 0.3f, 0.3f}, colour);
    }
}

}  // namespace vorn_3d::scenes::world::overlays
