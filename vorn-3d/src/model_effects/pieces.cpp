// Falling pieces and ground shocks: thrown stones and shards that tumble and bounce, falling
// dungeon stones, the blast ball that bursts into stones on the ground, the quake pieces and
// the coffin lids.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"

namespace vorn_3d::model_effects::behaviour {

namespace {

// Sub kinds 0, 10 and 12 are pulled down and bounce; the others gain upward speed and skip the
// ground test.
bool falls(std::int32_t sub_kind) {
    return sub_kind == 0 || sub_kind == 10 || sub_kind == 12;
}

}  // namespace

bool tumbling_piece(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                    float) {
    const bool falling = falls(m.sub_kind);
    // A falling piece reads its velocity in world axes, so its tumbling does not bend its path.
    // The others move along their own axes, and a change of heading turns their course.
    const glm::vec3 d = falling ? m.velocity : turn_by(m.angles, m.velocity);
    m.position.x += d.x;
    m.position.y += d.y;
    // Damped after this tick's step was taken from it; fall is kept apart so that the damping does
    // not slow gravity.
    m.velocity *= 0.9f;
    m.position.z += d.z + m.fall;
    if (!falling) {
        if (m.sub_kind != 1)
            m.angles.z += 20.0f;
        m.fall += 0.5f;  // these pieces drift upwards
        return false;
    }
    m.fall -= 3.0f;
    float spin = 32.0f;
    const float ground = ground_at(env, m.position.x, m.position.y);
    // A piece below the ground is put back on it and rebounds with half its speed, at the cost of
    // 4 extra life. With fall at -12 the move uses -12, gravity makes it -15 and the bounce 7.5.
    // The spin is four times as fast for this tick.
    if (ground > m.position.z) {
        m.position.z = ground;
        m.fall *= -0.5f;
        m.life -= 4;
        spin = 128.0f;
    }
    m.angles.x -= spin * m.scale;
    // The sub kind is tested before the draw, so sub kind 10 takes nothing from the random state.
    // Swapping the two tests would shift the later draws.
    if ((m.sub_kind == 0 || m.sub_kind == 12) && draw(env.rng) % 10 == 0) {
        if (m.kind == 218 || m.kind == 219) {
            const auto sub = static_cast<std::uint32_t>(draw(env.rng) % 3 + 1);
            env.effects.create_particle(env.rng, 2002, m.position, m.angles, m.light, sub,
                                        env.clock, 1.0f);
        } else if (m.kind == 220) {
            env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 0, env.clock,
                                        1.0f);
        }
    }
    return false;
}

bool falling_dungeon_stone(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                           std::vector<Made>&, float) {
    // Contact, as reported by drop_and_bounce, shortens the stone's life and pushes it towards
    // negative y.
    if (drop_and_bounce(m, env)) {
        m.life -= 4;
        m.velocity.y -= 2.0f;
    }
    return false;
}

// Waits until the ball is below the ground, then swaps it for stones and two particles. The stones
// are only queued in follow_ups, so the caller has to create them.
bool blast_ball(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                std::vector<Made>& follow_ups, float glow) {
    const float ground = ground_at(env, m.position.x, m.position.y);
    if (ground > m.position.z) {
        m.position.z = ground;
        m.velocity = glm::vec3(0.0f);
        // Sub kind 0 makes these stones the falling sort in tumbling_piece.
        for (int i = 0; i < 6; ++i)
            append_stone(env.rng, follow_ups, m.position, m.angles, m.light, 0);
        const glm::vec3 at(m.position.x, m.position.y, ground + 80.0f);
        const glm::vec3 white(1.0f);
        env.effects.create_particle(env.rng, 2041, at, m.angles, white, 0, env.clock, 1.0f);
        env.effects.create_particle(env.rng, 2022, at, m.angles, white, 0, env.clock, 1.0f);
        m.alive = 0;
    }
    // Runs on the bursting tick too, so the light still shows once at the point of impact.
    m.point_b = m.position;
    add_light(env, glm::vec3(0.2f * glow, 0.4f * glow, glow), 2, m.position);
    return false;
}

// Brightness, sinking and side effects all derive from the remaining life, so the pieces need no
// timer of their own. Kinds 281, 284 and 287 also share the scroll and terrain light at the end.
bool quake_piece(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                 std::vector<Made>& follow_ups, float glow) {
    std::int32_t life = m.life;
    const float l = static_cast<float>(life);
    const auto sink = [&](std::int32_t below) {
        if (life < below)
            m.position.z -= 0.5f;
    };
    bool tail = false;
    switch (m.kind) {
        case 280:
            // Life 30 gives 1.0 and life 15 gives 0.5.
            m.brightness = l * 0.1f / 3.0f;
            sink(10);
            // Shakes on multiples of three from 18 up. The masked draw is 0 to 7, so the shake
            // lies between -0.4 and 0.3.
            if (life >= 16 && life % 3 == 0)
                env.shake = static_cast<float>((draw(env.rng) & 7) - 4) * 0.1f;
            break;
        case 281:
            if (m.scale > 50.0f) {
                // The large piece is cut short: it ends this tick with no debris.
                m.life = 0;
                // The local copy must be cleared as well, since the scroll below is computed from
                // it.
                life = 0;
                m.brightness = 0.0f;
                m.position.z -= 0.5f;
            } else {
                // Rises from 0 at life 20 to 1.0 at life 10, then falls again: life 15 gives 0.5
                // and life 5 gives 0.5.
                m.brightness = life >= 10 ? (20.0f - l) * 0.1f : l * 0.1f;
                sink(5);
                if (life < 10)
                    scatter_debris(life, 10, m, env.rng, follow_ups);
            }
            tail = true;
            break;
        case 282:
        case 285:
            m.brightness = l * 0.01f;
            sink(13);
            break;
        case 283:
        case 286:
            m.brightness = l * 0.1f / 3.0f;
            sink(10);
            break;
        case 284:
            m.brightness = life >= 30 ? (40.0f - l) * 0.1f : l * 0.1f;
            sink(15);
            if (life < 30)
                scatter_debris(life, 15, m, env.rng, follow_ups);
            tail = true;
            break;
        case 287:
            m.brightness = (life < 30 ? l : 40.0f - l) * 0.1f;
            sink(15);
            if (life >= 13)
                draw(env.rng);  // a draw nothing uses, kept for the order of the others
            tail = true;
            break;
        default:
            return false;
    }
    if (tail) {
        m.scroll = static_cast<float>(life) * -0.01f;
        const glm::vec3 colour =
            m.actor_model == 498 ? glm::vec3(0.0f, 0.0f, glow) : glm::vec3(glow, 0.0f, 0.0f);
        add_light(env, colour, 1, m.position);
    }
    return false;
}

// Moves the lid, bounces it weakly and fades it by its remaining life. Velocity and fall are
// updated after the step, so they take effect on the next tick.
void coffin_lid(MadeSlot& m, bool, std::int16_t, TickEnv& env, std::vector<Made>&) {
    m.position.x += m.velocity.x;
    m.position.y += m.velocity.y;
    m.position.z += m.velocity.z + m.fall;
    m.velocity *= 0.9f;
    // Together with the line above this leaves a factor of 0.99, so sub kind 1 keeps nearly all
    // its speed where others lose a tenth per tick.
    if (m.sub_kind == 1)
        m.velocity *= 1.1f;
    m.fall -= 3.0f;
    const float ground = ground_at(env, m.position.x, m.position.y);
    // The rebound keeps a fifth of the speed, and a tick on the ground tips the lid eight times as
    // far as one in the air.
    if (ground > m.position.z) {
        m.fall *= -0.2f;
        m.life -= 5;
        m.position.z = ground;
        m.angles.x += -128.0f * m.scale;
    } else {
        m.angles.x += -16.0f * m.scale;
    }
    // Drops below 1.0 once life is under 10, so ground contact, which takes 5 life, also hastens
    // the fade.
    m.alpha = static_cast<float>(m.life) * 0.1f;
    draw(env.rng);  // a draw nothing uses, kept for the order of the others
}

}  // namespace vorn_3d::model_effects::behaviour
