#pragma once
// The placed scenery of one map: the object models by kind, the object list read from the map's
// scrambled object file with its per-map set-up, the map's extra textures and sounds and its
// water surface. A scene loads one set when it is built; every tick animates and fades what the
// last frame saw, every frame culls, poses and draws it and hands each object to its map's
// hooks (the per-map behaviour lives in those hooks). Main thread only.

#include "base/game_clock.hpp"
#include "base/math.hpp"
#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model/pose.hpp"
#include "objects/object.hpp"
#include "objects/ostreva.hpp"
#include "terrain/frustum.hpp"
#include "terrain/scramble.hpp"
#include "terrain/water.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d {
class Ctx;
}
namespace vorn_3d::sound {
class Sound;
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
struct Character;
}

namespace vorn_3d::objects {

inline constexpr std::size_t SLOTS = 160;
inline constexpr std::size_t SLOTS_MAP30 = 481;
inline constexpr std::uint32_t MAP30_EXTRA_KIND = 480;
inline constexpr std::size_t RECORD_SIZE = 30;
// No more objects of one load than this carry the mark of `mark_kinds`.
inline constexpr std::uint32_t MARK_LIMIT = 200;

// One record of the object list file as stored (after descrambling).
struct Record {
    std::uint16_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    float scale = 0.0f;
};

// The whole records of a descrambled object list, at most `count` of them (its header's count,
// a negative one counting as none). Fewer than 4 bytes give none.
std::vector<Record> parse_records(std::span<const std::uint8_t> plain);

// The textures maps 37 to 39 draw with (filled by `load_variant`): the four sheen textures
// (Chrome01, Chrome02, Chrome06, Shiny01), Chrome01 and Chrome02 with their alpha flags, and
// map 39's tower texture.
struct VariantTextures {
    std::array<std::optional<gfx::TexId>, 4> sheen{};
    std::optional<std::pair<gfx::TexId, bool>> chrome;
    std::optional<std::pair<gfx::TexId, bool>> swirl;
    std::optional<std::pair<gfx::TexId, bool>> tower;
};
using Variant = VariantTextures;

// What a body hook or the plain body draw works with.
struct BodyCtx {
    gfx::Frame& frame;
    model::Posed& posed;
    model::Draw& draw;
    glm::vec3& light;
    std::optional<gfx::TexId> water_frame;  // the terrain's current water frame texture
    std::uint8_t chrome_mark = 2;           // 2 no water surface, 1 chrome texture, 0 none
    const terrain::Terrain& terrain;
    game_clock::Time time{};
    std::uint32_t* rng = nullptr;  // the game generator (absent in the later pass)
    // What the per-tick emitters among the body hooks (map 34) make their effects with: the
    // pools (absent in the later pass) and the ticks taken since the previous frame.
    effects::Effects* effects = nullptr;
    model_effects::ModelEffects* model_effects = nullptr;
    std::uint32_t ticks = 1;
};

// The posed bones an object's effects are placed on.
struct BoneCtx {
    std::span<const math::Mat34> bones;
    float scale = 1.0f;
    glm::vec3 position{0.0f};
    // A point on bone `bone` (the base position when the bone does not exist).
    glm::vec3 point(std::size_t bone, const glm::vec3& offset) const;
};

// What an after-draw hook works with.
struct AfterCtx {
    std::optional<BoneCtx> bones;   // absent when the object was not posed
    std::size_t index = 0;          // the object's place in the list
    float flicker = 1.0f;           // 0.70..0.99 on maps 0..54
    std::uint32_t frame_count = 0;  // frames of the object's current action (0 without model)
    std::uint32_t ticks = 0;
    game_clock::Time time{};
    std::uint32_t& rng;
    effects::Effects& effects;
    model_effects::ModelEffects* model_effects = nullptr;
    const terrain::Terrain* terrain = nullptr;
};

// What a tick hook works with.
struct TickCtx {
    glm::vec3 hero_position{0.0f};
    const character::Character* hero = nullptr;
    std::uint32_t& rng;
    terrain::Terrain* terrain = nullptr;
    effects::Effects& effects;
    model_effects::ModelEffects* model_effects = nullptr;
    game_clock::Time time{};
    std::vector<std::uint16_t>* variant_sounds = nullptr;  // maps 37..39: this tick's clips
};

// The mark step of loading: marks the kinds of the map that stand tall, some with a higher box.
void mark_kinds(Object& object, std::uint8_t map);

// Map 30's castle: what shows with the gates open and what with them closed.
void castle_visibility(Object& object, bool open);

class Objects {
public:
    std::vector<std::optional<model::Model>> models;
    // Per slot, the actions that play once and stay on their last frame (none at load; per-map
    // behaviour may set them).
    std::vector<std::vector<bool>> hold_actions;
    std::vector<Object> objects;
    model::Posed posed;
    std::vector<ostreva::Stone> stones;
    std::optional<water::Water> water;
    bool ambient_played = false;
    float ambient_time = 0.0f;
    std::optional<Variant> variant;
    std::optional<std::pair<gfx::TexId, bool>> chrome_texture;
    std::optional<std::pair<gfx::TexId, bool>> flag_texture;

    // Event inputs, written by the scenes between ticks and frames.
    std::int32_t event_map = -1;
    std::int32_t event_kind = -1;
    std::int32_t event_countdown = -1;
    float event_speed = -1.0f;
    std::uint32_t pending_count = 0;
    bool burst_now = true;
    std::uint8_t stage = 255;
    std::uint32_t draw_cycle = 0;
    glm::vec3 hero_angles{0.0f};
    std::uint8_t hero_flag = 0;
    std::uint16_t hero_known = 0;
    std::uint16_t hero_level = 0;
    std::uint8_t hero_class = 0;
    std::array<float, 4> hero_spot{};
    bool castle_open = false;
    bool hold_frames = false;
    // Map 34: the weather clock (a count per object in view per tick) and the ring sprite's turn.
    struct SmokeState {
        std::uint32_t count = 0;
        float angle = 0.0f;
    };
    // Map 34: 0 (the only value the load sets) makes kind 56's model effects; 1 gives kinds 74
    // and 84 their smoke instead.
    std::uint8_t smoke_switch = 0;
    SmokeState smoke_state;

    // Map 34's drifting smoke over the screen: its two textures (the record is present on map 34
    // only), and the step the map's body hook sets to 1 each frame it draws an object; the
    // frame takes the step and, while it was set, draws the record's textures over the 3D view,
    // the second blended, the first additive over it.
    struct ScreenOverlay {
        std::optional<gfx::TexId> glow;   // the first: drawn additive
        std::optional<gfx::TexId> shade;  // the second: drawn alpha-blended, darkened
    };
    std::optional<ScreenOverlay> smoke_textures;
    std::uint16_t smoke_step = 0;
    // Map 9: set by the tick once an object in view was processed; the frame's sound pass takes
    // it and starts the rain loop.
    bool storm_active = false;
    // Map 30: set, the pointer picks no map object.
    std::uint8_t no_pick = 0;
    // The floor ring of the riven crag that cracks (0 outer, 3 middle, 6 inner; anything else
    // none), set by the frame from the event bar's stage. Kept apart from `stage`, which the
    // sinking rings move on by themselves.
    std::uint8_t break_level = 255;

    std::uint8_t map = 0;

    // Loads the map's object set through the scene context. Never fails: whatever cannot be
    // read is left empty and logged at vorn_3d::objects.
    static Objects load(Ctx& ctx, std::uint8_t map, const terrain::Scramble& scramble);
    static Objects load(Ctx& ctx, std::uint8_t map);  // with the data source's scramble
    // Every step of `load` over any data and texture source; the water surface of the water
    // maps is a bare one (no textures).
    static Objects read(const data::DataDir& data, model::TextureSource& textures,
                        sound::Sound& sound, std::uint8_t map, const terrain::Scramble& scramble);
    static Objects read(const data::DataDir& data, model::TextureSource& textures,
                        sound::Sound& sound, std::uint8_t map) {
        return read(data, textures, sound, map, data.keys().terrain);
    }

    // One 40 ms tick. `hero_tile` is the first tile layer value under the hero.
    void tick(glm::vec3 hero_position, const character::Character* hero, std::uint8_t hero_tile,
              std::uint32_t& rng, terrain::Terrain* terrain, effects::Effects& effects,
              model_effects::ModelEffects* model_effects, game_clock::Time time,
              float& event_output);

    // The main drawing pass: culls, poses and draws every object and runs its after-draw hook.
    void render(gfx::Frame& frame, const terrain::Terrain& terrain,
                const terrain::Frustum2D& frustum, std::uint32_t& rng, effects::Effects& effects,
                model_effects::ModelEffects* model_effects, std::uint32_t ticks,
                game_clock::Time time);
    // Maps 37 to 39: the kinds drawn after the characters and effects.
    void render_later(gfx::Frame& frame, const terrain::Terrain& terrain,
                      const terrain::Frustum2D& frustum, effects::Effects& effects,
                      game_clock::Time time);
    // The falling stones of the water maps.
    void render_stones(gfx::Frame& frame, const terrain::Terrain& terrain,
                       const terrain::Frustum2D& frustum, game_clock::Time time);

    // Skins a posed object and gives its draw parameters; none when the box test rejects it.
    static std::optional<model::Draw> prepare(const model::Model& model, const Object& object,
                                              const terrain::Terrain& terrain,
                                              const terrain::Frustum2D& frustum,
                                              model::Posed& posed);

    // Whether the object passes the ground view tests (the 16-cell block, then the object with
    // its margin).
    bool in_view(const Object& object, const terrain::Frustum2D& frustum) const;

    // Maps 37..39: the per-map textures and sounds.
    static VariantTextures load_variant(const data::DataDir& data, model::TextureSource& textures,
                                sound::Sound& sound, std::uint8_t map);

    // Per-map hooks. Tick hooks run for seen objects after their fade and animation step; body
    // hooks answer whether they drew the body; after-draw hooks run for every object in view.
    void tick_map0(Object& o, TickCtx& c);
    void tick_map1(Object& o, TickCtx& c);
    void tick_map2(Object& o, TickCtx& c);
    void tick_map4(Object& o, TickCtx& c);
    void tick_map7(Object& o, TickCtx& c);
    void tick_map8(Object& o, TickCtx& c);
    void tick_map9(Object& o, TickCtx& c);
    void tick_map10(Object& o, TickCtx& c, std::int32_t burst_pick);
    void tick_map30(Object& o, TickCtx& c);
    void tick_map31(Object& o, TickCtx& c);
    void tick_map33(Object& o, TickCtx& c);
    void tick_map34(Object& o, TickCtx& c);
    void tick_variant(Object& o, TickCtx& c);
    void tick_map38(Object& o, TickCtx& c);
    void tick_map39(Object& o, TickCtx& c);
    std::int32_t storm_map10(TickCtx& c);
    void gate_event(Object& o, TickCtx& c);

    bool draw_map4(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map8(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map11(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map30(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map31(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map33(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map34(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_variant(Object& o, const model::Model& m, BodyCtx& c);
    bool draw_map38(Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base);
    bool draw_map39(Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base);
    void draw_later_variant(Object& o, const model::Model& m, BodyCtx& c,
                            const std::optional<BoneCtx>& bones, effects::Effects& effects);
    void draw_later_map38(Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base,
                          const std::optional<BoneCtx>& bones, effects::Effects& effects);
    void draw_later_map39(Object& o, const model::Model& m, BodyCtx& c,
                          const model::Draw& base);

    void effects_map0(Object& o, AfterCtx& c);
    void effects_map2(Object& o, AfterCtx& c);
    void effects_map3(Object& o, AfterCtx& c);
    void effects_map4(Object& o, AfterCtx& c);
    void effects_map8(Object& o, AfterCtx& c);
    void effects_map9(Object& o, AfterCtx& c);
    void effects_map10(Object& o, AfterCtx& c);
    void effects_map11(Object& o, AfterCtx& c);
    void effects_map30(Object& o, AfterCtx& c);
    void effects_map31(Object& o, AfterCtx& c);
    void effects_map33(Object& o, AfterCtx& c);
    void effects_map34(Object& o, AfterCtx& c);
    void effects_variant(Object& o, AfterCtx& c);
    void effects_map38(Object& o, AfterCtx& c);
    void effects_map39(Object& o, AfterCtx& c);

private:
    // The per-map set-up of one new object of the list.
    void set_up(Object& o, std::uint32_t& map31_rng);
    // The fade and animation steps of one seen object; false when it is faded out.
    bool fade_and_animate(Object& o);
    void kind_behaviour(Object& o, TickCtx& c, float a, float b, float cc, float d);
    // The terrain's current water frame texture (maps with a water surface) and the chrome mark
    // the body hooks receive.
    std::pair<std::optional<gfx::TexId>, std::uint8_t> water_marks(
        const terrain::Terrain& terrain) const;
    bool body_hook(Object& o, const model::Model& m, BodyCtx& c);
    void after_hook(Object& o, AfterCtx& c);
};

}  // namespace vorn_3d::objects
