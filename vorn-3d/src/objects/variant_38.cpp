// Map 38, the second variant map: machinery that hums and pulses, surfaces that stream light,
// chrome sheens drawn late, and invisible emitters of smoke, sparks, lightning and one model
// effect.
#include "objects/hooks_common.hpp"
#include "objects/variant.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// ((−t) mod 2000) × 0.0005: 0 down towards −1 over two seconds.
float backwards(float time) {
    // The two numbers belong together: 2000 ms × 0.0005 is 1, so one period moves the offset by a
    // full texture length and a repeating texture shows no seam when it wraps.
    return scroll(time, 2000, 0.0005f);
}

// The whole body of a pass with a streaming mesh scrolled backwards.
void streaming_body(const model::Model& m, BodyCtx& c, const model::Draw& base,
                    std::int32_t stream, std::int32_t hidden) {
    // Working on a copy leaves `base` as it was for the passes that follow, such as the two extra
    // ones of kind 12. `hidden` replaces whatever `base` hides, so a caller with nothing of its
    // own to hide passes `base.hidden_mesh` back in.
    model::Draw d = base;
    d.hidden_mesh = hidden;
    d.stream_mesh = stream;
    d.blend_v = backwards(c.time);
    whole(m, c, d);
}

// The whole body without mesh `k`, then mesh `k` alone with `flags`.
void body_then_mesh(const model::Model& m, BodyCtx& c, const model::Draw& base, std::int32_t k,
                    std::uint32_t flags,
                    const std::optional<std::pair<gfx::TexId, bool>>& texture = std::nullopt) {
    // Hiding `k` here keeps it from being drawn twice, once plainly and once with `flags`. `k`
    // must not be negative: it serves as a signed mesh number here and is cast to an unsigned
    // index below.
    model::Draw body = base;
    body.hidden_mesh = k;
    whole(m, c, body);
    // Starts again from `base` and not from `body`, whose `hidden_mesh` is `k` itself. Without a
    // `texture` the pass keeps the one `base` carries.
    model::Draw d = flagged(base, flags);
    if (texture)
        d.texture = texture;
    mesh(m, c, static_cast<std::size_t>(k), d);
}

}  // namespace

void Objects::tick_map38(Object& o, TickCtx& c) {
    // Sounds are optional: with no list to push to, the request is dropped. Nothing is merged
    // here, so several objects asking for one id leave it in the list several times.
    const auto request = [&](std::uint16_t id) {
        if (c.variant_sounds)
            c.variant_sounds->push_back(id);
    };
    // Requested whatever the kind, before the kind adds a sound of its own; an object of kind 9
    // thus asks for both 661 and 658.
    request(661);
    if (o.kind == 9)
        request(658);
    else if (o.kind == 31 || (o.kind >= 35 && o.kind <= 37))
        request(659);

    switch (o.kind) {
        case 10:
            o.anim_speed = 0.04f;
            // The sine plus one runs from 0 to 2, and the clamp cuts that to 0.1..0.9, so the
            // light rests at both ends instead of swinging smoothly. At wave 0 the sum is 1.0 and
            // the light 0.9.
            o.blend_light = std::clamp(std::sin(c.time.wave * 0.0015f) + 1.0f, 0.1f, 0.9f);
            break;
        case 38:
            o.blend_light = std::sin(c.time.wave * 0.001f) + 1.0f;
            break;
        case 42:
            // One offset for both axes moves the texture diagonally. 10000 × 0.0002 is 2, a whole
            // number of texture lengths, so a repeating texture wraps without a jump.
            o.blend_u = o.blend_v = scroll(c.time, 10000, 0.0002f);
            break;
        case 44:
            o.anim_speed = 0.02f;
            break;
        default:
            // The emitters: their bodies stay hidden while `effects_map38` makes particles, joints
            // or a model effect for these same kinds. A new emitter kind needs an entry in both
            // places.
            if ((o.kind >= 45 && o.kind <= 56) || o.kind == 65)
                o.hidden_mesh = HIDDEN;
            break;
    }
}

// The result tells the caller whether the body is done: true once the kind's passes are drawn,
// false when nothing was drawn here.
bool Objects::draw_map38(Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base) {
    using namespace model::DrawFlags;
    switch (o.kind) {
        case 1:
        case 2:
            pulsing_mesh1(m, c, base);
            return true;
        case 12: {
            // Mesh 0 is left out of the body because it gets two passes of its own: a scrolled
            // textured one, then a darkening chrome sheen over it.
            streaming_body(m, c, base, 1, 0);
            model::Draw glow = flagged(base, TEXTURED);
            glow.blend_mesh = 0;
            // Runs forwards, against the stream of mesh 1: 500 ms gives 0.25 and 1999 ms gives
            // 0.9995. The time is made whole first because the remainder is taken on integers.
            glow.blend_u = glow.blend_v =
                static_cast<float>(whole_ms(c.time) % 2000) * 0.0005f;
            mesh(m, c, 0, glow);
            model::Draw sheen = flagged(base, SHEEN | DARKEN);
            sheen.texture = variant->chrome;
            mesh(m, c, 0, sheen);
            return true;
        }
        case 13:
        case 14:
            streaming_body(m, c, base, 1, base.hidden_mesh);
            return true;
        case 15:
        case 16:
            streaming_body(m, c, base, 3, base.hidden_mesh);
            return true;
        case 27:
            // Mesh 2 is hidden in the streaming pass and then added glowing, after the surfaces it
            // blends with.
            streaming_body(m, c, base, 4, 2);
            mesh(m, c, 2, flagged(base, TEXTURED | GLOW));
            return true;
        default:
            return false;
    }
}

void Objects::draw_later_map38(Object& o, const model::Model& m, BodyCtx& c,
                               const model::Draw& base, const std::optional<BoneCtx>& bones,
                               effects::Effects& effects) {
    using namespace model::DrawFlags;
    switch (o.kind) {
        case 8: {
            // Nothing is hidden here, unlike kind 10: mesh 1 is drawn with the body and then a
            // second time, so the chrome lies over its own texture.
            whole(m, c, base);
            model::Draw d = flagged(base, SHEEN | GLOW);
            d.texture = variant->chrome;
            mesh(m, c, 1, d);
            break;
        }
        case 10:
            body_then_mesh(m, c, base, 2, SHEEN | GLOW, variant->chrome);
            break;
        case 31:
            body_then_mesh(m, c, base, 0, TEXTURED | GLOW);
            break;
        case 33:
        case 59:
        case 80:
            // These kinds need no special pass, just the later place in the drawing order.
            whole(m, c, base);
            break;
        case 35:
        case 36:
            body_then_mesh(m, c, base, 1, TEXTURED | GLOW);
            break;
        case 76: {
            // Mesh 0 alone, twice, both times at a light of 0.4. Both passes derive from `dim` so
            // that they stay equally dark.
            const model::Draw dim = lit_by(base, glm::vec3(0.4f));
            mesh(m, c, 0, flagged(dim, TEXTURED | GLOW));
            model::Draw d = flagged(dim, DARKEN | SHEEN_DRIFT);
            d.texture = variant->chrome;
            mesh(m, c, 0, d);
            // The glow sprites sit at bones, so they are skipped when the caller has no bone data.
            if (bones)
                variant_glow_pass(*bones, effects);
            break;
        }
        default:
            break;
    }
}

void Objects::effects_map38(Object& o, AfterCtx& c) {
    const glm::vec3 white(1.0f);
    // Per tick, backdated, with a chance of 1 in n: `make(time)`.
    const auto chance = [&](std::int32_t n, auto make) { chance_per_tick(c, n, true, make); };
    const auto particle = [&](std::uint32_t bitmap, std::uint32_t sub, glm::vec3 colour,
                              float t) {
        object_particle(c.effects, c.rng, o, bitmap, sub, colour, t);
    };
    const auto lightning = [&](std::int32_t n, std::uint32_t sub) {
        per_tick(c.ticks, c.time, false, [&](float) {
            // The first draw decides the hit, one tick in `n`; a second is taken for the scale on
            // a hit alone. Adding or reordering draws shifts every later result of the shared
            // generator.
            if (draw(c.rng) % n != 0)
                return;
            const std::int32_t l = draw(c.rng);
            c.effects.create_joint(c.rng, 2062, o.position, o.position, o.angles, sub,
                                   effects::joints::Owner::none(),
                                   static_cast<float>(l % 10 + 30));
        });
    };
    switch (o.kind) {
        case 4:
            if (const auto p = bone_point(c, 1, {-1.0f, 0.0f, 0.0f})) {
                // `e` swings between 0.5 and 1.5 and drives colour and size together, so the lamp
                // grows as it brightens; the sprite scale goes from about 0.16 to 0.47.
                const float e = 0.5f * (std::sin(c.time.wave * 0.002f) + 2.0f);
                const glm::vec3 colour{0.3f * e, 0.5f * e, e};
                // 2378 is listed twice on purpose of the loop: each entry adds a sprite at the
                // same point, so that one is laid down double.
                for (const std::uint32_t bitmap : {1957u, 2378u, 2378u})
                    c.effects.add_sprite(bitmap, 0, e / 3.2f, *p, colour, 0.0f);
            }
            break;
        case 8:
            variant_sparks(o, c, 18, 40.0f);
            break;
        case 10:
            chance(6, [&](float t) {
                // Takes x and y from the object but a fixed height of 410, so the particles start
                // at one level wherever the object stands.
                c.effects.create_particle(c.rng, 2303, {o.position.x, o.position.y, 410.0f},
                                          o.angles, white, 7, t, o.scale);
            });
            break;
        case 45:
        case 46:
            bound_burst(c, o, 20, o.kind == 45 ? 1 : 2, glm::vec3(0.06f));
            break;
        case 47:
            bound_burst(c, o, 20, 7, glm::vec3(0.2f));
            break;
        case 48:
            chance(3, [&](float t) { particle(2075, 10, glm::vec3(0.2f), t); });
            break;
        case 49:
            bound_burst(c, o, 5, 1, {0.0f, 0.01f, 0.03f});
            break;
        case 50:
        case 51:
            chance(3, [&](float t) {
                // `m` is 0, 0.01 or 0.02, which gives kind 50 a blue of 0.02 to 0.04 and kind 51 a
                // red of 0.01 to 0.03.
                const float m = static_cast<float>(draw(c.rng) % 3) * 0.01f;
                particle(2075, 11,
                         o.kind == 50 ? glm::vec3(0.0f, 0.01f, m + 0.02f)
                                      : glm::vec3(m + 0.01f, 0.0f, 0.0f),
                         t);
            });
            break;
        case 52:
            chance(6, [&](float t) { particle(2303, 7, white, t); });
            break;
        case 53:
            chance(3, [&](float t) {
                c.effects.create_particle(c.rng, 2377, o.position, o.angles, {0.4f, 0.6f, 0.7f},
                                          1, t, 1.0f);
            });
            break;
        case 54:
            lightning(20, 8);
            break;
        case 56:
            lightning(10, 9);
            break;
        case 65:
            lightning(10, 10);
            break;
        case 55:
            per_tick(c.ticks, c.time, false, [&](float) {
                // About one tick in five asks for the model effect; the tick's own time is not
                // used, as the ticks are not backdated here.
                if (draw(c.rng) % 5 == 0)
                    held_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 363, 1,
                                {0.0f, 0.0f, 1.0f}, std::nullopt);
            });
            break;
        default:
            break;
    }
}

}  // namespace vorn_3d::objects
