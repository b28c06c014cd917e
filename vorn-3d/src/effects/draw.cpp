// Particles and sprites as camera-facing quads, and the ground marks' per-tick fading.

#include "effects/quad.hpp"
#include "effects/effects.hpp"
#include "effects/rotation.hpp"

#include <array>
#include <cmath>
#include <initializer_list>

namespace vorn_3d::effects {

namespace {

using gfx::state::State;
namespace st = gfx::state;

constexpr State ALPHA{true, true, false, false, st::BLEND_ALPHA};
constexpr State ADDITIVE{false, true, false, false, st::BLEND_ADD};
constexpr State DARKEN{false, true, false, false, st::BLEND_DARKEN};
constexpr State SOFT{false, true, false, false, st::BLEND_ALPHA};
constexpr State INVERSE_ADD{false, true, false, false, st::BLEND_BRIGHTEN};
constexpr State SOLID_ALPHA{true, true, true, false, st::BLEND_ALPHA};

// Corner (a, b) of a quad's own plane, in corner order 0..3, with its texture coordinate.
void emit(const Basis& basis, gfx::Frame& frame, gfx::TexId tex, std::uint8_t additive, State state,
          glm::vec3 centre, glm::vec3 colour, glm::vec4 uv, float width, float height, bool rotate,
          float rotation) {
    // The lower corners take v + dv and the upper ones v, so the image stands upright: uv (0.25,
    // 0, 0.25, 1) gives corner 0 (0.25, 1) and corner 2 (0.5, 0).
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    const std::array<Corner, 4> corners{{
        {-w, -h, {uv.x, uv.y + uv.w}},
        {w, -h, {uv.x + uv.z, uv.y + uv.w}},
        {w, h, {uv.x + uv.z, uv.y}},
        {-w, h, {uv.x, uv.y}},
    }};
    Quad q;
    q.origin = centre;
    q.right = basis.right;
    q.up = basis.up;
    // Without the additive flag the red channel doubles as opacity: colour (0.3, 0.3, 0.3) gets
    // alpha 0.3, so darkening such a quad also fades it out.
    q.colour = glm::vec4{colour, additive != 0 ? 1.0f : colour.r};
    if (rotate && rotation != 0.0f) {
        const float rho = rotation * DEG;
        const float c = std::cos(rho);
        const float s = std::sin(rho);
        q.rotation = math::Mat34{{{c, -s, 0.0f, 0.0f}, {s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    }
    std::array<gfx::Vertex, 4> corner;
    for (std::size_t i = 0; i < 4; ++i)
        corner[i] = quad_vertex(q, corners[i]);
    const std::array<gfx::Vertex, 6> quad{corner[0], corner[1], corner[2],
                                          corner[0], corner[2], corner[3]};
    frame.draw(tex, state, quad);
}

bool one_of(std::uint32_t v, std::initializer_list<std::uint32_t> list) {
    for (std::uint32_t x : list)
        if (v == x)
            return true;
    return false;
}

// Types that need no case of their own: whole texture, own rotation, state taken from the type's
// bitmap. A type found neither here nor in the switch is not drawn.
bool base_quad_type(std::uint32_t t) {
    return one_of(
        t, {133,  134,  1958, 1982, 1983, 1987, 1998, 2003, 2007, 2037, 2041, 2049, 2050, 2051,
            2084, 2211, 2228, 2296, 2297, 2298, 2301, 2302, 2303, 2304, 2305, 2358, 2377});
}

}  // namespace

Basis camera_basis(const glm::mat4& view) {
    // glm indexes columns first, so view[0..2][0] is row 0. The inverse of a rotation is its
    // transpose, hence the rows are the camera axes in world space; a view that scales would
    // resize every quad.
    return {{view[0][0], view[1][0], view[2][0]}, {view[0][1], view[1][1], view[2][1]}};
}

void draw_billboard(const Basis& basis, gfx::Frame& frame, gfx::TexId tex, std::uint8_t additive,
                    State state, glm::vec3 centre, glm::vec3 colour, glm::vec4 uv, float width,
                    float height, float rotation) {
    emit(basis, frame, tex, additive, state, centre, colour, uv, width, height, true, rotation);
}

// Walks the pool in slot order, so quads are submitted in that order. The cases adjust local
// copies of size, uv, colour and rotation; the particle itself stays unchanged.
void Effects::render_particles_pass(gfx::Frame& frame, const glm::mat4& view, std::uint8_t pass,
                                    float time) const {
    const Basis basis = camera_basis(view);
    for (std::size_t n = 0; n < particles.size(); ++n) {
        const Particle& p = particles[n];
        // The negated test also drops a height that is NaN; exactly 300 stays out of pass 2.
        if (p.live != 1 || (pass == 2 && !(p.position.z > 300.0f)))
            continue;
        const Bitmap* tex = bitmap(p.drawn);
        if (!tex)
            continue;
        // Texture and vertex alpha follow `drawn`, while the blend state follows `type`. A type
        // whose bitmap is not loaded starts from ALPHA.
        const Bitmap* own = p.type == p.drawn ? tex : bitmap(p.type);
        State state = own && own->additive != 0 ? ADDITIVE : ALPHA;
        float width = tex->size.x * p.scale;
        float height = tex->size.y * p.scale;
        glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
        float rotation = p.rotation;
        glm::vec3 colour = p.colour;
        bool rotate = true;
        const std::uint32_t k = p.kind;
        const float spin_sign = n % 2 == 0 ? 0.02f : -0.02f;
        switch (p.type) {
            case 1957:
                if (!one_of(k, {1, 6, 7, 9}))
                    continue;
                break;
            case 2002:
            case 2004:
            case 2005:
            case 2238: {
                // Four frames side by side: frame 6 is column 2, u from 0.5 to 0.75. The width
                // shrinks to a quarter to keep the frame's proportions.
                const int f = p.frame % 4;
                uv = {static_cast<float>(f) * 0.25f, 0.0f, 0.25f, 1.0f};
                width *= 0.25f;
                if (p.type != 2238 && !one_of(k, {5, 7, 8, 11, 12, 13}))
                    rotation = p.angles.x;
                break;
            }
            case 2213: {
                // Eight frames stacked: frame 10 is row 2, v from 0.25 to 0.375, drawn at an
                // eighth of the height.
                const int f = p.frame % 8;
                uv = {0.0f, static_cast<float>(f) * 0.125f, 1.0f, 0.125f};
                height *= 0.125f;
                rotation = p.angles.x;
                break;
            }
            case 2013: {
                // A two by two grid without wrapping, so the frame has to be 0 to 3; frame 3
                // starts at (0.5, 0.5).
                const int f = p.frame;
                uv = {0.5f * static_cast<float>(f % 2), 0.5f * static_cast<float>(f / 2), 0.5f,
                      0.5f};
                rotate = false;
                break;
            }
            case 2022: {
                // Cells of a four by four grid, inset by 0.005 on each side so that filtering does
                // not pull in the neighbouring cells. Frame 6 starts at (0.505, 0.255); the frame
                // has to be 0 to 15.
                const int f = p.frame;
                uv = {0.25f * static_cast<float>(f % 4) + 0.005f,
                      0.25f * static_cast<float>(f / 4) + 0.005f, 0.24f, 0.24f};
                rotate = false;
                break;
            }
            case 2048: {
                // Nine frames on quarter-size cells, three to a row, so the fourth column and row
                // go unused. Frame 5 is column 2, row 1.
                const int f = p.frame % 9;
                uv = {0.25f * static_cast<float>(f % 3) + 0.005f,
                      0.25f * static_cast<float>(f / 3) + 0.005f, 0.24f, 0.24f};
                rotate = false;
                break;
            }
            case 2027:
                if (one_of(k, {2, 5, 12, 14, 15, 20, 21, 29, 37, 38}))
                    state = DARKEN;
                if (k == 6)
                    rotation = 0.0f;
                break;
            case 2028:
            case 2031:
                state = SOFT;
                break;
            case 2229:
                if (k == 2)
                    continue;
                state = SOFT;
                break;
            case 2030:
                state = k == 3 || k == 4 ? DARKEN : SOFT;
                break;
            case 2197:
                if (k == 0)
                    state = DARKEN;
                break;
            case 2056:
                if (k != 4 && p.life == 60)
                    continue;
                break;
            case 2075:
                if (k == 0 || k == 3 || k == 8) {
                    // The angle comes from the clock, not from `rotation`: `base_colour.r` acts as
                    // speed and `origin.y` as starting angle. At time 1000 and speed 1 an even
                    // slot has turned 20 degrees, an odd one -20.
                    rotation = time * spin_sign * p.base_colour.r + p.origin.y;
                    if (k == 8)
                        colour *= p.fade;
                } else if (k == 9) {
                    colour *= p.fade;
                } else if (!one_of(k, {1, 2, 4, 5, 6, 7, 10, 11, 20})) {
                    continue;
                }
                break;
            default:
                if (!base_quad_type(p.type))
                    continue;
                break;
        }
        emit(basis, frame, tex->tex, tex->additive, state, p.position, colour, uv, width, height,
             rotate, rotation);
    }
}

void Effects::render_sprites(gfx::Frame& frame, const glm::mat4& view) {
    const Basis basis = camera_basis(view);
    for (Sprite& s : sprites) {
        if (s.live == 0)
            continue;
        // Freed before the bitmap lookup, so a sprite with no loaded texture gives its record back
        // too. A sprite has to be added again for each frame.
        s.live = 0;
        const Bitmap* b = bitmap(s.bitmap);
        if (!b)
            continue;
        const State state = s.blend == 1   ? DARKEN
                            : s.blend == 2 ? SOLID_ALPHA
                            : s.blend == 3 ? INVERSE_ADD
                                           : ADDITIVE;
        draw_billboard(basis, frame, b->tex, b->additive, state, s.position, s.colour,
                       {0.0f, 0.0f, 1.0f, 1.0f}, b->size.x * s.scale, b->size.y * s.scale,
                       s.rotation);
    }
}

void Effects::move_pointers(const Ground* terrain) {
    for (Pointer& m : pointers) {
        if (m.live == 0)
            continue;
        m.life -= 1;
        if (m.bitmap == 2012)
            m.scale += 0.004f;
        if (m.bitmap == 2012 || m.bitmap == 2013 || m.bitmap == 2047) {
            if (terrain)
                m.light = terrain->light(m.position.x, m.position.y);
            // The last 49 ticks fade linearly: life 49 gives 0.98, 25 gives 0.5, 1 gives 0.02.
            // Until then alpha is left alone, and since life drops first, a mark with 1 left ends
            // in this tick at alpha 0.
            if (m.life <= 0) {
                m.live = 0;
                m.alpha = static_cast<float>(m.life) * 0.02f;
            } else if (m.life <= 49) {
                m.alpha = static_cast<float>(m.life) * 0.02f;
            }
        }
    }
}

}  // namespace vorn_3d::effects
