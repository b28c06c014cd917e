#include "effects/joints.hpp"
#include "effects/effects.hpp"
#include "effects/rotation.hpp"

#include <cmath>

namespace vorn_3d::effects {

namespace joints {

float create_angle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (std::fabs(dx) < 0.0001f)
        return dy < 0.0f ? 0.0f : 180.0f;
    if (std::fabs(dy) < 0.0001f)
        return dx < 0.0f ? 270.0f : 90.0f;
    float angle = std::atan(dy / dx) * 180.0f / 3.14159265358979f + 90.0f;
    if (dx < 0.0f)
        angle += 180.0f;
    return angle;
}

float turn_angle(float current, float target, float step) {
    const float c = current < 0.0f ? current + 360.0f : current;
    const float t = target < 0.0f ? target + 360.0f : target;
    const float up = c + step;
    const float down = c - step;
    if (c < 180.0f) {
        if (up <= t && t < c + 180.0f)
            return up;
        if (down >= 0.0f)
            return (t < down || t >= c + 180.0f) ? down : t;
        return (c + 180.0f <= t && t < down + 360.0f) ? down + 360.0f : t;
    }
    const float h = c - 180.0f;
    if (h <= t && t < down)
        return down;
    if (up < 360.0f)
        return (t >= up || t < h) ? up : t;
    return (up - 360.0f <= t && t < h) ? up - 360.0f : t;
}

float home(glm::vec3 position, glm::vec3& angles, glm::vec3 target, float step) {
    const float yaw = create_angle(position.x, position.y, target.x, target.y);
    angles.z = turn_angle(angles.z, yaw, step);
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    const float dz = target.z - position.z;
    const float ground = std::sqrt(dx * dx + dy * dy);
    const float pitch = 360.0f - create_angle(position.z, ground, target.z, 0.0f);
    angles.x = turn_angle(angles.x, pitch, step);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace joints

// The slot is taken and filled with the values every joint starts from; the per-bitmap set-up
// of the joint behaviours refines them.
std::pair<bool, std::size_t> Effects::create_joint(std::uint32_t& rng, std::uint32_t bitmap,
                                                   glm::vec3 position, glm::vec3 target,
                                                   glm::vec3 angles, std::uint32_t sub_kind,
                                                   joints::Owner owner, float scale) {
    (void)rng;
    recording.add(recording::Joint{bitmap, position, target, angles, sub_kind, owner, scale});
    std::size_t slot = 0;
    while (slot < joints.size() && joints[slot].alive)
        ++slot;
    if (slot == joints.size())
        return {false, JOINTS};
    joints::Joint& j = joints[slot];
    j.owner = owner;
    j.trail = {};
    j.trail_len = 0;
    j.bitmap = bitmap;
    j.texture = bitmap;
    j.sub_kind = sub_kind;
    j.scale = scale;
    j.position = position;
    j.origin = glm::vec3(0.0f);
    j.angles = angles;
    j.colour = glm::vec3(1.0f);
    j.target = target;
    j.trail_used = 0;
    j.life = 0;
    j.speed = 0.0f;
    j.jitter = glm::vec3(0.0f);
    j.turn = 0;
    j.orbit = 0.0f;
    j.climb = 0.0f;
    j.phase = -1;
    j.alive = true;
    j.auto_trail = true;
    j.scroll = false;
    j.mode = 1;
    j.strips = 3;
    j.delay = 0;
    j.variant = 0;
    // Section 0 at the head, across the local x and z axes.
    const math::Mat34 axes = rotation_matrix(j.angles);
    const float h = j.scale / 2.0f;
    const glm::vec3 x = column(axes, 0) * h;
    const glm::vec3 z = column(axes, 2) * h;
    j.trail[0].corners = {j.position - x, j.position + x, j.position - z, j.position + z};
    if (j.trail_len > joints::TRAIL)
        j.trail_len = joints::TRAIL;
    return {j.alive, slot};
}

}  // namespace vorn_3d::effects
