#pragma once
// The frame's pass over the session's action events: appearing and teleport visuals, damage
// numbers with hit shocks, level-ups, skills used by figures, attacks and casts of monsters,
// attacks of other players, repeat counts and cast marks, and the end of skill effects; and the
// playback speeds of the player figure's attack and skill motions.

#include "scenes/world/visuals.hpp"

#include <vorn_client/client/event.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::scenes::world::visuals {

namespace act {
struct HeroPlaced {
    std::uint64_t placement = 0;
};
struct Relocated {
    std::uint64_t placement = 0;
    std::uint8_t flag = 0;  // set: a teleport
};
struct Damage {
    std::uint8_t kind = 0;
    std::uint16_t id = 0;
    std::uint16_t damage = 0;
};
struct HeroDamage {
    std::uint8_t kind = 0;
    std::uint16_t damage = 0;
};
struct HeroLevelUp {};
struct LevelUp {
    std::uint16_t id = 0;
};
struct Died {};
struct MonsterAttack {
    std::uint16_t kind = 0;  // 2: a cast
    std::uint16_t target = 0;
    std::uint16_t value = 0;  // direction, or the skill of a cast
    std::uint16_t monster = 0;
};
struct PlayerAttack {
    std::uint16_t id = 0;
    std::uint8_t direction = 0;
};
struct SkillUsed {
    std::uint32_t aim = 0;
    std::uint16_t caster = 0;
    std::uint8_t skill = 0;
};
struct SkillRepeat {
    std::uint16_t id = 0;
    std::uint8_t count = 0;
};
struct RavenAttack {
    std::uint16_t owner = 0;
    std::uint16_t target = 0;
    std::uint8_t value = 0;
};
struct EffectEnded {
    std::uint16_t id = 0;
    std::uint8_t skill = 0;
};
}  // namespace act

using ActionEvent =
    std::variant<act::HeroPlaced, act::Relocated, act::Damage, act::HeroDamage, act::HeroLevelUp,
                 act::LevelUp, act::Died, act::MonsterAttack, act::PlayerAttack, act::SkillUsed,
                 act::SkillRepeat, act::RavenAttack, act::EffectEnded>;

// The action event a session event carries, if any. No session event carries a cast mark:
// only the offline scenario sets one.
std::optional<ActionEvent> action_event_of(const vorn_client::client::Event& event);
// The action events of a frame's session events, in arrival order.
std::vector<ActionEvent> action_events_of(std::span<const vorn_client::client::Event> events);
// The aim word of a cast: a target's id in bits 16..31, or bit 0 with the place and facing.
std::uint32_t aim_word(const vorn_client::client::CastAim& aim);

// What `action_events` cannot reach itself: the hero's attack target of the scene.
struct EventHooks {
    std::function<void()> clear_attack_target;
};

void action_events(Stage& s, std::span<const ActionEvent> events, float clock,
                   const EventHooks& hooks);

// The playback speeds of the player figure's attack and skill actions, 84 entries in order.
std::vector<std::pair<std::size_t, float>> action_speeds(std::uint16_t attack,
                                                         std::uint16_t magic);
// Writes them into the player model (when loaded) from the hero's attack and magic speeds.
void write_action_speeds(vorn_3d::character::PlayerModels& models,
                         std::pair<std::uint16_t, std::uint16_t> speeds);
// The same from the scene's speeds of the hero.
void apply_action_speeds(Stage& s);

void fade_visual(Stage& s, std::uint16_t id, bool appearing);
void skill_used(Stage& s, std::uint16_t caster, std::uint8_t skill, std::uint32_t aim);
std::optional<std::uint16_t> cast_sound(std::uint8_t skill);
void monster_attack_start(Stage& s, std::uint16_t monster, std::uint64_t word);
// Actor kind: 0 monster, 1 character, 2 hero.
void show_damage(Stage& s, std::uint8_t actor_kind, std::uint16_t id, std::uint16_t damage,
                 std::uint8_t kind, float clock);
void level_up_visual(Stage& s, std::uint8_t actor_kind, std::uint16_t id);

}  // namespace vorn_3d::scenes::world::visuals
