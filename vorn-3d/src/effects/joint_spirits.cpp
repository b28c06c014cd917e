// Joint behaviours drawn with the spirit, flare and motion-blur textures: spark bursts (1957),
// a smoke trail glued to a model effect (2027), orbiting, rising and carrying flares (2056,
// 2084), swirls and homing flares (2057), and spirits, fountains and streams (2060, 2299).

#include "effects/joint_tick.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::effects::joints::tick {

namespace {

float rotation(Rand& r) {
    return fl(r() % 360);
}

// The three sparks around a flare's head; the six draws are taken even without free sprites.
void spark_sprites(Tick& t, glm::vec3 colour) {
    std::int32_t d[6];
    for (std::int32_t& v : d)
        v = t.r();
    const glm::vec3 at = t.j.position;
    // Each sprite uses one pair of draws, the even one for rotation and the odd one for size: 0.8
    // or 0.9 here, 1.44 or 1.62 for the two below.
    t.sprite(2038, fl((d[1] & 1) | 8) * 0.1f, at, colour, fl(d[0] % 360));
    t.sprite(1957, fl((d[3] & 1) | 8) * 0.18f, at, colour, fl(d[2] % 360));
    t.sprite(1957, fl((d[5] & 1) | 8) * 0.18f, at, colour, fl(d[4] % 360));
}

// Sparks that wobble around an anchor and drift out along a wandering direction.
struct Swarm {
    float fa, fb, fc;
    float slow_limit, slow_factor;  // v = q × factor below the limit, else q + 60
    bool outward;                   // radius grows with q (else shrinks)
    float lift;
};

// Blends two places by percent: mix of the wandering point round t0, the rest of the wobbling
// anchor. With turn 0 and life 30, q is 40 and v and mix are 100, so the joint is wholly at the
// wandering point; as life runs to 0 it is drawn in to the anchor.
glm::vec3 swarm_position(const Tick& t, const Swarm& s, glm::vec3 anchor) {
    const Joint& j = t.j;
    const std::int32_t h = t.seed();
    const glm::vec3 w = wander(h, s.fa, s.fb, s.fc);
    const float q = fl(j.life) * 40.0f / 30.0f;
    // Both pairs of limit and factor in use meet at the limit, so the path has no jump there: 10 *
    // 7 = 10 + 60 and 20 * 4 = 20 + 60.
    const float v = q < s.slow_limit ? q * s.slow_factor : q + 60.0f;
    const float mix = v / (fl(j.turn) + 30.0f) * 30.0f;
    const float r = std::min(
        (s.outward ? std::max(q - 10.0f, 0.0f) * 5.0f : std::max(40.0f - q, 0.0f) * 15.0f), 150.0f);
    const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.slot) * 51231u +
                                             static_cast<std::uint32_t>(h / 10));
    const double kd = static_cast<double>(k);
    const glm::vec3 wobble{static_cast<float>(25.0 * std::cos(0.01 * kd)),
                           static_cast<float>(25.0 * std::cos(0.01 * (kd + 3711.0))),
                           static_cast<float>(25.0 * std::cos(0.01 * (kd + 7422.0)))};
    glm::vec3 p = ((wobble + anchor) * (100.0f - mix) + (t.t0 + r * w) * mix) * 0.01f;
    p.z += s.lift;
    return p;
}

void flare_tail(Tick& t, std::uint32_t sub) {
    Joint& j = t.j;
    if (j.life < 10)
        fade(j, 1.3f);
    if ((sub == 0 || sub == 18) && j.owner.tag == OWNER_ACTOR && j.scale < 40.0f) {
        const auto action = t.world.actor_action(j.owner.key);
        if (action && ((*action >= 56 && *action <= 60) || (*action >= 13 && *action <= 33))) {
            // Ends the flare softly: sub-kind 1 stands still on bitmap 2056, the common step
            // pushes no more sections, and life is capped at 10 so that the fade above sets in by
            // the next call.
            j.sub_kind = 1;
            j.auto_trail = false;
            j.life = std::min(j.life, 10);
        }
    }
}

void flare_2056(Tick& t) {
    Joint& j = t.j;
    const std::uint32_t sub = j.sub_kind;
    switch (sub) {
        case 0:
        case 18: {
            // x and y are set anew on a circle round t0, so of the common forward move only the z
            // part remains, and speed serves as the radius. With the default divisor the angle
            // moves 0.1 per call as life falls, or 0.2 for sub-kind 18.
            const float s = j.speed;
            float a;
            // A divisor of 0 would leave the flare at NaN for good: it takes the default.
            if (j.phase != -1 && j.phase != 0)
                a = (j.orbit + fl(j.life)) / fl(j.phase);
            else if (sub == 0)
                a = (j.orbit + fl(j.life)) * 0.1f;
            else
                a = (j.orbit + 2.0f * fl(j.life)) * 0.1f;
            if (j.variant == 1)
                a = -a;
            j.position.x = t.t0.x + s * std::cos(a);
            j.position.y = t.t0.y - s * std::sin(a);
            if (sub == 0) {
                j.position.z += j.climb;
            } else {
                j.position.z += 1.1f * j.climb;
                j.speed += 0.1f;
                j.scale += 0.2f;
            }
            break;
        }
        case 1:
            break;
        case 2:
        case 19:
            if (j.life > 25)
                break;
            // The change itself grows, so the motion speeds up: from 0 the steps are 5, 10, 15 and
            // so on, upward for 2 and downward for 19.
            j.jitter.z += sub == 2 ? 5.0f : -5.0f;
            j.position.x = t.t0.x;
            j.position.y = t.t0.y;
            j.position.z += j.jitter.z;
            break;
        case 12: {
            const float a = (j.jitter.x + fl(j.life)) * 0.1f;
            j.target.x += j.jitter.y;
            j.target.y += j.jitter.z;
            // The head circles with radius 26 in an upright plane, turned by the starting yaw,
            // round a target that drifts by jitter. It sinks as life falls: nothing at 90, 18 at
            // 30.
            const float e = (90.0f - t.yaw0) * 0.017453292f;
            j.position.x = j.target.x - 26.0f * std::cos(a) * std::sin(e);
            j.position.y = j.target.y - 26.0f * std::cos(a) * std::cos(e);
            j.position.z = j.target.z + 26.0f * std::sin(a) - 0.3f * (90.0f - fl(j.life));
            break;
        }
        case 7: {
            // Without an owner there is no anchor to gather at, so the joint ends. This case
            // returns instead of breaking, since it fades by itself and flare_tail would do so a
            // second time.
            const auto p = t.owner_position();
            if (!p) {
                j.alive = false;
                return;
            }
            if (j.life == 30)
                t.fx.sound_queue.push_back(66);
            j.position = swarm_position(t, {0.0613f, 0.048f, 0.1113f, 10, 7, false, 100}, *p);
            spark_sprites(t, {0.5f, 0.5f, 1.0f});
            if (j.life == 1)
                t.particle(2022, j.position, glm::vec3(0.0f), glm::vec3(1.0f), 1, 0.6f);
            if (j.life <= 9)
                fade(j, 1.3f);
            return;
        }
        case 11: {
            // An effect that a joint has already marked to end in carried counts as missing, even
            // if the world still returns it.
            const std::optional<MadeView> m =
                j.owner.tag == OWNER_MADE && !t.carried_ends(j.owner.slot)
                    ? t.world.made_state(j.owner.slot)
                    : std::nullopt;
            if (!m) {
                j.alive = false;
                return;
            }
            if (j.life == 30)
                t.fx.sound_queue.push_back(66);
            j.position =
                swarm_position(t, {0.09195f, 0.072f, 0.16695f, 20, 4, true, 0}, m->point_a);
            if (j.variant == 1) {
                bool keep = true;
                // A piercing effect is kept without a search, unless its sub-kind is 99; the draw
                // there is thrown away and just advances the random sequence. Otherwise a hit
                // within 100 clears keep, and through carried_ends the joints visited later on the
                // same effect end too.
                if (m->piercing != 0 && m->sub_kind != 99) {
                    t.r();
                } else {
                    keep = !t.world.anyone_near(j.position, m->actor, 100.0f);
                    if (!keep)
                        t.fx.burst(t.world.rng, j.position, t.world.clock);
                }
                t.fx.carried.push_back({j.owner.slot, j.position, keep, false, false});
            }
            spark_sprites(t, {0.3f, 0.3f, 0.5f});
            return;
        }
        default:
            return;
    }
    flare_tail(t, sub);
}

void swirl(Tick& t) {
    Joint& j = t.j;
    const auto m = j.owner.tag == OWNER_MADE ? t.world.made_state(j.owner.slot) : std::nullopt;
    if (!m) {
        j.life = -1;
        return;
    }
    // Three points per call fill the way from point_a to position, the third landing on position,
    // while the angle of the offset advances 30 degrees for each.
    const glm::vec3 step = (m->position - m->point_a) / 3.0f;
    const float b0 = m->angles2.y + j.speed - 90.0f;
    const float rho = j.jitter.x;
    const float c = m->angles2.z * DEG;
    for (int n = 1; n <= 3; ++n) {
        j.target = m->point_a + fl(n) * step;
        const float b = (b0 + 30.0f * fl(n)) * DEG;
        j.position = j.target + rho * glm::vec3(std::cos(b) * std::cos(c),
                                                std::cos(b) * std::sin(c), -std::sin(b));
        // Stops one short of the trail's length, which leaves room for the section of the common
        // step.
        if (static_cast<std::int64_t>(j.trail_used) + 1 < static_cast<std::int64_t>(j.trail_len))
            push_point(j, rotation_matrix(j.angles));
    }
    if (j.life <= 14)
        fade(j, 1.5f);
}

Step homing_flare(Tick& t) {
    Joint& j = t.j;
    const bool five = j.sub_kind == 5;
    // Sub-kind 5 can fly on to its stored target; the other one needs an owner and otherwise ends
    // at once, without a last section.
    if (!five && j.owner.tag == OWNER_NONE)
        return Step::EndNow;
    float yaw = t.yaw0;
    // Sub-kind 5 turns and rises until life is below 25 and homes in after that. Sub-kind 6 homes
    // in from the start and also turns and rises while life is 30 or more.
    if (j.life >= (five ? 25 : 30)) {
        yaw -= 10.0f;
        j.angles.z = yaw;
        j.position.z += 2.5f;
    }
    if (!(five && j.life >= 25)) {
        const float s = std::min(j.speed + 5.0f, 30.0f);
        j.speed = s;
        if (const auto p = t.owner_position())
            j.target = *p + glm::vec3(0.0f, 0.0f, 150.0f);
        j.angles.z = yaw;
        const float d = steer(j, j.target, s);
        // Near the target, a turn of more than 20 in one call costs 10 speed, so the next steps
        // are shorter: 30 drops to 20 and is back at 25 on the next call.
        if (d <= 70.0f && s >= 20.0f && std::fabs(j.angles.z - yaw) > 20.0f)
            j.speed = s - 10.0f;
        if (j.life < (five ? 10 : 15))
            j.colour = glm::vec3(j.colour.r / 1.2f);
    }
    t.light(laser_light(t.r), 2);
    return Step::Go;
}

void bound_flare(Tick& t) {
    Joint& j = t.j;
    if (j.owner.tag != OWNER_MADE || t.carried_ends(j.owner.slot) ||
        !t.world.made_state(j.owner.slot)) {
        j.alive = false;
    } else if (j.sub_kind == 14) {
        t.sprite(1983, 5.0f, j.position, j.colour, 0.0f);
        t.particle(2027, j.position, j.angles, j.colour, 34, 1.0f);
        t.particle(2027, j.position, j.angles, j.colour, 35, 1.0f);
        t.particle(1983, j.position, j.angles, {0.7f, 0.3f, 0.3f}, 10, 4.0f);
        // Set anew on each call, after the particles took the old colour, so the fade below does
        // not build up: late in life the result stays near 0.83, 0.83, 0.17.
        j.colour = {1.0f, 1.0f, 0.2f};
    } else if (j.sub_kind == 15) {
        t.particle(2037, j.position, j.angles, j.colour, 3, 0.5f);
        t.particle(2037, j.position, j.angles, j.colour, 3, 0.5f);
    }
    if (j.life <= 14)
        fade(j, 1.2f);
    t.light(laser_light(t.r), 2);
}

Step flare_2057(Tick& t) {
    Joint& j = t.j;
    switch (j.sub_kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            swirl(t);
            break;
        case 5:
        case 6:
            return homing_flare(t);
        case 7:
            j.position.x = j.origin.x + j.jitter.x * std::sin(fl(j.life) / 2.5f);
            j.position.y = j.origin.y;
            j.position.z += j.speed;
            j.speed -= 0.1f;
            j.jitter.x -= 0.1f;
            if (j.life < 15)
                fade(j, 1.2f);
            break;
        case 12:
        case 14:
        case 15:
            bound_flare(t);
            break;
        default:
            break;
    }
    return Step::Go;
}

void low_wisp(Tick& t) {
    Joint& j = t.j;
    if (j.scale == 80.0f)
        t.made.push_back({226, j.position, j.angles, j.colour, 0});
    if (const auto p = t.owner_position())
        j.target = *p + glm::vec3(0.0f, 0.0f, 80.0f);
    steer(j, j.target, 10.0f);
    j.jitter.x += fl((t.r() & 0x1F) - 16) * 0.2f;
    j.angles.x += j.jitter.x;
    j.jitter.z += fl((t.r() & 0x1F) - 16) * 0.8f;
    j.angles.z += j.jitter.z;
    j.jitter.x *= 0.6f;
    j.jitter.z *= 0.8f;
    // Without terrain the ground is taken as 200 below the head, between the two limits of 100 and
    // 400, so neither correction fires.
    const float ground = t.world.terrain ? t.world.terrain->height(j.position.x, j.position.y)
                                         : j.position.z - 200.0f;
    if (j.position.z < ground + 100.0f) {
        j.jitter.x = 0.0f;
        j.angles.x = -5.0f;
    }
    if (j.position.z > ground + 400.0f) {
        j.jitter.x = 0.0f;
        j.angles.x = 5.0f;
    }
    j.colour = glm::vec3(fl(j.life) * 0.1f);
    const float g = fl((t.r() & 3) | 4) * -0.01f;
    t.light(glm::vec3(g), 4);
}

void stream_sparks(Tick& t) {
    Joint& j = t.j;
    glm::vec3 c = j.sub_kind == 2 ? glm::vec3(1.0f, 0.5f, 0.1f) : glm::vec3(0.3f, 0.3f, 1.0f);
    if (j.life <= 9) {
        fade(j, 1.2f);
        c = j.colour;
    }
    if (j.sub_kind == 2 && j.life == 19) {
        const float a = rotation(t.r);
        glm::vec3 at = j.origin;
        at.x += fl(t.r() % 200 - 100);
        at.y += fl(t.r() % 200 - 100);
        at.z -= 200.0f;
        t.fx.create_joint(t.world.rng, 2056, at, at, {0.0f, 0.0f, a}, 2, Owner::none(), 40.0f);
    }
    j.speed += 5.0f;
    // Integer division makes the size grow in steps as life runs out: 4 at life 19, 6 at 10 and 8
    // at 0.
    t.sprite(1957, fl((20 - j.life) / 5 + 4), j.position, c, rotation(t.r));
}

void circling_spirit(Tick& t) {
    Joint& j = t.j;
    if (const auto p = t.owner_position())
        j.target = *p;
    // On about half the calls the pitch moves by 20 toward or across -90, so it swings about that
    // value: -80, -100, -80.
    if (t.r() % 2 == 0)
        j.angles.x += j.angles.x < -90.0f ? 20.0f : -20.0f;
    glm::vec3 aim = j.target;
    aim.x += fl(t.r() % 150 - 70);
    aim.y += fl(t.r() % 150 - 70);
    aim.z += 50.0f;
    steer(j, aim, j.speed - 20.0f);
    j.speed = j.speed > 50.0f ? 50.0f : j.speed + 1.0f;
    if (distance(j.position, aim) < 50.0f)
        j.life -= 1;
    if (j.life < 10)
        fade(j, 1.2f);
    const float s = fl((j.life / 10) * 2 + 2);
    t.sprite(1957, s, j.position, j.colour, rotation(t.r));
    t.sprite(2038, s / 2.0f, j.position, j.colour, rotation(t.r));
}

void pulling_stream(Tick& t) {
    Joint& j = t.j;
    // phase gains 30 a call and r gains 3, so from 0 the moves are 33, 36, 39 long. The pair of
    // 2060 joints starts on the side the stream came from, at a fixed height of 350, and closer in
    // as r nears 40.
    j.phase = static_cast<std::int16_t>(j.phase + 30);
    const float r = fl(j.phase) * 0.1f;
    const float a = j.angles.z;
    if (j.life <= 34) {
        t.particle(2002, j.position, j.angles, glm::vec3(1.0f), 7, 1.0f);
        if (t.r() % 2 == 0) {
            const glm::vec3 at{j.position.x - (40.0f - r) * std::sin(a),
                               j.position.y + (40.0f - r) * std::cos(a), 350.0f};
            t.fx.create_joint(t.world.rng, 2060, at, at, {0.0f, 0.0f, 0.0f}, 14, Owner::none(),
                              0.9f);
            t.fx.create_joint(t.world.rng, 2060, at, at, {0.0f, 0.0f, 3.0f}, 14, Owner::none(),
                              0.9f);
        }
    }
    const glm::vec3 m{(r + 30.0f) * std::sin(a), -(r + 30.0f) * std::cos(a), 0.0f};
    if (j.owner.tag == OWNER_MADE)
        t.fx.carried.push_back({j.owner.slot, j.position + m, true, true, true});
    j.position += m;
}

void spirit(Tick& t) {
    Joint& j = t.j;
    // Bitmap 2299 shares this function, but sub-kinds 0, 1, 2, 6 and 7 do nothing for it.
    const bool only_2060 = j.bitmap == 2060;
    switch (j.sub_kind) {
        case 0:
            if (only_2060)
                low_wisp(t);
            return;
        case 1:
            if (only_2060)
                t.sprite(1957, 4.0f, j.position, {0.8f, 0.4f, 1.0f}, rotation(t.r));
            return;
        case 2:
        case 6:
        case 7:
            if (only_2060)
                stream_sparks(t);
            return;
        case 3: {
            // Slot and tick are summed as unsigned so that overflow wraps. Slot 5 at tick 100
            // wanders as slot 4 does at tick 101, so neighbours follow each other by one tick.
            const auto h =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(t.slot) +
                                          static_cast<std::uint32_t>(t.world.tick_count));
            j.position += 50.0f * wander(h, 0.0613f, 0.048f, 0.1113f);
            const glm::vec3 c{1.0f, 0.5f, 0.1f};
            t.sprite(1957, 3.0f, j.position, c, rotation(t.r));
            t.sprite(2038, 1.5f, j.position, c, rotation(t.r));
            return;
        }
        case 8:
            if (j.life > 41) {
                j.speed = 10.0f;
                j.angles.x = 110.0f;
            } else {
                j.speed = 50.0f;
                // The first call here lifts the pitch to at least 180, then it gains 2 to 4 a call
                // until it is past 360. The forward move ran earlier, so the new speed and angle
                // count from the next call.
                if (t.pitch0 <= 360.0f)
                    j.angles.x = std::max(t.pitch0, 180.0f) + fl(t.r() % 3 + 2);
            }
            return;
        case 9: {
            const float rise = j.speed;
            j.position.x += fl(t.r() % 10 - 5);
            j.position.y += fl(t.r() % 10 - 5);
            j.position.z += rise;
            j.speed += 1.0f;
            if (j.life <= 9)
                fade(j, 1.15f);
            return;
        }
        case 13:
            circling_spirit(t);
            return;
        case 14: {
            j.angles.x = t.pitch0 - 2.0f;
            const std::int32_t d = t.r() % 5;
            // Of the five possible draws, 0 gives 2303, 1 and 2 give 2304, and 3 and 4 go to 2305
            // below.
            static constexpr std::uint32_t FALLS[] = {2303, 2304, 2304};
            if (d < 3)
                t.particle(FALLS[d], j.position, j.angles, j.colour, 2, 1.0f);
            else
                t.particle(2305, j.position, j.angles, j.colour, 4, 1.0f);
            return;
        }
        case 15:
            pulling_stream(t);
            return;
        case 18:
            j.speed += 3.0f;
            // Life counting down gives six calls of -6 and six of +6, so the pitch swings over a
            // range of 36 and returns.
            j.phase = static_cast<std::int16_t>(j.phase + (j.life % 12 < 6 ? 6 : -6));
            j.angles.x = -90.0f - fl(j.phase);
            j.angles.z = t.yaw0 + 10.0f;
            if (j.owner.tag == OWNER_MADE)
                t.fx.carried.push_back({j.owner.slot, j.position, true, true, false});
            t.particle(2027, j.position, j.angles, glm::vec3(1.0f), 19, 7.0f);
            return;
        default:
            return;
    }
}

}  // namespace

Step spirits(Tick& t) {
    Joint& j = t.j;
    switch (j.bitmap) {
        case 1957:
            if (j.sub_kind != 1)
                break;
            // With a variant set, the burst stops growing for its last calls, from life 3 on, and
            // just fades. Otherwise it gains five sections a call, each step 0.5 longer than the
            // one before.
            if (j.variant == 0 || j.life > 3)
                for (int n = 0; n < 5; ++n) {
                    walk_section(j, t.r0);
                    j.speed += 0.5f;
                }
            fade(j, 1.2f);
            break;
        case 2027:
            if (j.sub_kind == 0 && j.owner.tag == OWNER_MADE)
                if (const auto m = t.world.made_state(j.owner.slot))
                    if (m->kind == 212 || (m->kind >= 383 && m->kind <= 385))
                        j.position = m->position;
            break;
        case 2056:
        case 2084:
            flare_2056(t);
            break;
        case 2057:
            return flare_2057(t);
        case 2060:
        case 2299:
            spirit(t);
            break;
        default:
            break;
    }
    return Step::Go;
}

}  // namespace vorn_3d::effects::joints::tick
