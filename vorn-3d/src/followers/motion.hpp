#pragma once
// What the creatures that follow a figure (companions and ravens) share: the bearing and the
// limited turn of their flight, the animation step of their own models and the ground-quad cull.

#include "model/bmd.hpp"
#include "model/pose.hpp"
#include "terrain/frustum.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::followers {

// The heading (degrees) that looks from a point toward another (dx, dy) away: 0 looks toward −y,
// 90 toward +x; the axis directions are exact.
float bearing(float dx, float dy);

// The heading `heading` turned toward `bearing` by at most `limit` degrees the shorter way; it
// becomes the bearing when that lies within the limit, an exactly opposite bearing turns it by
// −limit. The result lies in [0, 360).
float turn_toward(float heading, float bearing, float limit);

// Sets action `a` the way every change does: a new action starts at frame 0 and blends from the
// old one; the same action again changes nothing.
void set_action(model::Anim& anim, std::uint32_t a);

// How one animation step ended.
enum class Step : std::uint8_t { Moved, Stopped, Wrapped };

// One step of `speed` frames of the anim's action of `model`: a hold action (bit 0 of `hold`)
// stops at keys − 0.01, a looping one wraps `end_trim` frames before its end (on map 39 action 7
// one frame earlier). Nothing when the action is beyond the model's or has fewer than 2 keys.
Step advance(model::Anim& anim, const bmd::Bmd& model, float speed, std::uint8_t map);

// Whether (x, y) in world units lies inside the ground quad widened to edge values of −20.
inline bool on_ground_quad(const terrain::Frustum2D& frustum, const glm::vec3& p) {
    return frustum.inside(p.x / 100.0f, p.y / 100.0f, -20.0f);
}

}  // namespace vorn_3d::followers
