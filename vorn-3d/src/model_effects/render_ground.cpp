// The ground pass of the model effects: decals laid on the terrain under some texture-kind
// effects, the rising light cylinder of the 2072 rings, drawn before the characters.

#include "effects/effects.hpp"
#include "model/pose.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <array>
#include <cmath>

namespace vorn_3d::model_effects {

namespace {

namespace st = gfx::state;

// Additive blending adds colour to what is already drawn, so black adds nothing. That is why this
// pass fades its additive effects by darkening their colour and leaves alpha alone.
constexpr st::State ADDITIVE{false, true, false, false, st::BLEND_ADD};
constexpr st::State BLENDED{true, true, true, false, st::BLEND_ALPHA};
constexpr float LIFT = 5.0f;

// Returns an empty optional when the lookup yields null, so a caller can skip the one draw that
// needs the texture.
std::optional<gfx::TexId> texture_of(const effects::Effects& effects, std::uint32_t id) {
    const effects::Bitmap* b = effects.bitmap(id);
    return b != nullptr ? std::optional<gfx::TexId>(b->tex) : std::nullopt;
}

// Two counter-turning rings of twelve quads, each rising 200 units from radius 90 to 130 and
// fading from white at the ground to black at the top.
void light_cylinder(gfx::Frame& frame, gfx::TexId tex, glm::vec3 at, float t) {
    // Twelve quads of 30 degrees share the texture's width, which therefore wraps once around the
    // ring: k = 11 covers u from about 0.917 to 1.
    constexpr float TWELFTH = 0.083333336f;
    // Angle 0 points along +y and 90 degrees gives at.x - radius, the same convention as `around`
    // in rings.cpp.
    const auto point = [&](float degrees, float radius, float z) {
        const float a = degrees * model::DEG_TO_RAD;
        return glm::vec3(at.x - radius * std::sin(a), at.y + radius * std::cos(a), z);
    };
    const glm::vec4 white(1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int ring = 0; ring < 2; ++ring) {
        for (int k = 0; k < 12; ++k) {
            const auto kf = static_cast<float>(k);
            // Ring 0 adds t and ring 1 subtracts it, which makes them counter-turn. With t = 10
            // and k = 1 the quads start at 40 and 20 degrees.
            const float a0 = ring == 0 ? t + 30.0f * kf : 30.0f * kf - t;
            const float a1 = ring == 0 ? t + 30.0f * (kf + 1.0f) : 30.0f * (kf + 1.0f) - t;
            const float u0 = kf * TWELFTH, u1 = (kf + 1.0f) * TWELFTH;
            const gfx::Vertex b0{point(a0, 90.0f, at.z), {u0, 1.0f}, white};
            const gfx::Vertex b1{point(a1, 90.0f, at.z), {u1, 1.0f}, white};
            const gfx::Vertex t1{point(a1, 130.0f, at.z + 200.0f), {u1, 0.0f}, black};
            const gfx::Vertex t0{point(a0, 130.0f, at.z + 200.0f), {u0, 0.0f}, black};
            const std::array<gfx::Vertex, 6> quad{b0, b1, t1, b0, t1, t0};
            frame.draw(tex, ADDITIVE, quad);
        }
    }
}

}  // namespace

// Reads the slots without changing them. Textures are looked up once per call, and a missing one
// drops just the draws that use it.
void ModelEffects::render_ground(gfx::Frame& frame, const terrain::Terrain& terrain,
                                 const terrain::Frustum2D& frustum,
                                 const effects::Effects& effects, float clock) const {
    const auto tex_2071 = texture_of(effects, 2071);
    const auto tex_2072 = texture_of(effects, 2072);
    const auto tex_2027 = texture_of(effects, 2027);
    const auto tex_2095 = texture_of(effects, 2095);
    const auto tex_2296 = texture_of(effects, 2296);
    // Clock units become tenths of a degree and wrap at 3600, a whole turn, so the wrap causes no
    // jump: clock 3650 gives 5 degrees.
    const float t = static_cast<float>(math::trunc_i32(clock) % 3600) * 0.1f;

    for (const MadeSlot& m : slots) {
        if (m.alive == 0 || !in_view(frustum, m))
            continue;
        const float x = m.position.x, y = m.position.y;
        switch (m.kind) {
            case 2296:
                if (tex_2296)
                    terrain.render_bitmap(frame, *tex_2296, ADDITIVE, m.light, x, y, m.scale,
                                          m.scale, -m.angles.z, 1.0f, LIFT);
                break;
            // Here point_a holds the decal's two sizes, not a place, and the slot's angle is
            // ignored.
            case 2095:
                if (tex_2095)
                    terrain.render_bitmap(frame, *tex_2095, BLENDED, m.light, x, y, m.point_a.x,
                                          m.point_a.y, 0.0f, 1.0f, LIFT);
                break;
            case 2017:
                if (m.sub_kind == 1 && tex_2027) {
                    // Lays twenty decals along the velocity, the first at the slot itself and the
                    // last 19 velocities away. Working on local copies leaves the slot's own angle
                    // and position untouched.
                    float r = m.angles.z, px = x, py = y;
                    for (int i = 0; i < 20; ++i) {
                        r -= 0.1f;
                        terrain.render_bitmap(frame, *tex_2027, ADDITIVE, {0.2f, 0.0f, 0.0f}, px,
                                              py, 4.0f, 4.0f, -r, 1.0f, LIFT);
                        px += m.velocity.x;
                        py += m.velocity.y;
                    }
                }
                break;
            case 2071:
            case 2072: {
                // This break leaves the switch, so the loop goes on with the next slot.
                if (m.kind == 2071 ? m.sub_kind > 4 : m.sub_kind == 2)
                    break;
                // Full strength down to life 5, then a fade in fifths: life 4 gives 0.8 and life 0
                // gives 0.
                const float f = m.life >= 5 ? 1.0f : 1.0f - static_cast<float>(5 - m.life) * 0.2f;
                // Grows as life runs down: 1.5 at life 10, 3 at life 0. Sub-kind 4 of 2071
                // replaces it with the slot's scale.
                float size = static_cast<float>(20 - m.life) * 0.15f;
                glm::vec3 colour;
                // A 2072 ring draws its cylinder and also the decal below, which uses texture 2071
                // for both kinds. Each checks its own texture.
                if (m.kind == 2072) {
                    if (tex_2072)
                        light_cylinder(frame, *tex_2072, m.position, t);
                    colour = {f, 0.4f * f, 0.2f * f};
                } else if (m.sub_kind == 2) {
                    colour = {0.4f * f, f, 0.6f * f};
                } else if (m.sub_kind == 3) {
                    colour = {f, 0.6f * f, 0.4f * f};
                } else if (m.sub_kind == 4) {
                    size = m.scale;
                    // The exact comparison works because f is assigned the literal 1 from life 5
                    // up. There the sine swells from 0.5 at life 60 to about 1.5 near life 29 and
                    // is back at 0.88 by life 5, close to the 0.8 where the plain fade takes over.
                    const float g =
                        f == 1.0f ? std::sin(static_cast<float>(60 - m.life) * 0.05f) + 0.5f : f;
                    colour = {g, 0.5f * g, 0.1f * g};
                } else {
                    colour = {0.4f * f, 0.6f * f, f};
                }
                if (tex_2071)
                    terrain.render_bitmap(frame, *tex_2071, ADDITIVE, colour, x, y, size, size,
                                          -m.angles.z, 1.0f, LIFT);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace vorn_3d::model_effects
