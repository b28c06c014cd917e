#pragma once
// A scene's answers to the joint motion, from plain tables a test fills: actors by key (with
// their second points, actions and state bits), model effects by slot, and who stands where.

#include "effects/joints.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace testkit {

class FakeJointWorld final : public vorn_3d::effects::joints::JointWorld {
public:
    using Owner = vorn_3d::effects::joints::Owner;
    using MadeView = vorn_3d::effects::joints::MadeView;

    explicit FakeJointWorld(std::uint32_t& rng, vorn_3d::effects::Ground* terrain = nullptr,
                            float clock = 0.0f, std::int32_t tick_count = 0)
        : JointWorld(rng, terrain, clock, tick_count) {}

    std::map<std::uint16_t, glm::vec3> actors;
    std::map<std::uint16_t, glm::vec3> points;
    std::map<std::uint16_t, std::uint64_t> actions;
    std::map<std::uint16_t, std::uint32_t> flags;
    std::map<std::uint64_t, MadeView> made;
    // Actors standing in the ground plane, for `anyone_near`.
    std::vector<std::pair<std::uint16_t, glm::vec3>> standing;
    // Every owner asked about, in order.
    mutable std::vector<Owner> asked;

    std::optional<glm::vec3> owner_position(const Owner& owner) const override;
    std::optional<glm::vec3> actor_point(std::uint16_t key) const override;
    std::optional<MadeView> made_state(std::uint64_t slot) const override;
    std::optional<std::uint64_t> actor_action(std::uint16_t key) const override;
    std::uint32_t actor_flags(std::uint16_t key) const override;
    bool anyone_near(glm::vec3 point, std::optional<std::uint16_t> excluded,
                     float radius) const override;
};

}  // namespace testkit
