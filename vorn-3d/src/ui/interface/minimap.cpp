/*
 * Turns a map's cell attributes and gate entrances into a picture, and draws that picture as a
 * diamond with markers on top. MiniMap::make runs image once and keeps the texture id, and render
 * draws nothing until that id exists and shown is set. Cell coordinates become window pixels
 * through one formula in render, which the diamond's corners, the hero's marker and the outline
 * all have to follow. The outline goes through clip first, so it stays within the map square.
 */
#include "ui/interface/minimap.hpp"

#include "assets/ctx.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::minimap {

namespace {

// Bits tested in the low byte of a cell's attribute; one cell can carry several at once.
constexpr std::uint8_t SAFE = 1, BLOCKED = 4, OUTSIDE = 8;

void put(std::vector<std::uint8_t>& px, std::size_t at, std::array<std::uint8_t, 4> c) {
    std::copy(c.begin(), c.end(), px.begin() + static_cast<std::ptrdiff_t>(at));
}

gfx::Vertex vertex(glm::vec2 p, glm::vec2 uv, glm::vec4 colour) {
    return {{p.x, p.y, 0.0f}, uv, colour};
}

}  // namespace

// Both ends of an area belong to it, so a gate with x1 equal to x2 still covers one column.
std::vector<Area> gate_areas(std::span<const gates::Gate> gates, std::uint8_t map) {
    std::vector<Area> out;
    for (const auto& g : gates)
        if (g.kind == 1 && g.map == map)
            out.push_back({g.x1, g.y1, g.x2, g.y2});
    return out;
}

texture::Image image(std::uint8_t map, std::span<const std::uint16_t> attributes,
                     std::span<const gates::Gate> gates) {
    const auto areas = gate_areas(gates, map);
    texture::Image img;
    img.width = SIDE;
    img.height = SIDE;
    img.alpha = true;
    // Four bytes per cell, 262144 in all, so cell (x, y) starts at byte (y * 256 + x) * 4.
    img.pixels.assign(std::size_t{SIDE} * SIDE * 4, 0);
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x) {
            const std::size_t cell = std::size_t{y} * SIDE + x;
            // The cast keeps only the low eight bits of the attribute. A cell past the end of the
            // span reads as OUTSIDE, so an empty span gives a fully transparent picture.
            const std::uint8_t a =
                cell < attributes.size() ? static_cast<std::uint8_t>(attributes[cell]) : OUTSIDE;
            const bool gate = std::any_of(areas.begin(), areas.end(), [&](const Area& r) {
                return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
            });
            const std::size_t at = cell * 4;
            // The order of these tests decides the colour: a gate shows only on cells that are
            // neither blocked nor outside, and OUTSIDE wins over SAFE and BLOCKED.
            if (gate && !(a & (BLOCKED | OUTSIDE)))
                put(img.pixels, at, {224, 188, 56, 255});
            else if (a & OUTSIDE)
                put(img.pixels, at, {0, 0, 0, 0});
            else if (a & SAFE)
                put(img.pixels, at, (a & BLOCKED) ? std::array<std::uint8_t, 4>{122, 58, 44, 255}
                                                  : std::array<std::uint8_t, 4>{200, 180, 140, 255});
            else
                put(img.pixels, at, (a & BLOCKED) ? std::array<std::uint8_t, 4>{42, 58, 36, 255}
                                                  : std::array<std::uint8_t, 4>{62, 122, 52, 255});
        }
    return img;
}

// Narrows the range t0..t1 of a + d * t against each side in turn. From (-64, 128) to (64, 128)
// the left side gives t = -64 / -128 = 0.5, so the result runs from (0, 128) to (64, 128).
std::optional<std::array<glm::vec2, 2>> clip(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    const float side = static_cast<float>(SIDE);
    // Each side of the square as p · t ≤ q.
    const std::array<std::pair<float, float>, 4> edges{
        {{-d.x, a.x}, {d.x, side - a.x}, {-d.y, a.y}, {d.y, side - a.y}}};
    for (auto [p, q] : edges) {
        if (p == 0.0f) {
            if (q < 0.0f)
                return std::nullopt;  // parallel to this side and outside it
            continue;
        }
        const float t = q / p;
        // A negative p means the segment enters through this side, so it raises t0; a positive p
        // means it leaves, so it lowers t1.
        if (p < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return std::array<glm::vec2, 2>{a + d * t0, a + d * t1};
}

void MiniMap::make(Ctx& ctx, std::uint8_t map, std::span<const std::uint16_t> attributes,
                   std::span<const gates::Gate> gates) {
    picture = ctx.textures.made(ctx.gfx, PICTURE_NAME, image(map, attributes, gates),
                                gfx::Filter::Nearest, gfx::Wrap::Clamp);
}

void MiniMap::render(gfx::Frame& frame, const std::optional<std::array<glm::vec2, 4>>& outline,
                     float right_edge, float hero_x, float hero_y) const {
    if (!picture || !shown)
        return;
    const float w = frame.base.x;
    const float s = std::round(w * 160.0f / 640.0f);
    const float l = left ? 0.0f : std::round(right_edge * w / 640.0f) - s;
    // Across the diamond the sum of both cell offsets runs from -256 to 256, so 512 steps fill s
    // pixels. A 1024 pixel wide frame gives s = 256 and m = 0.5.
    const float m = s / 512.0f;
    const glm::vec2 c{l + s / 2.0f, s / 2.0f};
    const auto at = [&](glm::vec2 cell) {
        return glm::vec2{c.x + m * ((cell.x - 128.0f) + (cell.y - 128.0f)),
                         c.y + m * ((cell.x - 128.0f) - (cell.y - 128.0f))};
    };
    pixel_view(frame);

    const float h = s / 2.0f;
    // The corners agree with `at`: cell (0, 0) is the left one, (256, 0) the bottom, (256, 256)
    // the right and (0, 256) the top. Changing the one without the other would shift the markers
    // against the picture.
    const std::array<gfx::Vertex, 6> diamond{{
        vertex({c.x - h, c.y}, {0, 0}, WHITE),
        vertex({c.x, c.y + h}, {1, 0}, WHITE),
        vertex({c.x + h, c.y}, {1, 1}, WHITE),
        vertex({c.x - h, c.y}, {0, 0}, WHITE),
        vertex({c.x + h, c.y}, {1, 1}, WHITE),
        vertex({c.x, c.y - h}, {0, 1}, WHITE),
    }};
    frame.draw(*picture, state::FLAT, diamond);

    const glm::vec2 hero = glm::round(at({hero_x, hero_y}));
    // The white square is 4 pixels wide and the blue one 2, which leaves a white rim of one pixel.
    plain_box(frame, hero.x - 2, hero.y - 2, hero.x + 2, hero.y + 2, WHITE);
    plain_box(frame, hero.x - 1, hero.y - 1, hero.x + 1, hero.y + 1,
              {72.0f / 255, 120.0f / 255, 216.0f / 255, 1.0f});

    if (outline) {
        constexpr glm::vec4 red{232.0f / 255, 48.0f / 255, 48.0f / 255, 1.0f};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto seg = clip((*outline)[k], (*outline)[(k + 1) % 4]);
            if (!seg)
                continue;
            const glm::vec2 a = at((*seg)[0]), b = at((*seg)[1]);
            const glm::vec2 d = b - a;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            // Keeps the division by len below away from zero; written this way round, the test
            // also skips a length that is not a number.
            if (!(len >= 0.01f))
                continue;
            // Half a pixel to each side of the segment makes the line one pixel thick.
            const glm::vec2 n = glm::vec2{-d.y, d.x} / len * 0.5f;
            const std::array<gfx::Vertex, 6> line{{
                vertex(a + n, {0, 0}, red),
                vertex(a - n, {0, 0}, red),
                vertex(b - n, {0, 0}, red),
                vertex(a + n, {0, 0}, red),
                vertex(b - n, {0, 0}, red),
                vertex(b + n, {0, 0}, red),
            }};
            frame.draw(gfx::WHITE, state::FLAT, line);
        }
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::minimap
