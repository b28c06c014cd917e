#pragma once
// How an item model looks: its body passes, the light and additive glow of its enhancement
// level, the pulsing set or excellent pass, tints and the fixed looks of particular items.
// Everything is drawn through two pass steps (the whole body, or one mesh) from a copy of the
// caller's Draw that the passes may change for the rest of the call.

#include "gfx/frame.hpp"
#include "items/fx.hpp"
#include "items/passes.hpp"
#include "model/model.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_3d::items::look {

// Texture source codes of a pass: the Draw's sheen and band textures, and the item maps.
namespace Source {
inline constexpr std::int32_t NONE = 0;
inline constexpr std::int32_t SHEEN = 1977;
inline constexpr std::int32_t BAND = 2235;
inline constexpr std::int32_t BAB = 1978;     // item map 0
inline constexpr std::int32_t SWORD = 2239;   // item map 1
inline constexpr std::int32_t CHROME = 2236;  // item map 2
inline constexpr std::int32_t ENERGY = 2237;  // item map 3
inline constexpr std::int32_t LAVA = 2093;    // item map 4
}  // namespace Source

// The parameters of one item pass.
struct PassSpec {
    std::uint32_t flags = 0;
    float alpha = 1.0f;
    std::int32_t blend_mesh = -1;
    float blend_light = 1.0f;
    float blend_u = 0.0f;
    float blend_v = 0.0f;
    std::int32_t hidden_mesh = -1;
    std::int32_t source = Source::NONE;
};

// One pass as drawn: what a look asked for, for tests and tools that read looks back.
struct TracedPass {
    std::optional<std::size_t> mesh;  // none: the whole body
    PassSpec spec;
    std::optional<std::pair<gfx::TexId, bool>> texture;  // the override the source chose
    glm::vec3 light{1.0f};                               // the light it was drawn in
    std::optional<glm::vec4> colour;                     // mesh passes: the colour override
};
using Trace = std::vector<TracedPass>;

// What the passes of one call share.
struct LookCtx {
    model::Draw copy;
    glm::vec3 light{1.0f};
    const passes::ItemMaps& maps;
    std::optional<glm::vec4> colour;  // vertex colour of the mesh passes
    Trace* trace = nullptr;           // when set, every pass is appended

    // A spec with the copy's blend values as they stand now, no hidden mesh, no source.
    PassSpec spec(std::uint32_t flags, float alpha) const;
};

// One pass over the whole body, in the context's light.
void body_pass(const model::Model& model, gfx::Frame& frame, model::Posed& posed, LookCtx& ctx,
               const PassSpec& spec);
// One pass over one mesh, in the context's light and colour override.
void mesh_pass(const model::Model& model, gfx::Frame& frame, model::Posed& posed, LookCtx& ctx,
               std::size_t mesh, const PassSpec& spec);

// The item's own body before any glow: one pass with `flags` and `alpha` for most items, a
// fixed sequence for particular ones (which may change the copy and the light).
void base_passes(const model::Model& model, std::uint32_t model_id, gfx::Frame& frame,
                 model::Posed& posed, LookCtx& ctx, std::uint32_t flags, float alpha);

// Draws an item model, posed and skinned by the caller, with its look: `look` holds the level
// (bits 0–3), the excellent bits (0x3f00) and the set mark (bits 16–17). With `fx` the item's
// sprites, trails and particles are made too.
void render_by_level(const model::Model& model, std::uint32_t model_id, gfx::Frame& frame,
                     model::Posed& posed, const model::Draw& draw, std::uint32_t look,
                     const passes::ItemMaps& maps, fx::ItemFx* fx, Trace* trace = nullptr);

// The level an item of `model_id` shows for its stored level.
std::int32_t shown_level(std::uint32_t model_id, std::uint32_t stored);

// The glow colour index of a model id (table B for passes that carry 0x100), 0 when it has
// none.
std::uint8_t colour_index(std::uint32_t model_id, bool second_table);
glm::vec3 glow_colour(std::uint8_t index);

// The glow light record of a model id for glows without an item colour.
struct GlowRecord {
    glm::vec3 colour{1.0f};
    bool times_alpha = true;
    bool times_light = true;
};
GlowRecord glow_record(std::uint32_t model_id);

}  // namespace vorn_3d::items::look
