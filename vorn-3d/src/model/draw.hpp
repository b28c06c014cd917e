#pragma once
// What one model instance is drawn from and how: the instance's skinned buffers and the
// parameters of one drawing pass.

#include "base/game_clock.hpp"
#include "base/math.hpp"
#include "gfx/frame.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_3d::model {

// The buffers of one drawn instance, kept by its owner and reused every frame.
struct Posed {
    std::vector<math::Mat34> bones;                 // world matrices, one per bone
    std::vector<std::vector<glm::vec3>> positions;  // per mesh, skinned vertex positions
    std::vector<std::vector<float>> intensities;    // per mesh, light intensity per normal
    std::vector<std::vector<glm::vec3>> normals;    // per mesh, rotated normals
    std::uint32_t rng = 0;                          // the instance's own random state
    std::uint32_t counter = 0;                      // an animation counter of the instance
};

// The pass bits of `Draw::flags`.
namespace DrawFlags {
inline constexpr std::uint32_t FLAT = 0x1;
inline constexpr std::uint32_t TEXTURED = 0x2;
inline constexpr std::uint32_t SHEEN = 0x4;
inline constexpr std::uint32_t SHEEN_STILL = 0x8;
inline constexpr std::uint32_t MULTIPLY = 0x10;
inline constexpr std::uint32_t GLOW = 0x40;
inline constexpr std::uint32_t DARKEN = 0x80;
inline constexpr std::uint32_t SHEEN_SWIRL = 0x200;
inline constexpr std::uint32_t RIPPLE = 0x400;
inline constexpr std::uint32_t SHEEN_LIT = 0x800;
inline constexpr std::uint32_t SHEEN_ORBIT = 0x1000;
inline constexpr std::uint32_t NO_DEPTH = 0x2000;
inline constexpr std::uint32_t SHEEN_WIDE = 0x4000;
inline constexpr std::uint32_t SHEEN_MAPPED = 0x8000;
inline constexpr std::uint32_t SHEEN_BAND = 0x10000;
inline constexpr std::uint32_t SHEEN_DRIFT = 0x20000;
// Every sheen bit.
inline constexpr std::uint32_t SHEEN_ANY = 0x3da0c;
// The sheen passes that add their light: glow, lit, orbit, wide and drift.
inline constexpr std::uint32_t SHEEN_ADDITIVE = 0x25840;
// The sheen passes drawn with the swirl texture: swirl, lit and orbit.
inline constexpr std::uint32_t SHEEN_SWIRLED = 0x1a00;
}  // namespace DrawFlags

// The parameters of one pass over a model.
struct Draw {
    std::optional<gfx::TexId> skin;           // replaces the texture of skin meshes
    std::optional<gfx::TexId> hair;           // replaces the texture of hair meshes
    std::optional<std::int32_t> stream_mesh;  // replaces the model's stream mesh
    std::optional<gfx::TexId> sheen_texture;
    std::optional<gfx::TexId> swirl_texture;  // swirl, lit and orbit sheens
    std::optional<gfx::TexId> band_texture;
    std::optional<gfx::TexId> still_texture;
    std::optional<std::pair<gfx::TexId, bool>> texture;  // replaces every mesh's, with its alpha
    std::uint32_t flags = 0;
    float alpha = 1.0f;            // from 0.99 up: opaque
    std::int32_t blend_mesh = -1;  // texture index of the additive mesh; below -1 every mesh
    float blend_light = 1.0f;      // light factor of the blend mesh
    float blend_u = 0.0f;          // texture offsets
    float blend_v = 0.0f;
    std::int32_t hidden_mesh = -1;  // mesh left out of body draws
    glm::vec3 light{1.0f};          // light colour of the body
    game_clock::Time time{};        // the scene's time in milliseconds
    std::uint32_t marks = 0;        // tint marks of the item looks; drawing ignores them
    bool lit = false;               // colour each vertex by its normal's intensity
};

// The time values of one sheen pass.
struct ChromeTime {
    float time = 0.0f;
    float wave = 0.0f;
    float wave2 = 0.0f;
    glm::vec3 light{0.0f, 0.0f, 1.0f};  // a light that moves with time

    static ChromeTime at(game_clock::Time time);
    // The sheen texture coordinate of a normal; the first sheen bit set in `flags` decides.
    glm::vec2 uv(std::uint32_t flags, const glm::vec3& normal) const;
};

// The colour and draw state a body draw carries from one mesh to the next.
struct Carry {
    glm::vec4 colour{1.0f};
    gfx::state::State state{false, true, true, true, gfx::state::BLEND_NONE};
};

// The hover outline: its colour and how far the body is blown up.
struct Outline {
    glm::vec3 colour{1.0f};
    float inflate = 1.0f;
};

}  // namespace vorn_3d::model
