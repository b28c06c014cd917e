// The object behaviour of maps 0, 2, 4, 7 and 8 (and the four map-0 kinds maps 71 and 72
// borrow): fires and lights, pulsing lamps, scrolling textures, swinging doors, knocked crates,
// a smoking chimney and the glows and puffs drawn after the bodies.
#include "objects/hooks_common.hpp"

#include "character/character.hpp"
#include "model_effects/model_effects.hpp"

#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// A particle at the object, in its extra light.
void object_particle(AfterCtx& c, const Object& o, std::uint32_t bitmap, std::uint32_t sub,
                     float scale) {
    c.effects.create_particle(c.rng, bitmap, o.position, o.angles, o.extra_light, sub, c.time,
                              scale);
}

// A model effect of `kind` at the object, in its extra light, when the scene has the pool.
void object_effect(model_effects::ModelEffects* pool, std::uint32_t& rng,
                   const terrain::Terrain* terrain, effects::Effects& effects, const Object& o,
                   std::uint16_t kind) {
    // Without a pool nothing is drawn from the random state here either, as create is the one user
    // of it.
    if (!pool)
        return;
    model_effects::Made made;
    made.position = o.position;
    made.angles = o.angles;
    made.light = o.extra_light;
    made.kind = kind;
    pool->create(rng, terrain, &effects, made);
}

// A facing brought into 0..360 once.
float positive(float angle) {
    // One turn is added at most, which is enough for door angles: -20 becomes 340. Angles of 360
    // and above pass through unchanged.
    return angle < 0.0f ? angle + 360.0f : angle;
}

}  // namespace

void Objects::tick_map0(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 50:
            fire(c, o, 0, {0.0f, 0.0f, 200.0f});
            break;
        case 51:
            fire(c, o, 0, {0.0f, -30.0f, 60.0f});
            break;
        case 52:
            fire(c, o, 0, {0.0f, 0.0f, 60.0f});
            // A draw of 8 gives 8 % 6 + 4 = 6, so a blend light of 0.6.
            o.blend_light = static_cast<float>(draw(c.rng) % 6 + 4) * 0.1f;
            break;
        case 55:
            fire(c, o, 0, {-150.0f, -150.0f, 140.0f});
            fire(c, o, 0, {150.0f, -150.0f, 140.0f});
            break;
        case 80:
            fire(c, o, 0, {90.0f, -200.0f, 30.0f});
            fire(c, o, 0, {90.0f, 200.0f, 30.0f});
            break;
        case 90: {
            // The low bit of one draw picks between two brightnesses, and the colour keeps its
            // proportions: 0.7 gives 0.7, 0.56, 0.42.
            const float d = (draw(c.rng) & 1) ? 0.7f : 0.6f;
            light(c, {d, 0.8f * d, 0.6f * d}, 3, o);
            break;
        }
        case 117:
        case 122:
            // Keeping two bits and setting the third gives 4 to 7, so the lamp flickers between
            // 0.4 and 0.7 and never goes dark.
            o.blend_light = static_cast<float>((draw(c.rng) & 3) | 4) * 0.1f;
            break;
        case 118:
        case 119:
            o.blend_v = scroll(c.time, 1000, 0.001f);
            break;
        case 130:
        case 131:
        case 132:
            // The kind selects the fire's variant, 0 to 2 for kinds 130 to 132. The object just
            // marks the place of the fire, so its body is hidden.
            fire(c, o, o.kind - 130, glm::vec3(0.0f));
            o.hidden_mesh = HIDDEN;
            break;
        case 150: {
            // Two random bits plus 3 give 3 to 6, a brightness of 0.3 to 0.6 with a reddish tint.
            const float d = static_cast<float>((draw(c.rng) & 3) + 3) * 0.1f;
            light(c, {d, 0.6f * d, 0.2f * d}, 3, o);
            break;
        }
        default:
            break;
    }
}

// Smokes from up to two bones of kind 105. Once past the coin toss, each path accounts for the
// same four draws for the offsets, skipping those it has no use for, so a missing or short
// skeleton does not change how many of them are consumed.
void Objects::effects_map0(Object& o, AfterCtx& c) {
    if (o.kind != 105)
        return;
    o.blend_light = 1.0f;
    o.blend_v = scroll(c.time, 1000, 0.001f);
    // About half of the calls end here, after a single draw.
    if (draw(c.rng) & 1)
        return;
    if (!c.bones) {
        skip(c.rng, 4);
        return;
    }
    const std::int32_t a = draw(c.rng), b = draw(c.rng);
    // Bone 1 needs at least two bones. Two of the four draws are already taken at this point, so
    // two are left to skip.
    if (c.bones->bones.size() < 2) {
        skip(c.rng, 2);
        return;
    }
    const auto smoke = [&](std::size_t bone, glm::vec3 offset) {
        c.effects.create_particle(c.rng, 2027, c.bones->point(bone, offset), o.angles,
                                  o.extra_light, 0, c.time, 1.0f);
    };
    // The low five bits less 16 spread the smoke from -16 to 15 on two axes.
    smoke(1, {static_cast<float>((a & 31) - 16), -20.0f, static_cast<float>((b & 31) - 16)});
    const std::int32_t cc = draw(c.rng), d = draw(c.rng);
    // The two draws above happen whether or not bone 4 exists, which keeps the count even for
    // skeletons of two to four bones.
    if (c.bones->bones.size() >= 5)
        smoke(4, {static_cast<float>((cc & 31) - 16), -80.0f, static_cast<float>((d & 31) - 16)});
}

// Fires and the lamp finish inside the switch. Just the four door kinds break out of it and reach
// the door code below, where 86 slides and 20, 65 and 88 swing.
void Objects::tick_map2(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 30:
        case 66:
            fire(c, o, 0, {0.0f, 0.0f, 50.0f});
            return;
        case 78:
            o.blend_light = static_cast<float>((draw(c.rng) & 3) | 4) * 0.1f;
            return;
        case 20:
        case 65:
        case 86:
        case 88:
            break;
        default:
            return;
    }
    // The distance is measured from the load place, not from where the door is now. Otherwise a
    // sliding door would change its own distance and feed back into its movement.
    const glm::vec2 p{c.hero_position.x, c.hero_position.y};
    const glm::vec2 s{o.start_position.x, o.start_position.y};
    const float dist = std::hypot(p.x - s.x, p.y - s.y);
    if (dist < 200.0f) {
        const float near = 200.0f - dist;
        if (o.kind == 86) {
            const float f = o.angles.z;
            // The facings are compared exactly, so a sliding door at another angle keeps its
            // place. With the hero 150 away from a door facing 90, near is 50 and the door stands
            // 100 units along y from its load place.
            if (f == 90.0f)
                o.position.y = s.y + 2.0f * near;
            else if (f == 270.0f)
                o.position.y = s.y - 2.0f * near;
            else if (f == 0.0f)
                o.position.x = s.x + 2.0f * near;
            else if (f == 180.0f)
                o.position.x = s.x - 2.0f * near;
            c.effects.sound_queue.push_back(18);
        } else {
            // The case is chosen by the load facing because angles.z is overwritten here each
            // tick. For a load facing of 90 and the hero 100 away, the angle becomes 30 - 50 =
            // -20, which is why the way back first brings angles into positive range.
            const float e = o.start_angles.z;
            if (e == 90.0f)
                o.angles.z = 30.0f - near / 2.0f;
            else if (e == 270.0f)
                o.angles.z = 330.0f + near / 2.0f;
            else if (e == 0.0f)
                o.angles.z = 300.0f - near / 2.0f;
            else if (e == 180.0f)
                o.angles.z = 240.0f + near / 2.0f;
            c.effects.sound_queue.push_back(17);
        }
        return;
    }
    // Out of reach: the door turns back toward its load facing by at most 10 degrees a tick, the
    // shorter way, and slides back toward its load place.
    const float d = positive(o.angles.z);
    const float e = positive(o.start_angles.z);
    // The turn still to go, measured upward from 0 to 360. From 340 back to 90 the difference is
    // -250, which becomes 110, so the door turns upward to 350 this tick. The remainder also copes
    // with d + 10 having passed 360.
    float ahead = std::fmod(e - d, 360.0f);
    if (ahead < 0.0f)
        ahead += 360.0f;
    if (ahead > 10.0f && ahead <= 180.0f)
        o.angles.z = d + 10.0f;
    else if (ahead > 180.0f && ahead < 350.0f)
        o.angles.z = d - 10.0f;
    else
        o.angles.z = e;
    // Each tick closes a fifth of the gap, so an offset of 100 becomes 80, then 64: fast at first
    // and slower near the end.
    o.position.x += (s.x - o.position.x) * 0.2f;
    o.position.y += (s.y - o.position.y) * 0.2f;
}

void Objects::effects_map2(Object& o, AfterCtx& c) {
    if (o.kind == 100) {
        if (const auto at = bone_point(c, 0, {0.0f, 0.0f, 150.0f}))
            sprite_pair(c.effects, 1998, 2.5f, *at, glm::vec3(c.flicker), spin(c.time));
    } else if (o.kind == 103) {
        auto& a = o.anim;
        // The next action is chosen on the last frame alone: with 20 frames that means a frame
        // from 19 up to 20. A count of zero is ruled out first, as there is no animation to
        // switch.
        if (c.frame_count == 0 ||
            static_cast<std::int64_t>(std::trunc(a.frame)) + 1 != c.frame_count)
            return;
        // One draw in 32 picks action 1, the others action 0, so the object mostly stays in 0.
        const std::uint32_t next = (draw(c.rng) & 31) == 0 ? 1 : 0;
        if (next != a.action) {
            // The old frame and action must be saved before they are overwritten, since they
            // record the pose being left. Choosing the same action again leaves the animation
            // untouched.
            a.prior_frame = a.frame;
            a.prior_action = a.action;
            a.action = next;
            a.frame = 0.0f;
        }
    }
}

void Objects::tick_map4(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 18:
        case 23:
            o.blend_mesh = 1;
            break;
        case 19:
        case 20:
            o.blend_mesh = 4;
            o.blend_u = scroll(c.time, 1000, 0.001f);
            break;
        case 3:
        case 4:
            o.blend_u = scroll(c.time, 1000, 0.001f);
            break;
        case 24:
            o.hidden_mesh = HIDDEN;
            // The hidden object acts as an emitter that raises its effect on about one tick in 64.
            if ((draw(c.rng) & 63) == 0)
                object_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 2007);
            break;
        case 25:
            o.hidden_mesh = HIDDEN;
            break;
        case 38:
        case 39: {
            // The hero's blows knock the object away and set it spinning; both die down.
            if (c.hero) {
                const std::uint32_t action = c.hero->anim.action;
                const float dx = c.hero_position.x - o.position.x;
                const float dy = c.hero_position.y - o.position.y;
                // A blow counts in actions 13 to 33, closer than 50 units, and while the push
                // along x is below 0.1. With dx = 20 and dy = -10 the push becomes -8, 4 away from
                // the hero, and the spin 40, -80.
                if (action >= 13 && action <= 33 && o.work.x < 0.1f &&
                    std::hypot(dx, dy) < 50.0f) {
                    o.work = {-0.4f * dx, -0.4f * dy, 0.0f};
                    o.start_angles.x = -4.0f * dy;
                    o.start_angles.y = -4.0f * dx;
                }
            }
            // For these kinds start_angles holds the spin per tick, not the load facing. Damping
            // comes before the move, so a push of -8 moves the object -4.8 first and about -12 in
            // total if no other blow lands. It runs without a hero too, letting earlier motion die
            // down.
            o.work *= 0.6f;
            o.start_angles *= 0.6f;
            o.position += o.work;
            o.angles += o.start_angles;
            break;
        }
        default:
            break;
    }
}

bool Objects::draw_map4(Object& o, const model::Model& m, BodyCtx& c) {
    // Kinds 3, 4, 19, 20 and 23 are drawn here and return true; for the others false leaves the
    // body to the plain draw.
    const bool streamed = o.kind == 3 || o.kind == 4 || o.kind == 19 || o.kind == 20;
    if (!streamed && o.kind != 23)
        return false;
    // The value is dropped; the call just moves the random state on by one draw.
    if (c.rng)
        draw(*c.rng);
    if (streamed) {
        // The glow pass changes a copy, so the ordinary pass after it still uses the caller's
        // settings. Kind 23 gets the ordinary pass alone.
        model::Draw glow = c.draw;
        glow.stream_mesh = (o.kind == 3 || o.kind == 4) ? 1 : 2;
        glow.texture = chrome_texture;
        glm::vec3 light{1.0f, 0.2f, 0.1f};
        m.render_body_lit(c.frame, c.posed, glow, light);
    }
    m.render_body_lit(c.frame, c.posed, c.draw, c.light);
    return true;
}

void Objects::effects_map4(Object& o, AfterCtx& c) {
    const float f = c.flicker;
    if (o.kind == 19 || o.kind == 20) {
        const std::uint32_t bitmap = o.kind == 19 ? 2071 : 1998;
        const glm::vec3 colour = o.kind == 19 ? glm::vec3(f, 0.2f * f, 0.0f)
                                              : glm::vec3(0.4f * f, 0.8f * f, f);
        // Bone 21 carries a glow five times the size of the other two. A bone without a point is
        // passed over and the rest still glow.
        for (const std::size_t bone : {15u, 19u, 21u})
            if (const auto at = bone_point(c, bone))
                sprite_pair(c.effects, bitmap, bone == 21 ? 1.5f : 0.3f, *at, colour,
                            spin(c.time));
    } else if (o.kind == 40) {
        sprite_pair(c.effects, 1998, 2.5f, o.position + glm::vec3(0.0f, 0.0f, 260.0f),
                    glm::vec3(f), spin(c.time));
    }
}

void Objects::tick_map7(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 22:
            phase_puff(o, c, 0);
            break;
        case 23:
            o.blend_mesh = 0;
            // Swings between 0.2 and 0.8; kinds 32 and 34 below swing twice as fast and over the
            // full 0 to 1.
            o.blend_light = 0.3f * std::sin(c.time.wave * 0.002f) + 0.5f;
            break;
        case 32:
        case 34:
            o.blend_mesh = 1;
            o.blend_light = 0.5f * std::sin(c.time.wave * 0.004f) + 0.5f;
            break;
        case 38:
            o.blend_mesh = 0;
            break;
        case 40:
            o.blend_mesh = 0;
            o.blend_light = 0.3f * std::sin(c.time.wave * 0.004f) + 0.5f;
            o.anim_speed = 0.05f;
            break;
        default:
            break;
    }
}

void Objects::tick_map8(Object& o, TickCtx& c) {
    const float s = std::sin(c.time.wave * 0.002f);
    switch (o.kind) {
        case 2:
            o.blend_mesh = 0;
            o.blend_u = scroll(c.time, 1000, 0.001f);
            break;
        case 4: {
            o.blend_mesh = 0;
            // The shared sine gives 0.3 to 1.0, and the same value drives both the mesh and the
            // light it casts, so they pulse together.
            const float d = 0.35f * s + 0.65f;
            o.blend_light = d;
            o.blend_v = scroll(c.time, 10000, 0.0001f);
            light(c, glm::vec3(d), 3, o);
            break;
        }
        case 7: {
            o.blend_mesh = 0;
            // The facing shifts the phase, so lamps turned differently pulse out of step. A facing
            // of 90 puts the wave 9000 ahead.
            const float d = 0.35f * std::sin((c.time.wave + 100.0f * o.angles.z) * 0.002f) + 0.65f;
            o.blend_light = d;
            light(c, {d, 0.6f * d, 0.2f * d}, 3, o);
            break;
        }
        case 12:
            o.blend_u = o.blend_v = scroll(c.time, 50000, 0.00005f);
            break;
        case 61:
        case 65:
        case 66: {
            o.blend_mesh = 1;
            o.blend_v = scroll(c.time, 1000, 0.001f);
            const float d = 0.35f * s + 0.65f;
            light(c, {d, 0.6f * d, 0.2f * d}, 2, o);
            break;
        }
        case 63:
        case 64:
            o.hidden_mesh = HIDDEN;
            break;
        case 72:
            o.blend_mesh = 0;
            o.blend_v = scroll(c.time, 10000, 0.0002f);
            break;
        case 11:
        case 13:
        case 73:
        case 75:
        case 79:
            o.blend_v = scroll(c.time, 10000, 0.0002f);
            break;
        case 82:
            o.blend_mesh = 0;
            o.extra_light = glm::vec3(1.0f);
            break;
        default:
            break;
    }
}

bool Objects::draw_map8(Object& o, const model::Model& m, BodyCtx& c) {
    if (o.kind != 81)
        return false;
    // Mesh 0 is drawn twice: first plain, then with the sheen and glow flags and the chrome
    // texture on a copy of the settings, which also needs the time. Returning true tells the
    // caller that the body is done.
    m.render_mesh_lit(c.frame, c.posed, 0, c.draw, c.light, std::nullopt);
    model::Draw sheen = c.draw;
    sheen.flags = model::DrawFlags::SHEEN | model::DrawFlags::GLOW;
    sheen.texture = chrome_texture;
    sheen.time = c.time;
    m.render_mesh_lit(c.frame, c.posed, 0, sheen, c.light, std::nullopt);
    return true;
}

void Objects::effects_map8(Object& o, AfterCtx& c) {
    const std::int64_t t = whole_ms(c.time);
    switch (o.kind) {
        case 0:
            if (const auto at = bone_point(c, 6)) {
                // One value from 0.4 to 1.0 sets both size and colour, so the glow grows from 2 to
                // 5 as it brightens.
                const float b = 0.3f * std::sin(c.time.wave * 0.002f) + 0.7f;
                c.effects.add_sprite(1983, 0, 5.0f * b, *at, {b / 1.7f, b, b}, 0.0f);
            }
            break;
        case 63:
        case 64:
            if (const auto at = bone_point(c, 2)) {
                // As with the lamps, the facing offsets the pulse. Kind 63 glows bluish and kind
                // 64 reddish.
                const float k = 0.3f * std::sin((c.time.wave + 5.0f * o.angles.z) * 0.002f) + 0.7f;
                const glm::vec3 colour =
                    o.kind == 63 ? glm::vec3(k / 1.7f, k, k) : glm::vec3(k, 0.32f * k, 0.32f * k);
                c.effects.add_sprite(2339, 0, 1.5f * k, *at, colour, 0.0f);
            }
            break;
        case 60:
            // The hidden mesh doubles as a marker that the burst is over: the first call gives 20
            // puffs and hides the body, and later calls give none while it stays hidden.
            if (o.hidden_mesh != HIDDEN)
                for (int i = 0; i < 20; ++i)
                    object_particle(c, o, 2027, 6, o.scale);
            o.hidden_mesh = HIDDEN;
            break;
        case 70:
            o.hidden_mesh = HIDDEN;
            if (draw(c.rng) % 5 == 0)
                object_particle(c, o, 2027, 7, o.scale);
            break;
        case 76:
            o.hidden_mesh = HIDDEN;
            // Puffs come on each call during the last part of every 5000 ms, from 4501 to 4999.
            if (t % 5000 >= 4501)
                object_particle(c, o, 2027, 4, o.scale);
            break;
        case 83: {
            o.hidden_mesh = HIDDEN;
            const std::int64_t now = t % 10000;
            // The facing in whole degrees times ten delays this vent within a 10000 ms cycle, so
            // vents can take turns. A facing of 90 gives 900 and opens it from 4401 to 4899.
            const auto d = static_cast<std::int64_t>(10.0f * std::trunc(o.angles.z));
            if (!(d + 3500 < now && now < d + 4000))
                break;
            object_particle(c, o, 2027, 8, o.scale);
            // The main puff comes on each call inside the window; the scattered one and the model
            // effect follow on about a third of them.
            if (draw(c.rng) % 3 != 0)
                break;
            const std::int32_t a = draw(c.rng), b = draw(c.rng);
            // The low seven bits less 64 scatter this half-size puff from -64 to 63 around the
            // object in x and y.
            c.effects.create_particle(c.rng, 2027,
                                      {o.position.x + static_cast<float>((a & 127) - 64),
                                       o.position.y + static_cast<float>((b & 127) - 64),
                                       o.position.z},
                                      o.angles, o.extra_light, 4, c.time, o.scale * 0.5f);
            const std::int32_t r = draw(c.rng);
            // One more random bit picks effect kind 218 or 219.
            object_effect(c.model_effects, c.rng, c.terrain, c.effects, o,
                          static_cast<std::uint16_t>(218 + (r & 1)));
            break;
        }
        default:
            break;
    }
}

}  // namespace vorn_3d::objects
