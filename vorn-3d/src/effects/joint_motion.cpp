// The joint tick: the forward move, the behaviour of the joint's bitmap, then the common step
// that pushes a section and ages the joint.

#include "effects/joint_tick.hpp"

#include <cmath>
#include <cstdint>

namespace vorn_3d::effects {

namespace joints::tick {

// Callers take an empty result as no news and keep their last target, or end the joint where it
// cannot go on alone.
std::optional<glm::vec3> Tick::owner_position() const {
    if (j.owner.tag == OWNER_NONE)
        return std::nullopt;
    return world.owner_position(j.owner);
}

void Tick::light(glm::vec3 colour, std::int32_t range) const {
    if (world.terrain)
        world.terrain->add_light(colour, range, j.position.x, j.position.y);
}

void Tick::particle(std::uint32_t type, glm::vec3 position, glm::vec3 angles, glm::vec3 colour,
                    std::uint32_t kind, float scale) {
    fx.create_particle(world.rng, type, position, angles, colour, kind, world.clock, scale);
}

void Tick::sprite(std::uint32_t bitmap, float scale, glm::vec3 position, glm::vec3 colour,
                  float rotation) {
    fx.add_sprite(bitmap, 0, scale, position, colour, rotation);
}

// Tells whether an entry with keep false has been recorded for this made effect, so joints visited
// later already treat it as gone.
bool Tick::carried_ends(std::uint64_t made) const {
    for (const Carried& c : fx.carried)
        if (c.slot == made && !c.keep)
            return true;
    return false;
}

float fl(std::int32_t v) {
    return static_cast<float>(v);
}

float distance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float steer(Joint& j, glm::vec3 target, float step) {
    return home(j.position, j.angles, target, step);
}

// The jitter goes into the matrix alone; angles stays unwobbled, so the steering is not thrown off
// from one section to the next.
math::Mat34 jittered(const Joint& j) {
    return rotation_matrix(j.angles + j.jitter);
}

void walk_section(Joint& j, const math::Mat34& axes) {
    push_point(j, axes);
    j.position -= j.speed * column(axes, 1);
}

void fade(Joint& j, float by) {
    j.colour /= by;
}

glm::vec3 laser_light(Rand& r) {
    const float g = fl((r() & 3) | 8) * 0.03f;
    return {0.4f * g, g, 0.8f * g};
}

namespace {

// False for joints whose behaviour sets the position itself, and for 2056 of sub-kind 1, which
// stays where it stopped.
bool moves_forward(const Joint& j) {
    switch (j.bitmap) {
        case 1957:
        case 2085:
        case 2292:
            return false;
        case 2069:
        case 2056:
            return j.sub_kind != (j.bitmap == 2069 ? 0u : 1u);
        default:
            return true;
    }
}

Step behave(Tick& t) {
    switch (t.j.bitmap) {
        case 1973:
        case 2061:
        case 2062:
        case 2064:
        case 2068:
        case 2069:
        case 2085:
            return lightning(t);
        case 1957:
        case 2027:
        case 2056:
        case 2057:
        case 2060:
        case 2084:
        case 2299:
            return spirits(t);
        case 300:
        case 2065:
        case 2066:
        case 2292:
            return lasers(t);
        default:
            return Step::Go;
    }
}

}  // namespace

}  // namespace joints::tick

std::vector<joints::MadeRequest> Effects::move_joints(joints::JointWorld& world) {
    using namespace joints::tick;
    std::vector<joints::MadeRequest> made;
    // By index: a joint created into a later slot during the loop moves in this same call.
    for (std::size_t slot = 0; slot < joints.size(); ++slot) {
        joints::Joint& j = joints[slot];
        if (!j.alive)
            continue;
        // Rotation, target and angles are captured before anything moves, so a behaviour can
        // change the joint and still work from its state at the start of the call.
        Tick t{*this,    world,      made,       slot,           j, rotation_matrix(j.angles),
               j.target, j.angles.z, j.angles.x, Rand(world.rng)};
        if (j.speed != 0.0f && moves_forward(j))
            j.position -= j.speed * column(t.r0, 1);
        // EndNow skips both the section and the ageing. A behaviour that just clears alive still
        // gets both, but nothing below sets alive again.
        if (behave(t) == Step::EndNow) {
            j.alive = false;
            continue;
        }
        if (j.auto_trail)
            joints::push_point(j, t.r0);
        // The guard stops the decrement from overflowing. Life 0 is still a live call: a joint
        // starting at 2 runs with 2, 1 and 0, and dies when life reaches -1.
        if (j.life > INT32_MIN)
            j.life -= 1;
        if (j.life < 0)
            j.alive = false;
    }
    return made;
}

}  // namespace vorn_3d::effects
