#pragma once
// One monster or NPC in sight of the world scene: its place and walk, its animation, the timing
// of its attacks and hits, its hit reaction, its death (the death motion, the fade and sinking,
// or breaking into debris), the sounds it wants played and the bone points effects attach to.
// It never plays a sound or makes a model effect itself: clips go to `sounds` and the rest is
// reported in the tick result. Main thread only.

#include "character/gear.hpp"
#include "character/player_models.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/pose.hpp"
#include "monster/models.hpp"
#include "monster/table.hpp"
#include "terrain/walk.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}
namespace vorn_3d::effects {
struct Effects;
}
namespace vorn_3d::model_effects {
class ModelEffects;
}
namespace vorn_3d::objects::ostreva {
struct Stone;
}
namespace vorn_3d::water {
class Water;
}

namespace vorn_3d::monster {

// What one tick asks the scene to do.
struct MonsterTick {
    std::uint8_t death = 0;  // 1: a death event
    // With a death event: the model-effect kinds the body breaks into; none: the death motion
    // ended.
    std::optional<std::vector<std::uint16_t>> debris;
    std::uint32_t light_on = 0;
    glm::vec3 light_colour{0.0f};
    std::uint32_t burst_on = 0;
    glm::vec3 burst_at{0.0f};
    std::uint8_t attacking = 0;
    std::uint8_t attack_timer = 0;
    std::uint8_t hit_now = 0;
    std::uint8_t skill = 0;
};

// What the world scene hands the per-tick specials of the event maps.
struct SpecialTickCtx {
    effects::Effects& effects;
    model_effects::ModelEffects& made;
    std::uint32_t& random;
    const terrain::Terrain* terrain = nullptr;
    game_clock::Time clock{};  // game clock, milliseconds: the time of every effect made
};

// What the world scene hands the per-frame specials of the event maps.
struct SpecialDrawCtx {
    effects::Effects& effects;
    model_effects::ModelEffects& made;
    std::uint32_t& random;
    game_clock::Time clock{};
    std::int32_t ticks = 0;   // world ticks taken since the previous frame
    std::uint32_t value = 0;  // the scene's own, unread here
    std::uint16_t owner_tag = 1;
    std::uint16_t owner_id = 0;  // the monster being drawn
};

// What the ostreva frame special needs of the scene besides the frame context.
struct OstrevaExtras {
    float& shake;                        // the camera shake
    std::optional<water::Water>& water;  // the map's water surface, none on a map without one
    std::vector<objects::ostreva::Stone>& stones;  // the map's falling stones
    bool stone_map = false;                        // maps 24 to 29 and 36
};

// Where a monster's target stands and faces.
struct TargetPose {
    glm::vec3 position{0.0f};
    float facing = 0.0f;
};

struct Monster {
    walk::Walker walker;
    std::string name;
    std::vector<std::uint16_t> sounds;
    const MonsterClass* cls = nullptr;
    model::Anim anim;
    std::uint32_t stand_action = 0;
    std::uint32_t walk_action = 2;
    std::uint32_t stage = 100;
    std::uint16_t swell = 0;
    std::uint8_t pulse = 0;
    std::uint8_t after_death = 0;
    std::optional<std::uint16_t> target;
    float death_time = 0.0f;
    float alpha = 1.0f;
    float hover = 0.0f;
    glm::vec3 light{0.0f};
    // The pointer's colour offset, added to the light the body is drawn with.
    glm::vec3 tint{0.0f};
    float scale = 1.0f;
    std::uint32_t effects = 0;
    std::optional<std::pair<float, std::uint32_t>> trail;
    walk::Cell goal{0, 0};
    std::array<std::uint8_t, 2> weapon_levels{};
    bool gone = false;
    bool death_reported = false;
    std::uint8_t dying = 0;
    std::uint8_t swings = 0;
    std::uint8_t map = 0;
    std::uint8_t skill = 0;
    std::uint8_t attack_timer = 0;
    bool pellgard = false;   // also the action-sound flag of the event-map specials
    std::uint8_t spare = 0;  // the burst code of the ostreva body pass (33 or 34 pending)
    // The sound rows the class's slots are looked up in.
    const Content* rows = &table::content();

    // A monster of the class standing at the centre of cell (x, y).
    Monster(const MonsterClass& cls, std::uint8_t x, std::uint8_t y,
            const terrain::Terrain* terrain, const Content& rows = table::content());

    const MonsterClass& row() const { return *cls; }
    bool kind0() const { return cls->kind == 0; }
    bool is_model(std::uint16_t id) const { return cls->kind == 0 && cls->model == id; }
    bool skeleton() const { return cls->kind == 1; }

    void settle(const character::PlayerModels& players, std::uint8_t map);
    character::gear::Gear gear() const;
    void stand(std::uint32_t& random);
    MonsterTick tick(const MonsterModels& models, const character::PlayerModels& players,
                     const terrain::Terrain* terrain, std::uint32_t& random);
    void move_to(std::uint8_t x, std::uint8_t y, const terrain::Terrain* terrain,
                 std::uint32_t& random);
    void attack(const character::PlayerModels& players, std::uint32_t& random);
    void cast(std::uint8_t skill, std::uint16_t target, const character::PlayerModels& players,
              std::uint32_t& random);
    bool shock(std::uint16_t damage, std::uint32_t& random);
    void gate_hit(std::uint32_t& random, effects::Effects& effects, float time);
    std::optional<glm::vec3> bone_point(const MonsterModels& models,
                                        const character::PlayerModels& players,
                                        std::vector<math::Mat34>& bones, std::size_t bone,
                                        const glm::vec3& offset) const;
    std::pair<std::size_t, std::size_t> link_bones() const;

    // Drawing (one frame). The ostreva body pass consumes the after-death flag and burst code.
    void render(const MonsterModels& models, const character::PlayerModels& players,
                model::Posed& posed, gfx::Frame& frame, const terrain::Terrain* terrain,
                std::uint8_t map, bool highlight, game_clock::Time time, SpecialDrawCtx* special);
    bool render_glow_body(const model::Model& model, const MonsterModels& models,
                          const character::PlayerModels& players, model::Posed& posed,
                          gfx::Frame& frame, const model::Draw& body, std::uint32_t ticks,
                          game_clock::Time time) const;
    void render_weapons(const character::PlayerModels& players, model::Posed& posed,
                        gfx::Frame& frame, const model::Draw& body, const SpecialDrawCtx* special,
                        game_clock::Time time) const;
    // The body pass of the ostreva family (models 466 to 472); true when it drew the body.
    bool render_ostreva_body(const model::Model& model, const MonsterModels& models,
                             const std::array<std::optional<gfx::TexId>, 4>& sheens,
                             model::Posed& posed, gfx::Frame& frame, const model::Draw& body,
                             float scale, const glm::vec3& origin, const terrain::Terrain* terrain,
                             SpecialDrawCtx* special, game_clock::Time time);

    // The event-map specials. Each returns at once for a monster that is gone, drawn as a
    // player figure or not of its family. Per world tick, in this order:
    void tick_pellgard(const MonsterModels& models, const character::PlayerModels& players,
                       std::vector<math::Mat34>& bones, SpecialTickCtx& ctx, std::uint16_t id);
    void tick_ostreva(const MonsterModels& models, const character::PlayerModels& players,
                      std::vector<math::Mat34>& bones, SpecialTickCtx& ctx);
    void tick_dunmere(SpecialTickCtx& ctx, const std::optional<TargetPose>& target_pose);
    void swing_trails(const MonsterModels& models, const character::PlayerModels& players,
                      std::vector<math::Mat34>& bones, effects::Effects& effects,
                      std::uint16_t id) const;
    void dunmere_trails(const MonsterModels& models, const character::PlayerModels& players,
                        std::vector<math::Mat34>& bones, effects::Effects& effects,
                        std::uint32_t& random, std::uint16_t id,
                        const std::optional<glm::vec3>& target_position) const;
    // Per frame, in this order (with `render` second):
    void zorvath_dying(SpecialDrawCtx& ctx, float& shake);
    void render_ostreva(const MonsterModels& models, const character::PlayerModels& players,
                        std::vector<math::Mat34>& bones, SpecialDrawCtx& ctx, OstrevaExtras extras);
    void render_tamsel(const MonsterModels& models, const character::PlayerModels& players,
                       std::vector<math::Mat34>& bones, const std::optional<TargetPose>& target,
                       SpecialDrawCtx& ctx);
    void render_pellgard(const MonsterModels& models, const character::PlayerModels& players,
                         std::vector<math::Mat34>& bones, SpecialDrawCtx& ctx);
    // The light colour the scene writes into the monster once every monster is drawn.
    std::optional<glm::vec3> render_dunmere(const MonsterModels& models,
                                            const character::PlayerModels& players,
                                            std::vector<math::Mat34>& bones, SpecialDrawCtx& ctx);
    // One tick of the action cries from base clip `base`: with `window` the attack cry of
    // action 4 sounds on every tick of frames 0 to 2, else once like the others.
    void dunmere_cry(effects::Effects& effects, std::uint32_t& random, std::uint16_t base,
                     bool window);

    // The body light before drawing: terrain light, class shading, status tints.
    glm::vec3 body_light(const terrain::Terrain* terrain) const;
    // The two hover outlines of the body of a highlighted monster on `map`.
    std::array<model::Outline, 2> body_outlines(std::uint8_t map) const;
    // The two outlines of its parts and skeleton.
    std::array<model::Outline, 2> part_outlines(std::uint8_t map) const;
    // Whether its body casts a shadow on `map`.
    bool casts_shadow(std::uint8_t map) const;

    void set_action(std::uint32_t action);

private:
    std::optional<Slots> slots() const;
    void queue_slot(std::size_t first, std::uint32_t& random);
    void plain_attack_sound(std::uint32_t& random);
};

}  // namespace vorn_3d::monster
