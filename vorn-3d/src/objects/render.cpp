// Drawing a map's objects: the ground view tests that decide what is seen, the body preparation
// shared by the three passes, the body and after-draw hooks, the later pass of maps 37 to 39 and
// the falling stones.
#include "objects/objects.hpp"

#include "base/game_random.hpp"
#include "objects/ostreva.hpp"
#include "objects/riven_crag.hpp"
#include "objects/variant.hpp"
#include "terrain/terrain.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::objects {

// The frame stays empty without water or when the current index lies outside the loaded frames.
// The mark is 2 without water, 1 with water and a chrome texture, and 0 with water alone.
std::pair<std::optional<gfx::TexId>, std::uint8_t> Objects::water_marks(
    const terrain::Terrain& terrain) const {
    std::optional<gfx::TexId> frame;
    if (water && terrain.water_frame < terrain.water_frames.size())
        frame = terrain.water_frames[terrain.water_frame].tex;
    return {frame, !water ? std::uint8_t{2} : chrome_texture ? std::uint8_t{1} : std::uint8_t{0}};
}

bool Objects::in_view(const Object& o, const terrain::Frustum2D& frustum) const {
    // The first test takes the centre of the 16 by 16 tile block holding the object, so a whole
    // block can be refused at once: x = 5000 lies in block 3, whose centre is tile 56.
    const float bx = std::floor(o.position.x / 1600.0f) * 16.0f + 8.0f;
    const float by = std::floor(o.position.y / 1600.0f) * 16.0f + 8.0f;
    if (!frustum.inside(bx, by, -180.0f))
        return false;
    // The object's own margin decides the finer test on its exact position; map 10 lowers it by
    // 10.
    const float margin = o.view_margin - (map == 10 ? 10.0f : 0.0f);
    return frustum.inside(0.01f * o.position.x, 0.01f * o.position.y, margin);
}

// The caller must have filled posed.bones for this object first. An empty result means the
// vertices were not transformed, so posed must not be drawn.
std::optional<model::Draw> Objects::prepare(const model::Model& model, const Object& o,
                                            const terrain::Terrain& terrain,
                                            const terrain::Frustum2D& frustum,
                                            model::Posed& posed) {
    // A scale below 1 does not shrink the box, while a scale of 2 doubles it to 2400 by 2400 by
    // 5000 units to each side.
    const float s = std::max(o.scale, 1.0f);
    const glm::vec3 half{1200.0f * s, 1200.0f * s, 2500.0f * s};
    if (!frustum.sees(o.position - half, o.position + half))
        return std::nullopt;
    const glm::vec3 ground = terrain.light_at(o.position.x, o.position.y);
    // Unlit objects take a tenth of the ground light, but extra_light and tint are added in full:
    // ground light of 0.5 counts as 0.05.
    const float k = o.lit ? 1.0f : 0.1f;
    model.transform_inflated(posed, o.position, o.lit, 1.0f, o.scale);
    model::Draw d;
    d.flags = model::DrawFlags::TEXTURED;
    d.alpha = o.alpha;
    d.blend_mesh = o.blend_mesh;
    d.blend_light = o.blend_light;
    d.blend_u = o.blend_u;
    d.blend_v = o.blend_v;
    d.hidden_mesh = o.hidden_mesh;
    d.light = k * ground + o.extra_light + o.tint;
    d.time = 0.0f;
    d.lit = o.lit;
    return d;
}

// True means the hook has drawn the body; false makes the caller draw it the default way. A new
// map needs a case here and, for its effects, one in after_hook.
bool Objects::body_hook(Object& o, const model::Model& m, BodyCtx& c) {
    switch (map) {
        case 4:
            return draw_map4(o, m, c);
        case 8:
            return draw_map8(o, m, c);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            return draw_map11(o, m, c);
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 36:
            // Without water the hook is skipped and false is returned, so these objects still
            // appear with their plain body.
            return water && ostreva::draw_body(o, m, c, chrome_texture, map);
        case 30:
            return draw_map30(o, m, c);
        case 31:
            return draw_map31(o, m, c);
        case 33:
        case 54:
            return draw_map33(o, m, c);
        case 34:
            return draw_map34(o, m, c);
        case 37:
        case 38:
        case 39:
            // The variant test comes first for the same reason: without one the default body is
            // drawn.
            return variant && draw_variant(o, m, c);
        default:
            return false;
    }
}

// This also runs for objects in view whose body was not drawn, so the handlers cannot count on
// bones being present.
void Objects::after_hook(Object& o, AfterCtx& c) {
    switch (map) {
        case 0:
            effects_map0(o, c);
            break;
        case 2:
            effects_map2(o, c);
            break;
        case 3:
            // The check is made here for map 3, while the glow of the water maps tests the bones
            // itself.
            if (c.bones)
                effects_map3(o, c);
            break;
        case 4:
            effects_map4(o, c);
            break;
        case 8:
            effects_map8(o, c);
            break;
        case 9:
            effects_map9(o, c);
            break;
        case 10:
            effects_map10(o, c);
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            effects_map11(o, c);
            break;
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
            riven_crag::object_effects(o, c, stage);
            break;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 36:
            // A null pointer stands for a map without water; floating objects then keep their
            // fixed height.
            ostreva::effects(o, c, hero_spot, water ? &*water : nullptr);
            break;
        case 30:
            effects_map30(o, c);
            break;
        case 31:
            effects_map31(o, c);
            break;
        case 33:
        case 54:
            effects_map33(o, c);
            break;
        case 34:
            effects_map34(o, c);
            break;
        case 37:
        case 38:
        case 39:
            effects_variant(o, c);
            break;
        default:
            break;
    }
}

void Objects::render(gfx::Frame& frame, const terrain::Terrain& terrain,
                     const terrain::Frustum2D& frustum, std::uint32_t& rng,
                     effects::Effects& effects, model_effects::ModelEffects* model_effects,
                     std::uint32_t ticks, game_clock::Time time) {
    // The counter advances per tick, not per frame, and runs from 1 to 41 before starting again at
    // 1.
    for (std::uint32_t i = 0; i < ticks; ++i)
        draw_cycle = draw_cycle >= 41 ? 1 : draw_cycle + 1;
    const auto [water_frame, chrome_mark] = water_marks(terrain);

    for (std::size_t index = 0; index < objects.size(); ++index) {
        Object& o = objects[index];
        if (!in_view(o, frustum)) {
            // render_later relies on this flag, so it must be refreshed here for each object
            // before that pass runs.
            o.seen = false;
            continue;
        }
        o.seen = true;
        // The top three bits of the class byte, capped at 4, choose the level needed: 0x60 gives
        // code 3 and level 33, 0x40 gives code 2 and level 50. Below it the object gets neither
        // body nor effects, and no random value is drawn for it.
        if (map == 2 && o.kind == 100 && hero_known) {
            const std::uint8_t code = std::min<std::uint8_t>((hero_class >> 5) & 7, 4);
            if (hero_level < (code > 2 ? 33 : 50))
                continue;
        }
        // A kind past the list or an empty slot gives null. The object is then not drawn, but its
        // after-draw hook still runs.
        const model::Model* m =
            o.kind < models.size() && models[o.kind] ? &*models[o.kind] : nullptr;
        bool posed_now = false;
        if (m && o.alpha >= 0.01f) {
            m->animate(posed.bones, o.anim, o.angles, {0.0f, 0.0f}, 0.0f);
            posed_now = true;
            // The bones are posed before this test, so an object with a hidden body can still
            // place effects on them.
            if (o.hidden_mesh != -2) {
                if (auto d = prepare(*m, o, terrain, frustum, posed)) {
                    glm::vec3 light = d->light;
                    BodyCtx body{frame,   posed, *d,      light,         water_frame, chrome_mark,
                                 terrain, time,  &rng,    &effects, model_effects, ticks};
                    // The hook goes first because it may replace the body entirely; the default
                    // draw is the fallback.
                    if (!body_hook(o, *m, body))
                        m->render_body_lit(frame, posed, *d, light);
                }
            }
        }
        // The count stays zero without a model or when the action index is past the model's list.
        std::uint32_t frame_count = 0;
        if (m && o.anim.action < m->bmd.actions.size())
            frame_count = m->bmd.actions[o.anim.action].key_count;
        AfterCtx after{std::nullopt, index, 1.0f,    frame_count,   ticks,
                       time,         rng,   effects, model_effects, &terrain};
        // Bones are passed on just when this object was posed; otherwise the shared buffer still
        // holds those of an earlier object.
        if (posed_now)
            after.bones = BoneCtx{posed.bones, o.scale, o.position};
        // The value is drawn even on maps above 54, where it goes unused, so the random sequence
        // does not depend on the map here. The flicker ranges from 0.70 to 0.99.
        const std::int32_t value = draw(rng);
        if (map <= 54)
            after.flicker = static_cast<float>(value % 30 + 70) * 0.01f;
        after_hook(o, after);
    }
}

// This must follow render in the same frame, as it takes over the seen flags instead of testing
// the view per object again.
void Objects::render_later(gfx::Frame& frame, const terrain::Terrain& terrain,
                           const terrain::Frustum2D& frustum, effects::Effects& effects,
                           game_clock::Time time) {
    if (!variant)
        return;
    const auto kinds = later_kinds(map);
    for (Object& o : objects) {
        // The bounds test on the kind stands before the lookup in models, and the order of these
        // conditions keeps that lookup valid.
        if (!o.seen || std::find(kinds.begin(), kinds.end(), o.kind) == kinds.end() ||
            o.alpha < 0.01f || o.hidden_mesh == -2 || o.kind >= models.size() || !models[o.kind])
            continue;
        const model::Model& m = *models[o.kind];
        // The pose is built again because all objects share one buffer, which by now holds
        // whatever was posed last.
        m.pose(posed.bones, o.anim, model::rotation_of(o.angles), {0.0f, 0.0f}, 0.0f);
        if (auto d = prepare(m, o, terrain, frustum, posed)) {
            glm::vec3 light = d->light;
            // No water frame and mark 2 are the same values water_marks gives for a map without
            // water.
            BodyCtx body{frame, posed, *d, light, std::nullopt, 2, terrain, time};
            const std::optional<BoneCtx> bones = BoneCtx{posed.bones, o.scale, o.position};
            draw_later_variant(o, m, body, bones, effects);
        }
    }
}

void Objects::render_stones(gfx::Frame& frame, const terrain::Terrain& terrain,
                            const terrain::Frustum2D& frustum, game_clock::Time time) {
    // Stones are drawn with model 9, so nothing can be shown until that slot is filled.
    if (models.size() <= 9 || !models[9])
        return;
    const model::Model& m = *models[9];
    const auto [water_frame, chrome_mark] = water_marks(terrain);
    for (const ostreva::Stone& stone : stones) {
        const glm::vec3 at = stone.object.position;
        // This box of 400 units to each side is tighter than the one in prepare and saves posing
        // stones out of sight.
        if (!frustum.sees(at - glm::vec3(400.0f), at + glm::vec3(400.0f)))
            continue;
        // The hook takes an object it may change, so it works on a copy and the falling stone
        // keeps its state.
        Object o = stone.object;
        m.pose(posed.bones, o.anim, model::rotation_of(o.angles), {0.0f, 0.0f}, 0.0f);
        if (auto d = prepare(m, o, terrain, frustum, posed)) {
            glm::vec3 light = d->light;
            BodyCtx body{frame, posed, *d, light, water_frame, chrome_mark, terrain, time};
            // The call bypasses body_hook, so its map and water conditions do not apply to stones.
            // Kind 9 is not on the list without shimmer, so a stone gets the water pass too.
            ostreva::draw_body(o, m, body, chrome_texture, map);
        }
    }
}

}  // namespace vorn_3d::objects
