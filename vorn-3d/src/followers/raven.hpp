#pragma once
// The ravens: one for every figure in view that carries the raven (13, 5) in its left hand. A
// raven flies freely about its owner, returns to the owner's arm in a safe zone and on command
// dives at a target or charges up and strikes it with lightning. A scene owns one `Ravens`;
// every 40 ms step it calls `follow`, then `tick`, `attack` when a raven attack is reported, and
// `render` once a frame for each figure it draws with a raven. Main thread only.

#include "base/math.hpp"
#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model/pose.hpp"
#include "terrain/frustum.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vorn_3d {
class Ctx;
}
namespace vorn_3d::character {
struct Character;
}
namespace vorn_3d::effects {
struct Effects;
}
namespace vorn_3d::model_effects {
class ModelEffects;
}
namespace vorn_3d::terrain {
class Terrain;
}

namespace vorn_3d::raven {

// Clips the ravens queue: the strike's charge, the caw, the dive.
inline constexpr std::uint16_t CLIP_STRIKE = 464;
inline constexpr std::uint16_t CLIP_CAW = 465;
inline constexpr std::uint16_t CLIP_DIVE = 466;

// The model file in "Skill\" and the glow texture of the high-grade body pass.
inline constexpr const char* MODEL_FILE = "Raven.bmd";
inline constexpr const char* GLOW_TEXTURE = "Skill\\dkthreebody_r.jpg";

// The states; each plays its action once the current one has run to its end.
enum State : std::uint8_t {
    FAST = 0,     // free flight, fast
    SLOW = 1,     // free flight, slow
    PULLING = 2,  // pulling away after a dive
    PERCHED = 3,  // on the owner's arm
    HOMING = 4,   // returning to the owner's arm
    DIVING = 5,
    STRIKING = 6,
};

struct Raven {
    std::vector<math::Mat34> bones;  // as last drawn
    std::optional<glm::vec3> target_at;
    model::Anim anim;
    std::uint16_t owner_tag = 0;
    std::uint16_t owner_id = 0;
    std::optional<std::uint16_t> chase_target;
    std::optional<std::uint16_t> strike_target;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 velocity{0.0f};
    float speed = 1.0f;
    float accel = 13.0f;
    std::int32_t timer = 0;
    std::int32_t charge = 0;
    float owner_z = 0.0f;
    glm::vec3 drawn_at{0.0f};
    bool chase = false;
    std::uint8_t state = FAST;
    std::uint8_t grade = 0;
};

// A figure with a raven, as the scene sees it this step: the hero first, then the others. The
// hand points are read only while the owner is safe (perched or homing); the world scene leaves
// them out elsewhere.
struct RavenOwner {
    std::optional<glm::vec3> hand_a;
    std::optional<glm::vec3> hand_b;
    std::uint16_t tag = 0;  // 0 the hero, 1 another player
    std::uint16_t id = 0;
    glm::vec3 position{0.0f};
    float facing = 0.0f;
    bool safe = false;
    std::uint8_t grade = 0;
};

// Where the monsters and figures a raven aims at stand now, by object id.
class Lookup {
public:
    virtual ~Lookup() = default;
    virtual std::optional<glm::vec3> find(std::uint16_t id) const = 0;
};

// A lookup that finds nothing (the login scene's).
class NoLookup final : public Lookup {
public:
    std::optional<glm::vec3> find(std::uint16_t) const override { return std::nullopt; }
};

// The raven of each owner as `Ravens::raven_of` finds it, looked up once for a pass that asks
// for many owners instead of a scan of every raven each time; it holds while the list of ravens
// does not change.
class OwnerRavens {
public:
    explicit OwnerRavens(std::vector<Raven>& ravens);
    Raven* of(std::uint16_t tag, std::uint16_t id) const;

private:
    Raven* hero_ = nullptr;
    std::unordered_map<std::uint16_t, Raven*> players_;
};

class Ravens {
public:
    std::vector<Raven> ravens;
    std::vector<std::uint16_t> sounds;  // clips for the scene to play and empty
    bool model_tried = false;
    std::optional<model::Model> model;  // none when not tried or failed
    std::optional<gfx::TexId> texture;

    // When the figure holds the raven and the model was not tried yet, loads it and the glow
    // texture; a failure is logged at vorn_3d::raven and not retried.
    void load_model(Ctx& ctx, const character::Character& figure);
    void load_model(const data::DataDir& data, model::TextureSource& textures,
                    const character::Character& figure);

    // Drops the ravens of owners not in the list (every one on maps 18..23) and places one for
    // each owner without.
    void follow(std::span<const RavenOwner> owners, std::uint8_t map,
                const terrain::Terrain* terrain);
    // Starts a dive (kind 0) or a strike (kind 1) of the owner's raven at `target`.
    void attack(std::uint16_t owner_tag, std::uint16_t owner_id, std::uint16_t target,
                std::uint8_t kind, std::uint32_t& rng);
    // One step of every raven with an owner in the list.
    void tick(std::span<const RavenOwner> owners, std::uint8_t map, const Lookup& lookup,
              effects::Effects& effects, std::uint32_t& rng, float time, std::int32_t tick_count);
    // Draws the owner's raven by its grade, with its shadow, and makes its strike and dive
    // effects.
    void render(std::uint16_t owner_tag, std::uint16_t owner_id, model::Posed& posed,
                gfx::Frame& frame, const terrain::Terrain* terrain,
                const terrain::Frustum2D& frustum, std::uint8_t map, game_clock::Time time,
                const std::array<std::optional<gfx::TexId>, 4>& sheens, effects::Effects& effects,
                model_effects::ModelEffects* model_effects, std::uint32_t& rng);

    // The same for a raven already found (none draws nothing), as a pass drawing many owners
    // finds them through `OwnerRavens`.
    void render_raven(Raven* found, model::Posed& posed, gfx::Frame& frame,
                      const terrain::Terrain* terrain, const terrain::Frustum2D& frustum,
                      std::uint8_t map, game_clock::Time time,
                      const std::array<std::optional<gfx::TexId>, 4>& sheens,
                      effects::Effects& effects, model_effects::ModelEffects* model_effects,
                      std::uint32_t& rng);

    // The raven of an owner: tag 0 the first raven of the hero, else the first of that id.
    Raven* raven_of(std::uint16_t tag, std::uint16_t id);

private:
    void strike(Raven& r, const model::Model& m, model::Posed& posed, effects::Effects& effects,
                std::uint32_t& rng, float time);
    void dive(Raven& r, const terrain::Terrain* terrain, effects::Effects& effects,
              model_effects::ModelEffects* model_effects, std::uint32_t& rng);
};

}  // namespace vorn_3d::raven
