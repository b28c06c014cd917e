#pragma once
// Joint records: chained ribbons (lightning, lasers, spirits, flares) with a head point and a
// trail of cross sections, kept in the effects' pool of 500. This file holds the record, its
// owner and carried follow-up, and the homing turn the joints and the ravens steer with.

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace vorn_3d::effects::joints {

inline constexpr std::uint16_t OWNER_ACTOR = 0;
inline constexpr std::uint16_t OWNER_MADE = 1;
inline constexpr std::uint16_t OWNER_NONE = 2;

// What a joint belongs to: an actor by key (tag 0), a model effect by slot (tag 1), nothing (2).
struct Owner {
    std::uint16_t tag = OWNER_NONE;
    std::uint16_t key = 0;
    std::uint64_t slot = 0;

    static Owner none() { return {}; }
    static Owner actor(std::uint16_t key) { return {OWNER_ACTOR, key, 0}; }
    static Owner made(std::uint64_t slot) { return {OWNER_MADE, 0, slot}; }

    friend bool operator==(const Owner&, const Owner&) = default;
};

// One trail section: corners 0 and 1 across the local x axis, 2 and 3 across the local z axis.
struct TrailPoint {
    std::array<glm::vec3, 4> corners{};
};

inline constexpr std::size_t TRAIL = 50;

struct Joint {
    Owner owner;
    std::uint64_t trail_len = 0;
    std::array<TrailPoint, TRAIL> trail{};
    std::uint32_t bitmap = 0;
    std::uint32_t texture = 0;
    std::uint32_t sub_kind = 0;
    float scale = 0.0f;
    glm::vec3 position{0.0f};
    glm::vec3 origin{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 colour{1.0f};  // multiplied into every vertex
    glm::vec3 target{0.0f};
    std::int32_t trail_used = 0;
    std::int32_t life = 0;  // ticks left
    float speed = 0.0f;
    glm::vec3 jitter{0.0f};
    std::int32_t turn = 0;
    float orbit = 0.0f;
    float climb = 0.0f;
    std::int16_t phase = 0;  // orbit divisor of the orbiting flares; −1 the default speed
    bool alive = false;
    bool auto_trail = false;
    bool scroll = false;
    std::uint8_t mode = 0;
    std::uint8_t strips = 0;
    std::uint8_t delay = 0;
    std::uint8_t variant = 0;  // 1 turns an orbiting sub kind 18 flare the other way
};

// A joint's request to the scene about a model effect it carries.
struct Carried {
    std::uint64_t slot = 0;
    glm::vec3 position{0.0f};
    bool keep = true;    // false: the model effect ends
    bool mark = false;   // a model effect with life 6 or more gets alpha 1
    bool level = false;  // its first two angles become 0

    friend bool operator==(const Carried&, const Carried&) = default;
};

// Turns `angles` toward `target` by at most `step` degrees on the heading (z) and the pitch
// (x), the shorter way round, and gives the straight distance from `position` to `target`.
float home(glm::vec3 position, glm::vec3& angles, glm::vec3 target, float step);

// The heading helpers `home` is built on (degrees, as the walking code computes them).
// The direction from point 1 to point 2 in the ground plane.
float create_angle(float x1, float y1, float x2, float y2);
// `current` turned toward `target` by `step`, or `target` once nearer than the step.
float turn_angle(float current, float target, float step);

}  // namespace vorn_3d::effects::joints
