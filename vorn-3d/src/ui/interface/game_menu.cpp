/*
 * Finds the menu row under the mouse and draws the bars with their labels. render asks hovered for
 * the row, so the lit bar and the row reported to a caller follow the same bounds.
 */
#include "ui/interface/game_menu.hpp"

#include <cmath>

namespace vorn_3d::ui::interface::game_menu {

std::optional<std::size_t> hovered(float mx, float my) {
    if (!(260.0f <= mx && mx < 380.0f))
        return std::nullopt;
    // Rows are 22 high and 30 apart, so y 85 lies between the first two and gives none.
    for (std::size_t r = 0; r < ROWS.size(); ++r)
        if (ROWS[r] <= my && my < ROWS[r] + 22.0f)
            return r;
    return std::nullopt;
}

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const gfx::Pic& background, float mx, float my) {
    layout_view(frame);
    const auto lit = hovered(mx, my);
    constexpr glm::vec4 uv{0.0f, 0.0f, 0.83203125f, 1.0f};
    if (background.tex)
        for (std::size_t r = 0; r < ROWS.size(); ++r) {
            const glm::vec4 rect{260.0f, ROWS[r], 120.0f, 22.0f};
            frame.bitmap(*background.tex, state::OPAQUE, rect, uv, WHITE);
            if (lit == r)
                frame.bitmap(*background.tex, state::GLOW, rect, uv, {0.8f, 0.6f, 0.4f, 1.0f});
        }
    const float s = small_size(frame.base.x);
    // Label widths are measured at the real screen size and scaled to the layout: 101 on a base
    // 1280 wide becomes 50, so the text starts at 320 - 25 = 295. A base width of 0 must not be
    // divided by.
    const float to_layout = frame.base.x > 0.0f ? 640.0f / frame.base.x : 1.0f;
    for (std::size_t r = 0; r < ROWS.size(); ++r) {
        const std::string_view label = game_text(texts, LABELS[r]);
        const float width = std::floor(std::floor(writer.width(label, s)) * to_layout);
        draw::text(writer, frame, label, WHITE, {0.0f, 0.0f, 0.0f, 0.0f},
                   320.0f - std::floor(width / 2.0f), ROWS[r] + 5.0f);
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::game_menu
