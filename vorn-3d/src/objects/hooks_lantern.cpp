// The object behaviour of maps 31, 33 (and 54, which shares it) and 34: the fortress town's
// bobbing buoys, warning lamps and drifting mist (31), the lanterns, fountains and smoking vents
// of the lantern land (33, 54), and the fortress under changing weather (34), whose objects in
// view run the weather clock.
#include "objects/hooks_common.hpp"

#include <array>
#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// One lantern point: the bone, the offset on it and the glow's size for kinds 30 and 71.
struct LanternPoint {
    std::size_t bone;
    glm::vec3 offset;
    float size_30;
    float size_71;
};

// Keep the first entry first: effects_map33 gives index 0 the stronger red for kind 71. The order
// of the rest has no effect on colour.
constexpr std::array<LanternPoint, 6> LANTERN_POINTS = {{
    {6, {0.0f, -3.0f, 1.0f}, 5.5f, 6.0f},
    {7, {0.0f, -3.0f, 0.0f}, 4.5f, 5.5f},
    {8, {0.0f, -3.0f, 0.0f}, 4.0f, 5.0f},
    {12, {-3.0f, -1.0f, 0.0f}, 4.5f, 5.5f},
    {13, {-3.0f, -3.0f, 0.0f}, 4.0f, 5.0f},
    {17, {0.0f, 2.0f, -8.0f}, 4.0f, 5.0f},
}};

// ((r & 3) + 3) × 0.1 of one fresh draw: 0.3..0.6.
float lamp_level(std::uint32_t& rng) {
    // A draw of 6 leaves 2 after the mask and gives 0.5.
    return static_cast<float>((draw(rng) & 3) + 3) * 0.1f;
}

// The whole body with every light channel scaled by `k`.
void dimmed(const model::Model& m, BodyCtx& c, float k) {
    // k may exceed 1, as in draw_map31, where it brightens the pass. lit_by works on a copy, so
    // the context's own light is untouched.
    whole(m, c, lit_by(c.draw, c.draw.light * k));
}

// The whole body, then mesh 0 again streaming its texture along u.
void streamed(const model::Model& m, BodyCtx& c, std::uint32_t flags, float blend_u,
              std::optional<glm::vec3> light) {
    // The body comes first so that the streaming mesh 0 is laid over it. Without a given light the
    // second pass keeps the light of the first.
    whole(m, c, c.draw);
    model::Draw d = flagged(c.draw, flags);
    d.stream_mesh = 0;
    d.blend_u = blend_u;
    if (light)
        d.light = *light;
    mesh(m, c, 0, d);
}

}  // namespace

void Objects::tick_map31(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 1:
        case 44:
        case 45:
            // The mask drops bit 0 and everything from 1024 up, so this holds for the first 10 ms
            // of each 1024: 2055 leaves 6 and passes, 2058 leaves 10 and fails. Without a model
            // effect pool held_effect does nothing, but the object is hidden all the same.
            if ((whole_ms(c.time) & 0x3FE) < 10)
                held_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 174,
                            o.kind == 1 ? 0 : o.kind == 44 ? 1 : 2, glm::vec3(1.0f),
                            -5.0f * o.scale);
            o.hidden_mesh = HIDDEN;
            break;
        case 3:
        case 53:
            // These are emitters: effects_map31 makes their particles without looking at
            // hidden_mesh.
            o.hidden_mesh = HIDDEN;
            break;
        case 27:
            // The sine is added to the height each tick rather than set, so the bob depends on the
            // tick rate. With ticks 40 ms apart the sum swings about 3 units either side of its
            // middle, and o.phase keeps the objects out of step.
            o.position.z += 0.3f * std::sin(c.time.wave * 0.0024f + o.phase);
            break;
        case 42: {
            const float d = lamp_level(c.rng);
            light(c, {0.9f * d, 0.2f * d, 0.1f * d}, 3, o);
            o.hidden_mesh = HIDDEN;
            break;
        }
        default:
            break;
    }
}

bool Objects::draw_map31(Object& o, const model::Model& m, BodyCtx& c) {
    switch (o.kind) {
        case 10:
            whole(m, c, lit_by(c.draw, {0.56f, 0.8f, 0.81f}));
            return true;
        case 27:
        case 54:
            // The factor runs from 0.4 to 1.4. For kind 27 it uses the same phase as the bob in
            // tick_map31, at half its rate.
            dimmed(m, c, 0.5f * std::sin(c.time.wave * 0.0012f + o.phase) + 0.9f);
            return true;
        case 52:
            dimmed(m, c, 0.5f * std::sin(c.time.wave * 0.0009f + o.phase) + 0.9f);
            return true;
        default:
            return false;
    }
}

void Objects::effects_map31(Object& o, AfterCtx& c) {
    // Each tick taken rolls its own 1 in 3 chance, but the particles all carry the frame's time
    // because the ticks are not backdated.
    const auto chance = [&](std::uint32_t bitmap, std::uint32_t sub) {
        per_tick(c.ticks, c.time, false, [&](float t) {
            if (draw(c.rng) % 3 == 0)
                object_particle(c.effects, c.rng, o, bitmap, sub, glm::vec3(1.0f), t);
        });
    };
    switch (o.kind) {
        case 3:
            chance(2303, 3);
            break;
        case 53:
            chance(2027, 22);
            break;
        case 49: {
            const auto at = bone_point(c, 3, {0.0f, -10.0f, 0.0f});
            if (!at)
                break;
            const glm::vec3 red{1.0f, 0.0f, 0.0f};
            // The size runs from 0.66 to 1.5: the sine part spans 0.3 to 1, times 1.2, plus 0.3.
            // The second sprite stays at 0.5, so a steady core remains at the low point.
            const float pulse = (0.35f * std::sin(c.time.wave * 0.002f) + 0.65f) * 1.2f + 0.3f;
            c.effects.add_sprite(1957, 0, pulse, *at, red, 0.0f);
            c.effects.add_sprite(1957, 0, 0.5f, *at, red, 0.0f);
            // This draw is made once per call, not per tick, so the sprite takes a new random turn
            // each time and the generator advances with the frames.
            const std::int32_t r = draw(c.rng);
            c.effects.add_sprite(2038, 0, 1.2f, *at, glm::vec3(0.3f), static_cast<float>(r % 360));
            break;
        }
        default:
            break;
    }
}

void Objects::tick_map33(Object& o, TickCtx& c) {
    // The same 0 to 0.04 is added to every channel, so a lamp flickers slightly around its base
    // colour.
    const auto glow = [&](glm::vec3 base) {
        const float k = static_cast<float>(draw(c.rng) % 5) * 0.01f;
        light(c, base + glm::vec3(k), 2, o);
    };
    switch (o.kind) {
        case 25:
        case 28:
            // This offset builds up by tick and is not wrapped here, unlike the time-based scroll
            // in draw_map33.
            o.blend_v -= 0.015f;
            break;
        case 30:
            glow({0.4f, 0.6f, 0.4f});
            break;
        case 71:
            glow({0.9f, 0.2f, 0.2f});
            break;
        case 41:
            o.alpha = 0.5f;
            break;
        case 64:
            o.anim_speed = 0.05f;
            break;
        case 56:
        case 57:
        case 58:
        case 59:
        case 62:
        case 63:
        case 67:
        case 70:
            // For kinds 59, 62 and 63 this also ends their bursts, since bound_burst stops once
            // the object is hidden. The other emitters in this list keep going in effects_map33.
            o.hidden_mesh = HIDDEN;
            break;
        default:
            break;
    }
}

bool Objects::draw_map33(Object& o, const model::Model& m, BodyCtx& c) {
    using namespace model::DrawFlags;
    switch (o.kind) {
        case 65:
        case 66:
            // The offset runs from 0 down to just above -5 over 100 seconds, 30000 ms giving -1.5,
            // and wraps after whole repeats so the texture does not jump.
            streamed(m, c, TEXTURED, scroll(c.time, 100000, 0.00005f), std::nullopt);
            return true;
        case 41:
            streamed(m, c, TEXTURED | GLOW, scroll(c.time, 100000, 0.00001f), glm::vec3(0.52f));
            return true;
        default:
            return false;
    }
}

void Objects::effects_map33(Object& o, AfterCtx& c) {
    const auto each_tick = [&](bool backdated, auto step) {
        per_tick(c.ticks, c.time, backdated, step);
    };
    const glm::vec3 white(1.0f);
    switch (o.kind) {
        case 30:
        case 71: {
            const bool red = o.kind == 71;
            // Each point gets a large coloured glow and a fainter one of size 3 at the same place.
            // For kind 71 the first point has size 6 at red 0.5, the others at most 5.5 at 0.25.
            for (std::size_t e = 0; e < LANTERN_POINTS.size(); ++e) {
                const LanternPoint& p = LANTERN_POINTS[e];
                const auto at = bone_point(c, p.bone, p.offset);
                // A missing bone skips just its own point, and e still matches the table for those
                // that follow.
                if (!at)
                    continue;
                const glm::vec3 big = !red ? glm::vec3(0.1f, 0.1f, 0.3f)
                                      : e == 0 ? glm::vec3(0.5f, 0.0f, 0.0f)
                                               : glm::vec3(0.25f, 0.0f, 0.0f);
                const glm::vec3 small = red ? glm::vec3(0.15f, 0.0f, 0.0f) : glm::vec3(0.15f);
                c.effects.add_sprite(1983, 0, red ? p.size_71 : p.size_30, *at, big, 0.0f);
                c.effects.add_sprite(1983, 0, 3.0f, *at, small, 0.0f);
            }
            break;
        }
        case 56:
            each_tick(false, [&](float t) {
                if (draw(c.rng) % 2 == 0)
                    object_particle(c.effects, c.rng, o, 2301, 2, white, t);
            });
            break;
        case 57:
            each_tick(false,
                      [&](float t) { object_particle(c.effects, c.rng, o, 2303, 4, white, t); });
            break;
        case 58:
            each_tick(false, [&](float t) {
                if (draw(c.rng) % 3 == 0)
                    object_particle(c.effects, c.rng, o, 2302, 2, white, t);
            });
            break;
        case 59:
            // The burst repeats on each call until a tick hides the object, so running effects
            // before the first tick is what lets the particles appear at all.
            bound_burst(c, o, 20, 1, {0.01f, 0.03f, 0.05f});
            break;
        case 62:
            bound_burst(c, o, 20, 1, glm::vec3(0.05f));
            break;
        case 63:
            bound_burst(c, o, 20, 1, {0.05f, 0.02f, 0.02f});
            break;
        case 60:
            // Backdating matters because the window is only 10 ms wide. A frame at 2090 with three
            // ticks tests 2010, 2050 and 2090, and 2050 passes, while the frame's time alone would
            // miss it.
            each_tick(true, [&](float t) {
                if ((whole_ms(t) & 0x3FE) < 10)
                    held_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 174, 3, white,
                                -5.0f * o.scale);
            });
            // tick_map33 does not hide this kind, so it is done here, after the effects.
            o.hidden_mesh = HIDDEN;
            break;
        case 67:
            o.extra_light = glm::vec3(0.3f);
            each_tick(false, [&](float t) {
                object_particle(c.effects, c.rng, o, 2007, 7, o.extra_light, t);
            });
            break;
        case 70:
            each_tick(true, [&](float t) {
                // The draw comes before the tests so that each tick spends it whatever the pool or
                // the clock says.
                const std::int32_t r = draw(c.rng);
                if (c.model_effects && r % 5 == 1 && (whole_ms(t) & 0x3FE) < 30)
                    held_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 179, 0,
                                glm::vec3(0.1f), std::nullopt);
            });
            break;
        case 75:
            if (const auto at = bone_point(c, 4))
                c.effects.add_sprite(2056, 0, 3.0f, *at, white, c.time / 10.0f);
            break;
        default:
            break;
    }
}

void Objects::tick_map34(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 41:
            light(c, {0.2f, 0.7f, 0.5f}, 2, o);
            break;
        case 57:
        case 71: {
            const float d = lamp_level(c.rng);
            // One level scales the three channels, so 0.5 gives 0.5, 0.3 and 0.1 and the colour
            // stays warm at any brightness.
            light(c, {d, 0.6f * d, 0.2f * d}, 3, o);
            break;
        }
        case 81:
            o.alpha = 0.2f;
            break;
        case 82:
        case 83:
        case 84:
            // Kind 84 still gives smoke while hidden, from effects_map34.
            o.hidden_mesh = HIDDEN;
            break;
        default:
            break;
    }
}

// Returns true for the kinds it takes over, some of which emit particles here and draw no body.
// Being called is itself an effect, because the smoke step is set before the kind is looked at.
bool Objects::draw_map34(Object& o, const model::Model& m, BodyCtx& c) {
    // Whatever the kind, a map-34 object drawn this frame brings the smoke over the screen.
    smoke_step = 1;
    const glm::vec3 white(1.0f);
    // The emitters below need the generator and the pools; the later pass has neither.
    const bool can_emit = c.rng && c.effects;
    const auto each_tick = [&](auto step) {
        if (can_emit)
            per_tick(c.ticks, c.time, false, step);
    };
    const auto particle = [&](std::uint32_t bitmap, std::uint32_t sub, glm::vec3 colour,
                              float t) {
        // This and chance dereference the pointers unchecked, so call them only from a step passed
        // to each_tick, which does not run without both.
        object_particle(*c.effects, *c.rng, o, bitmap, sub, colour, t);
    };
    const auto chance = [&](std::int32_t n) { return draw(*c.rng) % n == 0; };
    switch (o.kind) {
        case 36:
            whole(m, c, lit_by(c.draw, glm::vec3(0.4f)));
            return true;
        case 56:
            whole(m, c, c.draw);
            if (smoke_switch == 0)
                each_tick([&](float) {
                    // Both draws are made before the test, so a tick spends two even when nothing
                    // is made. r2 decides and r1 sets the grey level, 12500 giving 0.25.
                    const std::int32_t r1 = draw(*c.rng), r2 = draw(*c.rng);
                    if (r2 % 3 != 0 || !c.model_effects)
                        return;
                    model_effects::Made made;
                    made.position = o.position;
                    made.angles = o.angles;
                    made.light = glm::vec3(static_cast<float>(r1 % 10000) * 0.0001f);
                    made.sub_kind = 3;
                    made.kind = 2070;
                    c.model_effects->create(*c.rng, &c.terrain, c.effects, made);
                });
            return true;
        case 57:
            each_tick([&](float t) {
                // One roll decides for both particles, so they appear together or not at all.
                if (!chance(3))
                    return;
                particle(2297, 5, white, t);
                particle(2027, 21, white, t);
            });
            return true;
        case 71:
            each_tick([&](float t) {
                if (chance(3))
                    particle(2297, 5, white, t);
            });
            return true;
        case 72:
            each_tick([&](float t) {
                if (!chance(10))
                    return;
                const float e = lamp_level(*c.rng);
                c.effects->create_particle(*c.rng, 2027, o.position + glm::vec3(0.0f, 0.0f, 50.0f),
                                           o.angles, {e, 0.6f * e, 0.2f * e}, 33, t, o.scale);
            });
            return true;
        case 73:
        case 81:
            // Nothing is drawn or emitted for these kinds in this method.
            return true;
        case 74:
            each_tick([&](float t) {
                // The unused draw stands in for the roll of the other branch, so the generator
                // takes at least one step per tick in either state.
                if (smoke_switch == 0)
                    draw(*c.rng);
                else if (chance(3))
                    particle(2027, 21, white, t);
            });
            return true;
        case 77:
        case 78:
            each_tick([&](float t) {
                if (chance(6))
                    particle(2075, 9,
                             o.kind == 77 ? glm::vec3(0.02f, 0.03f, 0.02f)
                                          : glm::vec3(0.03f, 0.06f, 0.05f),
                             t);
            });
            return true;
        default:
            return false;
    }
}

void Objects::effects_map34(Object& o, AfterCtx& c) {
    // Each object passed here advances the one shared count, so the weather changes sooner the
    // more objects are handled: 100 objects at one tick a frame pass 70000 in 701 frames. The new
    // kind is one of three and may equal the old.
    for (std::uint32_t i = 0; i < c.ticks; ++i) {
        smoke_state.count += 1;
        if (smoke_state.count > 70000) {
            c.effects.set_weather_kind(draw(c.rng) % 3);
            smoke_state.count = 0;
        }
    }
    if (o.kind == 84) {
        per_tick(c.ticks, c.time, false, [&](float t) {
            if (smoke_switch == 0)
                draw(c.rng);
            else if (draw(c.rng) % 3 == 0)
                object_particle(c.effects, c.rng, o, 2027, 21, glm::vec3(1.0f), t);
        });
    } else if (o.kind == 41) {
        for (std::uint32_t i = 0; i < c.ticks; ++i) {
            // The angle is shared too, so several objects of kind 41 turn it faster than one
            // degree a tick.
            smoke_state.angle += 1.0f;
            if (smoke_state.angle >= 360.0f)
                smoke_state.angle = 0.0f;
        }
        // The height rises to 20 and then falls, cycle 10 and cycle 30 both giving 10, with no
        // jump at the top. It is added to a base of 350 above the object.
        const float h = draw_cycle <= 20 ? static_cast<float>(draw_cycle)
                                         : 40.0f - static_cast<float>(draw_cycle);
        const glm::vec3 at = o.position + glm::vec3(0.0f, 0.0f, 350.0f + h);
        c.effects.add_sprite(2056, 0, 1.3f, at, glm::vec3(1.0f), 0.0f);
        // The second sprite sits exactly on the first and turns over it, so the still one shows
        // through as a fixed shape.
        c.effects.add_sprite(2056, 0, 1.3f, at, glm::vec3(1.0f), smoke_state.angle);
    }
}

}  // namespace vorn_3d::objects
