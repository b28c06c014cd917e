// Drawing a monster for one frame: model choice, body light and tints, hover outlines, the body
// passes its class needs, its shadow, the parts of NPCs built from parts and its weapons.

#include "character/figure.hpp"
#include "monster/monster.hpp"
#include "terrain/terrain.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::monster {

namespace {

using model::DrawFlags::GLOW;
using model::DrawFlags::RIPPLE;
using model::DrawFlags::SHEEN;
using model::DrawFlags::SHEEN_STILL;
using model::DrawFlags::SHEEN_SWIRL;
using model::DrawFlags::TEXTURED;

// Both ends count, so 18 and 23 pass while 17 and 24 do not. The outline functions consult this
// together with green_number, because on these maps a green-numbered monster does not get its
// green shells.
bool angel_map(std::uint8_t map) {
    return map >= 18 && map <= 23;
}

// Inclusive at both ends. Of the rows in rows.cpp, the NPC numbers 226..245 fall inside, while
// monsters up to 199 and the skeletons 290..292 stay outside. A new class numbered 201..259 would
// take the green outlines as well.
bool green_number(std::uint16_t n) {
    return n >= 201 && n <= 259;
}

// The pass helpers of one drawing: the skinned body in `posed`, its Draw and extra textures.
struct Passes {
    // These refer to the caller's objects, so a Passes must not outlive the call that built it. No
    // helper here skins the model: `posed` must already hold the body at its final size.
    const model::Model& model;
    const MonsterModels& models;
    model::Posed& posed;
    gfx::Frame& frame;
    const model::Draw& body;

    // An unknown name gives nullopt. Among the users of `tex`, only model 445 tests for that; the
    // others put the result straight into the Draw.
    std::optional<std::pair<gfx::TexId, bool>> tex(std::string_view name) const {
        const auto t = models.texture(name);
        return t ? std::optional(std::pair{t->id, t->alpha}) : std::nullopt;
    }
    std::optional<gfx::TexId> id(std::string_view name) const {
        const auto t = models.texture(name);
        return t ? std::optional(t->id) : std::nullopt;
    }
    void whole(model::Draw d) const {
        glm::vec3 light = d.light;
        model.render_body_lit(frame, posed, d, light);
    }
    void plain() const { whole(body); }
    void mesh(std::size_t m, const model::Draw& d) const {
        model.render_mesh_alone(frame, posed, m, d);
    }
    // One mesh drawn additively.
    model::Draw additive(std::int32_t blend_mesh, float blend_light) const {
        // Alpha, time and light carry over from the body, while the flags are replaced whole. The
        // blend mesh and the mesh drawn are separate choices: `add` makes them equal, a direct
        // user of `additive` picks both.
        model::Draw d = body;
        d.flags = GLOW | TEXTURED;
        d.blend_mesh = blend_mesh;
        d.blend_light = blend_light;
        return d;
    }
    void add(std::size_t m, float blend_light, std::string_view texture = {}) const {
        model::Draw d = additive(static_cast<std::int32_t>(m), blend_light);
        // An empty name keeps whatever texture the body Draw has. A name that is given but unknown
        // clears it, since `tex` then returns nullopt.
        if (!texture.empty())
            d.texture = tex(texture);
        mesh(m, d);
    }
    // A plain mesh: the body Draw with flags TEXTURED.
    void plain_mesh(std::size_t m) const {
        model::Draw d = body;
        d.flags = TEXTURED;
        mesh(m, d);
    }
};

// Models whose body the table of single-model passes draws; false for the others.
bool single_model_passes(std::uint16_t model, const MonsterClass& cls, const Passes& p,
                         game_clock::Time t) {
    const model::Draw& body = p.body;
    // True means the model is settled, and render then skips render_glow_body, render_ostreva_body
    // and the plain fallback. A new case therefore has to draw the base body itself.
    switch (model) {
    case 429:
    case 455: {
        // The retextured pass goes first and the plain body after it. Its light is a fixed colour,
        // so ground light and status tints show only through the plain pass.
        model::Draw d = body;
        d.texture = p.tex(model == 429 ? "Effect\\Chrome01.jpg" : "Monster\\iui03.jpg");
        d.stream_mesh = 0;
        d.light = model == 429 ? glm::vec3(0.4f, 0.6f, 1.0f) : glm::vec3(0.4f, 0.3f, 0.5f);
        p.whole(d);
        p.plain();
        return true;
    }
    case 445: {
        // Rows 42 and 182, which use this model, leave the variant at 0 and so take the plain
        // pass.
        if (cls.variant != 1) {
            p.plain();
            return true;
        }
        const auto first = p.tex("Monster\\bv01_2.jpg");
        const auto second = p.tex("Monster\\bv02_2.jpg");
        // Without the first texture nothing is drawn, and the true result keeps render from
        // falling back to a plain body. Without the second, only the mesh 2 passes are dropped.
        if (!first)
            return true;
        // A very slight pulse, between 0.99 and 1.01.
        const float light = 1.0f + 0.01f * std::sin(t.wave * 0.002f);
        p.add(0, light, "Monster\\bv02_2.jpg");
        model::Draw d = p.additive(1, light);
        d.texture = first;
        p.mesh(1, d);
        if (second) {
            // Drawing the same additive Draw twice adds the light of mesh 2 twice.
            model::Draw twice = p.additive(1, light);
            p.mesh(2, twice);
            p.mesh(2, twice);
        }
        return true;
    }
    case 454: {
        model::Draw d = body;
        // Mesh 1 is left out because the two ripple passes below supply it. This overrides the
        // class's own hidden mesh, which costs nothing for rows 51 and 191, as both leave it at
        // -1.
        d.hidden_mesh = 1;
        p.whole(d);
        model::Draw ripple = body;
        ripple.flags = RIPPLE | TEXTURED;
        // The first ripple layer keeps half alpha whatever the body does; only the second follows
        // the body's alpha as it fades.
        ripple.alpha = 0.5f;
        p.mesh(1, ripple);
        ripple.alpha = body.alpha;
        p.mesh(1, ripple);
        return true;
    }
    case 456: {
        model::Draw d = body;
        // Here the sheen is drawn before the plain body; model 463 below draws its sheens after
        // it.
        d.flags = SHEEN;
        d.sheen_texture = p.id("Effect\\bab2.jpg");
        d.light = {0.9f, 0.8f, 1.0f};
        p.whole(d);
        p.plain();
        return true;
    }
    case 463: {
        p.plain();
        model::Draw d = body;
        d.flags = GLOW | SHEEN;
        d.sheen_texture = p.id("Effect\\Chrome01.jpg");
        p.whole(d);
        d.flags = GLOW | SHEEN_STILL;
        // The Draw is reused, so the still pass takes the texture already looked up for the moving
        // sheen and changes only flags and light.
        d.still_texture = d.sheen_texture;
        d.light = {0.3f, 0.3f, 1.0f};
        p.whole(d);
        return true;
    }
    case 465: {
        p.plain();
        model::Draw d = body;
        d.blend_mesh = 2;
        d.blend_light = 1.0f;
        // Cleared so that a hidden mesh set by the class does not carry over into this extra pass
        // over mesh 2.
        d.hidden_mesh = -1;
        p.mesh(2, d);
        return true;
    }
    default:
        return false;
    }
}

void model_440_passes(const Passes& p, game_clock::Time t) {
    // Swings between 0.2 and 0.8. Both passes below use the one value, so they brighten and dim
    // together.
    const float light = 0.5f + 0.3f * std::sin(t.wave * 0.002f);
    model::Draw d = p.body;
    d.blend_mesh = 0;
    d.blend_light = light;
    // Both lists are checked for length before index 6 is read; a missing alpha entry counts as no
    // alpha. If the texture itself is absent, the body's texture stays.
    if (p.model.textures.size() > 6 && p.model.textures[6])
        d.texture = std::pair{*p.model.textures[6], p.model.alpha.size() > 6 && p.model.alpha[6]};
    p.mesh(0, d);
    model::Draw chrome = p.body;
    chrome.flags = GLOW | SHEEN;
    chrome.sheen_texture = p.id("Effect\\Chrome01.jpg");
    chrome.blend_mesh = 3;
    chrome.blend_light = light;
    // Whole time units modulo 100 become a backward offset: time 1234.7 gives 34, hence -0.34. It
    // runs from 0 to -0.99 and then starts again.
    chrome.blend_v = -static_cast<float>(static_cast<std::int64_t>(std::trunc(t)) % 100) * 0.01f;
    p.mesh(3, chrome);
}

}  // namespace

glm::vec3 Monster::body_light(const terrain::Terrain* terrain) const {
    const glm::vec3 ground =
        terrain ? terrain->light_at(walker.position.x, walker.position.y) : glm::vec3(1.0f);
    // An unlit class takes a tenth of the ground light: ground 0.8 gives 0.08, to which the
    // monster's own `light` is added in full. Without terrain the ground counts as white.
    glm::vec3 out = ground * (cls->lit ? 1.0f : 0.1f) + light;
    // Only the two low bits choose a status colour: effects 7 gives 3, effects 5 gives 1, effects
    // 4 gives 0 and no colour. This local hides the `tint` that render adds to the result
    // afterwards.
    const std::uint32_t tint = effects & 3u;
    // The branches replace the computed light altogether, so the first match wins. This one needs
    // `effects` to be zero and cannot compete with the status colours, whereas models 458 and 421
    // get their colour only when no status colour applies.
    if (is_model(403) && cls->variant == 403 && effects == 0)
        out = {0.3f, 1.0f, 0.5f};
    else if (tint == 3)
        out = {0.3f, 1.0f, 0.8f};
    else if (tint != 0)
        out = {0.3f, 1.0f, 0.5f};
    else if (is_model(458))
        out = glm::vec3(0.6f);
    else if (is_model(421) && map == 9)
        out = {0.0f, 0.3f, 1.0f};
    return out;
}

std::array<model::Outline, 2> Monster::body_outlines(std::uint8_t on_map) const {
    // The two shells are listed with the larger, darker one first and the smaller, brighter one
    // second.
    if (green_number(cls->number) && !angel_map(on_map))
        return {{{{0.02f, 0.1f, 0.0f}, 1.2f}, {{0.16f, 0.7f, 0.0f}, 1.08f}}};
    // Dividing by the scale keeps the margin even: at scale 2 the factor is 1.05 and at 0.8 it is
    // 1.125, and either one times its scale is the scale plus 0.1. The scale must not be zero.
    return {{{{0.1f, 0.01f, 0.0f}, 1.0f + 0.1f / scale},
             {{0.7f, 0.07f, 0.0f}, 1.0f + 0.04f / scale}}};
}

std::array<model::Outline, 2> Monster::part_outlines(std::uint8_t on_map) const {
    // Tested before the green numbers so that these maps win. The same shells serve as the
    // fallback below.
    if (angel_map(on_map))
        return character::figure_shells(on_map, scale);
    if (green_number(cls->number))
        return {{{{0.02f, 0.1f, 0.0f}, 1.2f}, {{0.16f, 0.7f, 0.0f}, 1.18f}}};
    return character::figure_shells(on_map, scale);
}

bool Monster::casts_shadow(std::uint8_t on_map) const {
    const std::uint16_t n = cls->number;
    // Kinds 1 and 2 never get here from render, which returns earlier for both; the test keeps the
    // answer right for other callers.
    if (cls->kind != 0 || (n >= 100 && n <= 110))
        return false;
    for (const std::uint16_t none : {22, 25, 42, 59, 63, 152, 242})
        if (n == none)
            return false;
    if (on_map == 10 || on_map == 36 || (on_map >= 24 && on_map <= 29) || alpha < 0.3f)
        return false;
    const std::uint16_t m = cls->model;
    // Models 513 and 518 lose their shadow only in action 6, the one render_glow_body treats as
    // death.
    return !(m == 463 || m == 464 || ((m == 513 || m == 518) && anim.action == 6));
}

void Monster::render(const MonsterModels& models, const character::PlayerModels& players,
                     model::Posed& posed, gfx::Frame& frame, const terrain::Terrain* terrain,
                     std::uint8_t on_map, bool highlight, game_clock::Time time,
                     SpecialDrawCtx* special) {
    if (gone)
        return;
    // Needed even for a dressed figure: without a model that has at least one action, nothing is
    // drawn for any kind.
    const model::Model* model = models.model_of(*cls, players);
    if (!model || model->bmd.actions.empty())
        return;
    const glm::vec3& position = walker.position;
    if (cls->kind == 2) {
        // Dressed figures leave through character::render_figure before a body Draw exists, so
        // body_light, the class passes and render_weapons play no part for them.
        const auto worn = gear();
        character::Figure figure(anim, worn);
        figure.facing = walker.facing;
        figure.position = position;
        figure.scale = scale;
        figure.alpha = alpha;
        figure.ambient = light + tint;
        figure.time = time;
        figure.aura = effects;
        character::render_figure(players, posed, frame, terrain, on_map, highlight, figure,
                                 nullptr);
        return;
    }

    model::Draw body;
    body.flags = TEXTURED;
    body.alpha = alpha;
    body.blend_mesh = cls->blend_mesh;
    // For these two models the clock replaces the class's blend light, swinging it from -0.4 to
    // 1.0.
    body.blend_light = (is_model(466) || is_model(471)) ? 0.7f * std::sin(time.wave * 0.001f) + 0.3f
                                                        : cls->blend_light;
    body.hidden_mesh = cls->hidden_mesh;
    body.lit = cls->lit != 0;
    body.light = body_light(terrain) + tint;
    body.time = time;

    // Fills posed.bones once for the whole drawing. Only the facing goes in here; position and
    // scale are applied when a model is skinned. The body, the parts and the weapons depend on
    // these bones.
    model->pose(posed.bones, anim, model::rotation_of({0.0f, 0.0f, walker.facing}),
                {0.0f, 0.0f}, 0.0f);

    // A model skinned with the posed bones, drawn with outlines and then lit.
    const auto draw_on_bones = [&](const model::Model& m) {
        if (highlight)
            for (const auto& outline : part_outlines(on_map)) {
                m.transform_inflated(posed, position, false, outline.inflate, scale);
                model::Draw glow;
                glow.flags = GLOW;
                glow.light = outline.colour;
                glow.time = time;
                glm::vec3 l = glow.light;
                m.render_body_lit(frame, posed, glow, l);
            }
        // The outline loop leaves inflated vertices in `posed`, so the model is skinned again at
        // 1.0 before the lit pass.
        m.transform_inflated(posed, position, true, 1.0f, scale);
        glm::vec3 l = body.light;
        m.render_body_lit(frame, posed, body, l);
    };

    if (cls->kind == 1) {
        character::render_shadow(players, posed, frame, position, on_map, scale, alpha);
        // The skeleton is skinned with the bones posed above. If it cannot be found, the shadow
        // and the weapons are still drawn.
        if (const ClassModel* skeleton = models.class_model(cls->model))
            draw_on_bones(skeleton->model);
        render_weapons(players, posed, frame, body, special, time);
        return;
    }

    // Only the outlines and the body are raised, by 120 or 60. Shadow, parts and weapons go on
    // using the walker's own position.
    glm::vec3 origin = position;
    if (cls->model == 463)
        origin.y += 120.0f;
    else if (cls->model == 464)
        origin.y += 60.0f;
    if (highlight)
        for (const auto& outline : body_outlines(on_map))
            model->render_outline(frame, posed, outline, origin, body, scale);
    // Comes after the outlines, which also work on `posed`, so that the passes below find the body
    // at its normal size.
    model->transform_inflated(posed, origin, cls->lit != 0, 1.0f, scale);

    const Passes passes{*model, models, posed, frame, body};
    const std::uint16_t id = cls->model;
    // The conditions in this chain do the drawing themselves, which is why some branches are
    // empty: the first to return true ends it. On map 34 these models hide mesh 5 in place of the
    // class's own choice.
    if (on_map == 34 && (id == 494 || id == 497 || id == 498 || id == 501)) {
        model::Draw d = body;
        d.hidden_mesh = 5;
        if (id == 497)
            d.light = glm::vec3(1.0f);
        passes.whole(d);
    } else if (single_model_passes(id, *cls, passes, time)) {
    } else if (id >= 509 && id <= 518 &&
               render_glow_body(*model, models, players, posed, frame, body,
                                special ? static_cast<std::uint32_t>(std::max(special->ticks, 0)) : 0u,
                                time)) {
    } else if (render_ostreva_body(*model, models, players.sheens, posed, frame, body, scale,
                                   origin, terrain, special, time)) {
    } else {
        // Reached only when no earlier link of the chain claimed the model; model 440 adds its two
        // passes on top of this plain body.
        passes.plain();
        if (id == 440)
            model_440_passes(passes, time);
    }

    if (casts_shadow(on_map)) {
        // NPCs 232 and 233 leave mesh 2 out of the shadow, whatever their class hides in the body.
        const std::int32_t hidden =
            (cls->number == 232 || cls->number == 233) ? 2 : cls->hidden_mesh;
        model->render_body_shadow(frame, posed, -1, hidden, position, on_map);
    }

    // Runs from the last slot down to 0, skipping empty ones: class 245 draws slots 4, 1 and 0. It
    // has to follow the body passes and the shadow, because draw_on_bones overwrites the skinned
    // body in `posed`; the bones stay usable.
    for (std::size_t i = cls->parts.size(); i-- > 0;)
        if (cls->parts[i])
            if (const ClassModel* part = models.class_model(*cls->parts[i]))
                draw_on_bones(part->model);

    render_weapons(players, posed, frame, body, special, time);
}

bool Monster::render_glow_body(const model::Model& model, const MonsterModels& models,
                               const character::PlayerModels&, model::Posed& posed,
                               gfx::Frame& frame, const model::Draw& body, std::uint32_t,
                               game_clock::Time t) const {
    const Passes p{model, models, posed, frame, body};
    // For most of the models below death drops the glow passes; 513 and 518 change their look
    // instead.
    const bool death = anim.action == 6;
    const float pulse = std::sin(t.wave * 0.002f);
    switch (cls->model) {
    case 509:
        p.plain();
        if (!death) {
            p.add(0, pulse + 1.0f, "Monster\\buserbody_r.jpg");
            p.add(1, pulse + 1.0f, "Monster\\busersword_r.jpg");
        }
        return true;
    case 510: {
        // The solid meshes ignore the body's fading, light and tint: alpha and light are fixed at
        // 1. Meshes 2 and 3 exist only as glow passes, so they vanish on death.
        model::Draw d = body;
        d.flags = TEXTURED;
        d.alpha = 1.0f;
        d.blend_mesh = -1;
        d.light = glm::vec3(1.0f);
        for (const std::size_t m : {0u, 1u, 4u})
            p.mesh(m, d);
        if (!death) {
            p.add(2, (pulse + 1.0f) * 0.5f);
            p.add(3, (pulse + 1.0f) * 0.5f);
        }
        return true;
    }
    case 512: {
        p.plain();
        if (!death) {
            // Offsets grow with time at different rates: at time 1000 this one is 0.5 and the
            // sheen's below is 1.0.
            model::Draw a = p.additive(0, body.blend_light);
            a.blend_v = t * 0.0005f;
            p.mesh(1, a);
            model::Draw s = body;
            s.flags = GLOW | SHEEN;
            s.blend_v = t * 0.001f;
            p.mesh(3, s);
            model::Draw b = p.additive(2, body.blend_light);
            // Dims the light by a factor between 0 and 1, on a slower wave than `pulse`.
            b.light *= std::sin(t.wave * 0.001f) * 0.5f + 0.5f;
            p.mesh(4, b);
        }
        return true;
    }
    case 513:
        if (death) {
            p.plain();
            model::Draw d = body;
            d.flags = GLOW | TEXTURED;
            p.whole(d);
            d.flags = GLOW | SHEEN;
            p.mesh(0, d);
        } else {
            p.plain();
            p.add(0, pulse + 1.0f, "Monster\\bladeeff2_r.jpg");
        }
        return true;
    case 514:
        p.plain();
        if (!death) {
            model::Draw d = p.additive(1, (pulse + 1.0f) * 0.5f);
            d.blend_u = d.blend_v = 0.0f;
            p.mesh(1, d);
            model::Draw s = body;
            s.flags = GLOW | SHEEN_SWIRL;
            p.mesh(1, s);
        }
        return true;
    case 515:
        // Drawn mesh by mesh, not as a whole body, so that glowing mesh 1 falls between meshes 0
        // and 2.
        p.plain_mesh(0);
        if (!death)
            p.add(1, body.blend_light);
        p.plain_mesh(2);
        return true;
    case 517: {
        model::Draw d = body;
        if (death)
            d.blend_mesh = -2;
        p.whole(d);
        if (!death) {
            p.add(0, pulse, "Monster\\prsona_R.jpg");
            p.add(2, pulse, "Monster\\prsonass_R.jpg");
        }
        return true;
    }
    case 518: {
        model::Draw d = body;
        // The fixed light replaces ground light and tints; death swaps it for green.
        d.light = {0.9f, 0.9f, 1.0f};
        if (death) {
            d.light = {0.3f, 1.0f, 0.2f};
            d.blend_mesh = -2;
        }
        p.whole(d);
        if (!death) {
            p.add(2, pulse + 1.0f, "Monster\\illumi_R.jpg");
            model::Draw a = p.additive(3, (pulse + 1.0f) * 0.5f);
            a.blend_u = a.blend_v = 0.0f;
            p.mesh(3, a);
        }
        return true;
    }
    case 511:
    case 516:
        p.plain();
        return true;
    // The cases cover 509 to 518 without a gap, so a call from render, which checks that range,
    // does not end here.
    default:
        return false;
    }
}

void Monster::render_weapons(const character::PlayerModels& players, model::Posed& posed,
                             gfx::Frame& frame, const model::Draw& body, const SpecialDrawCtx*,
                             game_clock::Time time) const {
    const auto worn = gear();
    const auto [right, left] = link_bones();
    std::vector<character::Link> links;
    const auto hang = [&](std::size_t slot, std::size_t bone) {
        const auto& w = worn[slot];
        // An empty hand or a bone number beyond the posed skeleton skips this weapon only; the
        // other hand is still tried.
        if (!w || bone >= posed.bones.size())
            return;
        const model::Model* m = players.item(w->group, w->index);
        if (!m)
            return;
        // Ties the item to the hand's posed bone, so pose must have run for this monster first.
        // The position is the walker's, without the lift render gives models 463 and 464.
        links.push_back({m, *w, posed.bones[bone], walker.position, model::Anim{}});
    };
    hang(character::gear::RIGHT, right);
    hang(character::gear::LEFT, left);
    model::Draw d = body;
    d.time = time;
    character::render_links(scale, players, links, posed, frame, d, nullptr);
}

}  // namespace vorn_3d::monster
