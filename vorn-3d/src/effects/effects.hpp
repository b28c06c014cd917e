#pragma once
// The particle system of a scene: effect textures by bitmap id, fixed pools of particles,
// sprites, joints, ground marks, blur trails and leaves, the clips effects ask for and the wind.
// Every scene owns one `Effects`; the code that starts effects (objects, actors, skills, model
// effects) keeps no effect state of its own. Pools are allocated once at load and records are
// referred to by index; creating, moving and drawing allocate nothing (the sound queue, the
// carried list and the call recording may grow).

#include "effects/blurs.hpp"
#include "effects/ground.hpp"
#include "effects/joints.hpp"
#include "effects/leaves.hpp"
#include "effects/random.hpp"
#include "effects/recording.hpp"
#include "effects/textures.hpp"
#include "gfx/frame.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::effects {

inline constexpr std::size_t PARTICLES = 3000;
inline constexpr std::size_t SPRITES = 1000;
inline constexpr std::size_t JOINTS = 500;
inline constexpr std::size_t POINTERS = 100;
inline constexpr std::size_t BLURS = 100;
inline constexpr std::size_t LEAVES = 200;

// One loaded effect texture.
struct Bitmap {
    std::uint32_t id = 0;
    gfx::TexId tex = gfx::WHITE;
    glm::vec2 size{0.0f};       // storage width and height: a scale-1 quad is this large
    std::uint8_t additive = 0;  // 1 for images without alpha (JPEG): additive, vertex alpha 1
};

struct Particle {
    std::uint32_t bound = 0;      // nonzero: tied to a map object (`object`)
    std::uint64_t object = 0;     // index in the scene's map object list
    std::uint16_t has_owner = 0;  // nonzero: tied to the actor `owner`
    std::uint16_t owner = 0;
    std::uint32_t type = 0;   // bitmap id given at creation: behaviour and blend
    std::uint32_t drawn = 0;  // bitmap id whose texture is drawn
    std::uint32_t kind = 0;
    float scale = 0.0f;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};  // degrees; turns `velocity`
    glm::vec3 colour{0.0f};
    float fade = 0.0f;
    std::int32_t life = 0;  // ticks left
    float rotation = 0.0f;  // degrees, in the screen plane
    std::int32_t frame = 0;
    float gravity = 0.0f;
    glm::vec3 velocity{0.0f};  // per tick, in the particle's own frame
    std::int32_t countdown = 0;
    glm::vec3 base_colour{0.0f};
    glm::vec3 origin{0.0f};
    std::uint8_t live = 0;
    std::uint8_t moving = 0;  // 1: `velocity` is applied each tick
};

// A quad drawn for one frame.
struct Sprite {
    std::uint32_t bitmap = 0;
    std::uint32_t blend = 0;  // 1 darken, 2 solid alpha, 3 inverse add, other additive
    float scale = 0.0f;
    glm::vec3 position{0.0f};
    glm::vec3 colour{0.0f};
    float rotation = 0.0f;
    std::uint8_t live = 0;
};

// A ground mark (a blood splash under a hit actor); the world scene draws it.
struct Pointer {
    std::uint32_t bitmap = 0;
    float scale = 0.0f;
    glm::vec3 position{0.0f};
    float rotation = 0.0f;
    glm::vec3 light{0.0f};  // terrain light under the mark
    float alpha = 0.0f;
    std::int32_t life = 0;
    std::uint8_t live = 0;
};

// The scene's answer for an actor's state by its number (none: not known this tick).
using OwnerLookup = std::function<std::optional<std::uint64_t>(std::uint16_t)>;

// The folder number of a map's leaf textures ("World{d}\leaf01.tga").
std::uint32_t leaf_folder(std::uint8_t map);

// The camera's right and up directions in the world (rows 0 and 1 of the view's rotation).
struct Basis {
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};
Basis camera_basis(const glm::mat4& view);

// Appends one camera-facing quad (six vertices) centred at `centre`; uv = (u, v, du, dv).
// Vertex alpha is 1 when `additive`, else the red component.
void draw_billboard(const Basis& basis, gfx::Frame& frame, gfx::TexId tex, std::uint8_t additive,
                    gfx::state::State state, glm::vec3 centre, glm::vec3 colour, glm::vec4 uv,
                    float width, float height, float rotation);

// P.x += r() % 20 − 10; P.y += r() % 20 − 10; P.z += r() % 40 − 20.
void jitter_position(Particle& particle, Rand& r);

struct Effects {
    std::vector<Particle> particles;
    std::vector<Sprite> sprites;
    std::vector<joints::Joint> joints;
    std::vector<Pointer> pointers;
    std::vector<blurs::Blur> blurs;
    std::vector<leaves::Leaf> leaves;
    std::vector<Bitmap> bitmaps;             // load order, ids unique
    std::vector<std::uint16_t> sound_queue;  // clips asked for, the scene plays and empties it
    std::vector<joints::Carried> carried;
    glm::vec2 wind{0.0f};
    glm::vec2 wind_rate{0.0f};
    std::array<std::uint32_t, 2> leaf_state{0, 2};  // ramp, weather of map 34
    std::uint8_t map = 0;
    recording::Recording recording;

    // The effect textures of `map` through the scene context, and free pools. Never fails: a
    // texture that cannot be had is absent from `bitmaps`.
    static Effects load(Ctx& ctx, std::uint8_t map);
    static Effects load(TextureSource& textures, std::uint8_t map);

    // Loads one texture (linear or nearest filter, clamped) and registers it under `id`,
    // replacing an entry of that id, which moves to the end. None when it cannot be loaded.
    std::optional<gfx::TexId> add_bitmap(Ctx& ctx, std::uint32_t id, std::string_view path,
                                         bool linear);
    std::optional<gfx::TexId> add_bitmap(TextureSource& textures, std::uint32_t id,
                                         std::string_view path, bool linear);

    // The first bitmap of that id, or null.
    const Bitmap* bitmap(std::uint32_t id) const;

    // How hard it rains (word 0 of `leaf_state`, the ramp of the rainy event maps): the world
    // scene's sound pass keeps a rain loop while it is at least 1.
    std::int32_t rain_level() const { return static_cast<std::int32_t>(leaf_state[0]); }
    // The weather of map 34 (word 1 of `leaf_state`): 1 rain, 2 clouds.
    std::int32_t weather_kind() const { return static_cast<std::int32_t>(leaf_state[1]); }
    void set_weather_kind(std::int32_t kind) { leaf_state[1] = static_cast<std::uint32_t>(kind); }

    // Starts a particle in the lowest free slot: (true, slot), or (false, 3000) when every slot
    // is live (then nothing is drawn or queued).
    std::pair<bool, std::size_t> create_particle(std::uint32_t& rng, std::uint32_t type,
                                                 glm::vec3 position, glm::vec3 angles,
                                                 glm::vec3 colour, std::uint32_t kind, float clock,
                                                 float scale);
    // One step of a burning (what 0) or smoking (1, 2) map object; only the low byte of `what`
    // counts. `light`, when given, gets the flame's light.
    void create_fire(std::uint32_t& rng, Ground* light, std::uint32_t what, glm::vec3 position,
                     glm::vec3 angles, glm::vec3 colour, glm::vec3 offset, float clock);
    // Twenty sparks and an explosion 80 units above `position`.
    void burst(std::uint32_t& rng, glm::vec3 position, float clock);

    // Advances every live particle by one 40 ms tick.
    void move_particles(std::uint32_t& rng, Ground* terrain, const OwnerLookup& owner_lookup,
                        ObjectList* objects, game_clock::Time time);
    // Draws the live particles; pass 2 draws only those above 300 units.
    void render_particles_pass(gfx::Frame& frame, const glm::mat4& view, std::uint8_t pass,
                               float time) const;

    // Adds a sprite for this frame in the lowest free record; false when all are live.
    bool add_sprite(std::uint32_t bitmap, std::uint32_t blend, float scale, glm::vec3 position,
                    glm::vec3 colour, float rotation);
    // Draws every live sprite once and clears it.
    void render_sprites(gfx::Frame& frame, const glm::mat4& view);

    // Ages the ground marks by one tick, lit from the terrain when there is one.
    void move_pointers(const Ground* terrain);

    // Starts a joint of (bitmap, sub kind) in the lowest free slot: (true, slot); (false, slot)
    // when the pair is not a joint (the slot stays free); (false, 500) when every slot is live.
    // Neither refusal draws a number.
    std::pair<bool, std::size_t> create_joint(std::uint32_t& rng, std::uint32_t bitmap,
                                              glm::vec3 position, glm::vec3 target,
                                              glm::vec3 angles, std::uint32_t sub_kind,
                                              joints::Owner owner, float scale);
    // `create_joint`, then the new joint's life; whether a joint was created.
    bool create_joint_living(std::uint32_t& rng, std::uint32_t bitmap, glm::vec3 position,
                             glm::vec3 target, glm::vec3 angles, std::uint32_t sub_kind,
                             joints::Owner owner, float scale, std::int32_t life);
    // Frees the live joints of `bitmap` (and `sub_kind` when matched) whose owner matches;
    // an owner of tag 2 matches any.
    void delete_joints(std::uint32_t bitmap, joints::Owner owner, bool match_sub_kind,
                       std::uint32_t sub_kind);
    // Advances every live joint by one 40 ms tick, in slot order; gives the model effects the
    // scene is to create. Also fills `sound_queue` and `carried`.
    std::vector<joints::MadeRequest> move_joints(joints::JointWorld& world);
    // Draws every live joint's ribbons; `clock` (milliseconds) scrolls their textures.
    void render_joints(gfx::Frame& frame, float clock) const;

    // Appends the pair (a, b) to the owner's trail (the low 16 bits of `owner` count; a `key`
    // above 0 must match too), starting a trail of life 15 (short) or 30 when it has none.
    void create_blur(std::uint64_t owner, std::int16_t dark, glm::vec3 a, glm::vec3 b,
                     glm::vec3 colour, std::int32_t kind, bool short_life, std::int32_t key);
    // Ages every live trail by one tick: it loses a pair, two once its life has run out, and
    // ends when fewer than one would be left.
    void move_blurs();
    // Draws every live trail of two or more pairs whose bitmap is loaded.
    void render_blurs(gfx::Frame& frame) const;

    // One tick of the map's weather around the hero: spawns, moves and ends the leaf records
    // and makes the rain splashes and cloud puffs. `camera_y` is the camera's y, `clock` the
    // scene clock in milliseconds.
    void move_leaves(std::uint32_t& rng, const leaves::HeroView& hero, const leaves::Land* terrain,
                     float camera_y, game_clock::Time clock);
    // Draws the live leaf records (nothing on map 31, nor on map 34 unless it rains).
    void render_leaves(gfx::Frame& frame, const glm::mat4& view) const;
};

}  // namespace vorn_3d::effects
