// Joint behaviours drawn with the lightning and chain textures: homing chains that leave fire
// (1973, 2068), lightning (2061), falling and crossing bolts (2062), sparks (2064), the sweeping
// arc (2069) and the growing spiral (2085).

#include "effects/joint_tick.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::effects::joints::tick {

namespace {

// A point moved by (rand() & 0x3F) − 32 on each axis, x first.
glm::vec3 scatter(Rand& r, glm::vec3 p) {
    p.x += fl((r() & 0x3F) - 32);
    p.y += fl((r() & 0x3F) - 32);
    p.z += fl((r() & 0x3F) - 32);
    return p;
}

// ((rand() & 0x3FF) − 512) / scale.
float swing(std::int32_t d, float scale) {
    // The low ten bits give -512 to 511, so a scale of 50 yields about -10.24 to 10.22; a smaller
    // scale swings wider.
    return fl((d & 0x3FF) - 512) / scale;
}

// Lays up to trail_len sections in one call: steer, wobble, push, then step forward, until the
// head is within two steps of the target. move_joints has already made one forward move before
// this runs.
void chain(Tick& t) {
    Joint& j = t.j;
    for (std::uint64_t n = 0; n < j.trail_len; ++n) {
        // Sub-kind 2 keeps the target it has. The others look the owner up again for each section,
        // and when the lookup yields nothing they go on to the last target stored.
        if (j.sub_kind != 2)
            if (const auto p = t.owner_position())
                j.target = *p + glm::vec3(0.0f, 0.0f, 80.0f);
        steer(j, j.target, 25.0f);
        // The wobble is a damped random walk: the old value carries over and a fifth of the sum is
        // lost per section. As a draw is at most 128 in size, the result settles within 512 /
        // scale, about 10 for a scale of 50.
        j.jitter.x = (j.jitter.x + fl((t.r() & 0xFF) - 128) / j.scale) * 0.8f;
        j.jitter.y *= 0.8f;
        j.jitter.z = (j.jitter.z + fl((t.r() & 0xFF) - 128) / j.scale) * 0.8f;
        const math::Mat34 axes = jittered(j);
        push_point(j, axes);
        // One draw serves two ends: its lowest bit decides the particle on arrival, and its lowest
        // two bits set the light otherwise, which gives g 0.2, 0.25, 0.3 or 0.35.
        const std::int32_t d = t.r();
        if (2.0f * j.speed >= distance(j.position, j.target)) {
            if (d % 2 == 0) {
                const glm::vec3 at = scatter(t.r, j.target);
                t.particle(2002, at, j.angles, j.colour, 0, 1.0f);
            }
            break;
        }
        const float g = fl((d & 3) | 4) * 0.05f;
        const glm::vec3 c = j.bitmap == 1973  ? glm::vec3(0.0f, 0.1f * g, 0.2f * g)
                            : j.sub_kind == 1 ? glm::vec3(g, 0.1f * g, 0.1f * g)
                                              : glm::vec3(g, 0.6f * g, 0.3f * g);
        t.light(c, 2);
        j.position -= j.speed * column(axes, 1);
    }
}

struct Pending {
    std::uint32_t type;
    glm::vec3 position;
};

void homing_lightning(Tick& t) {
    Joint& j = t.j;
    std::array<Pending, 2> pending{};
    std::size_t queued = 0;
    std::optional<std::pair<glm::vec3, float>> fork;  // position and scale of a new branch
    for (std::uint64_t n = 0; n < j.trail_len; ++n) {
        if (const auto p = t.owner_position())
            j.target = *p + glm::vec3(0.0f, 0.0f, 80.0f);
        steer(j, j.target, 50.0f);
        if (j.sub_kind == 1) {
            j.jitter.x = fl((t.r() & 0xFF) - 128);
            j.jitter.z = fl((t.r() & 0xFF) - 128);
        } else {
            j.jitter.x = swing(t.r(), j.scale);
            j.jitter.z = swing(t.r(), j.scale);
        }
        const math::Mat34 axes = jittered(j);
        push_point(j, axes);
        const float d = distance(j.position, j.target);
        // Sub-kind 3 has no arrival. Once farther than 150 from the target its life becomes 0,
        // which the common step lowers to -1, ending it in this same call; the remaining sections
        // are still laid.
        if (j.sub_kind == 3) {
            if (d > 150.0f)
                j.life = 0;
        } else if (!(d >= 1.5f * j.speed)) {
            // Arrived: flashes at the head and, now and then, a branch.
            if (j.scale == 50.0f) {
                pending[queued++] = {1987, j.position};
                if ((t.r() & 7) == 0)
                    pending[queued++] = {2027, scatter(t.r, j.target)};
            }
            // The test order matters for the random sequence: the 1 in 16 draw is made only when
            // the sub-kind is 0 and the clock is in the first half of its second. A hit takes four
            // more draws, for the place and for a scale of 6 to 13.
            if (j.sub_kind == 0 && clock_phase(t.world.clock) <= 499 && (t.r() & 0xF) == 0) {
                glm::vec3 at = j.target;
                at.x += fl(t.r() % 100 - 50);
                at.y += fl(t.r() % 100 - 50);
                at.z += fl(t.r() % 120 - 60);
                fork = {at, fl((t.r() & 7) + 6)};
            }
            break;
        }
        j.position -= j.speed * column(axes, 1);
    }
    for (std::size_t i = 0; i < queued; ++i)
        t.particle(pending[i].type, pending[i].position, j.angles, j.colour, 0, 1.0f);
    if (fork)
        t.fx.create_joint(t.world.rng, 2061, fork->first, j.target, j.angles, 1, j.owner,
                          fork->second);
}

// A bolt redrawn from its origin, steering each section toward the target by a random step.
void struck(Tick& t, glm::vec3 (*aim)(Tick&)) {
    Joint& j = t.j;
    // Restarting at the origin throws away both the common forward move and the point where the
    // last call ended.
    j.position = j.origin;
    for (std::uint64_t n = 0; n < j.trail_len; ++n) {
        if (aim)
            j.target = aim(t);
        const float s = fl(t.r() % 100 + 50);
        steer(j, j.target, s);
        j.jitter.x = fl(t.r() % 100 + 20);
        j.jitter.z = fl(t.r() % 100 + 20);
        walk_section(j, jittered(j));
    }
}

glm::vec3 away_and_down(Tick& t) {
    const glm::vec3 o = t.j.origin;
    const float x = o.x + fl(t.r() % 200 + 2050);
    const float y = o.y + fl(t.r() % 200 + 2050);
    return {x, y, o.z - 10000.0f};
}

void lightning_2061(Tick& t) {
    Joint& j = t.j;
    switch (j.sub_kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 16:
        case 21:
            homing_lightning(t);
            return;
        case 6:
            // Until life has dropped to 4 the joint just makes the common forward move; the bolt
            // is then redrawn on the calls with life 4, 3, 2, 1 and 0.
            if (j.life <= 4)
                struck(t, away_and_down);
            return;
        case 7:
            struck(t, nullptr);
            return;
        case 18:
        case 19:
            j.position = j.origin;
            for (std::uint64_t n = 0; n < j.trail_len; ++n) {
                steer(j, j.target, j.sub_kind == 18 ? 110.0f : j.scale + 25.0f);
                const std::int32_t d1 = t.r();
                const std::int32_t d2 = t.r();
                if (j.sub_kind == 18) {
                    j.jitter.x = fl((d1 & 0x3F) - 32);
                    j.jitter.z = fl((d2 & 0x3F) - 32);
                } else {
                    j.jitter.y = swing(d2, j.scale);
                    j.jitter.x = swing(d1, j.scale);
                    j.jitter.z = swing(t.r(), j.scale);
                }
                const math::Mat34 axes = jittered(j);
                push_point(j, axes);
                if (j.sub_kind == 18 && j.scale >= 50.0f) {
                    const float g = fl((t.r() & 3) | 4) * 0.04f;
                    t.light({0.1f * g, 0.1f * g, 0.5f * g}, 2);
                }
                j.position -= j.speed * column(axes, 1);
            }
            return;
        default:
            return;
    }
}

// The k straight sections and the bend toward the target of bolts 8, 9 and 10.
void laid_bolt(Tick& t) {
    Joint& j = t.j;
    const std::uint32_t sub = j.sub_kind;
    j.position = j.origin;
    const auto len = static_cast<std::int64_t>(j.trail_len);
    // Signed arithmetic lets short trails through. With 30 sections k is 25, then 4 bend sections
    // and the target make 30. With 5 or fewer k is 0, and with 0 both loops are skipped and just
    // the target is pushed.
    const std::int64_t k = len > 5 ? len - 5 : 0;
    for (std::int64_t i = 0; i < k; ++i) {
        if (sub == 8) {
            j.position.x += fl(t.r() % 10 - 5);
            j.position.y += fl(t.r() % 10 - 5);
            j.position.z -= 20.0f;
        } else if (sub == 9) {
            j.position.x += 21.0f;
        } else {
            j.position.y += 20.0f;
        }
        push_point(j, t.r0);
    }
    // A fifth of the remaining way: four steps cover 80 percent of it, and the last point is set
    // outright to the target because the random shifts add up along the bend.
    const glm::vec3 step = (j.target - j.position) * 0.2f;
    for (std::int64_t i = 0; i < len - 1 - k; ++i) {
        j.position += step;
        if (sub == 8) {
            j.position.x += fl(t.r() % 10 - 5);
            j.position.y += fl(t.r() % 10 - 5);
        } else if (sub == 9) {
            j.position.y += fl(t.r() % 20 - 10);
            j.position.z += fl(t.r() % 20 - 10);
        } else {
            j.position.x += fl(t.r() % 20 - 10);
            j.position.z += fl(t.r() % 20 - 10);
        }
        push_point(j, t.r0);
    }
    j.position = j.target;
    push_point(j, t.r0);
    if (j.life < 4)
        fade(j, 1.2f);
}

void jagged_ray(Tick& t) {
    Joint& j = t.j;
    j.position = j.origin;
    if (j.trail_len <= 5)
        return;
    const auto k = static_cast<std::int64_t>(j.trail_len) - 5;
    const glm::vec3 v = (j.scale / 1.3f) * column(t.r0, 1);
    for (std::int64_t i = 0; i < k; ++i) {
        j.position += v;
        push_point(j, t.r0);
        // The straight pass leaves its last point in target, overwriting what was there; the
        // jagged pass below ends on it, so both strands meet.
        j.target = j.position;
    }
    j.position = j.origin;
    // The bounds keep r at 1 or more, so the remainder has no zero divisor, and 2 * r within 32
    // bits. A scale of 40 gives r = 5 and offsets of -5 to 4. NaN passes through clamp, so it is
    // caught before the cast.
    const float part = std::clamp(j.scale * 0.125f, 1.0f, 1e8f);
    const std::int32_t r = std::isnan(part) ? 1 : static_cast<std::int32_t>(part);
    for (std::int64_t i = 0; i < k; ++i) {
        glm::vec3 off;
        off.x = fl(t.r() % (2 * r) - r);
        off.y = fl(t.r() % (2 * r) - r);
        off.z = fl(t.r() % (2 * r) - r);
        j.position += v + off;
        push_point(j, t.r0);
    }
    j.position = j.target;
    push_point(j, t.r0);
}

void bolt_2062(Tick& t) {
    Joint& j = t.j;
    switch (j.sub_kind) {
        case 0:
            if (j.life > 15) {
                j.position = j.origin;
                glm::vec3 aim = j.target;
                aim.x += fl(t.r() % 200 - 100);
                aim.y += fl(t.r() % 100 - 50);
                for (std::uint64_t n = 0; n < j.trail_len; ++n) {
                    steer(j, aim, fl(t.r() % 80 + 60));
                    j.jitter.x = fl(t.r() % 1400 - 700) / j.scale;
                    j.jitter.z = fl(t.r() % 1400 - 700) / j.scale;
                    walk_section(j, jittered(j));
                }
            } else {
                j.colour.b -= 10.12f;
            }
            return;
        case 5:
        case 6:
            lay_bolt(j, t.world.rng);
            return;
        case 2: {
            const auto [at, colour] = lay_bolt(j, t.world.rng);
            for (int i = 0; i < 2; ++i) {
                const float rotation = fl(t.r() % 360);
                t.sprite(2038, 1.5f, at, colour, rotation);
            }
            t.particle(2298, at, j.angles, colour, 0, 1.0f);
            return;
        }
        case 8:
        case 9:
        case 10:
            laid_bolt(t);
            return;
        case 11:
            jagged_ray(t);
            return;
        default:
            return;
    }
}

void arc(Tick& t) {
    Joint& j = t.j;
    // At most eight points are added per call, 11 degrees apart, so the arc sweeps up to 88
    // degrees a call and halts when the trail is one short of trail_len. The signed comparison
    // makes a length of 0 stop at once.
    for (int step = 0; step < 8; ++step) {
        if (!(std::int64_t{j.trail_used} < static_cast<std::int64_t>(j.trail_len) - 1))
            break;
        const glm::vec3 p0 = j.position;
        // Places the head on a circle of radius 180 round target; p0 keeps the previous head,
        // which the two branches below join to the new one.
        j.position = j.target + turn(rotation_matrix(j.jitter), {0.0f, -180.0f, 0.0f});
        push_point(j, rotation_matrix(j.angles));
        j.jitter.z -= 11.0f;
        if (t.r() % 2 == 0)
            t.particle(2002, j.position, j.angles, j.colour, 0, 1.0f);
        for (int n = 0; n < 2; ++n) {
            const float scale = n == 0 ? fl(t.r() % 10 + 5) : fl((t.r() & 7) + 4);
            const auto [made, slot] = t.fx.create_joint(t.world.rng, 2061, p0, j.position, j.angles,
                                                        3, Owner::none(), scale);
            if (made)
                t.fx.joints[slot].life = 5;
        }
    }
    // Grey follows life: 30 gives 1.0 and 10 gives 0.33. From 9 down it is divided by 1.5 per call
    // instead, which fades faster.
    if (j.life > 9)
        j.colour = glm::vec3(fl(j.life) / 30.0f);
    else
        j.colour = glm::vec3(j.colour.r / 1.5f);
}

void spiral(Tick& t) {
    Joint& j = t.j;
    if (std::int64_t{j.trail_used} < static_cast<std::int64_t>(j.trail_len) - 1) {
        if (j.sub_kind != 0 && j.delay > 0) {
            j.delay -= 1;
            return;
        }
        // Lays turn - 1 sections, and turn rises by 2 a call: starting from 2 that is 1, then 3,
        // then 5.
        for (std::int32_t n = 1; n < j.turn; ++n) {
            const math::Mat34 axes = rotation_matrix(j.angles);
            push_point(j, axes);
            j.origin += j.speed * column(axes, 1);
            if (j.sub_kind == 0) {
                j.position = j.origin;
            } else {
                // Here target is no position: x holds the radius and y the angle in degrees of the
                // point circling origin. 18 sections make a full turn, over which the radius loses
                // 45.
                j.target.y -= 20.0f;
                const float r = j.target.x;
                const float a = j.target.y * DEG;
                const float z = j.angles.z * DEG;
                const glm::vec3 out = r * glm::vec3(std::sin(a) * std::cos(z),
                                                    std::sin(a) * std::sin(z), std::cos(a));
                // Sub-kinds 1 and 2 lie on one side of the axis and 3 and 4 on the opposite side,
                // so equal radius and angle give two strands half a turn apart.
                j.position = j.sub_kind <= 2 ? j.origin + out : j.origin - out;
                j.target.x -= 2.5f;
            }
            j.speed -= 2.0f;
        }
        j.turn += 2;
    }
    if (j.life < 10)
        fade(j, 1.3f);
}

}  // namespace

// Gives the milliseconds within the current second: 12750 gives 750. NaN gives 0, and the clamp
// bounds the cast, its upper limit being the largest float below 2^31. A negative clock gives a
// negative remainder, -1250 becoming -250.
std::int32_t clock_phase(float clock) {
    if (std::isnan(clock))
        return 0;
    const auto ms = static_cast<std::int64_t>(std::clamp(clock, -2147483648.0f, 2147483520.0f));
    return static_cast<std::int32_t>(ms % 1000);
}

Step lightning(Tick& t) {
    Joint& j = t.j;
    switch (j.bitmap) {
        case 1973:
        case 2068:
            chain(t);
            break;
        case 2061:
            lightning_2061(t);
            break;
        case 2062:
            bolt_2062(t);
            break;
        case 2064:
            if (j.sub_kind == 3) {
                j.speed += 0.1f;
                j.colour = glm::vec3(j.colour.r / 1.1f);
            }
            break;
        case 2069:
            if (j.sub_kind == 0)
                arc(t);
            break;
        case 2085:
            if (j.sub_kind <= 4)
                spiral(t);
            break;
        default:
            break;
    }
    return Step::Go;
}

}  // namespace vorn_3d::effects::joints::tick
