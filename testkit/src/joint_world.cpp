/*
 * Answers questions about actors and made things from plain maps, so a test decides what the world
 * holds. A key absent from its map gives nullopt, or 0 for flags.
 */
#include "testkit/joint_world.hpp"

#include <cmath>

namespace testkit {

namespace {
template <class M>
std::optional<typename M::mapped_type> find(const M& map, const typename M::key_type& key) {
    // The value is returned as a copy, so later changes to the map do not reach the caller.
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}
}  // namespace

std::optional<glm::vec3> FakeJointWorld::owner_position(const Owner& owner) const {
    // The owner is recorded before the lookup, so questions that end in nullopt are logged too.
    asked.push_back(owner);
    if (owner.tag == vorn_3d::effects::joints::OWNER_ACTOR)
        return find(actors, owner.key);
    if (owner.tag == vorn_3d::effects::joints::OWNER_MADE)
        if (const auto m = find(made, owner.slot))
            return m->position;
    return std::nullopt;
}

std::optional<glm::vec3> FakeJointWorld::actor_point(std::uint16_t key) const {
    return find(points, key);
}

std::optional<FakeJointWorld::MadeView> FakeJointWorld::made_state(std::uint64_t slot) const {
    return find(made, slot);
}

std::optional<std::uint64_t> FakeJointWorld::actor_action(std::uint16_t key) const {
    return find(actions, key);
}

std::uint32_t FakeJointWorld::actor_flags(std::uint16_t key) const {
    return find(flags, key).value_or(0);
}

bool FakeJointWorld::anyone_near(glm::vec3 point, std::optional<std::uint16_t> excluded,
                                 float radius) const {
    for (const auto& [key, at] : standing) {
        if (excluded && *excluded == key)
            continue;
        // Height is ignored and the edge counts as near: an offset of 3 and 4 is inside radius 5.
        if (std::hypot(at.x - point.x, at.y - point.y) <= radius)
            return true;
    }
    return false;
}

}  // namespace testkit
