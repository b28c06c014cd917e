// Rings, flashes, the water spout and the homing skull: the circles of skills with their nova
// rays and lightning, the inferno pieces, the flash, the spout and the skull that homes in on
// its actor.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"
#include "terrain/walk.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::model_effects::behaviour {

namespace {

// The point `d` units from `at` in direction `t` degrees, on the ground plane.
glm::vec3 around(glm::vec3 at, float d, float t_degrees) {
    // Angle 0 points along +y and 90 degrees gives at.x - d. The height stays that of `at`; it is
    // not fitted to the terrain.
    const float t = t_degrees * effects::DEG;
    return {at.x - std::sin(t) * d, at.y + std::cos(t) * d, at.z};
}

}  // namespace

bool fading_ring(MadeSlot& m, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                 float) {
    const std::int32_t life = m.life;
    // Sub-kind 3 fades in as well as out, so life 25 and life 5 both give 0.5. The others just
    // fade, at a tenth per point of life.
    if (m.sub_kind == 3)
        m.brightness = static_cast<float>(life <= 10 ? life : 30 - life) * 0.1f;
    else
        m.brightness = static_cast<float>(life) * 0.1f;
    return false;
}

bool charged_nova(MadeSlot& m, std::size_t slot, const ParentView&, TickEnv& env,
                  std::vector<Made>&, float) {
    // A larger character value keeps the rays coming for longer.
    const std::int32_t c = m.actor ? env.actor_value(*m.actor) : 0;
    // Rays come while life is at least 45 - c. With c = 10 the last burst falls on life 35;
    // without an actor c is 0 and it falls on 45.
    if (m.life <= 44 - c)
        return false;
    const glm::vec3 p = m.position + glm::vec3(0.0f, 0.0f, 100.0f);
    const auto owner = effects::joints::Owner::made(slot);
    const bool last = m.life == 45 - c;
    for (int i = 0; i < 36; ++i) {
        // The random step is drawn anew for each ray and multiplied by its index, so the rays
        // scatter unevenly: with a step between 10 and 19, ray 3 lands between 30 and 57 degrees.
        const std::int32_t r = draw(env.rng);
        const float fi = static_cast<float>(i);
        env.effects.create_joint(env.rng, 2060, p, p,
                                 {-10.0f, 0.0f, fi * static_cast<float>(r % 10 + 10)}, 6, owner,
                                 60.0f);
        // The closing burst adds an even circle, 36 rays at 10 degrees apart, under sub-kind 7. It
        // hangs on life being exactly 45 - c, so a tick that skipped that value would leave it
        // out.
        if (last)
            env.effects.create_joint(env.rng, 2060, p, p, {-10.0f, 0.0f, fi * 10.0f}, 7, owner,
                                     60.0f);
    }
    return false;
}

bool lightning_ring(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                    float) {
    const std::int32_t life = m.life;
    // A ramp up and down, held at 0.5: life 18 gives 0.2, lives 15 to 5 give 0.5, life 3 gives
    // 0.3. The light added at the end uses the same value.
    const float b = std::min(static_cast<float>(life <= 9 ? life : 20 - life) * 0.1f, 0.5f);
    m.brightness = b;
    m.scroll = static_cast<float>(life) * -0.01f;
    // Drawn before life is tested, so this roll uses up a random number in the ring's last ticks
    // too.
    const std::int32_t r1 = draw(env.rng);
    if (life >= 6 && r1 % 5 == 0) {
        // Distance and angle are drawn in separate statements because C++ leaves the evaluation
        // order of function arguments open; drawing them inside the call could change the random
        // sequence.
        const auto d = static_cast<float>(draw(env.rng) % 100);
        const auto t = static_cast<float>(draw(env.rng) % 360);
        const glm::vec3 q = around(m.position, d, t);
        env.effects.create_particle(env.rng, 2084, q, m.angles, m.light, 0, env.clock, 1.0f);
        // The joint starts 600 above the spot where the particle appears, which ties the two
        // together as one strike.
        const glm::vec3 top = q + glm::vec3(0.0f, 0.0f, 600.0f);
        env.effects.create_joint(env.rng, 2084, top, top, {0.0f, 0.0f, 45.0f}, 19,
                                 effects::joints::Owner::none(), 40.0f);
    }
    add_light(env, glm::vec3(b), 4, m.position);
    return false;
}

bool ground_ring(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                 std::vector<Made>& follow_ups, float glow) {
    // Other sub-kinds leave before any random draw, so they neither shake the view nor throw
    // stones.
    if (m.sub_kind != 0)
        return false;
    const std::int32_t life = m.life;
    m.brightness = static_cast<float>(life <= 29 ? life : 40 - life) * 0.1f;
    m.scroll = static_cast<float>(life) * -0.01f;
    // Assigned, not added: when several rings run in one tick, the last one sets the shake.
    env.shake = static_cast<float>(draw(env.rng) % 6 - 6) * 0.1f;
    // About one tick in four asks for a stone, less than 300 units from the centre. It goes into
    // follow_ups, not straight into a slot.
    if ((draw(env.rng) & 3) == 0) {
        const auto d = static_cast<float>(draw(env.rng) % 300);
        const auto t = static_cast<float>(draw(env.rng) % 360);
        append_stone(env.rng, follow_ups, around(m.position, d, t), m.angles, m.light, 1);
    }
    add_light(env, glm::vec3(glow, 0.8f * glow, 0.2f * glow), 4, m.position);
    return false;
}

bool inferno_pieces(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                    float glow) {
    const auto life = static_cast<float>(m.life);
    switch (m.sub_kind) {
        case 0:
            m.brightness = life * 0.05f;
            // With a positive glow this colour is negative, so it takes light away where the other
            // pieces add it.
            add_light(env, glm::vec3(-0.5f * glow), 5, m.position);
            break;
        case 2:
            m.scale += 0.04f;
            m.brightness = life * 0.05f;
            break;
        case 5:
            m.position.z += 2.0f;
            m.angles.z += 20.0f;
            m.brightness = life * 0.05f;
            add_light(env, glm::vec3(0.1f, 0.3f, 0.8f) * glow, 5, m.position);
            break;
        case 9:
            // A slower fade than the other pieces: brightness reaches 1 at life 80, against life
            // 20 for them. Here `fall` is added to the height, so a positive value makes the piece
            // rise.
            m.brightness = life * 0.0125f;
            m.position.z += m.fall;
            // Red and blue shrink while green stays, so the tint drifts towards green; both are at
            // about half after 18 ticks.
            m.light.x /= 1.04f;
            m.light.z /= 1.04f;
            m.alpha -= 0.01f;
            break;
        default:
            break;
    }
    return false;
}

bool flash(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
           float glow) {
    // Opens fast, then creeps: from scale 0 it goes 1.2, 2.4, 2.5. Brightness is left alone until
    // the slow phase, where it follows life, 0.5 at life 15.
    if (m.scale <= 2.0f) {
        m.scale += 1.2f;
        m.position.x -= 1.2f;
        m.position.z -= 1.8f;
    } else {
        m.scale += 0.1f;
        m.position.x -= 1.0f;
        m.position.z -= 1.5f;
        m.brightness = static_cast<float>(m.life) / 30.0f;
    }
    add_light(env, glm::vec3(-0.5f * glow), 5, m.position);
    return false;
}

bool water_spout(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                 float glow) {
    m.scale += 0.02f;
    // Here `fall` is a height above point_a.z. It is used before being lowered, so a start of 100
    // gives heights 100, 80, 60 and then stays at 60.
    m.position.z = m.point_a.z + m.fall;
    // Serves as a speed here, dropping by 10 a tick with no lower limit, and is handed on as the y
    // velocity.
    m.anim_speed -= 10.0f;
    m.fall = std::max(m.fall - 20.0f, 60.0f);
    m.velocity = {0.0f, m.anim_speed, 0.0f};
    const glm::vec3 c = glm::vec3(0.1f, 0.3f, 0.6f) * glow;
    for (int i = 0; i < 4; ++i)
        env.effects.create_particle(env.rng, 2305, m.position, m.angles, c, 1, env.clock, 1.0f);
    add_light(env, c, 3, m.position);
    return false;
}

// Steers by setting angles; position is not changed here. Without an actor, or when its position
// can't be found, the whole tick is skipped, including the fade, the particle and the light.
bool homing_skull(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                  float glow) {
    if (!m.actor)
        return false;
    const auto target = env.actor_at(*m.actor);
    if (!target)
        return false;
    const float tx = (*target)[0], ty = (*target)[1], tz = (*target)[2];
    m.point_a = {tx, ty, tz + 200.0f};
    const glm::vec3 at = m.position;

    const float heading =
        walk::turn_angle(m.angles.z, walk::create_angle(at.x, at.y, tx, ty), 10.0f);
    // Pitch is worked out in an upright plane, from the height still to gain and the ground
    // distance to a point 200 above the actor's position.
    const float e = tz + 200.0f - at.z;
    const float u = std::hypot(tx - at.x, ty - at.y);
    float w = 360.0f - walk::create_angle(0.0f, 0.0f, e, -u);
    // Brings the angle into 0 to 360, with 360 itself becoming 0. fmod keeps the sign of its
    // input, so -10 needs the extra turn to become 350.
    w = std::fmod(w, 360.0f);
    if (w < 0.0f)
        w += 360.0f;
    const float pitch = walk::turn_angle(m.angles.x, w, 10.0f);

    // Random kicks pile up in angles2, up to 3.2 degrees in pitch and 12.8 in heading per tick.
    // They are added to the angles first and damped afterwards, so a kick acts in full once and
    // then dies away.
    m.angles2.x += static_cast<float>((draw(env.rng) & 31) - 16) * 0.2f;
    m.angles2.z += static_cast<float>((draw(env.rng) & 31) - 16) * 0.8f;
    m.angles.x = pitch + m.angles2.x;
    m.angles.z = heading + m.angles2.z;
    m.angles2.x *= 0.6f;
    m.angles2.z *= 0.8f;

    if (m.life > 9) {
        // Keeps between 100 and 400 above the ground; with no terrain always climbs.
        const float ground = ground_at(env, at.x, at.y);
        // These limits overwrite the pitch just computed, so height wins over homing while the
        // heading is kept. Over ground at 50, a z of 140 forces -5 and a z of 460 forces 5.
        if (at.z < ground + 100.0f) {
            m.angles2.x = 0.0f;
            m.angles.x = -5.0f;
        }
        if (at.z > ground + 400.0f) {
            m.angles2.x = 0.0f;
            m.angles.x = 5.0f;
        }
    } else {
        // Its last ticks: it rears up and fades.
        m.alpha *= 0.909091f;
        // Brightness dies faster than alpha: ten such ticks leave about 16 percent of the one and
        // 39 percent of the other.
        m.brightness *= 0.833333f;
        if (m.angles.x <= 80.0f)
            m.angles.x += 5.0f;
    }

    env.effects.create_particle(env.rng, 2002, m.position, m.angles, glm::vec3(1.0f), 5, env.clock,
                                1.2f);
    add_light(env, glm::vec3(1.0f, 0.3f, 0.1f) * glow, 4, at);
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
