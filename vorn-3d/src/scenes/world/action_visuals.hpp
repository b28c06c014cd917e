#pragma once
// The tick's visuals of figures' motions and landed attacks that the skill tables do not make:
// effects while some skill motions run, the hand-over to the cast and hit visuals when an
// attack of the hero or a player lands, arrow volleys, the sparks of the charge actions and the
// ground pointers that figures and dying monsters emit.

#include "scenes/world/scene.hpp"
#include "scenes/world/visuals.hpp"

#include "base/math.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::scenes::world::visuals {

// A landed attack of the hero (kind 2) or a player (kind 1); kind 0xFFFF ends the list. The
// scene's own hit record.
using LandedHit = Hit;

// The right-hand point of a figure: the player skeleton's bone 33, none without it.
std::optional<glm::vec3> hand_point(Stage& s, const vorn_3d::character::Character& c);

// The effects of running skill motions, for every entry of the who list.
void action_visuals(Stage& s, std::span<const select::Target> who, float clock);
// The landed attacks of the tick, in order.
void landed_attacks(Stage& s, std::span<const LandedHit> hits, float clock);
// The ring size of skill 61 by the aimed monster.
float ring_size(const Stage& s, std::uint16_t aimed);

void arrow_volley(Stage& s, std::uint16_t kind, std::uint16_t id, bool triple,
                  std::uint16_t skill, float clock);

// The charge spark points of a figure: bones 0, 2, .., 38 of the posed skeleton at
// (−15, 0, 0), dummies and missing bones left out; empty without the skeleton.
std::vector<glm::vec3> charge_points(Stage& s, const vorn_3d::character::Character& c);
void charge_sparks(effects::Effects& fx, std::uint32_t& rng, const vorn_3d::character::Character& c,
                   std::uint8_t effect_level, bool owner_known, std::uint16_t owner_id,
                   std::span<const glm::vec3> points, float clock);

struct PointerSource {
    bool has_bone = false;
    math::Mat34 bone{};
    float scale = 1.0f;
    glm::vec3 origin{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 light{1.0f};
    std::uint16_t kind = 626;
};
// The pointer source of a figure or a monster: its model posed with its animation and facing,
// and the matrix of `pointer_bone` (none when negative or past the pose).
PointerSource pointer_source(Stage& s, const vorn_3d::character::Character& c,
                             std::int32_t pointer_bone);
PointerSource pointer_source(Stage& s, const monster::Monster& m, std::int32_t pointer_bone);

// True only for kind 418 (the caller then marks a monster for removal).
bool bone_pointers(const PointerSource& source, std::uint32_t& rng, effects::Effects& fx,
                   model_effects::ModelEffects& mfx, const terrain::Terrain* terrain);

}  // namespace vorn_3d::scenes::world::visuals
