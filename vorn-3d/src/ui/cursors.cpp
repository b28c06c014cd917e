/*
 * Draws the mouse pointer for a cursor kind, after turning the mouse point from frame points into
 * the 640 × 480 layout. Pictures are loaded into slots that drawing indexes by kind, so the file
 * order and the kind numbers must agree. The two animated kinds take their pose only from the time
 * handed in, so nothing is remembered between frames.
 */
#include "ui/cursors.hpp"

#include "base/game_clock.hpp"

#include <cmath>

namespace vorn_3d::ui::cursors {

namespace {

constexpr float SIZE = 24.0f;

}  // namespace

Cursors Cursors::load(Ctx& ctx) {
    Cursors out;
    for (std::size_t i = 0; i < FILES.size(); ++i)
        out.slots[i] = gfx::Pic::load(ctx, FILES[i]);
    return out;
}

glm::vec2 talk_corner(float time_ms) {
    static constexpr std::array<glm::vec2, 6> corners{
        {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.0f}}};
    // Time 250 gives step 2 and corner (0, 0.5); time -150 gives step -1, which is raised to 5
    // below.
    const double t = std::trunc(static_cast<double>(time_ms) * 0.01);
    // NaN or infinity must not reach the cast to an index, which would be undefined.
    if (!std::isfinite(t))
        return corners[0];
    double k = std::fmod(t, 6.0);
    if (k < 0.0)
        k += 6.0;
    return corners[static_cast<std::size_t>(k) % corners.size()];
}

bool repair_upright(float time_ms) {
    // At time 0 the sine is 0, so the round starts tilted; upright follows for about 157 ms.
    return std::sin(time_ms * 0.02f) > 0.0f;
}

void Cursors::draw(gfx::Frame& frame, std::uint8_t kind, float mouse_x, float mouse_y,
                   double time_ms) const {
    // A frame without an area has no layout mapping: nothing to point at.
    if (!(frame.base.x > 0.0f) || !(frame.base.y > 0.0f) || kind > SWINGING_REPAIR)
        return;
    // Kind 9 has no slot of its own and borrows the repair picture; the check above keeps the
    // index in range.
    const gfx::Pic& pic = slots[kind == SWINGING_REPAIR ? REPAIR : kind];
    if (!pic.tex)
        return;
    const float x = std::floor(mouse_x * 640.0f / frame.base.x);
    const float y = std::floor(mouse_y * 480.0f / frame.base.y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    layout_view(frame);
    if (kind == TALK) {
        const glm::vec2 c = talk_corner(game_clock::phase(time_ms, TALK_PERIOD_MS));
        frame.bitmap(*pic.tex, state::PICTURE_ALPHA, {x - 2.0f, y - 2.0f, SIZE, SIZE},
                     {c.x, c.y, 0.5f, 0.5f}, WHITE);
        return;
    }
    if (kind != SWINGING_REPAIR) {
        frame.bitmap(*pic.tex, state::PICTURE_ALPHA, {x - 2.0f, y - 2.0f, SIZE, SIZE},
                     {0.0f, 0.0f, 1.0f, 1.0f}, WHITE);
        return;
    }
    const bool upright = repair_upright(game_clock::phase(time_ms, REPAIR_PERIOD_MS));
    // Upright, the centre matches the plain cursors' box: x - 2 plus half of 24 is x + 10.
    const glm::vec2 centre = upright ? glm::vec2{x + 10.0f, y + 10.0f}
                                     : glm::vec2{x + 5.0f, y + 18.0f};
    // With y growing downwards, the negative angle turns the picture anticlockwise on screen.
    const float turn = upright ? 0.0f : -45.0f * 3.14159265358979f / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    const auto corner = [&](float dx, float dy, float u, float v) {
        return gfx::Vertex{{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c, 0.0f},
                           {u, v},
                           WHITE};
    };
    const float h = SIZE / 2.0f;
    const std::array<gfx::Vertex, 6> quad{corner(-h, -h, 0, 0), corner(-h, h, 0, 1),
                                          corner(h, h, 1, 1),   corner(-h, -h, 0, 0),
                                          corner(h, h, 1, 1),   corner(h, -h, 1, 0)};
    frame.draw(*pic.tex, state::PICTURE_ALPHA, quad);
}

}  // namespace vorn_3d::ui::cursors
