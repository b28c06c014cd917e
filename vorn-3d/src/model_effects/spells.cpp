// Elemental spell models: the ice crystal, the fire ball and its impact, the poison cloud, the
// magic orb, the ground storm and storm cloud, and the snow ball.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"

#include <cmath>

namespace vorn_3d::model_effects::behaviour {

namespace {

constexpr glm::vec3 WHITE{1.0f};
constexpr glm::vec3 GREEN_FIRE{0.1f, 0.5f, 0.1f};

// Whether the effect's actor stands less than 100 from it on the ground plane.
bool reached_actor(const MadeSlot& m, TickEnv& env) {
    if (!m.actor)
        return false;
    const auto at = env.actor_at(*m.actor);
    // Height plays no part, so an actor far above or below still counts as reached. A distance of
    // exactly 100 does not, and neither does an actor that can no longer be found.
    return at && std::hypot((*at)[0] - m.position.x, (*at)[1] - m.position.y) < 100.0f;
}

// Appends stones of sub kind 0 at the effect's current position, so `fire_ball` must move the ball
// to the ground before it calls this.
void stones(TickEnv& env, std::vector<Made>& follow_ups, const MadeSlot& m, glm::vec3 light,
            int count) {
    for (int i = 0; i < count; ++i)
        append_stone(env.rng, follow_ups, m.position, m.angles, light, 0);
}

// The sprite's rotation is drawn before a free sprite record is sought.
void sprite_turned(TickEnv& env, std::uint32_t bitmap, std::uint32_t blend, float scale,
                   glm::vec3 at, glm::vec3 colour) {
    const auto rotation = static_cast<float>(draw(env.rng) % 360);
    env.effects.add_sprite(bitmap, blend, scale, at, colour, rotation);
}

// The ground a fire ball bursts on: 50 above the terrain on the maps of raised paths.
float fire_ball_ground(const TickEnv& env, glm::vec3 at) {
    // `water_map` in strikes.cpp tests the same map numbers, so a map added here has to be added
    // there too if both are to treat it alike.
    const bool raised = (env.map >= 24 && env.map <= 29) || env.map == 36;
    return ground_at(env, at.x, at.y) + (raised ? 50.0f : 0.0f);
}

}  // namespace

// Works in two phases. Until frame 5 only the darkening light is added; from then on the crystal
// stands still and loses 0.05 of its alpha a tick, about 20 ticks from an alpha of 1. It ends
// itself through `alive`, and the return value stays false.
bool ice_crystal(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                 float glow) {
    if (m.sub_kind != 0)
        return false;
    if (m.anim.frame >= 5.0f) {
        m.anim_speed = 0.0f;  // the crystal stops growing
        if ((draw(env.rng) & 1) == 0) {
            // The offsets reach from -32 to 31 sideways and from 32 to 159 upwards, so the
            // particles appear above the crystal's base.
            const auto dx = static_cast<float>((draw(env.rng) & 63) - 32);
            const auto dy = static_cast<float>((draw(env.rng) & 63) - 32);
            const auto dz = static_cast<float>((draw(env.rng) & 127) + 32);
            env.effects.create_particle(env.rng, 2027, m.position + glm::vec3(dx, dy, dz),
                                        m.angles, m.light, 0, env.clock, 1.0f);
        }
        m.alpha -= 0.05f;
        if (m.alpha < 0.0f)
            m.alive = 0;
    }
    // A negative colour takes light away from the terrain, so the ground around the crystal gets
    // darker.
    add_light(env, glm::vec3(-0.4f, -0.3f, -0.2f) * glow, 2, m.position);
    return false;
}

// Returns true on the tick the ball meets the ground, leaving the ending to the caller. Sub kinds
// 0, 2 and 6 to 8 are tested against the ground, while sub kind 1 ends at its actor instead. The
// brightness, light and trail below still run on the landing tick.
bool fire_ball(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
               std::vector<Made>& follow_ups, float glow) {
    const std::int32_t s = m.sub_kind;
    const bool meteor = s >= 6 && s <= 8;
    if (meteor) {
        env.effects.add_sprite(1957, 0, 3.0f, m.position, {0.5f, 0.5f, 1.0f}, 0.0f);
        sprite_turned(env, 2038, 1, 3.0f, m.position, WHITE);
        sprite_turned(env, 2038, 0, 4.0f, m.position, m.light);
        m.angles = m.angles2;
    }

    bool kill = false;
    if (meteor || s == 0 || s == 2) {
        const float ground = fire_ball_ground(env, m.position);
        if (ground > m.position.z) {
            // The ball is lifted onto the ground first because the follow-ups and the trail below
            // all start from `m.position`.
            m.position.z = ground;
            m.velocity = glm::vec3(0.0f);
            glm::vec3 flame{m.position.x, m.position.y, ground + 80.0f};
            glm::vec3 flame_colour = WHITE;
            if (meteor) {
                // Built by hand with no angles set, so it keeps the defaults of `Made` rather than
                // the meteor's direction.
                Made inferno;
                inferno.kind = 274;
                inferno.position = m.position;
                inferno.light = {0.0f, 0.5f, 0.0f};
                inferno.sub_kind = 2;
                inferno.param = 30;
                follow_ups.push_back(inferno);
                const int smokes = s == 6 ? 15 : s == 7 ? 7 : 5;
                // Declared outside the loop because the flame is later placed at the last puff.
                // There are at least five puffs, so it has been set by then.
                glm::vec3 smoke{};
                for (int i = 0; i < smokes; ++i) {
                    const auto dx = static_cast<float>(draw(env.rng) % 160 - 80);
                    const auto dy = static_cast<float>(draw(env.rng) % 160 - 100);
                    // The drawn part is 80 to 111, which gives a scale from 2.0 to 2.775.
                    const float scale = static_cast<float>((draw(env.rng) & 31) + 80) * 0.025f;
                    smoke = {m.position.x + dx, m.position.y + dy, ground + 50.0f};
                    env.effects.create_particle(env.rng, 2027, smoke, m.angles, GREEN_FIRE, 11,
                                                env.clock, scale);
                }
                // Of the three meteors only sub kind 6 throws stones; a plain fire ball throws six
                // in its own light.
                if (s == 6)
                    stones(env, follow_ups, m, GREEN_FIRE, 6);
                env.effects.sound_queue.push_back(143);
                flame = {smoke.x, smoke.y, ground + 50.0f};
                flame_colour = GREEN_FIRE;
            } else {
                stones(env, follow_ups, m, m.light, 6);
            }
            env.effects.create_particle(env.rng, 2022, flame, m.angles, flame_colour, 0, env.clock,
                                        1.0f);
            kill = true;
        }
    }

    // Flickers between 0.4 and 0.7. The draw is taken only for sub kinds 0, 6 and 7, so changing
    // this list also shifts the random numbers that follow.
    m.brightness =
        s == 0 || s == 6 || s == 7 ? static_cast<float>(4 + (draw(env.rng) & 3)) * 0.1f : 0.0f;
    const glm::vec3 colour =
        meteor ? glm::vec3(0.1f * glow, glow, 0.0f) : glm::vec3(glow, 0.1f * glow, 0.0f);
    add_light(env, colour, 2, m.position);

    // Sub kinds 6 and 7 leave a trail of two particles, each up to 25 aside on x. Sub kind 8,
    // though a meteor, leaves a single centred one like the plain balls.
    if (s == 6 || s == 7) {
        for (int i = 0; i < 2; ++i) {
            const auto dx = static_cast<float>(draw(env.rng) % 50 - 25);
            env.effects.create_particle(env.rng, 2002,
                                        {m.position.x + dx, m.position.y, m.position.z}, m.angles,
                                        colour, 5, env.clock, 1.0f);
        }
    } else {
        env.effects.create_particle(env.rng, 2002, m.position, m.angles, colour, 5, env.clock,
                                    1.0f);
        if (s == 1 && reached_actor(m, env)) {
            // Shortens the life instead of setting `kill`, so the function still returns false on
            // this tick.
            m.life = 1;
            stones(env, follow_ups, m, m.light, 2);
        }
    }
    return kill;
}

// Brightness and alpha follow the life together: 10 gives 1.0 and 5 gives 0.5, so the cloud fades
// out evenly over its last ten ticks. A longer life starts above 1.
bool poison_cloud(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
                  float glow) {
    m.brightness = m.alpha = static_cast<float>(m.life) * 0.1f;
    add_light(env, glm::vec3(0.3f, 1.0f, 0.6f) * glow, 2, m.position);
    return false;
}

// The brightness falls with the life while the texture scrolls towards 0: life 10 gives 1.0 and
// -2.0, life 5 gives 0.5 and -1.0. All sub kinds share the particles and light, and only sub kind
// 2 adds the larger glow.
bool magic_orb(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env, std::vector<Made>&,
               float glow) {
    m.brightness = static_cast<float>(m.life) * 0.1f;
    m.scroll = static_cast<float>(m.life) * -0.2f;
    for (int i = 0; i < 4; ++i)
        env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 3, env.clock,
                                    1.0f);
    const glm::vec3 c = glm::vec3(0.3f, 0.6f, 1.0f) * glow;
    add_light(env, c, 3, m.position);
    if (m.sub_kind != 2)
        return false;
    m.hidden_mesh = 0;
    draw(env.rng);  // the first of two draws goes unused
    // The second draw sets a scale from 1.2 to 1.665.
    const float scale = static_cast<float>((draw(env.rng) & 31) + 80) * 0.015f;
    env.effects.create_particle(env.rng, 2027, m.position, m.angles, c, 11, env.clock, scale);
    const glm::vec3 above = m.position + glm::vec3(0.0f, 0.0f, 50.0f);
    // The same sprite is added twice on purpose of its rotation: each call draws its own, so the
    // two lie across each other at different angles.
    sprite_turned(env, 2038, 0, 1.5f, above, WHITE);
    sprite_turned(env, 2038, 0, 1.5f, above, WHITE);
    sprite_turned(env, 1957, 0, 3.5f, above, c);
    return false;
}

// Sets the shared `env.shake` anew on each tick to a value from -0.4 to 0.3. The particles start
// at the ground height, while the stone starts at the storm's own position.
bool ground_storm(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                  std::vector<Made>& follow_ups, float) {
    env.shake = static_cast<float>((draw(env.rng) & 7) - 4) * 0.1f;
    // Without a terrain the storm's own height is its ground.
    const float ground = env.terrain != nullptr ? env.terrain->height(m.position.x, m.position.y)
                                                : m.position.z;
    const glm::vec3 at{m.position.x, m.position.y, ground};
    env.effects.create_particle(env.rng, 2027, at, m.angles, m.light, 28, env.clock, 2.3f);
    env.effects.create_particle(env.rng, 2027, at, m.angles, m.light, 29, env.clock, 2.3f);
    env.effects.create_particle(env.rng, 2027, at, m.angles, m.light, 30, env.clock, 1.0f);
    if ((draw(env.rng) & 1) == 0)
        append_stone(env.rng, follow_ups, m.position, m.angles, m.light, 2);
    return false;
}

// The particle and the bolts use the position as it was at the start of the tick. Only then is the
// cloud set on the terrain, so the stone and the darkening light use the new height.
bool storm_cloud(MadeSlot& m, std::size_t slot, const ParentView&, TickEnv& env,
                 std::vector<Made>& follow_ups, float glow) {
    if (m.sub_kind != 0)
        return false;
    m.brightness = static_cast<float>(m.life) * 0.1f;
    m.scroll = static_cast<float>(m.life) * -0.1f;
    env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 3, env.clock, 1.0f);
    const glm::vec3 bolt_angles{90.0f, 0.0f, m.angles.z};
    // Each side has its own even chance, so a tick brings no bolt, one or two. They run down to
    // the cloud from 200 aside and 700 above.
    for (const float side : {-200.0f, 200.0f}) {
        if ((draw(env.rng) & 1) == 0) {
            const glm::vec3 from{m.position.x + side, m.position.y, m.position.z + 700.0f};
            env.effects.create_joint(env.rng, 2061, from, m.position, bolt_angles, 0,
                                     effects::joints::Owner::made(slot), 10.0f);
        }
    }
    if (env.terrain != nullptr)
        m.position.z = env.terrain->height(m.position.x, m.position.y);
    if ((draw(env.rng) & 3) == 0)
        append_stone(env.rng, follow_ups, m.position, m.angles, m.light, 2);
    add_light(env, glm::vec3(-0.4f, -0.3f, -0.2f) * glow, 5, m.position);
    return false;
}

// Gravity is applied here on each tick. Without an actor in reach the ball just flies on; on
// reaching it, the life is cut to 1 and two lumps, two particles and one sound are made.
bool snow_ball(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
               std::vector<Made>& follow_ups, float) {
    m.velocity.z -= 2.5f;
    if (!reached_actor(m, env))
        return false;
    m.life = 1;
    for (int i = 0; i < 2; ++i) {
        Made lump;
        // The low bit picks kind 244 or 245 for each lump separately, so the two may be alike.
        lump.kind = static_cast<std::uint16_t>(244 + (draw(env.rng) & 1));
        lump.position = m.position;
        lump.angles = m.angles;
        lump.light = m.light;
        follow_ups.push_back(lump);
        env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 0, env.clock,
                                    1.0f);
    }
    env.effects.sound_queue.push_back(68);
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
