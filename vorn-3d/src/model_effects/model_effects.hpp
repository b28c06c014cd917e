#pragma once
// The model effects of a scene: a fixed pool of 200 effects drawn as posed models (arrows,
// debris, spells, map scenery) or shown only through the particles, sprites and joints their
// behaviours make. Kinds below 1957 are effect model numbers, kinds from 1957 up bitmap ids.
// Creation takes the lowest free slot, gives it the values of its kind and carries out the
// follow-ups the kind asks for (child effects depth first, joints, sprites); the tick runs each
// live slot's behaviour, creates what it asked for, animates, moves and ages it. Slots are
// referred to by index, never by pointer. Every draw comes from the scene's random state in a
// fixed order.

#include "base/call_log.hpp"
#include "effects/joints.hpp"
#include "gfx/frame.hpp"
#include "model/model.hpp"
#include "model/pose.hpp"
#include "model_effects/made.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d {
class Ctx;
}
namespace vorn_3d::terrain {
class Terrain;
struct Frustum2D;
}  // namespace vorn_3d::terrain
namespace vorn_3d::water {
class Water;
}
namespace vorn_3d::effects {
struct Effects;
class TextureSource;
}  // namespace vorn_3d::effects

namespace vorn_3d::model_effects {

// One slot of the pool. The defaults are what creation writes before the kind's own values.
struct MadeSlot {
    std::optional<std::uint64_t> parent;  // followed while that slot lives
    model::Anim anim{};
    std::optional<std::uint16_t> actor;
    std::optional<Item> item;
    std::int32_t sub_kind = 0;
    float scale = 0.9f;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};  // degrees; z is the heading
    glm::vec3 light{0.0f};
    std::int32_t life = 0;          // ticks left
    std::int32_t hidden_mesh = -1;  // −2: no body at all
    std::int32_t texture = -1;
    float brightness = 1.0f;
    float scroll = 0.0f;
    float alpha = 1.0f;
    float anim_speed = 0.3f;   // frames per tick
    glm::vec3 velocity{0.0f};  // per tick, in the effect's own axes
    float fall = 0.0f;
    float spin = 0.0f;
    glm::vec3 angles2{0.0f};
    glm::vec3 point_a{0.0f};
    glm::vec3 point_b{0.0f};
    glm::vec3 point_c{0.0f};
    float drift = 0.0f;
    float stamp = 0.0f;  // a scene-clock time in milliseconds
    std::uint16_t kind = 0;
    std::uint16_t actor_model = 0;
    std::int16_t param = 0;
    std::uint8_t alive = 0;  // free when 0 (a created slot starts at 1)
    std::uint8_t shade = 0;
    std::uint8_t anim_done = 0;
    std::uint8_t once = 0;
    std::uint8_t piercing = 0;
    std::uint8_t latched = 0;
    std::uint8_t toggle = 0;
    std::uint8_t lit = 1;
    std::uint8_t mode = 0;
    std::uint8_t counter = 0;
    std::uint8_t flip = 0;
};

// The model effect a joint asks the scene for: no parent, no actor, parameter 0.
Made from_joint(const effects::joints::MadeRequest& request);

// What a new effect's kind asks for once its values are set.
struct JointAtEffect {
    std::uint32_t own = 0;  // bit 0: this record's position and angles, not the effect's
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    std::uint32_t bitmap = 0;
    std::uint32_t sub_kind = 0;
    float scale = 0.0f;
    std::uint8_t variant = 0;
};
struct JointAtPoint {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    std::uint32_t bitmap = 0;
    std::uint32_t sub_kind = 0;
    float scale = 0.0f;
    std::int16_t phase = 0;
};
struct ChildEffect {
    Made made;  // its parent becomes the new slot
};
struct SpriteAtEffect {
    std::uint32_t bitmap = 0;
    float scale = 0.0f;
    glm::vec3 colour{0.0f};
};
using FollowUp = std::variant<JointAtEffect, JointAtPoint, ChildEffect, SpriteAtEffect>;

// What a ranged attack hands to `create_arrows`.
struct ArrowShot {
    std::optional<std::uint16_t> actor;
    glm::vec3 position{0.0f};
    float heading = 0.0f;  // degrees
    glm::vec3 light{0.0f};
    std::int32_t weapon1 = -1;  // model number of the first weapon slot's item, −1 empty
    std::int32_t weapon2 = -1;
    friend bool operator==(const ArrowShot&, const ArrowShot&) = default;
};

// The headings of one shot (several shots fanned around `heading`) and the facing the shooter
// is left with.
std::pair<std::vector<float>, float> arrow_yaws(bool several, std::uint8_t map,
                                                std::int32_t weapon1, std::int32_t weapon2,
                                                float heading);

// What a scene hands to one tick. The queries answer "nobody there" unless the scene sets them.
struct TickEnv {
    std::uint32_t& rng;
    effects::Effects& effects;
    float& shake;  // the camera shake; behaviours overwrite it
    // Position x, y, z and facing (degrees) of an actor.
    std::function<std::optional<glm::vec4>(std::uint16_t)> actor_at = [](std::uint16_t) {
        return std::optional<glm::vec4>{};
    };
    // A point fixed to an actor's model, in the world, with the actor's scale.
    std::function<std::optional<std::pair<glm::vec3, float>>(std::uint16_t, glm::vec3)>
        actor_point =
            [](std::uint16_t, glm::vec3) { return std::optional<std::pair<glm::vec3, float>>{}; };
    // Whether an actor stands within `radius` of the point (x and y); with `skip` set the
    // actor `skipped` does not count.
    std::function<bool(glm::vec3, std::uint16_t, std::uint16_t, float)> hits_actor =
        [](glm::vec3, std::uint16_t, std::uint16_t, float) { return false; };
    // A per-character value the world scene supplies (0 for an unknown key).
    std::function<std::uint8_t(std::uint16_t)> actor_value = [](std::uint16_t) {
        return std::uint8_t{0};
    };
    terrain::Terrain* terrain = nullptr;
    water::Water* water = nullptr;
    game_clock::Time clock{};  // milliseconds, handed to every particle
    glm::vec3 hero{0.0f};
    std::uint8_t map = 0;
};

// What the world scene hands to `render` each frame.
struct RenderEnv {
    gfx::Frame& frame;
    model::Posed& pose;  // the scratch shared by all model drawing
    const terrain::Terrain* terrain = nullptr;
    const terrain::Frustum2D& frustum;
    effects::Effects& effects;  // bitmap textures, sprites and particles
    // The scene's loaded item model of (group, index), or null.
    std::function<const model::Model*(std::uint8_t, std::uint8_t)> item_model =
        [](std::uint8_t, std::uint8_t) { return static_cast<const model::Model*>(nullptr); };
    game_clock::Time clock{};  // milliseconds
    std::uint32_t& rng;
    std::uint32_t ticks = 0;  // game ticks run since the previous frame
};

// The parent of a slot as its behaviour sees it; position and angles only while it lives.
struct ParentView {
    std::uint32_t alive = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
};

// Where the effect models come from: the scene's data and texture cache, or a fake in tests.
class ModelSource {
public:
    virtual ~ModelSource() = default;
    // Reads `folder` + `file` and its mesh textures from `texture_folder`.
    virtual std::expected<model::Model, std::string> load(std::string_view folder,
                                                          std::string_view file,
                                                          std::string_view texture_folder) = 0;
};

// The model an effect kind is drawn with.
struct KindModel {
    std::uint16_t kind = 0;
    model::Model model;
};

// A log of the pool's calls from outside, in order, for tests of the code that makes model
// effects. Off by default. Each call is logged once with its outcome; what it creates inside
// (follow-ups, the shots of `create_arrows`) is not logged separately.
namespace recording {
struct Create {
    std::uint32_t rng = 0;  // the random state handed in
    bool terrain = false;
    bool effects = false;
    Made made;
    Created result;
};
struct CreateOwned {
    std::uint32_t rng = 0;
    bool terrain = false;
    std::uint16_t kind = 0;
    glm::vec3 position{0.0f}, angles{0.0f}, light{0.0f};
    std::int32_t sub_kind = 0;
    std::uint16_t actor = 0;
    std::uint16_t actor_model = 0;
    Created result;
};
struct Arrows {
    ArrowShot shot;
    bool several = false;
    std::uint8_t map = 0;
    bool effects = false;
    float result = 0.0f;
};
struct Ring {
    glm::vec3 centre{0.0f};
    float clock = 0.0f;
};
using Call = std::variant<Create, CreateOwned, Arrows, Ring>;

using Recording = CallLog<Call>;
}  // namespace recording

class ModelEffects {
public:
    // 200 free slots, no models, no shine textures: what `without_models` gives.
    ModelEffects() = default;

    std::array<MadeSlot, SLOTS> slots{};
    std::vector<KindModel> models;  // in table order; kinds unique
    // "Effect\Chrome01.jpg", "Effect\Chrome02.jpg", "Effect\Chrome06.jpg", "Effect\Shiny01.jpg".
    std::array<std::optional<gfx::TexId>, 4> shine{};
    recording::Recording recording;

    // The pool with the effect models of `map` and the shine textures. Never fails: a model that
    // does not load is left out after the warning "effect model not loaded: {}".
    static ModelEffects load(Ctx& ctx, std::uint8_t map);
    static ModelEffects load(ModelSource& models, effects::TextureSource& textures,
                             std::uint8_t map);
    // A pool whose effects live and act as usual but have no bodies to draw.
    static ModelEffects without_models();

    // The model of a kind, or null.
    const model::Model* model_of(std::uint16_t kind) const;
    // How many slots are alive.
    std::size_t live() const;

    // Makes an effect in the lowest free slot: (false, SLOTS) with no draw when the pool is full,
    // (false, slot) when its kind and sub kind are refused (the slot is free again). Joint and
    // sprite follow-ups need `effects`; child effects are made without it too.
    Created create(std::uint32_t& rng, const terrain::Terrain* terrain, effects::Effects* effects,
                   const Made& made);
    // `create` for an actor's effect: no parent, no item, parameter, mode and counter 0, and no
    // `Effects`, so no joints or sprites.
    Created create_owned(std::uint32_t& rng, const terrain::Terrain* terrain, std::uint16_t kind,
                         glm::vec3 position, glm::vec3 angles, glm::vec3 light,
                         std::int32_t sub_kind, std::uint16_t actor, std::uint16_t actor_model);

    // The initial values of every kind the parent-aware step leaves alone; a pair not known
    // sets `alive` to 0 with no draw and no follow-up.
    static void init_kind(MadeSlot& made, std::uint32_t& rng, const terrain::Terrain* terrain,
                          std::vector<FollowUp>& follow_ups);

    // Advances every live effect by one 40 ms tick, in slot order.
    void tick(TickEnv& env);

    // Lays the ground decals, rings and light cylinders of the visible texture-kind effects
    // onto the terrain.
    void render_ground(gfx::Frame& frame, const terrain::Terrain& terrain,
                       const terrain::Frustum2D& frustum, const effects::Effects& effects,
                       float clock) const;
    // Draws the visible effects' bodies, carried items, the kind-378 decal and the skull's
    // eyes. Changes only per-frame fields of drawn slots: `spin` of 272, `position`.z of 338,
    // `point_b` and `point_c` of 312, `alpha` of 324 (and what the sprite trails of 2017 and
    // 2018 change); adds sprites and particles to the scene's `Effects`.
    void render(RenderEnv& env);

    // The shots of a bow or crossbow attack; gives the facing the shooter is left with.
    float create_arrows(std::uint32_t& rng, const terrain::Terrain* terrain,
                        effects::Effects* effects, const ArrowShot& shot, bool several,
                        std::uint8_t map);
    // Eight bursts on a circle of radius 220 around `centre`, each with two stone pieces.
    void inferno_ring(std::uint32_t& rng, const terrain::Terrain* terrain,
                      effects::Effects& effects, glm::vec3 centre, float clock);

private:
    // `create` without the log entry: what follow-ups, the tick and the helpers use.
    Created make(std::uint32_t& rng, const terrain::Terrain* terrain, effects::Effects* effects,
                 const Made& made);
    // The kinds whose values depend on the parent (304 to 308, 2085); false for every other.
    bool init_with_parent(MadeSlot& made, bool parent_alive, std::int32_t parent_life,
                          std::uint32_t& rng, effects::Effects* effects);
    // Steps 6 and 7 of a tick on the effect now in slot `i`.
    void animate(MadeSlot& made) const;
};

// What the tick hands a slot's behaviour about its parent: whether the parent index is inside
// the pool (it exists, alive or not), the view, and the parent's `param` (0 without one).
struct ParentState {
    bool exists = false;
    ParentView view;
    std::int16_t param = 0;
};
ParentState parent_state(const ModelEffects& pool, std::size_t slot);

// Whether a live slot's 800-unit box around its position may be in view.
bool in_view(const terrain::Frustum2D& frustum, const MadeSlot& made);

// The glow a live slot gets for a tick from one draw: 0.7 to 1.0, fading over the last ticks
// of its life.
float tick_glow(std::int32_t draw_value, std::int32_t life);

// The debris a quake piece throws: with life 5 or more, one chance in `one_in` (a draw of 0
// only when `one_in` is 0) of a tumbling stone within 150 units.
void scatter_debris(std::int32_t life, std::uint32_t one_in, const MadeSlot& made,
                    std::uint32_t& rng, std::vector<Made>& follow_ups);

// Appends a tumbling stone (kind 218 or 219 by one draw) with no parent, actor or item.
void append_stone(std::uint32_t& rng, std::vector<Made>& follow_ups, glm::vec3 position,
                  glm::vec3 angles, glm::vec3 light, std::int32_t sub_kind);

// `v` turned by the rotation of `angles` (degrees): Rz · Ry · Rx.
glm::vec3 turn_by(glm::vec3 angles, glm::vec3 v);

}  // namespace vorn_3d::model_effects
