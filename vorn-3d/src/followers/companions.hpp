#pragma once
// The creatures players carry in the pet slot: two mounts and the Ashen Steed under the figure
// that rides them, and a small flyer that circles its owner. A scene owns one `Companions`; every
// 40 ms step it hands over the owners in view (`follow`, then `tick`), and it draws them once a
// frame (`render`). The riding figure is drawn by the figure drawing. Main thread only.

#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model/pose.hpp"
#include "terrain/frustum.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace vorn_3d {
class Ctx;
}
namespace vorn_3d::character {
struct Character;
struct PlayerModels;
}  // namespace vorn_3d::character
namespace vorn_3d::effects {
struct Effects;
}
namespace vorn_3d::terrain {
class Terrain;
}

namespace vorn_3d::companions {

inline constexpr std::size_t SLOTS = 10;
inline constexpr std::uint16_t FREE = 2;

// The kinds: the flyer (the item model of (13, 0)) and the three ridden ones.
inline constexpr std::int32_t FLYER = 7290;
inline constexpr std::int32_t MOUNT = 216;
inline constexpr std::int32_t MOUNT_2 = 301;
inline constexpr std::int32_t STEED = 209;

// The companion kind of a pet-slot item's model id, none for anything else.
std::optional<std::int32_t> kind_of_code(std::int32_t code);

struct Companion {
    glm::vec2 head{0.0f};
    model::Anim anim;
    std::int32_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 velocity{0.0f};
    float alpha = 0.0f;
    float alpha_target = 1.0f;
    std::int32_t blend_mesh = -1;
    glm::vec3 colour{3.0f};
    float speed = 0.5f;
    std::uint16_t owner_tag = FREE;
    std::uint16_t owner_id = 0;

    bool free() const { return owner_tag == FREE; }
};

// One figure in view, as the scene sees it this step: the hero first, then the other players.
struct CompanionOwner {
    std::uint32_t action = 0;
    glm::vec2 head{0.0f};
    glm::vec3 position{0.0f};
    float facing = 0.0f;
    std::int32_t code = -1;  // model id of the pet-slot item, −1 for an empty slot
    std::uint16_t tag = 0;   // 0 the hero, 1 another player
    std::uint16_t id = 0;
    bool fading = false;
    bool safe = false;
};

class Companions {
public:
    std::array<Companion, SLOTS> slots{};
    // Loaded models by kind: absent not tried yet, none failed (not tried again).
    std::map<std::int32_t, std::optional<model::Model>> models;
    std::array<glm::vec3, SLOTS> saved_velocity{};

    // Loads the model of the figure's ridden companion unless tried before; a failure is logged
    // at vorn_3d::companions and remembered.
    void load_models(Ctx& ctx, const character::Character& figure);
    void load_models(const data::DataDir& data, model::TextureSource& textures,
                     const character::Character& figure);

    // Frees the slots of owners that no longer carry their companion and gives one to each
    // owner that carries one and has none (not on maps 18..23).
    void follow(std::span<const CompanionOwner> owners, std::uint8_t map, std::uint32_t& rng);
    // One step of every held slot: fade, sparkles, riding, animation and the flyer's flight.
    void tick(const character::PlayerModels& player_models, std::span<const CompanionOwner> owners,
              std::uint8_t map, effects::Effects& effects, std::uint32_t& rng, float time);
    // Draws every held slot on the ground quad and the flyer's flare.
    void render(const character::PlayerModels& player_models, model::Posed& posed,
                gfx::Frame& frame, const terrain::Terrain* terrain,
                const terrain::Frustum2D& frustum, effects::Effects& effects,
                std::uint32_t& rng, float scale);

    // The model of a kind: a loaded companion model, else an item model by its model id; null
    // when there is none (also for a kind whose load failed).
    const model::Model* model_of(const character::PlayerModels& player_models,
                                 std::int32_t kind) const;

private:
    void ride(Companion& c, const CompanionOwner& owner, std::uint8_t map,
              effects::Effects& effects, std::uint32_t& rng, float time);
    void steed(Companion& c, const CompanionOwner& owner, std::uint8_t map,
               effects::Effects& effects, std::uint32_t& rng, float time);
    static void fly(Companion& c, const CompanionOwner& owner, std::uint32_t& rng);
};

}  // namespace vorn_3d::companions
