#pragma once
// The per-tick lookups by actor id that the effect pools are handed: poses, hand frames,
// effect levels, aim points, actions, effect flags and the living actors,
// each built fresh from the scene's actors (a later source wins an id); the answers the pools
// ask through them (an id that is gone answers none, never an error); what the joints hand
// back to the model effects; and the fall of the sea maps' stones.

#include "effects/joints.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/ostreva.hpp"
#include "scenes/world/visuals.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn_3d::scenes::world::visuals {

struct HandFrame {
    math::Mat34 bone{};
    float scale = 1.0f;
};

// What the lookups know of one id: its pose and action (a monster's action wins over a
// figure's of the same id, a figure's pose over a monster's), and for a figure (a player, or
// the hero under its id) its effect level, aim point and effect flags.
struct Known {
    std::uint16_t id = 0;
    bool figure = false;
    std::uint8_t effect_level = 0;
    std::uint32_t effect_flags = 0;
    std::uint64_t action = 0;
    Pose pose;
    glm::vec3 aim_point{0.0f};
};

struct Lookups {
    // One entry an id, in ascending id: built by merging the sorted actor maps, which is
    // cheaper each tick than filling a hash map per answer.
    std::vector<Known> actors;
    std::unordered_map<std::uint16_t, HandFrame> hand_frame;
    std::vector<std::pair<std::uint16_t, glm::vec3>> living;
};

// The figures of the tick: the hero (kind 2) first, then each player by key.
std::vector<select::Target> who_list(const Stage& s);

// Builds every lookup from the stage's actors; the hero enters only while its id is known.
Lookups build_lookups(Stage& s);

// The answers the pools ask for (an owner's position: WorldScene::owner_position).
std::optional<Pose> pose_of(const Lookups& l, std::uint16_t id);
std::optional<glm::vec3> bone_point_of(const Lookups& l, std::uint16_t id, glm::vec3 offset);
bool anyone_near(const Lookups& l, glm::vec2 point, bool exclude, std::uint16_t id, float radius);
std::uint8_t level_of(const Lookups& l, std::uint16_t id);
std::optional<glm::vec3> target_position(const Stage& s, const Lookups& l,
                                         const effects::joints::Owner& target);
std::optional<glm::vec3> aim_of(const Lookups& l, std::uint16_t id);
std::optional<effects::joints::MadeView> slot_state(const Stage& s, std::uint64_t slot);
std::pair<bool, std::uint64_t> action_of(const Lookups& l, std::uint16_t id);
std::uint32_t flags_of(const Lookups& l, std::uint16_t id);

// What the joint motion asks of the scene, answered from the lookups.
class SceneJointWorld final : public effects::joints::JointWorld {
public:
    SceneJointWorld(const Stage& s, const Lookups& l, effects::Ground* terrain, float clock,
                    std::int32_t ticks)
        : JointWorld(s.rng, terrain, clock, ticks), s_(s), l_(l) {}
    std::optional<glm::vec3> owner_position(const effects::joints::Owner& o) const override;
    std::optional<glm::vec3> actor_point(std::uint16_t key) const override;
    std::optional<effects::joints::MadeView> made_state(std::uint64_t slot) const override;
    std::optional<std::uint64_t> actor_action(std::uint16_t key) const override;
    std::uint32_t actor_flags(std::uint16_t key) const override;
    bool anyone_near(glm::vec3 point, std::optional<std::uint16_t> excluded,
                     float radius) const override;

private:
    const Stage& s_;
    const Lookups& l_;
};

// Fills the model effects' tick queries from the lookups.
void bind_tick_env(model_effects::TickEnv& env, const Lookups& l);

// Applies the joints' slot updates (taking the list) and creates their follow-up effects.
void joint_hand_backs(Stage& s, const std::vector<effects::joints::MadeRequest>& follow_ups);

// One tick of every falling stone; stones whose life ran out leave the list.
void stone_step(std::vector<objects::ostreva::Stone>& stones, std::uint32_t& rng,
                water::Water* water);

}  // namespace vorn_3d::scenes::world::visuals
