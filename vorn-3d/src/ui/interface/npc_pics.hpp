#pragma once
// The pictures of the NPC windows: quads drawn in the 640 × 480 layout in the window state.

#include "ui/draw.hpp"

#include <optional>

namespace vorn_3d::ui::interface::npc_pics {

// A picture at (x, y) of w × h showing its texture from (0, 0) to (u, v); nothing when absent.
inline void quad(gfx::Frame& frame, std::optional<gfx::TexId> tex, float x, float y, float w,
                 float h, float u, float v) {
    if (tex)
        frame.bitmap(*tex, state::PICTURE_ALPHA, {x, y, w, h}, {0.0f, 0.0f, u, v}, WHITE);
}

// Whether the mouse lies in [x, x + w) × [y, y + h).
inline bool inside(float mx, float my, float x, float y, float w, float h) {
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

inline glm::vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

}  // namespace vorn_3d::ui::interface::npc_pics
