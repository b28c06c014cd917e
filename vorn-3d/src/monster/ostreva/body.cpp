// The body pass of the ostreva family (models 466 to 472): their extra mesh passes, the sparks
// of a dissolving body, the boss's break into pieces after its death, the burst of models 470
// and 472 and the status glow. It draws every body of the family itself.

#include "effects/effects.hpp"
#include "model/model.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/monster.hpp"
#include "monster/special.hpp"

#include <cmath>

namespace vorn_3d::monster {

namespace {

using model::DrawFlags::GLOW;
using model::DrawFlags::RIPPLE;
using model::DrawFlags::SHEEN;
using model::DrawFlags::SHEEN_STILL;
using model::DrawFlags::SHEEN_SWIRL;
using model::DrawFlags::TEXTURED;

// The boss's eight break pieces: offset on bone 4, sub kind, kind, signed field, byte field.
struct Piece {
    glm::vec3 offset;
    std::int32_t sub_kind;
    std::uint16_t kind;
    std::int16_t param;
    std::uint8_t counter;
};
// Rows are matched by position with `records` and `broken` in render_ostreva_body, both fixed at
// eight. Adding or removing a row means changing those sizes too; with fewer rows the loops there
// would read past the end.
constexpr Piece PIECES[]{
    {{39.0f, -7.5f, -0.5f}, 3, 321, -130, 3},     {{24.0f, -7.5f, 32.5f}, 3, 314, -130, 4},
    {{24.0f, -8.5f, -32.5f}, 3, 315, -130, 5},    {{-0.5f, 4.0f, 0.5f}, 2, 316, -130, 6},
    {{-2.5f, -22.0f, 54.0f}, 3, 317, -130, 1},    {{-4.5f, -24.5f, -53.0f}, 3, 318, -130, 2},
    {{-136.0f, -153.5f, 0.0f}, 4, 319, -10, 2},   {{-135.0f, -153.0f, 0.0f}, 5, 320, -130, 2},
};

// Calls `at` with the posed position of every corner of every polygon of `mesh`, in polygon
// order; a missing mesh, or a corner beyond the posed buffers, is skipped.
template <class F>
void each_corner(const model::Model& m, const model::Posed& posed, std::size_t mesh, F&& at) {
    if (mesh >= m.bmd.meshes.size() || mesh >= posed.positions.size())
        return;
    const auto& positions = posed.positions[mesh];
    // A vertex shared by several polygons is handed over once for each, so a point where six
    // triangles meet gets six calls. Callers that roll or create something per call produce more
    // at such points.
    for (const bmd::Triangle& tri : m.bmd.meshes[mesh].triangles) {
        const std::size_t corners = std::min<std::size_t>(tri.corners, 4);
        for (std::size_t c = 0; c < corners; ++c)
            if (tri.vertices[c] < positions.size())
                at(positions[tri.vertices[c]]);
    }
}

// The draw passes of one body: the handed-in parameters with the four sheen textures.
struct Body {
    // The references point at the arguments of one render_ostreva_body call, so a Body must not
    // outlive it. Since `posed` is shared and not copied, the inflated shape of step 6 reaches
    // `whole` without a new Body.
    const model::Model& model;
    model::Posed& posed;
    gfx::Frame& frame;
    model::Draw base;

    model::Draw with(std::uint32_t flags) const {
        // Flags are replaced, not added, so a pass that wants the texture has to name TEXTURED
        // itself. Starting from `base` also keeps the light, alpha and blend of an earlier pass
        // from leaking in.
        model::Draw d = base;
        d.flags = flags;
        return d;
    }
    void whole(const model::Draw& d) const {
        glm::vec3 light = d.light;
        model.render_body_lit(frame, posed, d, light);
    }
    void mesh(std::size_t m, const model::Draw& d) const {
        // A mesh number the loaded model lacks is skipped, which lets mesh_passes name its meshes
        // by fixed numbers.
        if (m < model.bmd.meshes.size())
            model.render_mesh_alone(frame, posed, m, d);
    }
};

void mesh_passes(const Monster& mon, const Body& b, const MonsterModels& models,
                 game_clock::Time t) {
    const MonsterClass& cls = *mon.cls;
    const bool red = cls.variant == 9;
    switch (cls.model) {
    case 466: {
        b.whole(b.base);
        model::Draw d = b.with(GLOW | SHEEN_STILL);
        // When the texture isn't found the override is emptied, so the pass still runs and doesn't
        // keep a texture that came in with `base`.
        if (const auto chrome = models.texture("Effect\\Chrome01.jpg"))
            d.texture = std::pair{chrome->id, chrome->alpha};
        else
            d.texture.reset();
        b.mesh(0, d);
        break;
    }
    case 467:
        // Below stage 90 nothing of the boss is drawn. zorvath_dying sets the stage to 10 in the
        // same step that raises `after_death`, so the breaking draw shows mesh 0 and later ones
        // show no body.
        if (mon.stage < 90)
            break;
        b.whole(b.base);
        {
            model::Draw d = b.with(GLOW | SHEEN);
            d.light = {0.4f, 0.4f, 0.3f};
            d.alpha = 1.0f;
            for (std::size_t m = 1; m <= 6; ++m)
                b.mesh(m, d);
            // These are the same two frame windows in which boss_glow lets the pulse count, so the
            // two places have to change together. `d` keeps the light and the full alpha of the
            // sheen pass; just its flags change.
            const float f = mon.anim.frame;
            if (mon.anim.action == 5 && ((f > 4.0f && f < 6.0f) || (f > 8.0f && f < 10.0f))) {
                d.flags = GLOW | TEXTURED;
                for (const std::size_t m : {1u, 2u, 3u, 5u})
                    b.mesh(m, d);
            }
        }
        break;
    case 468: {
        b.whole(b.base);
        model::Draw d = b.with(GLOW | SHEEN);
        d.light = {0.5f, 0.1f, 0.0f};
        b.mesh(0, d);
        break;
    }
    case 469: {
        b.whole(b.base);
        model::Draw d = b.with(GLOW | SHEEN);
        d.light = {0.25f, 0.2f, 0.1f};
        b.mesh(0, d);
        b.mesh(2, d);
        break;
    }
    case 470: {
        // Model 470 has no whole-body pass: mesh 0 is drawn glowing and 1 to 3 textured, one by
        // one, so any further mesh stays undrawn.
        model::Draw d = b.with(GLOW | TEXTURED);
        if (red)
            d.light = {0.3f, 0.1f, 0.1f};
        b.mesh(0, d);
        d = b.with(TEXTURED);
        b.mesh(1, d);
        // Set after mesh 1 is drawn and left in place for mesh 3 as well, so the order of these
        // calls matters.
        d.blend_mesh = 2;
        b.mesh(2, d);
        b.mesh(3, d);
        // `d` is rebuilt for both extra passes, so the alpha of 0.5 ends with the first.
        if (red) {
            d = b.with(GLOW | SHEEN);
            d.alpha = 0.5f;
            d.light = {1.0f, 0.6f, 0.3f};
            b.mesh(1, d);
            d = b.with(GLOW | SHEEN_SWIRL);
            d.light = glm::vec3(1.0f);
            b.mesh(1, d);
        }
        d = b.with(GLOW | SHEEN);
        d.light = red ? glm::vec3(1.0f, 0.6f, 0.1f) : glm::vec3(0.1f, 0.6f, 1.0f);
        b.mesh(0, d);
        b.mesh(2, d);
        break;
    }
    case 471: {
        b.whole(b.base);
        model::Draw d = b.with(GLOW | SHEEN);
        d.alpha = 0.8f;
        // Green swings between 0.4 and 1.0 at the rate that render_471 uses for its centre glow,
        // so given the same time both brighten together.
        d.light = {0.5f, 0.3f * std::sin(t.wave * 0.002f) + 0.7f, 0.5f};
        b.mesh(0, d);
        break;
    }
    case 472: {
        const float e = 0.3f * std::sin(t.wave * 0.002f) + 0.7f;
        for (const std::size_t m : {0u, 1u, 3u, 5u})
            b.mesh(m, b.with(TEXTURED));
        // `blend_mesh` follows the mesh being drawn, so the blend light applies to the pass's own
        // mesh. At e = 1 the light is 1.0, 0.4, 0.4 for variant 9 and 0.3, 0.6, 1.0 otherwise.
        for (const std::size_t m : {2u, 4u}) {
            model::Draw d = b.with(GLOW | RIPPLE);
            d.blend_mesh = static_cast<std::int32_t>(m);
            d.blend_light = red ? 0.5f : 1.0f;
            d.light = red ? glm::vec3(e, 0.4f * e, 0.4f * e) : glm::vec3(0.3f * e, 0.6f * e, e);
            b.mesh(m, d);
        }
        // The two looks differ in their extra passes: without variant 9 meshes 2 and 4 are drawn
        // again with a blend light that follows `e`; with it a still sheen goes over meshes 0, 1
        // and 3.
        if (!red) {
            for (const std::size_t m : {2u, 4u}) {
                model::Draw d = b.with(TEXTURED);
                d.blend_mesh = static_cast<std::int32_t>(m);
                d.blend_light = e;
                b.mesh(m, d);
            }
        } else {
            model::Draw d = b.with(GLOW | SHEEN_STILL);
            d.light = glm::vec3(1.0f);
            for (const std::size_t m : {0u, 1u, 3u})
                b.mesh(m, d);
        }
        model::Draw d = b.with(TEXTURED);
        d.blend_mesh = 6;
        d.blend_light = 0.1f * std::sin(t.wave * 0.002f) + 0.05f;
        b.mesh(6, d);
        break;
    }
    default:
        break;
    }
}

}  // namespace

bool Monster::render_ostreva_body(const model::Model& model, const MonsterModels& models,
                                  const std::array<std::optional<gfx::TexId>, 4>& sheens,
                                  model::Posed& posed, gfx::Frame& frame, const model::Draw& body,
                                  float skin_scale, const glm::vec3& origin,
                                  const terrain::Terrain*, SpecialDrawCtx* special,
                                  game_clock::Time time) {
    // Leaving here changes no state, `after_death` and `spare` included. Past this point the
    // answer is true even when the stage hides the boss and no mesh is drawn.
    if (gone || cls->kind != 0 || cls->model < 466 || cls->model > 472)
        return false;
    const std::uint16_t id = cls->model;
    const glm::vec3& at = walker.position;

    // 1. The boss broke after its death: take the flag and place its pieces.
    const bool breaking = id == 467 && after_death != 0;
    std::array<model::BonePoint, 8> broken{};
    if (breaking) {
        // Cleared by the first draw that sees it, so the body breaks once per raised flag.
        after_death = 0;
        std::array<model::BonePoint, 8> records{};
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].offset = PIECES[i].offset;
        // Step 4 pairs broken[i] with PIECES[i], so it relies on the points coming back in the
        // order of `records`.
        broken = model::bone_points(records, posed.bones, scale, at);
    }

    // 2. A dissolving body throws sparks from its corners.
    if (id != 467 && anim.action == 6 && special && alpha < 0.5f)
        for (std::int32_t k = special::ticks(*special); k > 0; --k)
            each_corner(model, posed, 0, [&](const glm::vec3& p) {
                if (special::one_in(special->random, 30))
                    special::particle(special->effects, special->random, 2048, p,
                                      glm::vec3(0.0f), glm::vec3(1.0f), 2, special->clock,
                                      1.0f);
            });

    // 3. The mesh passes.
    model::Draw base = body;
    // The position in `sheens` decides the role of a texture, so the caller's order matters. All
    // later passes copy `base`, the status glow among them.
    base.sheen_texture = sheens[0];
    base.swirl_texture = sheens[1];
    base.band_texture = sheens[2];
    base.still_texture = sheens[3];
    const Body b{model, posed, frame, base};
    // By now zorvath_dying has put the stage at 10, where mesh_passes draws nothing, so the
    // breaking draw asks for mesh 0 directly.
    if (breaking)
        b.mesh(0, b.with(TEXTURED));
    else
        mesh_passes(*this, b, models, time);

    // 4. The pieces of the boss and the effect of its fall.
    if (breaking && special) {
        for (std::size_t i = 0; i < broken.size(); ++i) {
            auto r = special::made(PIECES[i].kind, PIECES[i].sub_kind, broken[i].offset,
                                   special::facing(*this), light, special::owner(*special));
            r.param = PIECES[i].param;
            r.counter = PIECES[i].counter;
            special->made.create(special->random, nullptr, &special->effects, r);
        }
        // Kind 325 also serves the attacks in boss_tick, with sub kind 0 for action 3 and 1 for
        // action 4; sub kind 2 is the fall. It stands outside the loop, so there is one for all
        // eight pieces.
        special->made.create(special->random, nullptr, &special->effects,
                             special::made(325, 2, at, special::facing(*this), light));
    }

    // 5. A pending burst throws pieces from the corners of mesh 6.
    if ((id == 472 || (id == 470 && cls->variant == 9)) && (spare == 33 || spare == 34) &&
        special) {
        // A `spare` of 33 gives sub kind 2 and 34 gives 3. Without `special` the burst isn't
        // taken, and the value waits for a later draw.
        const std::int32_t sub = spare == 33 ? 2 : 3;
        each_corner(model, posed, 6, [&](const glm::vec3& p) {
            special->made.create(special->random, nullptr, &special->effects,
                                 special::made(296, sub, p, glm::vec3(0.0f), glm::vec3(1.0f)));
        });
        // Reset so that the burst is thrown once. The reset and the sound happen even when the
        // model has no mesh 6 and no piece was made.
        spare = 0;
        special->effects.sound_queue.push_back(136);
    }

    // 6. The status glow.
    if ((effects & 0x100u) != 0 || (effects & 0x8u) != 0) {
        // Plain `effects` is the monster's own set of status bits, not the effects list in
        // `special`. Bit 0x100 wins when both bits are set. `e` runs from 0.3 to 0.7, so the blue
        // of that bit peaks at 0.7 * 0.6 = 0.42.
        const float e = 0.2f * std::sin(time.wave * 0.001f) + 0.5f;
        model::Draw glow = base;
        glow.flags = GLOW;
        glow.light = (effects & 0x100u) != 0 ? e * glm::vec3(0.1f, 0.3f, 0.6f)
                                             : e * glm::vec3(0.1f, 0.6f, 0.3f);
        // Inflation changes `posed` itself, and the glow is then drawn from it. It has to come
        // last, because the sparks, the mesh passes and the burst above need the body at its
        // normal size.
        model.transform_inflated(posed, origin, false, 1.3f, skin_scale);
        b.whole(glow);
    }
    return true;
}

}  // namespace vorn_3d::monster
