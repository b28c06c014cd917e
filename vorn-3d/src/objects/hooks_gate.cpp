// The object behaviour of maps 11 to 17 and 30: the gate event that swings, bounces and removes
// the gate while freeing its cells, the shadows, flares and sparks of the spire maps, and the
// castle of map 30 whose open and closed states light, smoke and draw differently.
#include "objects/hooks_common.hpp"

#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// The cells the gate stands on: freed for walking, drawing and picking when it is gone.
constexpr std::uint32_t GATE_X0 = 13, GATE_X1 = 15, GATE_Y0 = 70, GATE_Y1 = 75;

// A particle at the object in white at scale 1 unless given.
void white_particle(AfterCtx& c, const Object& o, std::uint32_t bitmap, std::uint32_t sub,
                    glm::vec3 colour = glm::vec3(1.0f), float scale = 1.0f) {
    // Unlike object_particle, this does not follow the object's scale, so a caller that wants that
    // must pass o.scale itself, as effects_map30 does for some kinds.
    c.effects.create_particle(c.rng, bitmap, o.position, o.angles, colour, sub, c.time, scale);
}

// One mesh drawn alone with `draw` and its light `light`, starting from the colour and state a
// body draw starts with.
void one_mesh(const model::Model& m, BodyCtx& c, std::size_t mesh, const model::Draw& draw,
              std::int32_t blend, glm::vec3 light) {
    // Kind 12 of map 30 asks for meshes 0 and 1 without counting them first, so a model with fewer
    // simply draws less.
    if (mesh >= m.bmd.meshes.size())
        return;
    model::Carry carry;
    // Alpha enters the starting colour only for an unlit draw below 0.99: at alpha 0.5 an unlit
    // draw starts with 0.5 and a lit one with 1.
    carry.colour = glm::vec4(light, (!draw.lit && draw.alpha < 0.99f) ? draw.alpha : 1.0f);
    m.mesh_vertices(c.frame, c.posed, mesh, draw, blend, light, carry);
}

model::Draw with_light(model::Draw d, glm::vec3 light) {
    d.light = light;
    return d;
}

}  // namespace

// Handles one object per call from state the objects share: the event's map and kind, its
// countdown and the swing speed. The countdown is not lowered here, so that has to happen between
// ticks.
void Objects::gate_event(Object& o, TickCtx& c) {
    const std::int32_t n = event_countdown;
    // A negative field means no event is running. The check also keeps the cast of event_kind to
    // unsigned below from wrapping.
    if (event_map < 0 || event_kind < 0 || n < 0 || event_map != map)
        return;
    const bool shows_at_end = o.kind == 9 || o.kind == 10;
    // Objects other than the swinging gate stop here, and at countdown 0 kinds 9 and 10 are shown
    // in state 4. An event whose own kind is 9 or 10 swings nothing and leaves the event fields as
    // they are.
    if (static_cast<std::uint32_t>(event_kind) != o.kind || event_kind == 9 || event_kind == 10) {
        if (n == 0 && shows_at_end) {
            o.hidden_mesh = -1;
            o.state = 4;
        }
        return;
    }
    if (n == 20) {
        o.angles.x = 35.0f;
        o.hidden_mesh = -1;
        c.effects.sound_queue.push_back(137);
    }
    // The angle moves before the speed grows, so from a speed of 2 the gate turns by 2, 3.5 and 5
    // on successive calls. Past 90 it is thrown back by the countdown, 92 at n = 8 becoming 84, so
    // bounces shrink as n falls.
    o.angles.x += event_speed;
    event_speed += 1.5f;
    if (o.angles.x >= 90.0f) {
        o.angles.x -= static_cast<float>(n);
        event_speed = 2.0f;
        if (o.angles.x == 80.0f)
            for (int i = 0; i < 10; ++i) {
                const std::int32_t g1 = draw(c.rng), g2 = draw(c.rng);
                c.effects.create_particle(c.rng, 2028,
                                          {o.position.x + static_cast<float>(g1 % 300 - 150),
                                           o.position.y - static_cast<float>(g2 % 20 + 600),
                                           o.position.z},
                                          o.angles, o.extra_light, 0, c.time, 1.0f);
            }
    }
    // This follows the swing so that 90 is the final angle whatever the last bounce gave. Clearing
    // the fields makes later calls return at the first check until a new event is set.
    if (n == 0) {
        o.hidden_mesh = HIDDEN;
        o.angles.x = 90.0f;
        event_map = event_kind = event_countdown = -1;
        event_speed = -1.0f;
        // The grid is indexed as y * 256 + x, cell (13, 70) being 17933, so a smaller one is left
        // alone. Both bounds are inclusive, giving 3 by 6 cells, and only the terrain's HIDDEN bit
        // is cleared, not the -2 used for hidden_mesh.
        if (c.terrain && c.terrain->attributes.size() >= 256 * 256)
            for (std::uint32_t y = GATE_Y0; y <= GATE_Y1; ++y)
                for (std::uint32_t x = GATE_X0; x <= GATE_X1; ++x)
                    c.terrain->attributes[y * 256 + x] &=
                        static_cast<std::uint16_t>(~terrain::HIDDEN);
    }
}

bool Objects::draw_map11(Object& o, const model::Model& m, BodyCtx& c) {
    if (o.kind != 28 && o.kind != 29)
        return false;
    m.render_body_lit(c.frame, c.posed, c.draw, c.light);
    // The shadow lies at the terrain's height under the object, not at the object's own z.
    m.render_body_shadow(c.frame, c.posed, o.blend_mesh, 2,
                         {o.position.x, o.position.y, c.terrain.height(o.position.x, o.position.y)},
                         map);
    return true;
}

void Objects::effects_map11(Object& o, AfterCtx& c) {
    if (o.kind == 11) {
        if (!c.bones || c.bones->bones.size() < 2)
            return;
        // The object's angle shifts the pulse, so differently turned objects glow out of step: 90
        // degrees puts one 1.8 radians ahead.
        const float k = 0.5f * std::sin((c.time.wave + 20.0f * o.angles.z) * 0.001f) + 0.5f;
        for (const std::size_t bone : {1u, 2u, 4u, 6u, 9u, 10u, 11u}) {
            const auto at = bone_point(c, bone, {0.0f, 0.0f, 2.0f});
            // The bone numbers ascend, so once one is missing the rest are missing too.
            if (!at)
                break;
            c.effects.add_sprite(1957, 0, 0.5f, *at, {k, k / 2.0f, 0.0f}, 0.0f);
        }
    } else if (o.kind == 13) {
        // Bone 3 is read directly below, without bone_point's check, so four bones must exist.
        if (!c.bones || c.bones->bones.size() < 4)
            return;
        const float s = std::sin(c.time.wave * 0.001f);
        c.effects.add_sprite(2056, 0, 0.3f * s + 1.2f, c.bones->point(3, glm::vec3(0.0f)),
                             glm::vec3(0.3f * s + 0.7f), 0.0f);
    } else if (o.kind == 37) {
        for (std::uint32_t i = 0; i < c.ticks; ++i) {
            if ((draw(c.rng) & 1) == 0) {
                // Both rolls advance the same phase, but this one looks two ahead: it emits at
                // phase 2 (k = 4) or 6, the second roll at phase 0 or 4. The test uses the phase
                // from before the increment.
                const auto k = static_cast<std::int64_t>(std::trunc(o.phase + 2.0f));
                o.phase += 1.0f;
                if ((k & 3) == 0) {
                    white_particle(c, o, 2229, 0);
                    white_particle(c, o, 2228, 0);
                }
            }
            if ((draw(c.rng) & 1) == 0) {
                const auto k = static_cast<std::int64_t>(std::trunc(o.phase));
                o.phase += 1.0f;
                if ((k & 3) == 0) {
                    white_particle(c, o, 2075, 6);
                    white_particle(c, o, 2228, 1);
                    white_particle(c, o, 2056, 4, {1.0f, 0.8f, 0.8f}, 0.19f);
                }
            }
        }
    }
}

void Objects::tick_map30(Object& o, TickCtx& c) {
    // One draw scales all three channels, so the flicker from 0.3 to 0.6 changes brightness and
    // keeps the hue. The draw is spent even without a terrain.
    const auto light_step = [&] {
        const float k = static_cast<float>((draw(c.rng) & 3) + 3) * 0.1f;
        light(c, {k, 0.6f * k, 0.2f * k}, 3, o);
        o.hidden_mesh = HIDDEN;
    };
    switch (o.kind) {
        case 42:
        case 52:
        case 54:
        case 66:
            // Hiding does not silence kinds 52 and 54: effects_map30 goes by kind and castle state
            // and never reads hidden_mesh.
            o.hidden_mesh = HIDDEN;
            break;
        case 4:
            o.hidden_mesh = -1;
            o.blend_u = c.time * 0.0001f;
            break;
        case 53:
            // Kinds 53 and 0 are opposites: 53 lights the ground while the castle is open, 0 while
            // it is closed, and both stay hidden either way.
            if (castle_open)
                light_step();
            else
                o.hidden_mesh = HIDDEN;
            break;
        case 0:
            if (castle_open)
                o.hidden_mesh = HIDDEN;
            else
                light_step();
            break;
        case MAP30_EXTRA_KIND:
            o.hidden_mesh = castle_open ? HIDDEN : -1;
            break;
        default:
            break;
    }
}

bool Objects::draw_map30(Object& o, const model::Model& m, BodyCtx& c) {
    const std::int64_t t = whole_ms(c.time);
    switch (o.kind) {
        case 12: {
            const glm::vec3 white(1.0f);
            const model::Draw plain = with_light(c.draw, white);
            one_mesh(m, c, 0, plain, plain.blend_mesh, white);
            model::Draw flag = plain;
            // Mesh 1 keeps its own texture until a flag texture is set, which is why the two
            // meshes are drawn separately.
            if (flag_texture)
                flag.texture = flag_texture;
            one_mesh(m, c, 1, flag, flag.blend_mesh, white);
            return true;
        }
        case 17: {
            model::Draw d = c.draw;
            d.stream_mesh = 0;
            // The offset runs from 0 to just under 2 in ten seconds, 12500 ms giving 0.5, and
            // restarts after a whole number of repeats.
            d.blend_v = static_cast<float>(t % 10000) * 0.0002f;
            glm::vec3 light(0.45f);
            d.light = light;
            m.render_body_lit(c.frame, c.posed, d, light);
            return true;
        }
        case 19: {
            model::Draw s1 = c.draw, s2 = c.draw;
            s1.flags = model::DrawFlags::GLOW | model::DrawFlags::SHEEN;
            s2.flags = model::DrawFlags::GLOW | model::DrawFlags::SHEEN_STILL;
            s1.texture = s2.texture = chrome_texture;
            s1.blend_mesh = s2.blend_mesh = 0;
            s1.light = glm::vec3(0.3f);
            s2.light = {0.2f, 0.2f, 0.5f};
            s1.time = s2.time = c.time;
            // Closed, the whole body is drawn and then overlaid by two chrome passes. Open, only
            // mesh 3 gets the three passes, and a model with fewer than four meshes draws nothing
            // yet still returns true.
            if (!castle_open) {
                m.render_body_lit(c.frame, c.posed, c.draw, c.light);
                glm::vec3 l1 = s1.light, l2 = s2.light;
                m.render_body_lit(c.frame, c.posed, s1, l1);
                m.render_body_lit(c.frame, c.posed, s2, l2);
            } else if (m.bmd.meshes.size() >= 4) {
                one_mesh(m, c, 3, c.draw, c.draw.blend_mesh, c.light);
                one_mesh(m, c, 3, s1, 0, s1.light);
                one_mesh(m, c, 3, s2, 0, s2.light);
            }
            return true;
        }
        case 50:
        case 83:
        case 84:
        case 85:
            m.render_body_lit(c.frame, c.posed, c.draw, c.light);
            if (!castle_open)
                m.render_body_shadow(c.frame, c.posed, o.blend_mesh, o.hidden_mesh, o.position,
                                     30);
            return true;
        case 51: {
            model::Draw d = c.draw;
            d.flags = model::DrawFlags::GLOW | model::DrawFlags::TEXTURED;
            d.stream_mesh = 0;
            // scroll keeps the minus sign, so 2500 ms gives -0.5, opposite in sign to kind 17's
            // offset.
            d.blend_u = scroll(c.time, 10000, 0.0002f);
            m.render_body_lit(c.frame, c.posed, d, c.light);
            return true;
        }
        case 66: {
            model::Draw d = c.draw;
            d.flags = model::DrawFlags::GLOW | model::DrawFlags::SHEEN;
            d.texture = chrome_texture;
            d.blend_light = 0.2f * std::sin(c.time.wave * 0.001f) + 0.3f;
            glm::vec3 light{0.1f, 0.4f, 0.6f};
            d.light = light;
            d.time = c.time;
            m.render_body_lit(c.frame, c.posed, d, light);
            return true;
        }
        default:
            return false;
    }
}

void Objects::effects_map30(Object& o, AfterCtx& c) {
    if (o.kind == 41)
        o.blend_light = 0.3f * std::sin(c.time.wave * 0.002f) + 0.7f;
    for (std::uint32_t i = 0; i < c.ticks; ++i) {
        // This is the same condition under which tick_map30 lights the ground, so light and smoke
        // come from the same objects.
        if ((o.kind == 0 && !castle_open) || (o.kind == 53 && castle_open)) {
            if (draw(c.rng) % 3 == 0)
                white_particle(c, o, 2297, 0, glm::vec3(1.0f), o.scale);
        } else if (o.kind == 52 && !castle_open) {
            white_particle(c, o, 2305, 6, glm::vec3(1.0f), o.scale);
        } else if (o.kind == 54 && !castle_open) {
            white_particle(c, o, 2303 + static_cast<std::uint32_t>(draw(c.rng) & 1), 0);
        }
    }
}

}  // namespace vorn_3d::objects
