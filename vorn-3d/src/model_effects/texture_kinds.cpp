// Texture-kind model effects: effects with no body of their own that drive particles, joints,
// sprites and terrain light for a few ticks, often following an actor, and the line of sprites
// that kinds 2017 and 2018 draw each frame.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::model_effects {

namespace behaviour {

namespace {

using effects::joints::Owner;
constexpr glm::vec3 WHITE{1.0f};

// Gives joints an owner in either case, so callers need not test for a missing actor themselves.
Owner actor_owner(const MadeSlot& m) {
    return m.actor ? Owner::actor(*m.actor) : Owner::none();
}

// A spark at `from` that flies into the effect within 10 ticks and lasts the effect's life.
void inflowing_spark(const MadeSlot& m, TickEnv& env, glm::vec3 from, float scale) {
    const auto [made, index] = env.effects.create_particle(env.rng, 1983, from, m.angles, WHITE, 2,
                                                           env.clock, scale);
    // The index is used only when a particle was really made. The velocity and countdown are then
    // written over those it was created with; a spark 120 away gets a speed of 12 a tick.
    if (made) {
        effects::Particle& p = env.effects.particles[index];
        p.velocity = (m.position - from) / 10.0f;
        p.countdown = m.life;
    }
}

// The scale is 8 to 15 times `unit`, so 0.3 gives 2.4 to 4.5. The rotation is drawn before the
// scale, and `gathering` relies on this pair of draws being taken together.
void glitter(const MadeSlot& m, TickEnv& env, float unit) {
    const std::int32_t r1 = draw(env.rng);
    const std::int32_t r2 = draw(env.rng);
    env.effects.add_sprite(2038, 0, static_cast<float>((r2 & 7) | 8) * unit, m.position, m.light,
                           static_cast<float>(r1 % 360));
}

// Moves itself and gathers speed downwards by 0.01 a tick. It ends on passing -2, which takes
// about 200 ticks from a level start.
void falling_spark(MadeSlot& m, TickEnv& env) {
    m.position += m.velocity;
    m.velocity.z -= 0.01f;
    env.effects.create_particle(env.rng, 1957, m.position, m.angles, m.light, 1, env.clock,
                                m.scale);
    if (m.velocity.z < -2.0f)
        m.life = 0;
}

// Every 15th life it jumps to a new point 50 from its actor and sends a joint towards it. The
// stored angle grows by 180 and a tenth of it is read as radians, so each jump is 18 radians,
// close to 49 degrees backwards. With no actor found, neither the angle nor the position changes.
void circling_spark(MadeSlot& m, TickEnv& env) {
    m.anim_speed += 1.0f;  // a counter
    if (!m.actor || m.life % 15 != 0)
        return;
    const auto a = env.actor_at(*m.actor);
    if (!a)
        return;
    const float e = m.angles.z + 180.0f;
    m.position = {(*a)[0] + 50.0f * std::sin(e * 0.1f), (*a)[1] + 50.0f * std::cos(e * 0.1f),
                  (*a)[2] + 20.0f};
    m.angles.z = e;
    env.effects.create_joint(env.rng, 2066, m.position, glm::vec3(*a), m.angles, 9,
                             actor_owner(m), 10.0f);
}

// One wide particle at the foot and 17 smaller ones above it, from 48 up to 432 in steps of 24.
// All dim with the life, which gives 1.0 at 10 and 0.5 at 5.
void light_pillar(const MadeSlot& m, TickEnv& env) {
    const glm::vec3 c(static_cast<float>(m.life) * 0.1f);
    env.effects.create_particle(env.rng, 1983, m.position + glm::vec3(0.0f, 0.0f, 24.0f),
                                m.angles, c, 1, env.clock, 12.0f);
    for (int i = 0; i < 17; ++i)
        env.effects.create_particle(env.rng, 1983,
                                    m.position + glm::vec3(0.0f, 0.0f, 48.0f + 24.0f * i),
                                    m.angles, c, 1, env.clock, 6.0f);
}

// Sub kind 1 keeps a fixed amber for its particles, but the terrain light is blue and fades with
// the life for every sub kind. On coming within 100 of its actor on the ground plane, it cuts its
// life to 1 and adds a larger flash.
void seeking_light(MadeSlot& m, TickEnv& env) {
    const float b = static_cast<float>(m.life) * 0.2f;
    const glm::vec3 c = m.sub_kind == 1 ? glm::vec3(1.0f, 0.7f, 0.2f) : glm::vec3(b);
    env.effects.create_particle(env.rng, 1987, m.position, m.angles, c, 0, env.clock, 1.0f);
    env.effects.create_particle(env.rng, 1983, m.position, m.angles, c, 0, env.clock, 4.0f);
    add_light(env, glm::vec3(0.2f * b, 0.4f * b, b), 2, m.position);
    if (!m.actor)
        return;  // nothing to reach: it runs its full life
    const auto a = env.actor_at(*m.actor);
    if (a && std::hypot((*a)[0] - m.position.x, (*a)[1] - m.position.y) < 100.0f) {
        m.life = 1;
        env.effects.create_particle(env.rng, 1983, m.position, m.angles, WHITE, 1, env.clock,
                                    6.0f);
    }
}

// Sub kind 0 burns on the spot with six flames, a light, and a stone about one tick in eight. Sub
// kinds 1 and 2 only lay a ring of 18 particles and use neither `g` nor the follow-ups.
void fire_ground(MadeSlot& m, TickEnv& env, std::vector<Made>& follow_ups, float g) {
    if (m.sub_kind == 0) {
        for (int i = 0; i < 6; ++i) {
            const auto dx = static_cast<float>(draw(env.rng) % 50 - 25);
            const auto dy = static_cast<float>(draw(env.rng) % 50 - 25);
            env.effects.create_particle(env.rng, 2007,
                                        {m.position.x + dx, m.position.y + dy, m.position.z},
                                        m.angles, WHITE, 0, env.clock, 1.0f);
        }
        if ((draw(env.rng) & 7) == 0)
            append_stone(env.rng, follow_ups, m.position, m.angles, m.light, 0);
        add_light(env, glm::vec3(g, 0.4f * g, 0.0f), 3, m.position);
    } else if (m.sub_kind == 1 || m.sub_kind == 2) {
        for (int i = 0; i < 18; ++i) {
            // Points stand 20 degrees apart at a radius of 250; `i` = 9 gives 180 degrees and lies
            // 250 below the centre on y.
            const float t = 20.0f * static_cast<float>(i) * effects::DEG;
            draw(env.rng);  // two draws nothing uses, kept for the order of the others
            draw(env.rng);
            const glm::vec3 at{m.position.x - 250.0f * std::sin(t),
                               m.position.y + 250.0f * std::cos(t), m.position.z};
            if (m.sub_kind == 1)
                env.effects.create_particle(env.rng, 2007, at, m.angles, WHITE, 0, env.clock,
                                            1.2f);
            else
                env.effects.create_particle(env.rng, 2005, at, m.angles, WHITE, 13, env.clock,
                                            2.5f);
        }
    }
}

// Lights the terrain under the line that `sprite_line` draws. `velocity` is the spacing between
// points, and the first light lies one step away from the position.
void light_line(const MadeSlot& m, TickEnv& env) {
    if (m.sub_kind != 0 && m.sub_kind != 1)
        return;
    const glm::vec3 colour = m.sub_kind == 1 ? glm::vec3(0.2f, 0.0f, 0.0f) : m.light;
    glm::vec3 at = m.position;
    for (int i = 0; i < 20; ++i) {
        at.x += m.velocity.x;
        at.y += m.velocity.y;
        add_light(env, colour, 2, at);
    }
}

// Waits for the end of the life and then strikes on even ticks, at 4 and 2. The joint starts with
// both ends on one point, up to 32 aside from the effect.
void lightning_burst(const MadeSlot& m, TickEnv& env) {
    if (m.sub_kind != 0 || m.life > 4 || m.life % 2 != 0)
        return;
    const auto dx = static_cast<float>((draw(env.rng) & 63) - 32);
    const auto dy = static_cast<float>((draw(env.rng) & 63) - 32);
    const glm::vec3 at{m.position.x + dx, m.position.y + dy, m.position.z};
    const auto scale = static_cast<float>(draw(env.rng) % 10 + 50);
    env.effects.create_joint(env.rng, 2062, at, at, m.angles, 5, Owner::none(), scale);
}

// On even lives from 10 down, the arm held in `velocity` turns by 72 degrees about `point_a`.
// Lives 10, 8, 6, 4 and 2 thus make five points, a full circle.
void star_pairs(MadeSlot& m, std::size_t slot, TickEnv& env) {
    if (m.sub_kind != 1 || m.life > 10 || m.life % 2 != 0)
        return;
    m.angles = {90.0f, 0.0f, 0.0f};
    m.angles2.z += 72.0f;
    const glm::vec3 p = m.point_a + turn_by(m.angles2, m.velocity) + glm::vec3(0.0f, 0.0f, 100.0f);
    for (int i = 0; i < 2; ++i)
        env.effects.create_joint(env.rng, 2062, p, p, m.angles, 6, Owner::made(slot), 80.0f);
}

// Each joint starts 200 from a centre 120 above the effect, in a drawn direction, and aims at the
// effect itself. The sub kind is passed on as the joint's own.
void sparks_to_actor(const MadeSlot& m, TickEnv& env) {
    if (m.sub_kind < 1 || m.sub_kind > 3)
        return;
    for (int i = 0; i < 3; ++i) {
        const auto a = static_cast<float>(draw(env.rng) % 90);
        const auto b = static_cast<float>(draw(env.rng) % 360);
        const glm::vec3 j{a, 0.0f, b};
        const glm::vec3 p =
            m.position + turn_by(j, {0.0f, 200.0f, 0.0f}) + glm::vec3(0.0f, 0.0f, 120.0f);
        env.effects.create_joint(env.rng, 2066, p, m.position, j,
                                 static_cast<std::uint32_t>(m.sub_kind), actor_owner(m), 5.0f);
    }
}

void gathering(MadeSlot& m, TickEnv& env) {
    const std::int32_t sub = m.sub_kind;
    if (sub < 0 || sub > 2)
        return;
    // Sub kinds 1 and 2 follow a point on the actor, with `point_a` as a fixed offset. If the
    // actor isn't found they gather at the last place.
    if (sub != 0 && m.actor)
        if (const auto b = env.actor_point(*m.actor, {0.0f, 0.0f, 10.0f}))
            m.position = b->first + m.point_a;
    // Three rounds a tick, each starting 120 from the centre. Sub kind 0 sends sparks on every
    // tick, sub kind 1 takes turns between joints on even lives and sparks on odd ones, and sub
    // kind 2 has joints only.
    for (int i = 0; i < 3; ++i) {
        const auto a = static_cast<float>(draw(env.rng) % 360);
        const auto b = static_cast<float>(draw(env.rng) % 360);
        const glm::vec3 q = m.position + turn_by({a, 0.0f, b}, {0.0f, 120.0f, 0.0f});
        if (sub == 0) {
            // Here the glitter takes its draws before the spark's scale, while the other sub kinds
            // draw it last. Moving either call changes the random order.
            glitter(m, env, 0.3f);
            const std::int32_t r3 = draw(env.rng);
            inflowing_spark(m, env, q, static_cast<float>(r3 % 50 + 10) * 0.01f);
            continue;
        }
        if (m.life % 2 == 0) {
            env.effects.create_joint_living(env.rng, 2061, q, m.position, {a, 0.0f, b}, 3,
                                            Owner::none(), 10.0f, 10);
        } else if (sub == 1) {
            const std::int32_t r = draw(env.rng);
            inflowing_spark(m, env, q, static_cast<float>(r % 50 + 10) * 0.01f);
        }
        glitter(m, env, 0.2f);
    }
}

// Does nothing until the life is down to 15. Then x and y waver within 10 of `point_a`, while z is
// carried on from tick to tick by a `fall` that drops by 2: a start of 20 rises by 20, 18, 16 and
// in time sinks.
void rising_flame(MadeSlot& m, TickEnv& env) {
    if (m.sub_kind != 0 || m.life > 15)
        return;
    const float e1 = static_cast<float>(draw(env.rng) % 1000) * 0.01f;
    const float e2 = static_cast<float>(draw(env.rng) % 1000) * 0.01f;
    m.position.x = m.point_a.x + 10.0f * std::sin(e1);
    m.position.y = m.point_a.y + 10.0f * std::sin(e2);
    m.position.z += m.fall;
    m.fall -= 2.0f;
    // Comes after the position is set, so the drift of 10 shows from the next tick on.
    m.point_a.x -= 10.0f;
    env.effects.create_particle(env.rng, 2004, m.position, m.angles, WHITE, 7, env.clock, m.scale);
    m.light.x += 0.1f;
    // Green and blue copy red, so the light turns into an ever brighter grey whatever colour it
    // had.
    m.light.y = m.light.z = m.light.x;
    const auto rotation = static_cast<float>(draw(env.rng) % 360);
    const float scale = static_cast<float>((draw(env.rng) & 3) | 4) * 0.2f;
    env.effects.add_sprite(2038, 0, scale, m.position, m.light, rotation);
    const auto rotation2 = static_cast<float>(draw(env.rng) % 360);
    env.effects.add_sprite(1957, 0, 1.0f, m.position, m.light, rotation2);
}

void crater(MadeSlot& m, TickEnv& env) {
    if (m.life <= 9)
        m.light = glm::vec3(static_cast<float>(m.life) * 0.1f);
    // The darkening radius is kept in point_a.x; a range below 1 adds nothing.
    const float range = std::trunc(m.point_a.x - 1.0f);
    // Clamped before the cast, because converting a float too large for the integer type is
    // undefined. A `point_a.x` of 4.6 gives a range of 3.
    const auto cells = static_cast<std::int32_t>(std::clamp(range, -1.0f, 256.0f));
    add_light(env, glm::vec3(-0.5f), cells, m.position);
}

}  // namespace

// Picks the behaviour by kind; kinds and sub kinds not handled leave the effect as it is. The
// result is always false, so effects that stop early do so by changing their life. Only kind 2007
// uses `glow` and the follow-ups.
bool texture_kind(MadeSlot& m, std::size_t slot, const ParentView&, TickEnv& env,
                  std::vector<Made>& follow_ups, float glow) {
    switch (m.kind) {
        case 1957:
            if (m.sub_kind == 0)
                falling_spark(m, env);
            else if (m.sub_kind == 3)
                circling_spark(m, env);
            break;
        case 1975:
            // An exact life makes this a single joint, not one on every tick.
            if (m.life == 30) {
                const glm::vec3 at = m.position + glm::vec3(0.0f, 0.0f, 100.0f);
                env.effects.create_joint(env.rng, 2069, at, at, m.angles2, 0, actor_owner(m),
                                         150.0f);
            }
            break;
        case 1983:
            light_pillar(m, env);
            break;
        case 1987:
            seeking_light(m, env);
            break;
        case 2007:
            fire_ground(m, env, follow_ups, glow);
            break;
        case 2017:
        case 2018:
            light_line(m, env);
            break;
        case 2062:
            lightning_burst(m, env);
            break;
        case 2069:
            star_pairs(m, slot, env);
            break;
        case 2070:
            if (m.sub_kind == 3 && m.life >= 1 && m.life <= 9)
                env.effects.create_particle(env.rng, 2056, m.position, m.angles, m.light, 10,
                                            env.clock, 0.19f);
            break;
        case 2071:
            sparks_to_actor(m, env);
            break;
        case 2074:
            gathering(m, env);
            break;
        case 2078:
            rising_flame(m, env);
            break;
        case 2095:
            crater(m, env);
            break;
        case 2170:
            if (m.sub_kind == 1)
                env.effects.create_joint(env.rng, 2056, m.position, m.position, m.angles, 12,
                                         Owner::made(slot), 100.0f);
            break;
        case 2296:
            // A negative scale jumps straight to 0 and then grows by 1 a tick: -5 becomes 0, then
            // 1, then 2.
            m.scale = std::max(m.scale + 1.0f, 0.0f);
            // Over lives 5 to 1 the factor is applied five times, which leaves about 0.27 of the
            // light.
            if (m.life < 6)
                m.light *= 0.769231f;
            break;
        default:
            break;
    }
    return false;
}

}  // namespace behaviour

// Draws 20 sprites spaced by `velocity`, starting at the position itself. Sub kind 1 also changes
// the effect, so its turning speed depends on how often this is called.
void sprite_line(MadeSlot& m, effects::Effects& effects) {
    if (m.sub_kind == 0) {
        for (int i = 0; i < 20; ++i)
            effects.add_sprite(1983, 0, m.scale, m.position + m.velocity * static_cast<float>(i),
                               m.light, 0.0f);
    } else if (m.sub_kind == 1) {
        for (int i = 0; i < 20; ++i)
            effects.add_sprite(2003, 0, m.scale, m.position + m.velocity * static_cast<float>(i),
                               glm::vec3(1.0f), m.angles.z - 0.1f * static_cast<float>(i + 1));
        // Carries the twist on without a jump: the last sprite lies 2.0 behind the angle, so the
        // first one of the next call is 0.1 further.
        m.angles.z -= 2.0f;
        m.light = {0.2f, 0.0f, 0.0f};
    }
}

}  // namespace vorn_3d::model_effects
