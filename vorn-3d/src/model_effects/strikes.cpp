// Strikes bound to an actor: the spinning slash that leaves a stream of fading copies at the
// actor's weapon, and the ground strike, a scripted swing over a point in front of the actor
// that smashes into the ground with sparks, a flash, quake pieces and falling tails.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/ground.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vorn_3d::model_effects::behaviour {

namespace {

constexpr glm::vec3 WHITE{1.0f};
// Cells where nothing of the strike lands: all three (the ring) or any (the pieces) of these.
constexpr std::uint16_t NO_LANDING = 0x04 | 0x08 | 0x10;

// Gates the higher lift and the ripples of the ground strike. The test matches the one in
// `fire_ball_ground` in spells.cpp.
bool water_map(std::uint8_t map) {
    return (map >= 24 && map <= 29) || map == 36;
}

// A cell is 100 wide and the grid is 256 by 256. A point at x 1234, y 350 falls in column 12, row
// 3, which is index 780. The mask wraps points outside the grid, so x 25750 gives column 1. If the
// attribute table is too short the result is 0, which blocks nothing.
std::uint16_t cell_attribute(const terrain::Terrain& t, float x, float y) {
    const auto col = static_cast<std::int64_t>(std::trunc(x * 0.01f)) & 255;
    const auto row = static_cast<std::int64_t>(std::trunc(y * 0.01f)) & 255;
    const auto i = static_cast<std::size_t>(row * 256 + col);
    return i < t.attributes.size() ? t.attributes[i] : std::uint16_t{0};
}

// A spec of the strike: no parent, actor or item unless set afterwards.
Made spec(std::uint16_t kind, glm::vec3 position, glm::vec3 angles, glm::vec3 light) {
    Made s;
    s.kind = kind;
    s.position = position;
    s.angles = angles;
    s.light = light;
    return s;
}

// A quake piece of the strike, carrying its actor and body.
Made owned_piece(std::uint16_t kind, const MadeSlot& m, glm::vec3 at, float heading,
                 std::int16_t param) {
    // Only the heading on z is set. The actor, its model and `param` are added because `spec`
    // leaves them at their defaults.
    Made s = spec(kind, at, {0.0f, 0.0f, heading}, m.light);
    s.actor = m.actor;
    s.actor_model = m.actor_model;
    s.param = param;
    return s;
}

// `count` sparks flying off `at`, tilted by up to `tilt` (from `tilt_from`) on x, with a flare
// after the first.
void sparks(const MadeSlot& m, TickEnv& env, glm::vec3 at, int count, std::int32_t tilt_from) {
    for (int i = 0; i < count; ++i) {
        // The braces make the two draws run from left to right, tilt before heading. A tilt start
        // of -30 gives -30 to 29, and -60 gives -60 to -1.
        const glm::vec3 s{m.angles.x + static_cast<float>(draw(env.rng) % 60 + tilt_from),
                          m.angles.y, m.angles.z + static_cast<float>(draw(env.rng) % 30 + 90)};
        const auto dx = static_cast<float>(draw(env.rng) % 20 - 10);
        const auto dy = static_cast<float>(draw(env.rng) % 20 - 10);
        const glm::vec3 j{at.x + dx, at.y + dy, at.z};
        env.effects.create_joint(env.rng, 2064, j, j, s, 0, effects::joints::Owner::none(), 10.0f);
        if (i == 0)
            env.effects.create_particle(env.rng, 1982, j, s, WHITE, 0, env.clock, 1.0f);
    }
}

// The source draws nothing itself but leaves one kind 272 copy each tick. The sub kind rises as
// the life runs out: lives 4, 3, 2 and 1 give 0, 1, 2 and 3, and longer lives give 0.
// `spinning_slash` turns that number into a fainter alpha.
bool spinning_slash_source(MadeSlot& m, std::vector<Made>& follow_ups) {
    Made copy = spec(272, m.position, m.angles, m.light);
    copy.actor = m.actor;
    copy.item = m.item;
    copy.sub_kind = std::max(4 - m.life, 0);
    follow_ups.push_back(copy);
    return false;
}

// Sub kind 1 gets alpha 0.6 and sub kind 4 gets 0.3, while sub kind 0 keeps what it has. The slash
// is placed with the present angle and turned by 18 afterwards, so a full circle takes 20 ticks.
bool spinning_slash(MadeSlot& m, TickEnv& env, float g) {
    if (m.sub_kind >= 1 && m.sub_kind <= 4)
        m.alpha = 0.7f - 0.1f * static_cast<float>(m.sub_kind);
    // An item of group 3 holds the slash 180 from the actor; with another item, or none, it is
    // 150.
    const float offset = m.item && m.item->group == 3 ? -180.0f : -150.0f;
    // An actor no longer found leaves the slash where it was.
    if (m.actor)
        if (const auto at = env.actor_at(*m.actor))
            m.position = glm::vec3(*at) + turn_by(m.angles, {0.0f, offset, 0.0f});
    m.angles.z -= 18.0f;
    env.effects.create_particle(env.rng, 2027, m.position, m.angles, m.light, 3, env.clock, 1.0f);
    add_light(env, glm::vec3(0.3f * g), 3, m.position);
    sparks(m, env, m.position, 4, -30);
    env.effects.add_sprite(1957, 0, 2.0f, m.position + glm::vec3(0.0f, 0.0f, 20.0f),
                           {1.0f, 0.8f, 0.6f}, 0.0f);
    return false;
}

// Life 10: four passes of five points walking out from the strike, each laying two pieces.
void quake_ring(MadeSlot& m, TickEnv& env, std::vector<Made>& follow_ups, float lift) {
    // All five points start at the strike and keep their place and turn between passes, so each
    // pass steps on from where the last one ended.
    std::array<glm::vec3, 5> points;
    points.fill(m.point_a);
    std::array<float, 5> turned{};
    std::int32_t sign = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const std::int32_t r = draw(env.rng);
        // The first three passes turn one way, by 50 to 79 each. Only the last draws a sign, so it
        // may turn back.
        if (pass == 3)
            sign = draw(env.rng) & 1;
        const auto d = static_cast<float>(r % 15 + 85);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const auto step = static_cast<float>(draw(env.rng) % 30);
            turned[k] += sign == 1 ? -50.0f - step : step + 50.0f;
            // Spreads the points by their index: a draw that makes the factor 65 sets point 2 off
            // by 130 degrees, and point 0 has no spread.
            const float a = turned[k] + static_cast<float>((draw(env.rng) % 10 + 62) * k);
            glm::vec3& p = points[k];
            p.x += -std::sin(a * effects::DEG) * d;
            p.y += std::cos(a * effects::DEG) * d;
            if (env.terrain != nullptr) {
                // The step and its draws come before this test, so a blocked point lays nothing
                // and keeps its old height, yet still walks on in the next pass.
                if ((cell_attribute(*env.terrain, p.x, p.y) & NO_LANDING) == NO_LANDING)
                    continue;
                p.z = lift + env.terrain->height(p.x, p.y);
            } else {
                p.z += lift;
            }
            follow_ups.push_back(owned_piece(286, m, p, a + 270.0f, 100));
            follow_ups.push_back(owned_piece(287, m, p, a + 270.0f, 100));
        }
    }
    // The ring is the last act of the strike, so it ends its life here.
    m.life = 0;
}

// Life 11: the strike hits the ground in front of its actor.
void impact(MadeSlot& m, TickEnv& env, std::vector<Made>& follow_ups,
            const std::optional<glm::vec4>& actor, bool water, float lift) {
    // Mode 3, or an actor that can't be found, keeps the `point_a` already set. Otherwise the
    // point lies 80 ahead and 25 aside: a heading of 0 puts it at x - 25, y - 80.
    if (m.mode != 3 && actor) {
        const float f = (*actor)[3] * effects::DEG;
        m.point_a = {(*actor)[0] + 80.0f * std::sin(f) - 25.0f * std::cos(f),
                     (*actor)[1] - 80.0f * std::cos(f) - 25.0f * std::sin(f), (*actor)[2]};
    }
    float b = 25.0f;
    if (water) {
        if (m.mode == 0 || m.mode == 2)
            ripple_at(env, m.point_a);
        else
            b = 100.0f;
    }
    // The point is raised for the flash, the sparks and kind 288, then lowered by 27 for the
    // pieces. With a `b` of 25 they end up 2 below the terrain height.
    m.point_a.z = b + (env.terrain != nullptr ? env.terrain->height(m.point_a.x, m.point_a.y)
                                              : m.point_a.z);
    env.effects.create_particle(env.rng, 2022, m.point_a, glm::vec3(0.0f), WHITE, 0, env.clock,
                                0.5f);
    if (m.mode == 0) {
        sparks(m, env, m.point_a, 8, -60);
        follow_ups.push_back(spec(288, m.point_a, glm::vec3(0.0f), m.light));
    }
    m.point_a.z -= 27.0f;
    if (m.actor && m.actor_model != 498) {
        for (const std::uint16_t kind : {282, 280, 281}) {
            Made piece = spec(kind, m.point_a, glm::vec3(0.0f), m.light);
            piece.param = 150;
            follow_ups.push_back(piece);
        }
    }
    // Five spots stand 72 degrees apart, with the sub kind as a starting angle: sub kind 10 gives
    // 10, 82, 154 and so on. Each lies 100 to 249 from the strike.
    for (int j = 0; j < 360; j += 72) {
        const auto d = static_cast<float>(draw(env.rng) % 150 + 100);
        const float a = (static_cast<float>(j) + static_cast<float>(m.sub_kind)) * effects::DEG;
        glm::vec3 p{m.point_a.x - std::sin(a) * d, m.point_a.y + std::cos(a) * d, 0.0f};
        // Drawn before the cell test, so a blocked spot uses up as many draws as a free one.
        const auto param = static_cast<std::int16_t>(draw(env.rng) % 50 + 40);
        const auto heading = static_cast<float>(draw(env.rng) % 30 + 30);
        if (env.terrain != nullptr) {
            if ((cell_attribute(*env.terrain, p.x, p.y) & NO_LANDING) != 0)
                continue;
            p.z = lift + env.terrain->height(p.x, p.y);
        } else {
            p.z = lift + m.point_a.z + 3.0f;
        }
        follow_ups.push_back(owned_piece(283, m, p, heading, param));
        follow_ups.push_back(owned_piece(284, m, p, heading, param));
    }
}

// Life 13: tails fall from above the actor's swing.
void tails(const MadeSlot& m, TickEnv& env, std::vector<Made>& follow_ups, glm::vec4 actor) {
    const float f = actor[3] * effects::DEG;
    const glm::vec3 p{actor[0] + 40.0f * std::sin(f) - 25.0f * std::cos(f),
                      actor[1] - 40.0f * std::cos(f) - 25.0f * std::sin(f), actor[2]};
    // Two columns of four tails: one under the swing at steps of 50, the other 20 to 49 aside on
    // x, up to 250 higher or lower, at steps of 30.
    for (const float down : {0.0f, 50.0f, 100.0f, 150.0f})
        follow_ups.push_back(spec(289, p - glm::vec3(0.0f, 0.0f, down), glm::vec3(0.0f), m.light));
    const float x = p.x + static_cast<float>(draw(env.rng) % 30 + 20);
    const float z = p.z + static_cast<float>(draw(env.rng) % 500 - 250);
    for (const float down : {0.0f, 30.0f, 60.0f, 90.0f})
        follow_ups.push_back(spec(289, {x, p.y, z - down}, glm::vec3(0.0f), m.light));
}

// A script read from the falling life: the swing runs first, `fall` changes sign at 15, tails drop
// at 13, the strike hits at 11 and the ring ends it at 10. Lives 11 and 10 return early, so the
// swing does not move on those ticks.
bool ground_strike(MadeSlot& m, TickEnv& env, std::vector<Made>& follow_ups) {
    const bool water = water_map(env.map);
    const float lift = water ? 100.0f : 3.0f;
    const std::optional<glm::vec4> actor =
        m.actor ? env.actor_at(*m.actor) : std::optional<glm::vec4>{};
    const std::int32_t life = m.life;
    if (life == 10) {
        quake_ring(m, env, follow_ups, lift);
        return false;
    }
    if (life == 11) {
        impact(m, env, follow_ups, actor, water, lift);
        return false;
    }
    if (life == 13 && m.mode == 0 && actor)
        tails(m, env, follow_ups, *actor);
    if (life == 15)
        m.fall = -m.fall;

    // The swing over `point_a`.
    const bool closing = life >= 12 && life <= 15;
    // While closing, the angle is held at 7.5 * 18 = 135 degrees, which gives a reach of about
    // 184. Before that it opens with the life: 18 gives 30 degrees and 130, 16 gives 60 degrees
    // and about 225.
    const float t = closing ? 12.5f : static_cast<float>(life);
    const float k = closing ? 18.0f : 15.0f;
    m.angles.x += 80.0f;
    m.velocity.y = 260.0f * std::sin((20.0f - t) * k * std::numbers::pi_v<float> / 180.0f);
    m.fall += closing ? -8.0f : 8.0f;
    // `velocity` serves as an offset from `point_a` here, so the position is worked out afresh
    // each tick and does not build up.
    m.position = m.point_a + turn_by(m.angles2, m.velocity) + glm::vec3(0.0f, 0.0f, m.fall + 200.0f);
    return false;
}

}  // namespace

// Returns false for each kind; the strikes end through their life. Only kind 272 uses `glow`.
bool actor_strike(MadeSlot& m, std::size_t, const ParentView&, TickEnv& env,
                  std::vector<Made>& follow_ups, float glow) {
    switch (m.kind) {
        case 271:
            return spinning_slash_source(m, follow_ups);
        case 272:
            return spinning_slash(m, env, glow);
        case 279:
            return ground_strike(m, env, follow_ups);
        case 289:  // a falling tail
            // Moves by the old speed before adding to it. From a `fall` of 0 the first three ticks
            // drop the tail by 0, 60 and 120.
            m.position.z -= m.fall;
            m.fall += 60.0f;
            m.brightness = static_cast<float>(m.life) * 0.05f;
            return false;
        default:
            return false;
    }
}

}  // namespace vorn_3d::model_effects::behaviour
