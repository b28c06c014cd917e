#pragma once
// Drawing a player figure: the posed player skeleton dressed in its class's bare parts or its
// worn armour, its shadow, the hover shells, the head mark, the items hung on its bones (hand
// weapons, the item on the back, wings, pet) and the glow of a whole item set. The scenes build
// a `Figure` view each frame from a character or a monster drawn as a player; nothing here
// keeps state but the set timer the view points at. Main thread only.

#include "character/gear.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model_effects/made.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}

namespace vorn_3d::character {

// One frame's view of a figure.
struct Figure {
    Figure(const model::Anim& anim, const gear::Gear& gear) : anim(anim), gear(gear) {}

    std::optional<std::uint32_t> head_mark;  // texture id of the mark above the head
    const model::Anim& anim;
    const gear::Gear& gear;
    glm::vec2 head{0.0f};
    model::Anim wing_anim;
    model::Anim pet_anim;
    std::uint32_t* set_timer = nullptr;  // present while the figure wears a whole set
    float facing = 0.0f;
    glm::vec3 position{0.0f};
    float scale = 1.0f;
    float alpha = 1.0f;
    glm::vec3 ambient{0.0f};
    game_clock::Time time{};
    std::uint32_t aura = 0;  // bit 2: sparkles at the body points
    bool safe = false;
    bool display = false;
    bool angel = false;
    bool angel_sheen = false;
    std::uint8_t class_byte = 0;
    std::uint8_t event_weapon = 0;
};

// Whose effects a figure makes: tag 0 nobody, otherwise the actor `id` (sparks carry the pair,
// joints and model effects follow the actor).
struct FigureOwner {
    std::uint16_t tag = 0;
    std::uint16_t id = 0;
    friend bool operator==(const FigureOwner&, const FigureOwner&) = default;
};

// What a figure's effects are made with, built by the scene each frame.
struct FigureEffects {
    effects::Effects& effects;
    model_effects::ModelEffects& made;
    std::uint32_t& random;
    game_clock::Time time{};
    std::uint32_t ticks = 0;  // ticks taken this frame
    std::uint32_t tick = 0;   // number of the last of them
    FigureOwner owner;
};

// One item hung on a bone: a point v of the item ends up at position + scale × (matrix · v).
struct Link {
    const model::Model* model = nullptr;
    gear::Worn worn;
    math::Mat34 matrix = model::IDENTITY;
    glm::vec3 position{0.0f};
    model::Anim anim;
};

// World points of bones 33, 27, 26, 42, 36 and 35, bone 0's matrix, the position and scale.
struct FigurePoints {
    std::array<std::optional<glm::vec3>, 6> points{};
    std::optional<math::Mat34> root;
    glm::vec3 position{0.0f};
    float scale = 1.0f;
};

// The bones the points of `FigurePoints` stand on, in order.
inline constexpr std::array<std::size_t, 6> FIGURE_POINT_BONES{33, 27, 26, 42, 36, 35};

FigurePoints figure_points(std::span<const math::Mat34> bones, const glm::vec3& position,
                           float scale);

// The link of an item at bone `bone` of the posed bones: the bone's matrix times `local`, with
// `offset` taken through the bone added to its translation.
math::Mat34 link_matrix(const math::Mat34& bone, const math::Mat34& local, const glm::vec3& offset);

void render_figure(const PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                   const terrain::Terrain* terrain, std::uint8_t map, bool picked,
                   const Figure& figure, FigureEffects* fx);

void render_links(float scale, const PlayerModels& models, std::span<const Link> links,
                  model::Posed& posed, gfx::Frame& frame, const model::Draw& body,
                  FigureEffects* fx);

// The shadow alone (maps 10, 36 and 24..29 have none).
void render_shadow(const PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                   const glm::vec3& position, std::uint8_t map, float scale, float alpha);

// The two hover shells of a picked figure (or of a monster's parts) on `map`.
std::array<model::Outline, 2> figure_shells(std::uint8_t map, float scale);

// Whether map has the angel and the other rules of maps 18..23.
inline bool angel_map(std::uint8_t map) {
    return map >= 18 && map <= 23;
}

}  // namespace vorn_3d::character
