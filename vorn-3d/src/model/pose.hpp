#pragma once
// The animation state an owner keeps for one model instance, and the points placed on posed
// bones.

#include "base/math.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::model {

// The pose a model is drawn in: the current action and frame, blended from the prior ones. The
// fraction of `frame` is the blend weight.
struct Anim {
    std::uint32_t action = 0;
    std::uint32_t prior_action = 0;
    float frame = 0.0f;
    float prior_frame = 0.0f;
};

// One tick of an action's frames, the one rule every animated owner plays by. The frame moves
// by `speed`; when its whole part changes, the old whole frame becomes the prior frame the pose
// blends from; a frame at or below 0 goes forward by the key count less one. A hold action stops
// just before its last key; a loop wraps `early` frames before `keys - trim`, and a trim that
// leaves less than one frame to loop over loops the whole action. True when the cycle ended (a
// hold action at its last frame, a loop wrapping).
bool step_frames(Anim& a, float keys, float speed, std::int32_t trim, bool hold,
                 float early = 0.0f);

// Degrees to radians and head angles to radians, as the game rounds them.
inline constexpr float DEG_TO_RAD = 0.0174533f;
inline constexpr float HEAD_DEGREES = 57.2958f;

// The rotation about x, then y, then z by angles in degrees, with no translation.
math::Mat34 rotation_of(const glm::vec3& degrees);

// a × b, both taken as 4 × 4 matrices whose last row is (0, 0, 0, 1).
math::Mat34 multiply(const math::Mat34& a, const math::Mat34& b);

inline constexpr math::Mat34 IDENTITY{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// A point on a posed bone in world space: the owner's position plus its scale times the bone's
// matrix applied to an offset.
struct BoneAt {
    math::Mat34 matrix = IDENTITY;
    float scale = 1.0f;
    glm::vec3 position{0.0f};

    glm::vec3 point(const glm::vec3& offset) const;
};

// One record of a body's point list: the offset on the bone, and values that pass through.
struct BonePoint {
    glm::vec3 offset{0.0f};
    std::uint32_t value = 0;
    std::int16_t a = 0;
    std::int16_t b = 0;
    std::uint8_t flag = 0;
};

// Places the eight records on bone 4 of the posed bones (on the base position itself when the
// model has fewer than five bones); the offset of each result is its world point.
std::array<BonePoint, 8> bone_points(const std::array<BonePoint, 8>& records,
                                     std::span<const math::Mat34> bones, float scale,
                                     const glm::vec3& base);

}  // namespace vorn_3d::model
