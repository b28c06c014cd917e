// Boss pieces and summons: the body pieces of the water maps' boss that hang, drop and splash
// into the water, its vanishing form that drifts towards the hero raining fire balls and then
// rises away, and the summoning marker that sends out phoenixes and dragon heads.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::model_effects::behaviour {

namespace {

constexpr glm::vec3 WHITE{1.0f};
// The height that splits a dropping piece's two states in body_piece: above it the piece falls, at
// or below it in_water takes over.
constexpr float WATER_LINE = 350.0f;

// Fills a follow-up request; the fields not named here, such as the sub kind and the parent, keep
// the defaults of `Made`.
Made spec(std::uint16_t kind, glm::vec3 position, glm::vec3 angles, glm::vec3 light,
          std::int16_t param) {
    Made s;
    s.kind = kind;
    s.position = position;
    s.angles = angles;
    s.light = light;
    s.param = param;
    return s;
}

// The first touch of the water: a ripple where there is water, and a ring of spray.
void splash(MadeSlot& m, TickEnv& env) {
    ripple_at(env, m.position);
    for (int i = 0; i < 100; ++i) {
        const auto t = static_cast<float>(draw(env.rng) % 360);  // radians, as the spray has it
        const auto reach = static_cast<float>(draw(env.rng) % 30 + 30);
        const glm::vec3 at{m.position.x + std::sin(t) * reach, m.position.y + std::cos(t) * reach,
                           m.position.z - 30.0f};
        const glm::vec3 angles{m.angles.x, m.angles.y,
                               m.angles.z + static_cast<float>(draw(env.rng) % 180)};
        env.effects.create_particle(env.rng, 2305, at, angles, glm::vec3(0.3f), 2, env.clock,
                                    1.0f);
    }
}

// One tick of a piece at or below the water line: splash once, bubble, sink at a steady 3 a tick,
// rock, and fade near the end of its life.
void in_water(MadeSlot& m, TickEnv& env) {
    // A downward speed of exactly −3 doubles as the landed mark. A fall that body_piece starts
    // from rest runs −6, −12, −18 and so on, never −3, so the splash comes once. Changing either
    // speed must keep the two apart.
    if (m.velocity.z != -3.0f)  // not landed before
        splash(m, env);
    const auto dx = static_cast<float>(draw(env.rng) % 40 - 20);
    const auto dy = static_cast<float>(draw(env.rng) % 40 - 20);
    env.effects.create_particle(env.rng, 2048,
                                {m.position.x + dx, m.position.y + dy, m.position.z - 50.0f},
                                m.angles, m.light, 4, env.clock, 1.0f);
    m.velocity = {0.0f, 0.0f, -3.0f};
    // It rocks between −30 and 30 degrees.
    if (m.angles2.x == 0.0f) {
        // angles2.x serves as the direction flag: 0 rocks down, 1 rocks up. The limit is tested
        // before a step of 1 to 3 degrees, so a swing can pass it by less than 3, and the tick
        // that turns the flag leaves the angle alone.
        if (m.angles.x > -30.0f)
            m.angles.x -= static_cast<float>(draw(env.rng) % 3 + 1);
        else
            m.angles2.x = 1.0f;
    } else {
        if (m.angles.x < 30.0f)
            m.angles.x += static_cast<float>(draw(env.rng) % 3 + 1);
        else
            m.angles2.x = 0.0f;
    }
    // A full alpha of 1 is used up in ten of these ticks.
    if (m.life < 100)
        m.alpha -= 0.1f;
}

// One tick of a body piece, chosen by sub kind: 2 and 3 hang and then drop into the water, 4 waits
// and then fades while falling, 5 waits and then fades in place, and the rest fade from the start.
void body_piece(MadeSlot& m, TickEnv& env) {
    // The counter staggers the drops. Life counts down, so a smaller counter drops earlier: 90
    // gives a hold of 20 and a drop from life 19, while 10 gives 420 and a drop from life 419.
    const std::int32_t hold = (94 - static_cast<std::int32_t>(m.counter)) * 5;
    const std::int32_t sub = m.sub_kind;
    if ((sub == 2 || sub == 3) && m.life < hold) {
        if (m.position.z > WATER_LINE) {
            // Zero velocity marks the first tick of the fall. Each sideways part is drawn as −2 or
            // 0, so pieces drift only towards lower x and y; later ticks add 6 to the downward
            // speed.
            if (m.velocity == glm::vec3(0.0f)) {
                m.velocity.x = static_cast<float>(2 * (draw(env.rng) & 1) - 2);
                m.velocity.y = static_cast<float>(2 * (draw(env.rng) & 1) - 2);
                m.velocity.z = -6.0f;
            } else {
                m.velocity.z -= 6.0f;
            }
        } else {
            in_water(m, env);
        }
    } else if (sub == 3) {
        if (m.life > 385) {
            if ((draw(env.rng) & 1) == 0) {
                // The angle is drawn before the second coin toss, so it uses up a draw even when
                // no joint follows. A joint comes on about one tick in four.
                const auto a = static_cast<float>(draw(env.rng) % 360);
                if ((draw(env.rng) & 1) == 0)
                    env.effects.create_joint(env.rng, 2299, m.position, m.position,
                                             {0.0f, 0.0f, a}, 8, effects::joints::Owner::none(),
                                             50.0f);
            }
            if (draw(env.rng) % 3 == 0) {
                const float scale = static_cast<float>((draw(env.rng) & 31) + 48) * 0.02f;
                env.effects.create_particle(env.rng, 2030, m.position, m.angles, glm::vec3(0.5f),
                                            2, env.clock, scale);
            }
        }
    } else if (sub == 2) {
        // Hangs until the hold limit.
    } else if (sub == 4) {
        // Writing frame 0 on each tick holds the animation at its start until life reaches 139.
        if (m.life > 139) {
            m.anim.frame = 0.0f;
        } else {
            m.alpha -= 0.01f;
            // point_a.z is the floor: the fall speeds up by 3.5 a tick until the piece is at or
            // below it, then stops.
            if (m.position.z > m.point_a.z)
                m.velocity.z -= 3.5f;
            else
                m.velocity = glm::vec3(0.0f);
        }
    } else if (sub == 5) {
        if (m.life > 149)
            m.anim.frame = 0.0f;
        else
            m.alpha -= 0.01f;
    } else {
        m.alpha -= 0.01f;
    }
}

// `value` moved towards `target` by `step`: from below it stays put where the step would pass
// the target; from above it shrinks by the whole step.
float towards(float value, float target, float step) {
    // With target 45 and step 3, 40 becomes 43, 43 stays because 46 would pass the target, and 46
    // becomes 43.
    if (value < target)
        return value + step > target ? value : value + step;
    if (value > target)
        return value - step;
    return value;
}

// One tick of kind 324, in three stages: held by a parent, drifting towards the hero, then rising.
// Leaving the parent takes a tick of its own, so the drift starts on the next one.
void vanishing_form(MadeSlot& m, bool parent_exists, std::int16_t parent_param, TickEnv& env,
                    std::vector<Made>& follow_ups) {
    if (m.parent) {
        // The form waits at frame 0 while its parent exists with param 0. A parent of kind 325
        // lets go when boss_piece sets its param to 1, and a parent that is gone lets go as well.
        if (parent_exists && parent_param == 0)
            m.anim.frame = 0.0f;
        else
            m.parent.reset();
        return;
    }
    if (m.anim_done == 0 && m.anim.frame <= 6.0f) {
        // The counter sets the step size, so the drift gathers speed: at 10 the form turns by up
        // to 3 degrees and moves up to 2 units on each axis.
        m.counter = static_cast<std::uint8_t>(m.counter + 1);  // wraps, so the steps restart small
        const auto n = static_cast<float>(m.counter);
        m.angles.z = towards(m.angles.z, 45.0f, n * 0.3f);
        m.position.x = towards(m.position.x, env.hero.x + 300.0f, n * 0.2f);
        m.position.y = towards(m.position.y, env.hero.y - 300.0f, n * 0.2f);
        const auto dx = static_cast<float>(draw(env.rng) % 1200 - 600);
        const auto dy = static_cast<float>(draw(env.rng) % 1200 - 600);
        const auto heading = static_cast<float>((draw(env.rng) % 10) * 20);
        // One kind 212 effect per drift tick, scattered up to 600 around the form on x and y,
        // heading a multiple of 20 from 0 to 180.
        follow_ups.push_back(spec(212, {m.position.x + dx, m.position.y + dy, m.position.z},
                                  {0.0f, 0.0f, heading}, WHITE, 0));
        m.scale += 0.02f;
        env.shake = static_cast<float>((draw(env.rng) & 7) - 8) * 0.1f;
        return;
    }
    // param now counts the rising ticks, so the climb speeds up: from 0, the first three ticks add
    // 0.8, 1.6 and 2.4. A non-zero param is also what releases a kind 324 child waiting on this
    // slot.
    m.param = static_cast<std::int16_t>(m.param + 1);
    m.position.z += static_cast<float>(m.param) * 0.8f;
    const auto dx = static_cast<float>(draw(env.rng) % 120 - 60);
    const auto dy = static_cast<float>(draw(env.rng) % 120 - 60);
    const auto dz = static_cast<float>(draw(env.rng) % 60);
    const glm::vec3 at{m.position.x + dx, m.position.y + dy, m.position.z + dz};
    for (int i = 0; i < 3; ++i)
        env.effects.create_particle(env.rng, 2027, at, m.angles, WHITE, 20, env.clock, 10.0f);
}

}  // namespace

// Queues the summons of a marker and returns false throughout, so it never ends the slot itself.
bool boss_summons(MadeSlot& m, std::size_t, const ParentView&, TickEnv&,
                  std::vector<Made>& follow_ups, float) {
    if (m.sub_kind == 0) {
        // Tested for equality so that the burst comes on a single tick of the countdown. The ten
        // effects fan out in steps of 8 degrees, from 40 below the marker's heading to 32 above
        // it.
        if (m.life == 30)
            for (int k = 0; k < 10; ++k)
                follow_ups.push_back(spec(
                    323, m.position,
                    {0.0f, 0.0f, m.angles.z + 320.0f + 8.0f * static_cast<float>(k)}, m.light, -1));
    } else if (m.sub_kind == 1) {
        // Taken from param before it goes up below. The extra effects at param 6 to 9 therefore
        // head at 180, 210, 240 and 270 degrees.
        const glm::vec3 angles{0.0f, 0.0f, static_cast<float>(m.param) * 30.0f};
        if (m.life == 30)
            for (int k = 0; k < 20; ++k)
                follow_ups.push_back(spec(322, m.position, angles, m.light, -1));
        if (m.param >= 6 && m.param <= 9)
            follow_ups.push_back(spec(322, m.position, angles, m.light, -1));
        m.param = static_cast<std::int16_t>(m.param + 1);
    }
    return false;
}

void boss_piece(MadeSlot& m, bool parent_exists, std::int16_t parent_param, TickEnv& env,
                std::vector<Made>& follow_ups) {
    if (m.kind == 324) {
        vanishing_form(m, parent_exists, parent_param, env, follow_ups);
    } else if (m.kind == 325) {
        // Turns param from 0 to 1 once, in the last ticks of life; a kind 324 child reads that as
        // its release.
        if (m.param == 0 && m.life < 10)
            m.param = 1;
    } else {
        body_piece(m, env);
    }
}

}  // namespace vorn_3d::model_effects::behaviour
