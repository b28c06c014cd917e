#pragma once
// One player figure in a scene: the own hero, another player in sight, or a figure of the
// character-selection and login screens. Created and placed on a cell, walked along a cell
// path, animated once per 40 ms tick, attacking, casting, hurt, dying and playing the motions
// the server sends. A character never plays a sound itself: it queues clip ids in `sounds` and
// reports what the scene must show in its tick result. Main thread only.

#include "character/gear.hpp"
#include "character/player_models.hpp"
#include "model/pose.hpp"
#include "terrain/walk.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}

namespace vorn_3d::character {

// What one tick asks the scene to do.
struct CharacterTick {
    std::optional<glm::vec3> burst;  // the death burst of maps 18..23
    bool hit = false;                // the pending attack's hit lands now
    std::uint8_t kind = 0;           // the attack kind at that moment
    bool died = false;               // the death action ended for the first time
    std::uint8_t steps = 0;          // footsteps to sound, 0..2
};

// What a server motion did.
struct Ignored {
    friend bool operator==(const Ignored&, const Ignored&) = default;
};
struct Motion {
    friend bool operator==(const Motion&, const Motion&) = default;
};
struct MotionWithSound {
    std::uint16_t clip = 0;
    friend bool operator==(const MotionWithSound&, const MotionWithSound&) = default;
};
using ServerMotion = std::variant<Ignored, Motion, MotionWithSound>;

// The bone of the right hand.
inline constexpr std::size_t RIGHT_HAND_BONE = 33;

struct Character {
    // The walk head; its `walking` flag says the character follows its path.
    walk::Walker walker;
    std::string name;
    std::vector<std::uint16_t> sounds;
    std::optional<std::uint32_t> head_mark;
    model::Anim anim;
    model::Anim wing_anim;
    model::Anim pet_anim;
    glm::vec2 head{0.0f};         // yaw, pitch in degrees
    glm::vec2 head_target{0.0f};  // yaw, pitch being turned to
    float scale = 0.9f;
    glm::vec3 ambient{0.3f};
    // The pointer's colour offset, added to the light the figure is drawn with.
    glm::vec3 tint{0.0f};
    float alpha = 1.0f;
    float alpha_target = 1.0f;
    std::uint32_t aura = 0;
    std::uint32_t set_timer = 0;
    gear::Gear gear;
    std::array<bool, 2> step_done{};
    bool safe = false;
    bool swim = false;
    bool death_played = false;
    // The list-scene flag: the figure stands in the character scene (no terrain light, no
    // swimming, loops wrap two frames early).
    bool display = false;
    bool full_set = false;
    std::uint8_t class_byte = 0;
    std::uint8_t map = 0;
    std::uint8_t swings = 0;
    std::uint8_t hit_timer = 0;
    // The teleport fade: 0 none, 1 fading out, 2 faded out (the hero only), 3 appearing; and
    // the fade value, 1 shown and 0 gone.
    std::uint8_t fade = 0;
    float fade_value = 1.0f;
    std::uint8_t attack_kind = 0;
    std::uint8_t dying = 0;
    std::uint8_t run_count = 0;
    std::uint8_t event_weapon = 0;

    // A character standing at the centre of cell (x, y), facing (direction − 1) × 45 degrees.
    Character(std::uint8_t class_byte, std::uint8_t x, std::uint8_t y, std::uint8_t direction,
              std::uint8_t map, const terrain::Terrain* terrain);

    bool female() const { return gear::is_female(class_byte); }
    bool walking() const { return walker.walking; }

    // Teleport or respawn onto cell (x, y).
    void place(std::uint8_t x, std::uint8_t y, const terrain::Terrain* terrain,
               const PlayerModels& models);
    void set_gear(const gear::Gear& gear, const PlayerModels& models);

    // The safe and swim flags of where the character stands.
    void refresh_zone(const terrain::Terrain* terrain);
    // One tick of walking.
    void walk_step(const PlayerModels& models, const terrain::Terrain* terrain, bool hero,
                   std::uint32_t run_levels);
    CharacterTick tick(const PlayerModels& models, const terrain::Terrain* terrain, bool hero,
                       std::uint32_t run_levels, std::uint32_t& random);
    // The ticks a walk over `cells` would take the hero; the character is not changed.
    std::uint32_t walk_ticks(std::span<const walk::Cell> cells, const PlayerModels& models,
                             const terrain::Terrain* terrain, std::uint32_t run_levels) const;

    void attack(const PlayerModels& models, std::uint32_t& random);
    void cast(std::uint8_t skill, bool area, const PlayerModels& models, std::uint32_t& random);
    void shock(std::uint16_t amount, std::uint32_t& random);
    ServerMotion server_action(std::uint8_t direction, std::uint8_t code,
                               const PlayerModels& models, std::uint32_t& random);

    // A point on a posed bone in world space, or none without the player model or the bone.
    std::optional<glm::vec3> bone_point(const PlayerModels& models, std::vector<math::Mat34>& bones,
                                        std::size_t bone, const glm::vec3& offset) const;
    std::optional<glm::vec3> right_hand_point(const PlayerModels& models,
                                              std::vector<math::Mat34>& bones,
                                              const glm::vec3& offset) const;

    // The body action, by the one rule every change follows: a new action starts at frame 0
    // and blends from the old one.
    void set_action(std::uint32_t action);
    // Chooses and sets the standing action.
    void stand(const PlayerModels& models);

private:
    void spell_motion(std::uint32_t& random);
    bool riding_outside() const { return !safe && gear.riding(); }
};

}  // namespace vorn_3d::character
