// Arrows and shots: the light, sprites and sparks of each shot kind, the riding companion of
// the piercing bolt, and the hit test that ends a shot on the first actor it reaches. Their
// flight itself is the common motion of the tick.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"

#include <cmath>

namespace vorn_3d::model_effects::behaviour {

namespace {

constexpr glm::vec3 WHITE{1.0f};

// Four puffs of smoke within 8 of the shot.
void smoke_puff(const MadeSlot& m, TickEnv& env) {
    // The masks keep each offset between -8 and 7. Three named draws fix their order, because
    // arguments inside one constructor call may be evaluated in any order.
    for (int i = 0; i < 4; ++i) {
        const auto dx = static_cast<float>((draw(env.rng) & 15) - 8);
        const auto dy = static_cast<float>((draw(env.rng) & 15) - 8);
        const auto dz = static_cast<float>((draw(env.rng) & 15) - 8);
        env.effects.create_particle(env.rng, 2048, m.position + glm::vec3(dx, dy, dz), m.angles,
                                    m.light, 1, env.clock, 1.0f);
    }
}

// Two sprites turning against each other with the clock.
void twin_sprites(const MadeSlot& m, TickEnv& env, std::uint32_t bitmap, float scale1,
                  float scale2, glm::vec3 colour) {
    // Truncating the clock makes the turn advance only on whole clock steps. A clock of 57.8 gives
    // 5.7 for the first sprite and -5.7 for the second.
    const float k = 0.1f * std::trunc(env.clock);
    env.effects.add_sprite(bitmap, 0, scale1, m.position, colour, k);
    env.effects.add_sprite(bitmap, 0, scale2, m.position, colour, -k);
}

// An offset about the shot: 32 across, 64 along, 32 up, in three draws.
glm::vec3 jitter(TickEnv& env) {
    const auto dx = static_cast<float>((draw(env.rng) & 31) - 16);
    const auto dy = static_cast<float>((draw(env.rng) & 63) - 32);
    const auto dz = static_cast<float>((draw(env.rng) & 31) - 16);
    return {dx, dy, dz};
}

// Copies the shot's pose but not its actor, item or parent, so a caller that needs a link sets it
// on the result, as kind 276 does for its rider.
Made spec_at(std::uint16_t kind, std::int32_t sub_kind, const MadeSlot& m, glm::vec3 light) {
    Made s;
    s.kind = kind;
    s.sub_kind = sub_kind;
    s.position = m.position;
    s.angles = m.angles;
    s.light = light;
    return s;
}

// The hit test that ends most shots: a piercing shot flies through everything unless its sub
// kind is 99, and a shot never hits the actor it belongs to.
void hit_test(MadeSlot& m, TickEnv& env) {
    // Sub kind 99 is the exception that goes on to the test even while piercing. The others leave
    // with `alive` untouched.
    if (m.piercing == 1 && m.sub_kind != 99) {
        draw(env.rng);  // a draw nothing uses, kept for the order of the others
        return;
    }
    // The flag tells the fallback index 0 of a shot without an actor apart from a real actor whose
    // index is 0.
    const std::uint16_t skip = m.actor ? 1 : 0;
    if (env.hits_actor(m.position, skip, m.actor.value_or(0), 100.0f)) {
        m.alive = 0;
        if (m.kind == 254)
            env.effects.burst(env.rng, m.position, env.clock);
    }
}

// Kind 290 rides on its parent bolt; it ends with it.
void ride_parent(MadeSlot& m, const ParentView& parent, TickEnv& env) {
    // Checked before anything is copied, so a rider whose parent has gone keeps its last pose and
    // takes no draws on that tick.
    if (parent.alive != 1) {
        m.life = -1;
        return;
    }
    // `fall` holds the rider's spin here, not a speed. It grows by 90 a tick, so a start of 0
    // gives 90, 180, 270 and so on, and it replaces only the y angle taken from the parent.
    const float f = m.fall;
    m.fall = f + 90.0f;
    m.angles = m.angles2 = parent.angles;
    // The old position has to be saved before the parent's overwrites it. The two points then span
    // the distance covered since the last tick.
    m.point_a = m.position;
    m.position = parent.position;
    if (m.sub_kind == 1) {
        env.effects.create_joint_living(env.rng, 2061, parent.position, parent.position,
                                        parent.angles, 3, effects::joints::Owner::none(), 20.0f,
                                        7);
        // The first draw turns the sprite and the second sizes it. `(r2 & 7) | 8` lies between 8
        // and 15, so the scale runs from 1.6 to 3.0; an `r2` of 5 gives 13 and a scale of 2.6.
        const std::int32_t r1 = draw(env.rng);
        const std::int32_t r2 = draw(env.rng);
        env.effects.add_sprite(2038, 0, static_cast<float>((r2 & 7) | 8) * 0.2f, parent.position,
                               WHITE, static_cast<float>(r1 % 360));
    }
    m.angles2.y = f + 90.0f;
}

}  // namespace

// Every path returns false; a shot that hits is ended through `alive` in `hit_test`. Within the
// switch, `break` leads on to that test while `return false` skips it, so a new kind must choose
// between them deliberately. `g` scales the terrain light colours.
bool arrow_shot(MadeSlot& m, std::size_t slot, const ParentView& parent, TickEnv& env,
                std::vector<Made>& follow_ups, float g) {
    const glm::vec3 pale = glm::vec3(0.6f, 0.8f, 0.8f) * g;
    const glm::vec3 hot = glm::vec3(1.0f, 0.4f, 0.2f) * g;
    const glm::vec3 violet = glm::vec3(0.6f, 0.2f, 0.8f) * g;
    switch (m.kind) {
        case 247: {
            glm::vec3 c = glm::vec3(0.8f, 0.5f, 0.2f) * g;
            add_light(env, c, 2, m.position);
            // These two sub kinds give light but leave no particle, and they are still tested for
            // a hit.
            if (m.sub_kind == 3 || m.sub_kind == 4)
                break;
            // The light has already been added in the orange colour, so this green reaches only
            // the particle.
            if (m.sub_kind == 5)
                c = glm::vec3(0.1f, 0.6f, 0.3f) * g;
            env.effects.create_particle(env.rng, 2002, m.position, m.angles, c, 0, env.clock,
                                        1.0f);
            break;
        }
        case 253:
            twin_sprites(m, env, 1998, 0.5f, 1.0f, m.light);
            for (int i = 0; i < 4; ++i) {
                const glm::vec3 d = jitter(env);
                const auto bitmap = static_cast<std::uint32_t>(2049 + draw(env.rng) % 3);
                env.effects.create_particle(env.rng, bitmap, m.position + d, m.angles, m.light, 0,
                                            env.clock, 1.0f);
            }
            m.angles.y += 30.0f;
            add_light(env, pale, 2, m.position);
            break;
        case 254:
            twin_sprites(m, env, 1957, 1.0f, 2.0f, {1.0f, 0.6f, 0.4f});
            smoke_puff(m, env);
            // Each time the call reports true, 0.4 of the y speed is kept, so two such ticks leave
            // 0.16 of it.
            if (drop_and_bounce(m, env))
                m.velocity.y *= 0.4f;
            // A shot that has met no actor still bursts when its life comes down to 1.
            if (m.life == 1)
                env.effects.burst(env.rng, m.position, env.clock);
            add_light(env, pale, 2, m.position);
            break;
        case 255:
            twin_sprites(m, env, 1998, 0.5f, 1.0f, m.light);
            smoke_puff(m, env);
            env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 0, env.clock,
                                        1.0f);
            add_light(env, pale, 2, m.position);
            break;
        case 275:
            m.angles.y += 30.0f;
            m.point_b = m.position;
            add_light(env, glm::vec3(0.2f, 0.4f, 1.0f) * g, 2, m.position);
            break;
        case 276:
            // The bolt travels with its front point; it never ends by hitting.
            m.angles.y += 30.0f;
            add_light(env, glm::vec3(0.2f, 0.4f, 1.0f) * g, 2, m.point_a);
            if (m.sub_kind != 0) {
                // Both steps test for an exact life, so each runs on one tick of the countdown:
                // the bolt becomes piercing at 30 and gets its rider at 13.
                if (m.life == 30)
                    m.piercing = 1;
                if (m.life == 13) {
                    Made rider = spec_at(290, 0, m, m.light);
                    // The slot is the rider's link back to this bolt. `ride_parent` takes its
                    // pose, and its end, from the parent it is given.
                    rider.parent = slot;
                    follow_ups.push_back(rider);
                }
            }
            return false;
        case 277:
            m.angles.y += 35.0f;
            break;
        case 278:
            m.point_b = m.position;
            // Set before the follow-up is built, since `spec_at` is handed this light and the new
            // piece would otherwise carry the old colour.
            m.light = {0.0f, 1.0f, 0.1f};
            follow_ups.push_back(spec_at(305, 4, m, m.light));
            add_light(env, violet, 2, m.position);
            break;
        case 290:
            ride_parent(m, parent, env);
            return false;
        case 291:
            if ((draw(env.rng) & 1) == 0)
                env.effects.create_particle(env.rng, 2027, m.position, m.angles, WHITE, 0,
                                            env.clock, 1.0f);
            for (int i = 0; i < 2; ++i)
                env.effects.create_particle(env.rng, 2002, m.position, m.angles, WHITE, 5,
                                            env.clock, 1.0f);
            add_light(env, pale, 2, m.position);
            return false;
        case 299:
            // The shot starts faint and then jumps to full: life 28 gives 0.05, life 26 gives 0.1,
            // and from 25 down it is 1.0.
            m.brightness = m.life < 26 ? 1.0f : static_cast<float>(30 - m.life) * 0.025f;
            m.angles.y += static_cast<float>(draw(env.rng) % 60 + 30);
            // Uses the angle just changed above, so `point_b` shows where this tick's turn sends
            // the velocity.
            m.point_b = m.position + turn_by(m.angles, m.velocity);
            add_light(env, hot, 2, m.position);
            break;
        case 302:
            // Other sub kinds leave here with no turn, light or hit test.
            if (m.sub_kind != 0 && m.sub_kind != 2)
                return false;
            m.angles.y += 30.0f;
            for (int i = 0; i < 3; ++i)
                env.effects.create_particle(env.rng, 2027, m.position, m.angles, WHITE, 13,
                                            env.clock, 1.0f);
            if (m.life == 1)
                env.effects.burst(env.rng, m.position, env.clock);
            m.point_b = m.position + turn_by(m.angles, m.velocity);
            add_light(env, hot, 2, m.position);
            break;
        case 313:
            m.angles.y += 60.0f;
            // Sprays on even lives only, so the draws in `jitter` are also taken on every second
            // tick.
            if (m.life % 2 == 0) {
                for (int i = 0; i < 3; ++i) {
                    const glm::vec3 d = jitter(env);
                    env.effects.create_particle(env.rng, 2056, m.position + d, m.angles,
                                                {0.4f, 0.2f, 1.0f}, 5, env.clock, 0.2f);
                }
            }
            m.point_b = m.position;
            follow_ups.push_back(spec_at(305, 3, m, m.light));
            add_light(env, violet, 2, m.position);
            break;
        default:  // 248 to 252: plain arrows
            break;
    }
    // Reached by each kind that left the switch with `break`, after its sprites, sparks and light
    // for the tick have been made.
    hit_test(m, env);
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
