/*
 * Turns the live points into camera-facing quads, with one draw call per quad. The render pass
 * filters the points, chooses between the fixed picture and a row of digits by the value, and
 * leaves the corner arithmetic to the local helper. Nothing is kept between calls.
 */
#include "effects/points.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace vorn_3d::points {

namespace {

// Two triangles of the quad centre ± hw·R ± hh·U; uv = (u0, v0, u1, v1).
void quad(gfx::Frame& frame, gfx::TexId tex, glm::vec3 centre, glm::vec3 r, glm::vec3 u, float hw,
          float hh, glm::vec4 uv, glm::vec4 colour) {
    const glm::vec3 tl = centre - hw * r + hh * u, tr = centre + hw * r + hh * u;
    const glm::vec3 bl = centre - hw * r - hh * u, br = centre + hw * r - hh * u;
    const std::array<gfx::Vertex, 6> v{{
        {tl, {uv.x, uv.y}, colour},
        {bl, {uv.x, uv.w}, colour},
        {br, {uv.z, uv.w}, colour},
        {tl, {uv.x, uv.y}, colour},
        {br, {uv.z, uv.w}, colour},
        {tr, {uv.z, uv.y}, colour},
    }};
    frame.draw(tex, {true, false, true, false, gfx::state::BLEND_ALPHA}, v);
}

}  // namespace

void Points::render_pass(gfx::Frame& frame, const math::Mat34& axes, std::uint8_t pass) const {
    if (!texture)
        return;
    const glm::vec3 r{axes[0][0], axes[1][0], axes[2][0]};
    const glm::vec3 u{axes[0][1], axes[1][1], axes[2][1]};
    for (const Point& p : points) {
        if (!p.live || (pass == 2 && !(p.position.z > 300.0f)))
            continue;
        const glm::vec4 colour{p.colour, p.alpha * 0.4f};
        if (p.value == -1) {
            // This picture ignores the point's size: half extents of 22.5 and 10 make it 45 by 20
            // units.
            quad(frame, *texture, p.position, r, u, 22.5f, 10.0f, {0.0f, 0.53125f, 0.125f, 1.0f},
                 colour);
            continue;
        }
        const std::string digits = fmt::format("{}", std::max(p.value, 0));
        const float n = static_cast<float>(digits.size());
        const float h = p.size / 2.0f;
        // At size 16 the value 42 starts 14 units back in x (10 + 4) and 4 back in y.
        glm::vec3 c{p.position.x - 5.0f * n - 0.125f * p.size * n,
                    p.position.y - 0.125f * p.size * n, p.position.z};
        for (const char ch : digits) {
            const float d = static_cast<float>(ch - '0');
            // Digit 7 takes u from 0.4375 to 0.5, one of sixteen columns.
            quad(frame, *texture, c, r, u, h, h, {d / 16.0f, 0.0f, d / 16.0f + 1.0f / 16.0f, 0.5f},
                 colour);
            // The row advances along the world's x = y diagonal, not along the camera's right
            // axis.
            c.x += h;
            c.y += h;
        }
    }
}

}  // namespace vorn_3d::points
