/*
 * Loads cursor pictures into slots by file position, then draws the one a kind selects as a single
 * textured quad.
 */
#include "app/game_cursors.hpp"

#include "gfx/state.hpp"

namespace vorn_3d::ui::cursor {

Cursors Cursors::load(std::span<const std::string_view> files, Ctx& ctx) {
    Cursors out;
    for (std::size_t i = 0; i < files.size() && i < out.pictures.size(); ++i) {
        auto id = ctx.textures.load(ctx.gfx, ctx.data, files[i], gfx::Filter::Nearest,
                                    gfx::Wrap::Clamp);
        // A failed load leaves its slot empty, so later pictures keep the index of their kind.
        if (!id)
            continue;
        const gfx::Texture& t = ctx.gfx.texture(*id);
        out.pictures[i] = Picture{*id, t.width, t.height, t.used_width, t.used_height};
    }
    return out;
}

void Cursors::draw(gfx::Frame& frame, std::uint8_t kind, glm::vec2 mouse, float) const {
    const std::size_t n = kind == 9 ? 5 : kind;
    if (n >= pictures.size() || !pictures[n])
        return;
    const Picture& p = *pictures[n];
    // A zero storage size would be a divisor below.
    if (p.width == 0 || p.height == 0)
        return;
    frame.screen_view();
    // Size and texture coordinates both follow the used part, keeping padding out: 24 used of 32
    // stored ends at 0.75.
    const float w = static_cast<float>(p.used_width);
    const float h = static_cast<float>(p.used_height);
    frame.bitmap(p.tex, gfx::state::State{false, false, false, false, gfx::state::BLEND_ALPHA}, {mouse.x, mouse.y, w, h},
                 {0.0f, 0.0f, w / static_cast<float>(p.width), h / static_cast<float>(p.height)},
                 glm::vec4(1.0f));
}

}  // namespace vorn_3d::ui::cursor
