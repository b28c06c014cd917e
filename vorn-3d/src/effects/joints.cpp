// The geometry joints share between creation and motion: sections, the homing turn, the laid
// line, bolt and spiral, and the wandering direction.

#include "effects/joints.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::effects::joints {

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

void push_point(Joint& joint, const math::Mat34& axes) {
    // The record holds 50 sections whatever `trail_len` says.
    const std::int64_t last = std::min<std::int64_t>(
        static_cast<std::int64_t>(std::min<std::uint64_t>(joint.trail_len, TRAIL)) - 1,
        std::int64_t{TRAIL} - 1);
    const std::int64_t n = std::min<std::int64_t>(std::int64_t{joint.trail_used} + 1, last);
    joint.trail_used = static_cast<std::int32_t>(n);
    // Sections 0 .. n − 1 become 1 .. n; the one that comes round to 0 is written anew.
    if (n >= 1)
        joint.trail.turn();
    set_head_section(joint, axes);
}

void set_head_section(Joint& joint, const math::Mat34& axes) {
    const float h = joint.scale / 2.0f;
    const glm::vec3 x = column(axes, 0) * h;
    const glm::vec3 z = column(axes, 2) * h;
    const glm::vec3 p = joint.position;
    joint.trail[0].corners = {p - x, p + x, p - z, p + z};
}

void lay_line(Joint& joint, glm::vec3 target, float scale) {
    joint.mode = 1;
    joint.life = 0;
    joint.scale = scale;
    joint.trail_len = 10;
    joint.angles = glm::vec3(0.0f);
    joint.colour = {0.3f, 0.3f, 1.0f};
    if (joint.bitmap == 2061)
        joint.speed = 50.0f;
    const math::Mat34 identity = rotation_matrix(glm::vec3(0.0f));
    // The start is the section the nine pushes shift to the end of the line (the trail is
    // blank here: left as it is, the line's last segment would run to the world's origin).
    set_head_section(joint, identity);
    const glm::vec3 d = (target - joint.position) / 10.0f;
    joint.position += d;
    for (int i = 0; i < 9; ++i) {
        push_point(joint, identity);
        joint.position += d;
    }
    joint.position = joint.target;
}

std::pair<glm::vec3, glm::vec3> lay_bolt(Joint& joint, std::uint32_t& rng) {
    Rand r(rng);
    joint.position = joint.origin;
    const math::Mat34 axes = rotation_matrix(joint.angles);
    const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(joint.trail_len, TRAIL));
    const std::int64_t k = n >= 5 ? n - 5 : 0;
    const float drop = joint.sub_kind == 6 ? 13.0f : 16.0f;
    if (n >= 6)
        for (std::int64_t i = 0; i < k; ++i) {
            joint.position.z -= drop;
            joint.position.x += static_cast<float>(r() % 20 - 10);
            joint.position.y += static_cast<float>(r() % 20 - 10);
            push_point(joint, axes);
        }
    const std::int64_t m = n > 0 ? n - 1 : 0;
    const glm::vec3 p0 = joint.position;
    const glm::vec3 t = joint.target;
    for (std::int64_t i = k; i < m; ++i) {
        joint.position.z += (t.z - p0.z) * 0.2f;
        joint.position.x += (t.x - p0.x) * 0.2f + static_cast<float>(r() % 20 - 10);
        joint.position.y += (t.y - p0.y) * 0.2f + static_cast<float>(r() % 20 - 10);
        push_point(joint, axes);
    }
    joint.position = t;
    push_point(joint, axes);
    if (joint.life < 4)
        joint.colour /= 1.2f;
    return {t, joint.colour * glm::vec3(0.5f, 0.6f, 1.0f)};
}

void arc_setup(Joint& joint, std::uint32_t& rng, float scale) {
    joint.life = 20;
    joint.speed = -3.0f;
    joint.auto_trail = false;
    joint.trail_len = 30;
    joint.scale = scale;
    joint.position.z += 150.0f;
    joint.jitter = glm::vec3(0.0f);
    joint.turn = 1;
    joint.target = glm::vec3(0.0f);
    joint.colour = {1.0f, 0.8f, 1.0f};
    joint.origin = joint.position;
    joint.delay = 0;
    joint.texture = 2061;
    if (joint.sub_kind == 0)
        return;
    // A radius and an angle that the spiral shrinks each step.
    joint.target = {80.0f, 180.0f, 0.0f};
    joint.delay = static_cast<std::uint8_t>(draw(rng) % 3 + 2);
    if (joint.sub_kind == 2 || joint.sub_kind == 4)
        joint.target.y = -180.0f;
    if (joint.sub_kind == 3 || joint.sub_kind == 4)
        joint.delay = 0;
    joint.life = joint.delay + 20;
    // 80 units along pitch 80 degrees.
    joint.position = joint.origin + glm::vec3(0.0f, -78.785f, -13.892f);
}

glm::vec3 wander(std::int32_t h, float fa, float fb, float fc) {
    const float hf = static_cast<float>(h);
    const double a = static_cast<double>(hf * fa);
    const double b = static_cast<double>((hf + 55555.0f) * fb);
    const double c = static_cast<double>((hf + 11111.0f) * fc);
    const double sa = std::sin(a), sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    return {static_cast<float>(sa * sb * cc - sc * cb), static_cast<float>(sa * sb * sc + cb * cc),
            static_cast<float>(std::cos(a) * sb)};
}

std::int32_t wander_input(std::size_t slot, std::int32_t tick_count) {
    // Wrapping arithmetic: the tick number runs for as long as the scene does.
    const auto s = static_cast<std::uint32_t>(slot) * 53731u;
    const auto t = static_cast<std::uint32_t>(tick_count);
    return static_cast<std::int32_t>(slot % 2 == 1 ? s + t : s - t);
}

}  // namespace vorn_3d::effects::joints
