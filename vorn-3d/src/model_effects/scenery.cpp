// Lord skills, creatures and map scenery: the air strike, waves, piercing beam and its homing
// parts, the lord's burst, the lightning flash, the pulsing aura, butterflies, the drifting
// wisp, the dragon head, the phoenix, the tower gate plane and the tree glow.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"
#include "terrain/walk.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vorn_3d::model_effects::behaviour {

namespace {

// The most steps a homing part takes in one tick: each asks for a follow-up, and no more
// follow-ups than the pool holds can ever be made.
constexpr std::int64_t MOST_STEPS = static_cast<std::int64_t>(SLOTS);

// Takes a snapshot of the slot as it is at the call, so callers must move or turn the slot first.
// Fields not set here keep the defaults of Made; `param` and `parent` are up to the caller.
Made spec(std::uint16_t kind, std::int32_t sub_kind, const MadeSlot& m) {
    Made s;
    s.kind = kind;
    s.sub_kind = sub_kind;
    s.position = m.position;
    s.angles = m.angles;
    s.light = m.light;
    return s;
}

void air_strike(MadeSlot& m) {
    // Without an actor the strike ends at once, unless it has been latched.
    if (!m.actor && m.latched == 0) {
        m.alive = 0;
        return;
    }
    if (m.sub_kind == 0) {
        m.brightness *= 0.6666667f;
        m.scale += 0.2f;
    }
}

// One row of growth per sub-kind: `largest` caps the scale, `growth` is added to the growth speed
// every tick, and `fade` multiplies the brightness.
struct WaveGrowth {
    float largest, growth, fade;
};

// In a wave, `fall` is the speed at which the scale grows and has nothing to do with height.
void wave(MadeSlot& m) {
    if (m.sub_kind == 0) {
        // Growth stops for the last four points of life, while the brightness keeps fading at a
        // fixed size.
        if (m.life > 4) {
            m.scale += m.fall;
            m.fall += 0.1f;
        }
        m.brightness *= 0.7142857f;
        return;
    }
    // The table has six rows, indexed by sub_kind - 1. Without this check another sub-kind would
    // read outside it; a new one needs a new row and a wider range here.
    if (m.sub_kind < 1 || m.sub_kind > 6)
        return;
    static constexpr WaveGrowth GROWTH[] = {{2.0f, 0.07f, 0.6666667f},   {1.5f, 0.01f, 0.6666667f},
                                            {1.5f, 0.005f, 0.7692308f},  {2.5f, 0.002f, 0.8333333f},
                                            {2.5f, 0.015f, 0.7692308f},  {2.5f, 0.015f, 0.7692308f}};
    const WaveGrowth& w = GROWTH[m.sub_kind - 1];
    // The cap holds the scale but not its speed: for sub-kind 1, scale 1.9 with speed 0.2 stops at
    // 2.0 and the speed still rises.
    const float s = m.scale + m.fall;
    m.scale = s > w.largest ? w.largest : s;
    m.fall += w.growth;
    m.brightness *= w.fade;
    if (m.sub_kind >= 3)
        m.angles.y += 45.0f;
}

void piercing_beam(MadeSlot& m, std::vector<Made>& follow_ups) {
    // Moves with the old velocity, then slows. A start of -50 gives -38, -26, -14, -2 and 0, where
    // the clamp keeps the beam from turning back.
    m.position += turn_by(m.angles, m.velocity);
    m.velocity.y += 12.0f;
    if (m.velocity.y >= 0.0f)
        m.velocity.y = 0.0f;
    // Sub-kind 1 sheds waves down to life 2, the others down to life 6. Each wave is a 305 of
    // sub-kind 2 that carries the beam's remaining life in `param`.
    if (m.life > (m.sub_kind == 1 ? 1 : 5)) {
        m.brightness *= 0.625f;
        Made w = spec(305, 2, m);
        // Clamped before narrowing to 16 bits: a life of 40000 becomes 32767 instead of wrapping
        // to a negative number.
        w.param = static_cast<std::int16_t>(std::clamp(m.life, -32768, 32767));
        follow_ups.push_back(w);
    }
}

void piercing_part(MadeSlot& m, std::size_t slot, TickEnv& env, std::vector<Made>& follow_ups) {
    // Sub-kind 1 is the trail left by the homing sub-kind 0 below. It stays where it was made and
    // fades over its last ticks.
    if (m.sub_kind == 1) {
        if (m.life < 5)
            m.alpha *= 0.7692308f;
        return;
    }
    if (m.sub_kind != 0 || !m.actor)
        return;
    const auto actor = env.actor_at(*m.actor);
    if (!actor)
        return;
    // Here `fall` sets how many steps the part takes this tick: 1.0 gives none, 1.5 gives one, 3.2
    // gives three. It grows by 0.1 a tick at the end, so the part keeps speeding up; while the
    // actor can't be found it stands still.
    const float f = m.fall;
    if (f > 1.0f) {
        // The aim is the actor plus the slot's offset, fixed once for all steps of this tick.
        const glm::vec3 t = glm::vec3(*actor) + m.point_a;
        const std::int64_t steps =
            std::min(static_cast<std::int64_t>(std::ceil(f)) - 1, MOST_STEPS);
        for (std::int64_t i = 0; i < steps; ++i) {
            const std::int32_t r = draw(env.rng);
            const glm::vec3 at = m.position;
            m.angles.z = walk::turn_angle(m.angles.z, walk::create_angle(at.x, at.y, t.x, t.y),
                                          m.anim_speed);
            const float e = std::hypot(t.x - at.x, t.y - at.y);
            // Height and ground distance take the place of x and y here, which turns the flat
            // angle helper into a pitch.
            const float p = walk::create_angle(at.z, e, t.z, 0.0f);
            float a = m.angles.x;
            // About half the steps knock the pitch by 20 degrees before it is steered back, so the
            // path wavers. Below -90 the knock goes upwards, which keeps it from running further
            // that way.
            if ((r & 1) != 1)
                a += a < -90.0f ? 20.0f : -20.0f;
            m.angles.x = walk::turn_angle(a, 360.0f - p, m.anim_speed);
            // Grows per step, not per tick, so the turn value passed to turn_angle rises faster
            // the more steps a tick takes.
            m.anim_speed += m.life < 10 ? 0.5f : 0.4f;
            m.position += turn_by(m.angles, m.velocity);
            // Made after the move, so the trail piece takes the new position and angles; `parent`
            // ties it to this slot.
            Made trail = spec(307, 1, m);
            trail.parent = slot;
            follow_ups.push_back(trail);
        }
    }
    m.fall = f + 0.1f;
}

void lord_burst(MadeSlot& m) {
    // The scale grows by the old speed, and the new one counts from the next tick. Sub-kind 2
    // slows down and can go negative: from 0.12 it adds 0.12, 0.06, about 0, then shrinks.
    const float s = m.anim_speed;
    m.scale += s;
    if (m.sub_kind == 2) {
        m.anim_speed = s - 0.06f;
        if (m.life <= 7)
            m.brightness *= 0.6666667f;
    } else if (m.sub_kind >= 3) {
        m.anim_speed = s + 0.04f;
        if (m.life <= 7)
            m.brightness *= 0.5555556f;
    } else {
        m.anim_speed = s + 0.02f;
        if (m.life <= 6)
            m.brightness *= 0.5555556f;
    }
}

}  // namespace

// Sends each kind to its helper; any other kind passes through unchanged. `follow_ups` is filled
// by 306 and 307 alone.
bool lord_skill(MadeSlot& m, std::size_t slot, const ParentView&, TickEnv& env,
                std::vector<Made>& follow_ups, float) {
    switch (m.kind) {
        case 304:
            air_strike(m);
            break;
        case 305:
            wave(m);
            break;
        case 306:
            piercing_beam(m, follow_ups);
            break;
        case 307:
            piercing_part(m, slot, env, follow_ups);
            break;
        case 308:
            lord_burst(m);
            break;
        default:
            break;
    }
    return false;
}

bool lightning_flash(MadeSlot& m, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                     float) {
    // `once` marks the phase: 0 while brightening, 1 while fading. From alpha 0 it climbs 0.3,
    // 0.6, 0.9, 1 and falls 0.7, 0.4, 0.1, 0, so the flash ends on its eighth tick.
    if (m.once == 0) {
        m.alpha += 0.3f;
        if (m.alpha >= 1.0f || m.alpha < 0.0f) {
            m.alpha = 1.0f;
            m.once = 1;
        }
    } else {
        m.alpha -= 0.3f;
        if (m.alpha <= 0.0f) {
            m.alpha = 0.0f;
            m.alive = 0;
        }
    }
    m.angles += glm::vec3(0.15f);
    return false;
}

bool pulsing_aura(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                  float) {
    m.alpha -= 0.01f;
    // Marks the slot as ended, but the rest of this tick still runs.
    if (m.alpha <= 0.0f)
        m.alive = 0;
    if (m.sub_kind == 0) {
        m.light *= 0.980392f;
        // The pulse turns about every second of the scene clock.
        if (env.clock > m.stamp + 1000.0f) {
            // The stamp is set to the present clock, so a long pause causes one turn, not several
            // to catch up.
            m.toggle ^= 1;
            m.stamp = env.clock;
        }
        m.scale = m.toggle != 0 ? std::min(m.scale + 0.02f, 1.2f) : std::max(m.scale - 0.015f, 0.0f);
    } else if (m.sub_kind == 1 || m.sub_kind == 2) {
        m.light *= 0.961538f;
        // Set from the clock rather than added up, so the angle doesn't depend on how many ticks
        // have run. Sub-kind 1 turns three times as fast as sub-kind 2.
        m.angles.x = env.clock * (m.sub_kind == 1 ? -0.3f : -0.1f);
        m.scale -= 0.02f;
    }
    return false;
}

bool butterfly(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
               float) {
    const auto turn = static_cast<float>(draw(env.rng) % 10);
    // `flip` fixes the side it circles towards; the random amount varies how tightly.
    m.angles.z += m.flip != 0 ? turn : -turn;
    // About one tick in 32 picks a fresh climb; otherwise the old one carries on. A small jitter
    // is added and stored, so it wanders from tick to tick.
    float climb = (draw(env.rng) & 31) == 0 ? static_cast<float>(draw(env.rng) % 15 - 7)
                                            : m.velocity.z;
    climb += static_cast<float>(draw(env.rng) % 15 - 7) * 0.2f;
    // Only a terrain keeps it between 50 and 150 above the ground.
    if (env.terrain != nullptr) {
        const float h = env.terrain->height(m.position.x, m.position.y);
        // Damping before the push keeps the correction bounded: repeated without jitter, the climb
        // settles near 5 upwards or 5 downwards.
        if (m.position.z < h + 50.0f)
            climb = climb * 0.8f + 1.0f;
        if (m.position.z > h + 150.0f)
            climb = climb * 0.8f - 1.0f;
    }
    m.velocity.z = climb;
    m.position.z += static_cast<float>(draw(env.rng) % 15 - 7) * 0.3f;
    // Setting bit 64 above a value of 0 to 31 gives 64 to 95, so the flicker stays between 0.64
    // and 0.95 and doesn't go dark.
    const float l = static_cast<float>((draw(env.rng) & 31) | 64) * 0.01f;
    glm::vec3 colour;
    switch (m.sub_kind) {
        case 0:
            colour = {0.4f, 0.8f, 0.6f};
            break;
        case 1:
            colour = {0.4f, 0.6f, 0.8f};
            break;
        case 2:
            colour = {0.6f, 0.8f, 0.4f};
            break;
        default:
            colour = {0.7f, 0.9f, 0.5f};
            break;
    }
    colour *= l;
    // The coin is tossed for sub-kind 3 alone, so the sub-kinds use up different amounts of random
    // numbers.
    if (m.sub_kind == 3 && (draw(env.rng) & 1) == 0) {
        // Drawn one by one to fix their order; as constructor arguments their order would be left
        // to the compiler.
        const auto dx = static_cast<float>((draw(env.rng) & 15) - 8);
        const auto dy = static_cast<float>((draw(env.rng) & 15) - 8);
        const auto dz = static_cast<float>((draw(env.rng) & 15) - 8);
        env.effects.create_particle(env.rng, 1982, m.position + glm::vec3(dx, dy, dz), m.angles,
                                    m.light, 7, env.clock, 1.0f);
    }
    env.effects.add_sprite(1957, 0, 1.0f, m.position, colour, 0.0f);
    return false;
}

bool wisp(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&, float) {
    // About one tick in 40 reverses the swing: with anim_speed 2, `fall` becomes -10, -12 or -14.
    // The second roll does the same for `drift` and shares anim_speed, so two hits in one tick
    // restore its sign.
    if (draw(env.rng) % 40 == 1) {
        const float v = m.anim_speed;
        m.anim_speed = -v;
        m.fall = -v * static_cast<float>(draw(env.rng) % 3 + 5);
    }
    if (draw(env.rng) % 40 == 1) {
        const float v = m.anim_speed;
        m.anim_speed = -v;
        m.drift = -v * static_cast<float>(draw(env.rng) % 3 + 1);
    }
    // `flip` makes this happen once. Without it a wisp still out of range would have its life put
    // back to 50 every tick and not run out.
    if (glm::distance(m.position, m.point_a) >= 500.0f && m.flip == 0) {
        m.life = 50;  // strayed too far: it fades out
        m.flip = 1;
    }
    // Taking the remainder as an integer keeps precision when the clock is large. The sine's
    // argument runs from 0 to just under 1 and then starts over.
    const auto whole = static_cast<std::int64_t>(env.clock);
    const float s = std::sin(static_cast<float>(whole % 10000) * 0.0001f);
    m.angles.x += m.drift * s * 0.33333334f;
    m.angles.z += m.fall * s;
    // Rebuilt from brightness each tick, so a colour put into `light` elsewhere doesn't last.
    m.light = glm::vec3(0.1f, 0.1f, 0.25f) * m.brightness;
    env.effects.create_particle(env.rng, 1957, m.position, m.angles, m.light, 9, env.clock,
                                m.scale);
    return false;
}

bool dragon_head(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                 float) {
    m.angles.z += static_cast<float>(draw(env.rng) % 10 + 10);
    // While it passes between 300 and 600, about half the ticks spawn a joint. They start at
    // height 350 whatever the head's own height, in one of twelve directions, since 24 steps of 30
    // degrees go round twice.
    if (m.position.z > 300.0f && m.position.z < 600.0f && (draw(env.rng) & 1) == 0) {
        const glm::vec3 at{m.position.x, m.position.y, 350.0f};
        const auto heading = static_cast<float>((draw(env.rng) % 24) * 30);
        env.effects.create_joint(env.rng, 2299, at, at, {0.0f, 0.0f, heading}, 14,
                                 effects::joints::Owner::none(), 100.0f);
    }
    return false;
}

bool phoenix(MadeSlot& m, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    // Alpha is left as it was until life 4, where it becomes 0.8, and it reaches 0 with life.
    if (m.life < 5)
        m.alpha = static_cast<float>(m.life) * 0.2f;
    return false;
}

bool tower_gate_plane(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                      std::vector<Made>&, float) {
    // The plane lives until it is removed from outside: only the scene frees its slot.
    m.life = 100;
    // The sine plus one runs from 0 to 2, so the plane sways between point_a.z and 400 above it.
    // Until it is latched its height is left alone.
    if (m.latched != 0)
        m.position.z = m.point_a.z + (std::sin(env.clock.wave * 0.001f) + 1.0f) * 200.0f;
    return false;
}

bool tree_glow(MadeSlot& m, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    m.scale += 0.1f;
    // Once full size is reached the scale is put back to 1 every tick, so this test keeps passing
    // and the fade goes on; from alpha 1 it takes about 15 ticks.
    if (m.scale >= 1.0f) {
        m.alpha -= 0.07f;
        m.scale = 1.0f;
    }
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
