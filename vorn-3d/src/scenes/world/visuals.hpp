#pragma once
// The skill and hit visuals of the world scene: what an actor's cast and its landing on a target
// show (sounds, particles, joints, model effects, effect-flag bits), and the lookups of actors
// by id that the tick, the frame and the effect pools share. They keep no state: they act on a
// `Stage`, the scene's actors, pools and queues handed in by reference. Main thread only.

#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "effects/points.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/models.hpp"
#include "monster/monster.hpp"
#include "monster/special.hpp"
#include "scenes/world/visual_state.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}
namespace vorn_3d::water {
class Water;
}
namespace vorn_3d::raven {
class Ravens;
}

namespace vorn_3d::scenes::world {
class WorldScene;
}

namespace vorn_3d::scenes::world::visuals {

// The parts of the world scene the visual rules read and write.
struct Stage {
    std::optional<vorn_3d::character::Character>& hero;
    std::map<std::uint16_t, vorn_3d::character::Character>& characters;
    std::map<std::uint16_t, monster::Monster>& monsters;
    effects::Effects& effects;
    model_effects::ModelEffects& model_effects;
    const terrain::Terrain* terrain;
    water::Water* water;
    std::uint32_t& rng;
    std::vector<std::uint16_t>& pending_sounds;
    std::vector<std::uint16_t>& sounds_to_stop;
    VisualState& vis;
    vorn_3d::character::PlayerModels& player_models;
    const monster::MonsterModels& monster_models;
    std::vector<math::Mat34>& bones;  // pose scratch
    points::Points& points;
    glm::vec3 focus{0.0f};       // the camera focus
    bool hero_cell = false;      // the scene knows the hero's cell
    std::uint8_t map = 0;
    float* camera_yaw = nullptr;
    std::optional<float>* camera_pitch = nullptr;
    bool* camera_returning = nullptr;
    raven::Ravens* ravens = nullptr;  // none: raven attacks start nothing
};

// The stage of a world scene.
Stage stage_of(WorldScene& scene);

struct Pose {
    glm::vec3 position{0.0f};
    float facing = 0.0f;
};

// Who casts: position, facing and light colour.
struct Source {
    glm::vec3 position{0.0f};
    float facing = 0.0f;
    glm::vec3 light{1.0f};
};

// Target cell word: bit 0 present, x in bits 8..15, y in bits 16..23.
std::uint32_t cell_word(glm::vec3 position);
// Caster info word of `hit_visuals`: bit 0 present, type in bits 16..31, model in 32..47,
// status in bit 48.
std::uint64_t caster_info(std::uint16_t type, std::uint16_t model, bool status);

// The hero is the actor `id` only when its id is known and matches.
bool is_hero(const Stage& s, std::uint16_t id);
std::optional<Pose> actor_pose(const Stage& s, std::uint16_t id);
std::optional<glm::vec3> actor_position(const Stage& s, std::uint16_t id);
void add_effect_flags(Stage& s, std::uint16_t id, std::uint32_t bits);

// The light colour of a figure.
glm::vec3 light_of(const vorn_3d::character::Character& c);
Source source_of(const vorn_3d::character::Character& c);
Source source_of(const monster::Monster& m);

void skill_visuals(Stage& s, std::uint8_t skill, std::uint16_t caster_kind,
                   std::uint16_t caster_id, const Source& source, std::uint32_t parameter,
                   std::uint32_t target_cell, float clock);
void hit_visuals(Stage& s, std::uint8_t skill, std::uint16_t target_id, const Source& source,
                 std::uint64_t caster, const Pose& target, float clock);
void bind_joints(Stage& s, std::uint16_t target_id, glm::vec3 position, glm::vec3 angles);

// `position` moved by the local offset turned by `facing` degrees.
glm::vec3 local_point(glm::vec3 position, float facing, glm::vec3 offset);
// The model-effect request of kind/sub at a place, with the defaults of the visual tables.
using monster::special::made;
// `create` with (or without) the effect pools handed to the model effects.
model_effects::Created create(Stage& s, const model_effects::Made& m, bool with_effects,
                              bool with_terrain = true);

}  // namespace vorn_3d::scenes::world::visuals
