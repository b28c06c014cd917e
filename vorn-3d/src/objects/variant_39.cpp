// Map 39, the third variant map: crystals, fields, gears and incubators humming over the boss
// area's ambience, lamps that flash light onto the ground at random, a kind seen only in flashes
// of lightning, surfaces streaming light (one with the tower texture) and invisible emitters.
#include "objects/hooks_common.hpp"

#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// A grey light of level `c` around the object, `range` cells wide.
void grey_light(TickCtx& ctx, const Object& o, float c, float range) {
    // The range is cut to whole cells, not rounded: 1.9 lights one cell.
    light(ctx, glm::vec3(c), static_cast<std::int32_t>(std::trunc(range)), o);
}

// The flash light of kinds 45 and 54: ((b & 3) + 3) × 0.3 from one fresh draw.
void flash(TickCtx& c, Object& o) {
    // Hides the body before lighting the ground. For kind 54 this also closes the flash, since its
    // tick looks for a `hidden_mesh` of -1.
    o.hidden_mesh = HIDDEN;
    const std::int32_t b = draw(c.rng);
    // Masking with 3 keeps the low two bits, so the level is 0.9, 1.2, 1.5 or 1.8: a draw of 6
    // leaves 2, and (2 + 3) × 0.3 is 1.5. At scale 1 the range is 1.5, cut to one cell.
    grey_light(c, o, static_cast<float>((b & 3) + 3) * 0.3f, o.scale * 0.5f + 1.0f);
}

// The `plain` meshes, one pass each, then mesh `glow` glowing.
void meshes_then_glow(const model::Model& m, BodyCtx& c, const model::Draw& base,
                      std::initializer_list<std::size_t> plain, std::size_t glow) {
    using namespace model::DrawFlags;
    // The glowing mesh comes last so that it blends over the plain ones already drawn.
    for (const std::size_t k : plain)
        mesh(m, c, k, flagged(base, TEXTURED));
    mesh(m, c, glow, flagged(base, TEXTURED | GLOW));
}

model::Draw scrolled(const model::Draw& base, std::uint32_t flags, std::int32_t blend_mesh,
                     float blend_v) {
    // Sets the V offset alone; `blend_u` stays as `base` has it. `blend_mesh` names the mesh the
    // offset is for, so callers pass the index they then draw.
    model::Draw d = flagged(base, flags);
    d.blend_mesh = blend_mesh;
    d.blend_v = blend_v;
    return d;
}

}  // namespace

void Objects::tick_map39(Object& o, TickCtx& c) {
    // Drops the request when there is no list to collect sounds in.
    const auto request = [&](std::uint16_t id) {
        if (c.variant_sounds)
            c.variant_sounds->push_back(id);
    };
    switch (o.kind) {
        case 25:
            request(711);
            break;
        case 71:
            request(710);
            break;
        case 73:
            request(709);
            break;
        case 40:
        case 41:
        case 42:
            request(707);
            break;
        default:
            break;
    }
    // A second switch, because the kinds with a sound and the kinds with a changing state are
    // different sets.
    switch (o.kind) {
        case 45:
            // The roll costs one draw on each tick; a hit, one in three, takes a second draw
            // inside `flash` for the brightness.
            if (draw(c.rng) % 3 == 0)
                flash(c, o);
            break;
        case 48:
            // The body stays hidden; what shows of this kind are the particles from
            // `effects_map39`.
            o.hidden_mesh = HIDDEN;
            break;
        case 50:
            if (draw(c.rng) % 3 == 0) {
                // The level is one of ten steps from 0 to 1.8: a draw of 17 gives 7 × 0.2 = 1.4. A
                // step of 0 adds no brightness, which makes the flicker less regular.
                const std::int32_t b = draw(c.rng);
                grey_light(c, o, static_cast<float>(b % 10) * 0.2f, o.scale + 1.0f);
            }
            break;
        case 54:
            // Half of an exchange with `effects_map39`, which sets -1 when it makes a lightning
            // joint. The next tick finds it, lights the ground and hides the body again, so one
            // strike gives one flash.
            if (o.hidden_mesh == -1)
                flash(c, o);
            break;
        default:
            break;
    }
    // Asked for by each object ticked, after any sound of its kind.
    request(712);
}

bool Objects::draw_map39(Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base) {
    using namespace model::DrawFlags;
    const std::int64_t t = whole_ms(c.time);
    switch (o.kind) {
        // True without a pass: the body counts as drawn and nothing appears.
        case 0:
            return true;
        case 2: {
            // Mesh 0 is drawn twice, first as a sheen with the swirl texture, then with its own
            // texture glowing at 0.3 over it.
            model::Draw d = flagged(base, SHEEN);
            d.texture = variant->swirl;
            mesh(m, c, 0, d);
            mesh(m, c, 0, lit_by(flagged(base, TEXTURED | GLOW), glm::vec3(0.3f)));
            return true;
        }
        case 15:
        case 16:
        case 17:
            mesh(m, c, 0, flagged(base, TEXTURED));
            // 10000 × 0.0005 is 5 whole texture lengths, so the wrap does not show on a repeating
            // texture; the speed equals that of kind 33, whose period is 2000.
            mesh(m, c, 1, scrolled(base, TEXTURED, 1, scroll(c.time, 10000, 0.0005f)));
            return true;
        case 33:
            mesh(m, c, 0, flagged(base, TEXTURED));
            mesh(m, c, 1, scrolled(base, TEXTURED | GLOW, 1, scroll(c.time, 2000, 0.0005f)));
            return true;
        case 40:
        case 41:
        case 42:
            // Mesh 1 goes first so that the glow of mesh 0 blends over its sheen. The scroll of
            // mesh 0 is very slow: two texture lengths in 200 seconds.
            mesh(m, c, 1, lit_by(flagged(base, SHEEN), {0.6f, 0.7f, 1.0f}));
            mesh(m, c, 0,
                 lit_by(scrolled(base, TEXTURED | GLOW, 0, scroll(c.time, 200000, 0.00001f)),
                        {0.7f, 0.6f, 0.7f}));
            return true;
        case 43: {
            mesh(m, c, 2, flagged(base, TEXTURED));
            // The offset climbs from -0.1 to just under 0.4 in five seconds: at 2500 ms it is 0.25
            // - 0.1 = 0.15.
            model::Draw tower = lit_by(
                scrolled(base, TEXTURED | GLOW, 0,
                         static_cast<float>(t % 5000) * 0.0001f - 0.1f),
                glm::vec3(1.0f));
            // The tower texture may be absent; the pass then keeps the texture of `base`.
            if (variant->tower)
                tower.texture = variant->tower;
            mesh(m, c, 0, tower);
            mesh(m, c, 0, flagged(base, TEXTURED));
            // Swings between 0.2 and 0.6, so mesh 1 dims but does not go dark.
            const float a = 0.2f * std::sin(c.time.wave * 0.0015f) + 0.4f;
            mesh(m, c, 1, lit_by(flagged(base, TEXTURED), glm::vec3(a)));
            return true;
        }
        default:
            return false;
    }
}

void Objects::draw_later_map39(Object& o, const model::Model& m, BodyCtx& c,
                               const model::Draw& base) {
    using namespace model::DrawFlags;
    const std::int64_t t = whole_ms(c.time);
    switch (o.kind) {
        case 8:
            meshes_then_glow(m, c, base, {1, 2, 3, 4, 5}, 0);
            break;
        case 10:
            meshes_then_glow(m, c, base, {1, 2, 3, 4, 5, 6, 7}, 0);
            break;
        case 19:
        case 20: {
            // The streaming mesh has a different index in each of the two models; the same number
            // hides it in the body, selects it for the scroll and draws it.
            const std::int32_t k = o.kind == 19 ? 7 : 6;
            model::Draw body = base;
            body.hidden_mesh = k;
            whole(m, c, body);
            model::Draw d = scrolled(base, TEXTURED, k, scroll(c.time, 10000, 0.0001f));
            // Clears any hiding taken over from `base`, so that this pass shows mesh `k`.
            d.hidden_mesh = -1;
            mesh(m, c, static_cast<std::size_t>(k), d);
            break;
        }
        case 21:
            // The light pulses between 0.3 and 0.7.
            mesh(m, c, 0,
                 lit_by(flagged(base, TEXTURED | GLOW),
                        glm::vec3(0.2f * std::sin(c.time.wave * 0.002f) + 0.5f)));
            break;
        case 24:
        case 25:
            meshes_then_glow(m, c, base, {0, 2, 3}, 1);
            break;
        case 73: {
            // Reaches almost 2 in ten seconds; 2500 ms gives 0.5. The two glowing passes use it on
            // different axes, V then U, so the streams cross on the same mesh.
            const float v = static_cast<float>(t % 10000) * 0.0002f;
            mesh(m, c, 0, scrolled(base, TEXTURED | GLOW, 0, v));
            model::Draw d = flagged(base, TEXTURED | GLOW);
            d.blend_mesh = 0;
            d.blend_u = v;
            mesh(m, c, 0, d);
            break;
        }
        default:
            break;
    }
}

void Objects::effects_map39(Object& o, AfterCtx& c) {
    const auto chance = [&](std::int32_t n, bool backdated, auto make) {
        chance_per_tick(c, n, backdated, make);
    };
    const auto particle = [&](std::uint32_t bitmap, std::uint32_t sub, glm::vec3 colour,
                              float t) {
        object_particle(c.effects, c.rng, o, bitmap, sub, colour, t);
    };
    // Bound particles once, then hidden for good.
    const auto once = [&](int n, std::uint32_t sub, glm::vec3 colour) {
        bound_burst(c, o, n, sub, colour);
        o.hidden_mesh = HIDDEN;
    };
    // Both ends of the joint start at the object's position, and it has no owner to follow.
    const auto joint = [&](std::uint32_t bitmap, std::uint32_t sub, float scale) {
        c.effects.create_joint(c.rng, bitmap, o.position, o.position, o.angles, sub,
                               effects::joints::Owner::none(), scale);
    };
    switch (o.kind) {
        case 1:
            once(10, 1, {0.0f, 0.03f, 0.04f});
            break;
        case 49:
            once(10, 1, {0.0f, 0.06f, 0.1f});
            break;
        case 11:
            once(10, 3, glm::vec3(0.1f));
            break;
        case 46:
            once(20, 7, glm::vec3(0.25f));
            break;
        case 50:
            once(10, 4, glm::vec3(0.1f));
            break;
        case 5:
            if (const auto p = bone_point(c, 1, {-1.0f, 0.0f, 0.0f})) {
                // Between 0.5 and 1.5, shared by colour and size, so the sprites swell from about
                // 0.21 to 0.63 as they brighten.
                const float e = 0.5f * (std::sin(c.time.wave * 0.002f) + 2.0f);
                const glm::vec3 colour{0.3f * e, 0.5f * e, e};
                const float size = e / 2.4f;
                c.effects.add_sprite(1957, 0, size, *p, colour, 0.0f);
                // The two 2038 sprites turn at different speeds, one turn in 720 ms and one in
                // 1440 ms: at 900 ms they stand at 90 and 225 degrees.
                c.effects.add_sprite(2038, 0, size, *p, colour,
                                     static_cast<float>(whole_ms(c.time * 0.5f) % 360));
                c.effects.add_sprite(2038, 0, size, *p, colour,
                                     static_cast<float>(whole_ms(c.time * 0.25f) % 360));
            }
            break;
        case 32:
            chance(3, true, [&](float t) {
                c.effects.create_particle(c.rng, 2377, o.position, o.angles, {0.4f, 0.6f, 0.7f},
                                          1, t, 1.0f);
            });
            break;
        case 47:
        case 74:
            chance(5, false, [&](float) { joint(2062, 11, 15.0f * o.scale); });
            break;
        case 48:
            // Takes its colour from the object's `extra_light` as it stands, while kinds 52 and 53
            // set that field themselves first.
            chance(3, true, [&](float t) { particle(2075, 10, o.extra_light, t); });
            break;
        case 52:
            chance(3, true, [&](float t) {
                // Stored on the object and not just passed on, so the light stays after the
                // particle is made.
                o.extra_light = {0.5f, 1.0f, 0.7f};
                particle(2298, 1, o.extra_light, t);
            });
            break;
        case 53:
            chance(3, true, [&](float t) {
                o.extra_light = glm::vec3(0.3f);
                particle(2027, 46, o.extra_light, t);
            });
            break;
        case 54:
            chance(3, false, [&](float) {
                // Showing the body is also the signal to `tick_map39`, which answers with a ground
                // flash and hides it again.
                o.hidden_mesh = -1;
                joint(2061, 19, 10.0f * o.scale);
            });
            break;
        default:
            break;
    }
}

}  // namespace vorn_3d::objects
