#pragma once
// What one joint's tick works with, shared by the motion loop and the behaviour families
// (lightning and chains; spirits and flares; lasers, energy and auras). Internal to effects.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <optional>
#include <vector>

namespace vorn_3d::effects::joints::tick {

// How a behaviour ends: on to the common step, or the joint ends at once without it.
enum class Step { Go, EndNow };

struct Tick {
    Effects& fx;
    JointWorld& world;
    std::vector<MadeRequest>& made;
    std::size_t slot;
    Joint& j;
    math::Mat34 r0;  // the axes at the start of the tick
    glm::vec3 t0;    // the target at the start of the tick
    float yaw0;      // angles z at the start of the tick
    float pitch0;    // angles x at the start of the tick
    Rand r;

    // The owner's position, unless the owner is nothing or the scene does not know it.
    std::optional<glm::vec3> owner_position() const;
    // Light at the joint's head, when there is terrain.
    void light(glm::vec3 colour, std::int32_t range) const;
    void particle(std::uint32_t type, glm::vec3 position, glm::vec3 angles, glm::vec3 colour,
                  std::uint32_t kind, float scale);
    void sprite(std::uint32_t bitmap, float scale, glm::vec3 position, glm::vec3 colour,
                float rotation);
    // The wander input of this joint.
    std::int32_t seed() const { return wander_input(slot, world.tick_count); }
    // Whether the carried list already ends that model effect.
    bool carried_ends(std::uint64_t slot) const;
};

float fl(std::int32_t v);
// (clock truncated to whole milliseconds) % 1000.
std::int32_t clock_phase(float clock);
// The straight distance between two points.
float distance(glm::vec3 a, glm::vec3 b);
// Steers the joint's heading and pitch toward `target` by `step`; the straight distance.
float steer(Joint& j, glm::vec3 target, float step);
// The joint's angles with its jitter added, as axes.
math::Mat34 jittered(const Joint& j);
// One section of a walk: pushed across `axes`, then the head moves on along them.
void walk_section(Joint& j, const math::Mat34& axes);
// Divides the colour.
void fade(Joint& j, float by);
// The colour of the light the homing lasers and flares leave, from one draw.
glm::vec3 laser_light(Rand& r);

Step lightning(Tick& t);  // 1973, 2061, 2062, 2064, 2068, 2069, 2085
Step spirits(Tick& t);    // 1957, 2027, 2056, 2057, 2060, 2084, 2299
Step lasers(Tick& t);     // 300, 2065, 2066, 2292

}  // namespace vorn_3d::effects::joints::tick
