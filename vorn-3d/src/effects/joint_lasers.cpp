// Joint behaviours drawn with the laser and energy textures, and the aura sparks: homing lasers
// and glued beams (2065), energy bolts, a flare and a shrinking ring (2066), the piercing
// strike (2292) and the sparks around an actor (300).

#include "effects/joint_tick.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn_3d::effects::joints::tick {

namespace {

// A lightning flash written straight into the lowest free particle record.
void flash(Effects& fx, const Joint& j, std::uint32_t kind, float scale, std::int32_t life,
           glm::vec3 colour) {
    // Records are tried from the lowest index and the first with live at 0 is taken. When all are
    // live the loop runs out and the flash is silently dropped, so callers must not depend on it
    // appearing.
    for (Particle& p : fx.particles) {
        if (p.live != 0)
            continue;
        // The whole record is reset first, so nothing from its last use survives in fields not set
        // below.
        p = Particle{};
        p.type = p.drawn = 1998;
        p.kind = kind;
        p.scale = scale;
        p.position = p.origin = j.position;
        p.angles = j.angles;
        p.colour = colour;
        p.life = life;
        p.live = 1;
        p.moving = 1;
        return;
    }
}

void homing_laser(Tick& t) {
    Joint& j = t.j;
    const bool sixteen = j.sub_kind == 16;
    const glm::vec3 c = j.colour;
    bool arrived = false;
    if (j.life >= 100) {
        if (sixteen) {
            // The sign of turn picks the side: it swings the yaw and the x and y drift together,
            // and 0 leaves both unchanged.
            j.angles.z = t.yaw0 - 20.0f * fl(j.turn);
            j.position.x += fl(j.turn) * fl(t.r() % 5 + 3);
            j.position.y += fl(j.turn) * fl(t.r() % 5 + 3);
            j.position.z += 8.0f;
        } else {
            j.angles.z = t.yaw0 + 10.0f;
            j.position.z += 6.0f;
        }
    } else {
        // Speed climbs to a cap: at 28 a plain laser goes to 30, while sub-kind 16 goes to 35 on
        // its way to 40.
        const float s = sixteen ? std::min(j.speed + 7.0f, 40.0f) : std::min(j.speed + 5.0f, 30.0f);
        j.speed = s;
        // Without an owner position the last target stays, so the laser flies on to where the
        // owner was.
        if (const auto p = t.owner_position())
            j.target = *p + glm::vec3(0.0f, 0.0f, 120.0f);
        const float d = steer(j, j.target, s);
        if (d <= 35.0f) {
            arrived = true;
            j.alive = false;
        }
        // The move above already used s, so this slowdown counts from the next tick: 30 drops to
        // 20, then climbs to 25.
        if (d <= 70.0f && s >= 20.0f && std::fabs(j.angles.z - t.yaw0) > 20.0f)
            j.speed = s - 10.0f;
    }
    t.light(laser_light(t.r), 2);
    // Arrival clears alive but does not return, so the last tick still gives its light, burst,
    // sound and trailing effect.
    if (arrived) {
        flash(t.fx, j, 1, 0.0f, 10, c + 0.5f);
        t.fx.sound_queue.push_back(35);
    }
    if (sixteen)
        t.particle(2027, j.position, j.angles, {0.4f, 0.8f, 1.0f}, 31, 0.8f);
    else
        flash(t.fx, j, 0, 0.15f, 2, c + 0.5f);
}

// The position is overwritten from the owner on each tick, and the beam ends at once when the
// owner can't be found or has another tag.
Step glued_beam(Tick& t) {
    Joint& j = t.j;
    if (j.owner.tag == OWNER_MADE) {
        const auto m = t.world.made_state(j.owner.slot);
        if (!m)
            return Step::EndNow;
        j.position = j.sub_kind == 11 ? m->point_c : m->point_b;
        return Step::Go;
    }
    if (j.owner.tag == OWNER_ACTOR) {
        const auto p = t.world.owner_position(j.owner);
        if (!p)
            return Step::EndNow;
        j.position = *p;
        return Step::Go;
    }
    return Step::EndNow;
}

// Every corner of the first `count` sections moved by `by`. A section's four corners are twelve
// floats in a row, moved four floats at a time.
void carry_trail(Joint& j, std::size_t count, glm::vec3 by) {
    static_assert(sizeof(TrailPoint) == 12 * sizeof(float));
    using Four = float __attribute__((vector_size(16)));
    // x, y, z repeats every three floats but a vector holds four, so each step starts one
    // component further on: floats 0 to 3 take x y z x, floats 4 to 7 take y z x y.
    const Four step[3] = {
        {by.x, by.y, by.z, by.x}, {by.y, by.z, by.x, by.y}, {by.z, by.x, by.y, by.z}};
    j.trail.each(std::min(count, TRAIL), [&step](TrailPoint& p) {
        auto* floats = reinterpret_cast<unsigned char*>(p.corners.data());
        for (std::size_t k = 0; k < 3; ++k) {
            Four v;
            std::memcpy(&v, floats + k * sizeof v, sizeof v);
            v += step[k];
            std::memcpy(floats + k * sizeof v, &v, sizeof v);
        }
    });
}

void energy(Tick& t) {
    Joint& j = t.j;
    switch (j.sub_kind) {
        case 1:
        case 2:
        case 3: {
            j.speed += 4.0f;
            if (const auto p = t.owner_position())
                j.target = *p + glm::vec3(0.0f, 0.0f, 120.0f);
            steer(j, j.target, 10.0f);
            // Brightness rises as life falls: 0 at life 12, 1.0 at life 2. The colour is rebuilt
            // from it, not scaled, so nothing accumulates.
            const float v = fl(12 - j.life) * 0.1f;
            j.colour = j.sub_kind == 1   ? glm::vec3(0.4f * v, 0.6f * v, v)
                       : j.sub_kind == 2 ? glm::vec3(0.4f * v, v, 0.6f * v)
                                         : glm::vec3(v, 0.6f * v, 0.4f * v);
            if (j.life == 1) {
                // Separate statements fix the order of the two draws, which function arguments
                // would not. The scale runs from 8 * 0.2 = 1.6 to 15 * 0.2 = 3.0.
                const std::int32_t d1 = t.r();
                const std::int32_t d2 = t.r();
                t.sprite(2038, fl((d2 & 7) | 8) * 0.2f, j.target, j.colour, fl(d1 % 360));
            }
            return;
        }
        case 8:
            j.speed += 4.0f;
            if (j.life > 10)
                steer(j, j.target, 10.0f);
            if (j.life < 6)
                fade(j, 1.8f);
            t.sprite(1957, 1.0f, j.position, j.colour, 0.0f);
            return;
        case 9: {
            if (const auto p = t.owner_position()) {
                // A negative trail_used is raised to 0 first, as the cast would otherwise turn it
                // into a huge count and move the full trail.
                carry_trail(j, static_cast<std::size_t>(std::max(j.trail_used, 0)), *p - t.t0);
                j.target = *p;
            }
            const float a = fl(j.turn) * 0.1f;
            const float rho = j.jitter.x;
            // A circle of radius jitter.x around the target, turning 0.2 radians a tick and rising
            // as life falls: 10 above it at life 90, 50 above at life 50.
            j.position = {j.target.x + rho * std::sin(a), j.target.y + rho * std::cos(a),
                          j.target.z + 10.0f + (90.0f - fl(j.life))};
            j.turn += 2;
            j.jitter.x -= 1.0f;
            // Tested before the life ranges, so a spent radius ends the ring whatever life is
            // left. Otherwise the colour grows from life 81 up, holds from 50 to 80 and fades
            // below.
            if (j.jitter.x < 0.0f) {
                j.jitter.x = 0.0f;
                j.life = 0;
                fade(j, 1.1f);
            } else if (j.life >= 81) {
                j.colour *= 1.25f;
            } else if (j.life <= 49) {
                fade(j, 1.1f);
            }
            return;
        }
        default:
            return;
    }
}

Step aura(Tick& t) {
    Joint& j = t.j;
    if (j.sub_kind == 0 || j.sub_kind == 4) {
        const auto p = t.owner_position();
        // Sub-kind 0 needs only an owner position; sub-kind 4 also needs an actor owner with flag
        // bit 8 set, and its life is put back to 100 while that lasts.
        const bool held = j.sub_kind == 0 || (j.owner.tag == OWNER_ACTOR &&
                                              (t.world.actor_flags(j.owner.key) & 8) != 0);
        if (!p || !held) {
            j.life = 0;
            return Step::EndNow;
        }
        if (j.sub_kind == 4)
            j.life = 100;
        const glm::vec3 at = *p + glm::vec3(0.0f, 0.0f, 10.0f);
        // The shift runs from t.t0 to the raised point, which is then stored as the target. Both
        // must include the same lift of 10, or the trail would jump.
        carry_trail(j, TRAIL, at - t.t0);
        j.target = at;
        const glm::vec3 w = wander(t.seed(), 0.0613f, 0.048f, 0.1113f);
        j.position = {j.target.x + 80.0f * w.x, j.target.y + 80.0f * w.y,
                      j.target.z + 110.0f + 120.0f * w.z};
    } else if (j.sub_kind == 2) {
        const auto q = j.owner.tag == OWNER_ACTOR && t.world.owner_position(j.owner)
                           ? t.world.actor_point(j.owner.key)
                           : std::nullopt;
        if (!q) {
            // Clearing the tag makes later ticks stop here too: the joint keeps its place and
            // scale but is not ended.
            j.owner.tag = OWNER_NONE;
            return Step::Go;
        }
        j.scale = 3.0f * fl(j.life);
        // The weight is 1 from life 20 up, 0.5 at 15 and 0 from 10 down, drawing the joint from
        // its wandering path onto the actor's point.
        const float f = std::clamp((fl(j.life) - 10.0f) / 10.0f, 0.0f, 1.0f);
        // Unsigned arithmetic lets the sum wrap without signed overflow, and the slot term gives
        // joints in the same tick different paths.
        const auto h = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.world.tick_count) +
                                                 static_cast<std::uint32_t>(t.slot) * 17721u);
        const glm::vec3 w = wander(h, 0.08582f, 0.0672f, 0.15582f);
        j.position = f * (j.target + 300.0f * w) + (1.0f - f) * *q;
    }
    return Step::Go;
}

}  // namespace

// Only the glued beams and the aura can return EndNow; a homing laser ends by clearing alive
// instead.
Step lasers(Tick& t) {
    Joint& j = t.j;
    switch (j.bitmap) {
        case 2065:
            if (j.sub_kind == 0 || j.sub_kind == 16)
                homing_laser(t);
            else if (j.sub_kind == 5 || j.sub_kind == 10 || j.sub_kind == 11)
                return glued_beam(t);
            return Step::Go;
        case 2066:
            energy(t);
            return Step::Go;
        case 2292:
            if (j.sub_kind == 0) {
                // Above life 9, one tick lays 30 points, each pushed before the step back along
                // the axis. At speed 10 that covers 300 units, and the next tick covers 240.
                if (j.life > 9)
                    for (int n = 0; n < 30; ++n) {
                        push_point(j, t.r0);
                        j.position -= j.speed * column(t.r0, 2);
                    }
                j.speed -= 2.0f;
                fade(j, 1.4f);
            }
            return Step::Go;
        case 300:
            return aura(t);
        default:
            return Step::Go;
    }
}

}  // namespace vorn_3d::effects::joints::tick
