// The flight and animation rules the followers share.
#include "followers/motion.hpp"

#include <cmath>

namespace vorn_3d::followers {

// Gives the heading whose forward −y points along (dx, dy): (1, 1) gives 45 + 90 = 135, (−1, 1)
// gives −45 + 90 + 180 = 225. The early returns keep the division away from a zero dx; a zero
// offset gives 180.
float bearing(float dx, float dy) {
    if (std::fabs(dx) < 0.0001f)
        return dy >= 0.0f ? 180.0f : 0.0f;
    if (std::fabs(dy) < 0.0001f)
        return dx >= 0.0f ? 90.0f : 270.0f;
    float b = std::atan(dy / dx) * 180.0f / 3.14159265f + 90.0f;
    if (dx < 0.0f)
        b += 180.0f;
    return b;
}

namespace {

float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    // Adding 360 to a tiny negative remainder can round to 360 itself, which must become 0.
    return r >= 360.0f ? 0.0f : r;
}

}  // namespace

// Takes the shorter way round: from 350 towards 10 the difference −340 becomes 20, so a limit of
// 20 arrives at 10 and a limit of 5 stops at 355.
float turn_toward(float heading, float target, float limit) {
    const float h = heading < 0.0f ? heading + 360.0f : heading;
    const float b = target < 0.0f ? target + 360.0f : target;
    // The way to the bearing in (−180, 180].
    float ahead = std::fmod(b - h, 360.0f);
    if (ahead > 180.0f)
        ahead -= 360.0f;
    else if (ahead <= -180.0f)
        ahead += 360.0f;
    if (std::fabs(ahead) <= limit)
        return wrap360(b);
    // Straight behind, both ways are equal, and the turn goes downwards.
    if (ahead == 180.0f)
        return wrap360(h - limit);
    return wrap360(ahead > 0.0f ? h + limit : h - limit);
}

// Repeating the current action changes nothing, so callers can set it each step without restarting
// it.
void set_action(model::Anim& anim, std::uint32_t a) {
    if (a == anim.action)
        return;
    anim.prior_action = anim.action;
    anim.prior_frame = anim.frame;
    anim.frame = 0.0f;
    anim.action = a;
}

// An action out of range or with fewer than two keys leaves the animation untouched.
Step advance(model::Anim& anim, const bmd::Bmd& model, float speed, std::uint8_t map) {
    if (anim.action >= model.actions.size())
        return Step::Moved;
    const bmd::Action& action = model.actions[anim.action];
    const std::int32_t k = action.key_count;
    if (k < 2)
        return Step::Moved;
    const bool hold = (action.hold & 1) != 0;
    // On map 39 action 7 wraps a frame before its loop's end.
    const float early = (map == 39 && anim.action == 7) ? 1.0f : 0.0f;
    if (!model::step_frames(anim, static_cast<float>(k), speed, action.end_trim, hold, early))
        return Step::Moved;
    return hold ? Step::Stopped : Step::Wrapped;
}

}  // namespace vorn_3d::followers
