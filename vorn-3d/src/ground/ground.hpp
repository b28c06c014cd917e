#pragma once
// Items and money lying on the ground of the world scene, by ground id: tossed up when they come
// into sight, falling onto the terrain, resting in a pose of their kind, glinting now and then,
// drawn with their item looks and labelled at a projected screen point. Main thread only.

#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "terrain/frustum.hpp"
#include "view/camera.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace vorn_3d {
class Ctx;
}
namespace vorn_3d::terrain {
class Terrain;
}
namespace vorn_3d::effects {
struct Effects;
}
namespace vorn_3d::model_effects {
class ModelEffects;
}
namespace vorn_3d::character {
struct PlayerModels;
}

namespace vorn_3d::ground {

inline constexpr std::uint32_t FIRST_ITEM_KIND = 634;  // item code 0
inline constexpr std::uint16_t MONEY = 7183;           // the item code of a heap of coins

// How an item of a kind rests on the ground.
struct Rest {
    std::uint32_t has_scale = 0;
    float scale = 0.0f;
    std::int32_t kind = 0;
    glm::vec3 angles{0.0f, 0.0f, -45.0f};
};
// The rest of `kind`; a kind without a row rests at (0, 0, -45) without a scale.
Rest rest(std::uint32_t kind);

// The model kind an item word is drawn with, and whether the shown word loses its low 32 bits.
std::pair<std::uint32_t, bool> item_kind(std::uint64_t item);

struct GroundItem {
    std::optional<glm::vec2> label;
    std::uint64_t item = 0;
    std::uint64_t shown = 0;
    std::uint32_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    float scale = 1.0f;
    float speed = 0.0f;
    glm::vec3 extra_light{0.3f};
    std::int32_t blend_mesh = -1;
    float blend_light = 1.0f;
    float blend_u = 0.0f;
    float blend_v = 0.0f;
    std::int32_t hidden_mesh = -1;
    std::uint32_t age = 1;
    glm::vec3 pick_min{0.0f};
    glm::vec3 pick_max{0.0f};
    std::pair<std::uint8_t, std::uint8_t> cell{0, 0};
    bool lit = true;
    bool seen = false;
    // What the pointer's item pick leaves: 1 on every item in view, 0 on the one it hit, and the
    // colour offset added to the item's light (kept until the next pick).
    std::uint8_t mark = 0;
    glm::vec3 tint{0.0f};
};

// Where labels are projected to.
struct Picking {
    const camera::Camera& camera;
    glm::vec4 viewport{0.0f, 0.0f, 640.0f, 480.0f};
    glm::vec2 window{640.0f, 480.0f};
};

// What the item looks need to make their effects.
struct ItemEffects {
    effects::Effects& effects;
    model_effects::ModelEffects& model_effects;
    std::uint32_t& rng;
};

class GroundItems {
public:
    std::array<std::uint32_t, 100> coin_angles{};
    std::map<std::uint16_t, GroundItem> items;

    GroundItems();

    // Adds (or replaces) the item of ground id `id` lying on cell (x, y). Answers true and the
    // clip of its drop when tossed.
    std::pair<bool, std::uint16_t> create(const data::DataDir& data, model::TextureSource& textures,
                                          character::PlayerModels& models, std::uint16_t id,
                                          std::uint64_t item, std::uint8_t cell_x,
                                          std::uint8_t cell_y, bool tossed,
                                          const terrain::Terrain* terrain, std::uint32_t& rng,
                                          float time);
    std::pair<bool, std::uint16_t> create(Ctx& ctx, character::PlayerModels& models,
                                          std::uint16_t id, std::uint64_t item, std::uint8_t cell_x,
                                          std::uint8_t cell_y, bool tossed,
                                          const terrain::Terrain* terrain, std::uint32_t& rng,
                                          float time);

    // One 40 ms tick: falling, resting and glints.
    void tick(const terrain::Terrain* terrain, effects::Effects& effects, std::uint32_t& rng);

    // Draws the items in view and projects their labels.
    void render(const character::PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                const terrain::Terrain* terrain, const terrain::Frustum2D& frustum,
                std::uint8_t map, const Picking& picking, game_clock::Time time,
                const ItemEffects* item_effects);
};

}  // namespace vorn_3d::ground
