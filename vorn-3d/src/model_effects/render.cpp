// The body pass of the model effects: posed effect models, the item models some strikes carry,
// the kind-378 decal, the chrome-shaded bodies and the glowing eyes of the skulls. Drawing never
// frees or makes a slot; the few fields it changes are per-frame state of the drawn slot.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "items/attribute.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/frustum.hpp"
#include "terrain/terrain.hpp"

#include <cmath>

namespace vorn_3d::model_effects {

namespace {

namespace st = gfx::state;
namespace flags = model::DrawFlags;

constexpr st::State ADDITIVE{false, true, false, false, st::BLEND_ADD};
constexpr std::uint32_t CHROME = flags::SHEEN | flags::GLOW;         // 68
constexpr std::uint32_t SHINY = flags::SHEEN_STILL | flags::GLOW;    // 72
constexpr std::uint32_t DARKENED = flags::TEXTURED | flags::DARKEN;  // 130

// Without a terrain the light is full white, so bodies can still be drawn.
glm::vec3 ground_light(const RenderEnv& env, glm::vec3 at) {
    return env.terrain != nullptr ? env.terrain->light_at(at.x, at.y) : glm::vec3(1.0f);
}

// A textured pass with an effect's look: its alpha, additive mesh (texture selector) and that
// mesh's light, scroll and left-out mesh.
model::Draw look_draw(float alpha, std::int32_t texture, float brightness, glm::vec2 scroll,
                      std::int32_t hidden_mesh, bool lit) {
    model::Draw d;
    d.flags = flags::TEXTURED;
    d.alpha = alpha;
    d.blend_mesh = texture;
    d.blend_light = brightness;
    d.blend_u = scroll.x;
    d.blend_v = scroll.y;
    d.hidden_mesh = hidden_mesh;
    // A fixed time suits the plain textured passes; draw_shaded replaces it with the scene clock.
    d.time = 0.0f;
    d.lit = lit;
    return d;
}

// The settings every body pass starts from: the slot's own look.
model::Draw slot_draw(const MadeSlot& m) {
    return look_draw(m.alpha, m.texture, m.brightness, {m.scroll, 0.0f}, m.hidden_mesh, m.lit != 0);
}

// Takes the settings by value, so a caller can run several passes from one Draw without the flags
// and light of one reaching the next. The body must already be posed and transformed in env.pose.
void pass(const model::Model& model, RenderEnv& env, model::Draw d, std::uint32_t pass_flags,
          glm::vec3 colour) {
    d.flags = pass_flags;
    d.light = colour;
    model.render_body_lit(env.frame, env.pose, d, colour);
}

// `position` plus `scale` times a bone's translation; `position` itself when the pose has no
// such bone.
glm::vec3 bone_spot(const RenderEnv& env, const MadeSlot& m, std::size_t bone) {
    if (bone >= env.pose.bones.size())
        return m.position;
    const math::Mat34& b = env.pose.bones[bone];
    return m.position + m.scale * glm::vec3(b[0][3], b[1][3], b[2][3]);
}

// Leaves the bones of this effect in the shared pose, which skull_eyes reads right after.
void draw_made(const MadeSlot& m, const model::Model& model, RenderEnv& env) {
    const glm::vec3 ground = ground_light(env, m.position);
    // Kind 312 has a fixed orange and kind 363 with sub kind 1 uses its own light alone. The rest
    // add the terrain light, cut to a tenth when unlit: own light 0.2 over ground 0.5 gives 0.25
    // unlit and 0.7 lit.
    glm::vec3 colour;
    if (m.kind == 312)
        colour = {1.0f, 0.6f, 0.3f};
    else if (m.kind == 363 && m.sub_kind == 1)
        colour = m.light;
    else
        colour = m.light + ground * (m.lit != 0 ? 1.0f : 0.1f);
    // The bones have to be set before the transform, which builds the body from them.
    model.animate(env.pose.bones, m.anim, m.angles, {0.0f, 0.0f}, 0.0f);
    model.transform_inflated(env.pose, m.position, m.lit != 0, 1.0f, m.scale);
    pass(model, env, slot_draw(m), m.shade == 1 ? DARKENED : flags::TEXTURED, colour);
}

// Draws nothing when the effect carries no item, the scene supplies no lookup or the item model is
// not loaded.
void draw_item(const MadeSlot& m, glm::vec3 angles, glm::vec3 at, RenderEnv& env) {
    if (!m.item || !env.item_model)
        return;
    const model::Model* item = env.item_model(m.item->group, m.item->index);
    if (item == nullptr)
        return;
    // Groups are 512 numbers apart, starting at 634: group 2, index 5 gives 1024 + 5 + 634 = 1663.
    const std::uint32_t number = std::uint32_t{m.item->group} * 512u + m.item->index + 634u;
    const items::attribute::Attributes look =
        items::attribute::object_attribute(number, env.rng, env.clock);
    const glm::vec3 ground = ground_light(env, m.position);
    // A default Anim is used because the effect's own animation belongs to a different model.
    item->animate(env.pose.bones, model::Anim{}, angles, {0.0f, 0.0f}, 0.0f);
    item->transform_inflated(env.pose, at, true, 1.0f, look.scale);
    // Only the alpha comes from the effect; scale, blending, scroll and hidden mesh follow the
    // item's own look.
    const model::Draw d = look_draw(m.alpha, look.blend_mesh, look.blend_light,
                                    {look.blend_u, look.blend_v}, look.hidden_mesh, true);
    pass(*item, env, d, flags::TEXTURED, ground + m.light);
}

// Two glowing sprites at each of two bones, pulsing with the clock.
void eye_glows(const MadeSlot& m, std::size_t bone_a, std::size_t bone_b, RenderEnv& env) {
    // The sine swings g between 0.6 and 1.0; green and blue follow at a fifth and a tenth of it,
    // so the hue stays the same while the brightness pulses.
    const float g = std::sin(env.clock.wave * 0.003f) * 0.2f + 0.8f;
    const glm::vec3 colour{g, 0.2f * g, 0.1f * g};
    // The spots come from the bones last written to env.pose, so the caller must have animated
    // this effect's model just before.
    for (const std::size_t bone : {bone_a, bone_b}) {
        const glm::vec3 at = bone_spot(env, m, bone);
        env.effects.add_sprite(1987, 0, 0.2f, at, colour, 0.0f);
        env.effects.add_sprite(2038, 0, 0.5f, at, colour, 0.0f);
    }
}

// Poses the body once and then picks the passes by kind. The slot is mutable because kind 324
// stores its fading alpha there; the shared Draw starts from the slot's look with the shine
// textures added.
void draw_shaded(MadeSlot& m, const model::Model& model, glm::vec3 colour, RenderEnv& env,
                 const std::array<std::optional<gfx::TexId>, 4>& shine) {
    model.animate(env.pose.bones, m.anim, m.angles, {0.0f, 0.0f}, 0.0f);
    model.transform_inflated(env.pose, m.position, true, 1.0f, m.scale);
    // A chrome pass whose shine texture is absent draws nothing.
    model::Draw d = slot_draw(m);
    d.sheen_texture = shine[0];
    d.swirl_texture = shine[1];
    d.band_texture = shine[2];
    d.still_texture = shine[3];
    d.time = env.clock;

    if (m.kind == 295 || m.kind == 296) {
        // These two sub kinds are a bare chrome shell, tinted blue for 2 and green for 3, with no
        // textured body under it.
        if (m.sub_kind == 2 || m.sub_kind == 3) {
            pass(model, env, d, CHROME,
                 m.sub_kind == 2 ? glm::vec3(0.1f, 0.3f, 0.6f) : glm::vec3(0.1f, 0.6f, 0.3f));
            return;
        }
        // Overrides the slot's own lit flag for the three passes that follow.
        d.lit = true;
        pass(model, env, d, flags::TEXTURED, colour);
        pass(model, env, d, CHROME, glm::vec3(1.0f));
        pass(model, env, d, SHINY, {0.3f, 0.3f, 1.0f});
        return;
    }
    if (m.kind == 324) {
        // 0.02 a tick once past frame 3, down to 0.2; the loop stops where the fading does.
        if (m.anim.frame > 3.0f)
            for (std::uint32_t i = 0; i < env.ticks && m.alpha > 0.2f; ++i)
                m.alpha -= 0.02f;
        // The Draw was filled before the fade, so the new alpha has to be copied in.
        d.alpha = m.alpha;
        pass(model, env, d, DARKENED, glm::vec3(1.0f));
        pass(model, env, d, DARKENED, glm::vec3(1.0f));
        // The body is transformed again with 0.7 in place of 1.0, so the flat black pass draws a
        // differently inflated shape from the two passes above.
        model.transform_inflated(env.pose, m.position, false, 0.7f, m.scale);
        pass(model, env, d, flags::FLAT, glm::vec3(0.0f));
        eye_glows(m, 8, 9, env);
        glm::vec3 mouth = m.position;
        // The point is fixed to bone 6, which needs at least seven bones; a smaller skeleton emits
        // from the effect's position.
        if (env.pose.bones.size() >= 7)
            mouth = model::BoneAt{env.pose.bones[6], m.scale, m.position}.point({2.0f, 10.0f, 0.0f});
        // One particle per game tick, so the density of the trail does not depend on the frame
        // rate.
        for (std::uint32_t i = 0; i < env.ticks; ++i)
            env.effects.create_particle(env.rng, 2027, mouth, m.angles, {1.0f, 0.2f, 0.0f}, 17,
                                        env.clock, 3.0f);
        return;
    }
    // Of the kinds render sends here only 322 gets this far. It uses a fixed dim light and ignores
    // the colour passed in.
    pass(model, env, d, flags::TEXTURED, glm::vec3(0.3f));
    eye_glows(m, 3, 4, env);
}

// The skull's two eye points follow bones 2 and 3 while the pose has them; each gets a red
// glow and a turned flare.
void skull_eyes(MadeSlot& m, RenderEnv& env) {
    // Depends on draw_made having just posed this slot. If the bone is absent the point keeps its
    // earlier value, and the sprites below are still added there.
    if (env.pose.bones.size() > 2)
        m.point_b = bone_spot(env, m, 2);
    if (env.pose.bones.size() > 3)
        m.point_c = bone_spot(env, m, 3);
    env.effects.add_sprite(1957, 0, 1.0f, m.point_b, {1.0f, 0.0f, 0.0f}, 0.0f);
    env.effects.add_sprite(1957, 0, 1.0f, m.point_c, {1.0f, 0.0f, 0.0f}, 0.0f);
    // The two flares take separate draws, first eye first, so they turn independently of each
    // other.
    const auto r1 = static_cast<float>(effects::draw(env.rng) % 360);
    env.effects.add_sprite(2038, 0, 0.5f, m.point_b, glm::vec3(0.5f), r1);
    const auto r2 = static_cast<float>(effects::draw(env.rng) % 360);
    env.effects.add_sprite(2038, 0, 0.5f, m.point_c, glm::vec3(0.5f), r2);
}

}  // namespace

// The box reaches 400 units either way from the position, whatever the effect's scale: x at 1000
// covers 600 to 1400.
bool in_view(const terrain::Frustum2D& frustum, const MadeSlot& made) {
    return frustum.sees(made.position - glm::vec3(400.0f), made.position + glm::vec3(400.0f));
}

// Walks the slots in order. Kinds with their own way of drawing are finished inside the switch;
// the others need a visible body and a loaded model, then go through the shaded or the plain path.
// All of them share env.pose, so one effect's drawing must end before the next begins.
void ModelEffects::render(RenderEnv& env) {
    for (MadeSlot& m : slots) {
        // Skipping here also freezes the per-frame fields: an effect out of view neither spins nor
        // fades through drawing.
        if (m.alive == 0 || !in_view(env.frustum, m))
            continue;
        // The kinds that leave from this switch bypass the hidden-body and alpha tests below.
        switch (m.kind) {
            case 2017:
            case 2018:
                sprite_line(m, env.effects);
                continue;
            case 271:
                continue;
            case 272:
                // Advances once per drawn frame, making a full turn in twelve of them.
                m.spin -= 30.0f;
                draw_item(m, {m.angles.x, 90.0f, m.spin + m.angles.z},
                          m.position + glm::vec3(0.0f, 0.0f, 100.0f), env);
                continue;
            case 279:
                // The item disappears for the last ten ticks of life, and is not shown at all in
                // other modes.
                if (m.life > 10 && m.mode == 0)
                    draw_item(m, m.angles, m.position, env);
                continue;
            case 378: {
                if (env.terrain == nullptr)
                    continue;
                std::uint32_t bitmap = 0;
                float rotation = 0.0f;
                // Sub kinds 1 and 2 share a bitmap turned by the x angle, sub kind 0 lies
                // unturned, and other values draw nothing.
                if (m.sub_kind == 1 || m.sub_kind == 2) {
                    bitmap = 2075;
                    rotation = m.angles.x;
                } else if (m.sub_kind == 0) {
                    bitmap = 1983;
                } else {
                    continue;
                }
                if (const effects::Bitmap* b = env.effects.bitmap(bitmap))
                    env.terrain->render_bitmap(env.frame, b->tex, ADDITIVE, m.light, m.position.x,
                                               m.position.y, m.scale, m.scale, rotation, m.alpha,
                                               5.0f);
                continue;
            }
            default:
                break;
        }
        if (m.hidden_mesh == -2 || m.alpha < 0.01f)
            continue;
        // Null for a kind whose model was not loaded; such an effect stays alive but has no body.
        const model::Model* model = model_of(m.kind);
        if (model == nullptr)
            continue;
        if (m.kind == 295 || m.kind == 296 || m.kind == 322 || m.kind == 324) {
            // Only the textured pass of kinds 295 and 296 uses this colour; the other shaded
            // passes set their own.
            const glm::vec3 colour =
                m.light + ground_light(env, m.position) * (m.lit == 1 ? 1.0f : 0.1f);
            draw_shaded(m, *model, colour, env, shine);
            continue;
        }
        draw_made(m, *model, env);
        if (m.kind == 312) {
            // Must directly follow draw_made, while the shared pose still holds the skull's bones.
            skull_eyes(m, env);
        } else if (m.kind == 338) {
            // Mirrors the height about point_a.z + 200 for a second body: with point_a.z at 100, a
            // height of 250 becomes 350. The mirrored height stays in the slot, and mirroring it
            // again on the next drawn frame gives 250 back, so the same pair appears as long as
            // neither value is changed in between.
            m.position.z = 2.0f * m.point_a.z + 400.0f - m.position.z;
            draw_made(m, *model, env);
        }
    }
}

}  // namespace vorn_3d::model_effects
