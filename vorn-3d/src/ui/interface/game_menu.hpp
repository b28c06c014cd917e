#pragma once
// The in-world game menu: five bars in the upper middle of the screen with the row under the
// mouse lit and a centred label on each. Lays out in the 640 × 480 space.

#include "ui/draw.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace vorn_3d::ui::interface::game_menu {

inline constexpr std::array<float, 5> ROWS{60, 90, 120, 150, 180};
inline constexpr std::array<std::size_t, 5> LABELS{381, 382, 383, 385, 384};

// The row under the mouse, if any.
std::optional<std::size_t> hovered(float mouse_x, float mouse_y);

// `background`: the message box's background picture; when absent only the labels are drawn.
void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const gfx::Pic& background, float mouse_x, float mouse_y);

}  // namespace vorn_3d::ui::interface::game_menu
