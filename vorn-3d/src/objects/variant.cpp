// Maps 37 to 39: the per-map sheen textures and sounds, the dispatch of their hooks (maps 38 and
// 39 in variant_38.cpp and variant_39.cpp), the late-drawn kinds, the spark and glow helpers and
// the complete object behaviour of map 37.
#include "objects/variant.hpp"

#include "data/data.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/hooks_common.hpp"
#include "sound/sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// The sound files of the variant maps, by clip id (map 37: 619 + place).
constexpr std::array<std::string_view, 39> SOUNDS_37 = {{
    "Data\\Sound\\w37\\Balram_idle.wav",
    "Data\\Sound\\w37\\Balram_attack.wav",
    "Data\\Sound\\w37\\Balram_skill.wav",
    "Data\\Sound\\w37\\Balram_death.wav",
    "Data\\Sound\\w37\\DeathSpirit_idle.wav",
    "Data\\Sound\\w37\\DeathSpirit_attack.wav",
    "Data\\Sound\\w37\\DeathSpirit_skill.wav",
    "Data\\Sound\\w37\\DeathSpirit_death.wav",
    "Data\\Sound\\w37\\Soram_idle.wav",
    "Data\\Sound\\w37\\Soram_attack.wav",
    "Data\\Sound\\w37\\Soram_skill.wav",
    "Data\\Sound\\w37\\Soram_death.wav",
    "Data\\Sound\\w37\\Kentauros_idle.wav",
    "Data\\Sound\\w37\\Kentauros_attack.wav",
    "Data\\Sound\\w37\\Kentauros_skill.wav",
    "Data\\Sound\\w37\\Kentauros_death.wav",
    "Data\\Sound\\w37\\Gigantis_idle.wav",
    "Data\\Sound\\w37\\Gigantis_attack.wav",
    "Data\\Sound\\w37\\Gigantis_skill.wav",
    "Data\\Sound\\w37\\Gigantis_death.wav",
    "Data\\Sound\\w37\\Genocider_idle.wav",
    "Data\\Sound\\w37\\Genocider_attack.wav",
    "Data\\Sound\\w37\\Genocider_skill.wav",
    "Data\\Sound\\w37\\Genocider_death.wav",
    "Data\\Sound\\w37\\Persona_idle.wav",
    "Data\\Sound\\w37\\Persona_attack.wav",
    "Data\\Sound\\w37\\Persona_skill.wav",
    "Data\\Sound\\w37\\Persona_death.wav",
    "Data\\Sound\\w37\\Twintail_idle.wav",
    "Data\\Sound\\w37\\Twintail_attack.wav",
    "Data\\Sound\\w37\\Twintail_skill.wav",
    "Data\\Sound\\w37\\Twintail_death.wav",
    "Data\\Sound\\w37\\Balram_idle2.wav",
    "Data\\Sound\\w37\\DeathSpirit_idle2.wav",
    "Data\\Sound\\w37\\Soram_idle2.wav",
    "Data\\Sound\\w37\\Kentauros_idle2.wav",
    "Data\\Sound\\w37\\Gigantis_idle2.wav",
    "Data\\Sound\\w37\\Genocider_idle2.wav",
    "Data\\Sound\\w37\\Persona_idle2.wav",
}};
// The ids are written out because they have a gap at 660. They follow on from map 37, whose last
// clip is 657.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 18> SOUNDS_38 = {{
    {658, "Data\\Sound\\w38\\relic_gears.wav"},
    {659, "Data\\Sound\\w38\\relic_incubator.wav"},
    {661, "Data\\Sound\\w38\\relic_ambience.wav"},
    {662, "Data\\Sound\\w38\\Hunter_idle1.wav"},
    {663, "Data\\Sound\\w38\\Hunter_idle2.wav"},
    {664, "Data\\Sound\\w38\\Hunter_attack1.wav"},
    {665, "Data\\Sound\\w38\\Hunter_attack2.wav"},
    {666, "Data\\Sound\\w38\\Hunter_death.wav"},
    {667, "Data\\Sound\\w38\\Guard_idle1.wav"},
    {668, "Data\\Sound\\w38\\Guard_idle2.wav"},
    {669, "Data\\Sound\\w38\\Guard_attack1.wav"},
    {670, "Data\\Sound\\w38\\Guard_attack2.wav"},
    {671, "Data\\Sound\\w38\\Guard_death.wav"},
    {672, "Data\\Sound\\w38\\Sentinel_idle1.wav"},
    {673, "Data\\Sound\\w38\\Sentinel_idle2.wav"},
    {674, "Data\\Sound\\w38\\Sentinel_attack1.wav"},
    {675, "Data\\Sound\\w38\\Sentinel_attack2.wav"},
    {676, "Data\\Sound\\w38\\Sentinel_death.wav"},
}};
// Written out with ids as for map 38, since 708 is not used here.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 5> SOUNDS_39 = {{
    {707, "Data\\Sound\\w39\\crystal.wav"},
    {709, "Data\\Sound\\w39\\field.wav"},
    {710, "Data\\Sound\\w39\\gears.wav"},
    {711, "Data\\Sound\\w39\\incubator.wav"},
    {712, "Data\\Sound\\w39\\boss_ambience.wav"},
}};

// draw_variant skips these kinds and leaves them to the later pass, so each needs a case in
// draw_later_map37 or it is not drawn at all.
constexpr std::array<std::uint32_t, 6> LATER_37 = {76, 77, 91, 92, 95, 105};
constexpr std::array<std::uint32_t, 9> LATER_38 = {8, 10, 31, 33, 35, 36, 59, 76, 80};
constexpr std::array<std::uint32_t, 8> LATER_39 = {8, 10, 19, 20, 21, 24, 25, 73};

// The start of every variant body pass: the draw with the four sheen textures and the time.
model::Draw variant_draw(const model::Draw& prepared, const VariantTextures& v,
                         game_clock::Time time) {
    // A copy, so the prepared draw can serve again for the later pass. The places in sheen are
    // fixed by the order in which load_variant fills them.
    model::Draw d = prepared;
    d.sheen_texture = v.sheen[0];
    d.swirl_texture = v.sheen[1];
    d.band_texture = v.sheen[2];
    d.still_texture = v.sheen[3];
    d.time = time;
    return d;
}

// Draws the kinds that need more than the plain pass and returns true for them. For other kinds it
// draws nothing and returns false.
bool draw_map37(const Object& o, const model::Model& m, BodyCtx& c, const model::Draw& base,
                const VariantTextures& v) {
    using namespace model::DrawFlags;
    const game_clock::Time time = c.time;
    switch (o.kind) {
        case 85: {
            whole(m, c, base);
            // Mesh 3 is drawn twice more over the whole model, first to brighten it with its own
            // texture and then to darken it with the chrome sheen.
            mesh(m, c, 3, flagged(base, TEXTURED | GLOW));
            model::Draw dark = flagged(base, SHEEN | DARKEN);
            dark.texture = v.chrome;
            mesh(m, c, 3, dark);
            return true;
        }
        case 96: {
            whole(m, c, base);
            model::Draw d = flagged(base, TEXTURED);
            // tick_map37 holds this kind's alpha at 0.5, so the second pass over mesh 0 sets its
            // own full alpha.
            d.alpha = 1.0f;
            d.stream_mesh = 0;
            d.blend_v = scroll(time, 20000, 0.00005f);
            mesh(m, c, 0, d);
            return true;
        }
        case 103:
            pulsing_mesh1(m, c, base);
            return true;
        default:
            return false;
    }
}

// Draws the kinds listed in LATER_37, which draw_variant has passed over. Other kinds fall through
// without a draw.
void draw_later_map37(const Object& o, const model::Model& m, BodyCtx& c,
                      const std::optional<BoneCtx>& bones, effects::Effects& effects,
                      const model::Draw& base, const VariantTextures& v) {
    using namespace model::DrawFlags;
    switch (o.kind) {
        case 76: {
            model::Draw d = flagged(base, TEXTURED | GLOW);
            d.stream_mesh = 0;
            d.blend_u = scroll(c.time, 100000, 0.00001f);
            // A fixed grey replaces the light of the prepared draw, so this glow has the same
            // strength wherever the object stands.
            d.light = glm::vec3(0.52f);
            mesh(m, c, 0, d);
            break;
        }
        case 77:
        case 91:
        case 92:
            // These three need no special pass, just the later place in the drawing order.
            whole(m, c, base);
            break;
        case 95: {
            mesh(m, c, 0, flagged(base, TEXTURED | GLOW));
            model::Draw d = flagged(base, DARKEN | SHEEN_DRIFT);
            d.texture = v.chrome;
            mesh(m, c, 0, d);
            // Without a pose the mesh passes above still stand and just the glow sprites are left
            // out.
            if (bones)
                variant_glow_pass(*bones, effects);
            break;
        }
        case 105: {
            // The whole model comes first, so that the chrome glow is added on top of mesh 1.
            whole(m, c, base);
            model::Draw d = flagged(base, SHEEN | GLOW);
            d.texture = v.chrome;
            mesh(m, c, 1, d);
            break;
        }
        default:
            break;
    }
}

// Shorthand for a particle at the object with a tint of plain white.
void white(AfterCtx& c, const Object& o, std::uint32_t bitmap, std::uint32_t sub, float time) {
    object_particle(c.effects, c.rng, o, bitmap, sub, glm::vec3(1.0f), time);
}

// Sets animation speeds, lights, scrolls and visibility for one object of map 37. Particles and
// sprites of the same kinds come from effects_map37.
void tick_map37(Object& o, TickCtx& c) {
    const auto lamp = [&](glm::vec3 tint) {
        // The factor is one of 0.3, 0.4, 0.5 and 0.6, drawn anew on each tick, which makes the
        // lamp flicker. At 0.5 the red of kind 60 is 0.45. The object itself is hidden and serves
        // as a light source.
        const float k = static_cast<float>((draw(c.rng) & 3) + 3) * 0.1f;
        light(c, tint * k, 3, o);
        o.hidden_mesh = HIDDEN;
    };
    switch (o.kind) {
        case 44:
            o.anim_speed = 0.02f;
            break;
        case 46:
            o.anim_speed = 0.01f;
            // Swings between 0.2 and 1.8, so the mesh does not go fully dark.
            o.blend_light = 0.8f * std::sin(c.time.wave * 0.0015f) + 1.0f;
            break;
        case 59:
        case 62:
        case 81:
        case 82:
        case 83:
        case 107:
        case 108:
            // These kinds mark places where effects_map37 emits its particles; the mesh stays out
            // of sight while the effects go on.
            o.hidden_mesh = HIDDEN;
            break;
        case 60:
            lamp({0.9f, 0.2f, 0.1f});
            break;
        case 61:
            lamp({1.0f, 0.6f, 0.2f});
            break;
        case 70: {
            o.anim_speed = 0.04f;
            // Runs from 0.1 to 1.0, so the light dims but does not go out.
            const float a = 0.45f * std::sin(c.time.wave * 0.002f) + 0.55f;
            light(c, {1.4f * a, 0.7f * a, 0.4f * a}, 4, o);
            break;
        }
        case 76:
        case 96:
            // Set again on each tick because fade_and_animate, which runs just before, moves alpha
            // towards its target.
            o.alpha = 0.5f;
            break;
        case 77:
            o.blend_v = scroll(c.time, 10000, 0.0002f);
            break;
        case 90:
            o.anim_speed = 0.04f;
            break;
        case 97:
            phase_puff(o, c, 5);
            break;
        case 102:
            // Runs from 0 to 2, so the blend goes out completely once in each wave.
            o.blend_light = std::sin(c.time.wave * 0.001f) + 1.0f;
            break;
        default:
            break;
    }
}

// Emits the particles, joints and sprites of one map 37 object after it is drawn. Sprites are
// added once per call, while particles and joints go through per_tick.
void effects_map37(Object& o, AfterCtx& c) {
    // Runs a step once for each tick that has passed, with that tick's own time, so the amount
    // emitted does not depend on the frame rate. With no tick passed nothing is emitted.
    const auto per_tick = [&](auto step) {
        for (std::uint32_t i = 0; i < c.ticks; ++i)
            step(tick_time(c, i));
    };
    // On each tick gives a white particle with a chance of 1 in n; n must not be 0.
    const auto chance = [&](std::uint32_t bitmap, std::uint32_t sub, std::int32_t n) {
        per_tick([&](float t) {
            if (draw(c.rng) % n == 0)
                white(c, o, bitmap, sub, t);
        });
    };
    switch (o.kind) {
        case 37:
            per_tick([&](float t) {
                // True in the first 10 ms of each 1024 ms. The mask keeps the low ten bits without
                // the last one: 2055 gives 6 and passes, 2058 gives 10 and does not.
                if ((whole_ms(t) & 0x3FE) < 10)
                    held_effect(c.model_effects, c.rng, c.terrain, c.effects, o, 174, 3,
                                glm::vec3(1.0f), -5.0f * o.scale);
            });
            o.hidden_mesh = HIDDEN;
            break;
        case 59:
            chance(2027, 21, 3);
            break;
        case 61:
            chance(2297, 0, 3);
            break;
        case 62:
            bound_burst(c, o, 20, 20, glm::vec3(0.04f));
            break;
        case 70:
            if (const auto at = bone_point(c, 6)) {
                // Runs from 0.8 to 2.8, so the outer sprite grows from 5.6 to 19.6. The wave rate
                // is that of the light in tick_map37, which makes glow and light swell together.
                const float k = std::sin(c.time.wave * 0.002f) + 1.8f;
                c.effects.add_sprite(1983, 0, 7.0f * k, *at, {0.8f, 0.4f, 0.2f}, 0.0f);
                c.effects.add_sprite(1983, 0, 4.0f * k, *at, glm::vec3(0.65f), 0.0f);
            }
            break;
        case 81:
            chance(2301, 2, 2);
            break;
        case 82:
            per_tick([&](float t) { white(c, o, 2303, 4, t); });
            break;
        case 83:
            chance(2302, 2, 3);
            break;
        case 92: {
            const auto p1 = bone_point(c, 1), p2 = bone_point(c, 2);
            // The joint runs between the two bones, so both must exist.
            if (!p1 || !p2)
                break;
            per_tick([&](float) {
                if (draw(c.rng) % 30 == 1)
                    c.effects.create_joint(c.rng, 2061, *p1, *p2, o.angles, 18,
                                           effects::joints::Owner::none(), 50.0f);
            });
            break;
        }
        case 98:
            per_tick([&](float t) {
                // The return leaves this tick's step alone; the remaining ticks still get their
                // chance.
                if (draw(c.rng) % 3 != 0)
                    return;
                if (const auto at = bone_point(c, 1))
                    c.effects.create_particle(c.rng, 2377, *at, o.angles, {0.5f, 0.6f, 0.1f}, 2, t,
                                              1.0f);
            });
            break;
        case 105:
            variant_sparks(o, c, 8, 40.0f);
            break;
        case 107:
            bound_burst(c, o, 20, 2, glm::vec3(0.06f));
            break;
        case 108:
            bound_burst(c, o, 20, 7, glm::vec3(0.2f));
            break;
        case 110:
            if (const auto at = bone_point(c, 1)) {
                // Runs from 0.25 to 1.25, and scales the colour while the size of the sprite stays
                // fixed.
                const float w = (std::sin(c.time.wave * 0.002f) + 1.5f) * 0.5f;
                c.effects.add_sprite(1957, 0, 1.1f, *at, {0.6f * w, w, 0.8f * w}, 0.0f);
            }
            break;
        default:
            break;
    }
}

std::optional<std::pair<gfx::TexId, bool>> with_alpha(
    const std::optional<model::Loaded>& loaded) {
    // A texture that failed to load stays empty here instead of turning into a made-up id.
    if (!loaded)
        return std::nullopt;
    return std::pair{loaded->id, loaded->alpha};
}

}  // namespace

// Gives the kinds that draw_variant leaves to the later pass. The spans point at constants and
// stay valid; other maps get an empty one, so no kind counts as late there.
std::span<const std::uint32_t> later_kinds(std::uint8_t map) {
    switch (map) {
        case 37:
            return LATER_37;
        case 38:
            return LATER_38;
        case 39:
            return LATER_39;
        default:
            return {};
    }
}

// Emits at bone 4: a particle on each elapsed tick, now and then a joint across the bone, and one
// sprite per call.
void variant_sparks(Object& o, AfterCtx& c, std::uint32_t sub_kind, float scale) {
    // Bone 4 is read below, so the pose needs at least five bones; with fewer the object gives no
    // sparks.
    if (!c.bones || c.bones->bones.size() < 5)
        return;
    const glm::vec3 p = c.bones->point(4, glm::vec3(0.0f));
    for (std::uint32_t i = 0; i < c.ticks; ++i) {
        const game_clock::Time t = tick_time(c, i);
        const float u = (std::sin(t.wave * 0.001f) + 1.0f) * 0.5f;
        c.effects.create_particle(c.rng, 1987, p, o.angles, glm::vec3(u), 0, t, 1.5f);
        // The four offsets are drawn before the 1 in 20 test, so a tick without a joint uses up
        // the same numbers here.
        const std::int32_t a = draw(c.rng), b = draw(c.rng), cc = draw(c.rng), d = draw(c.rng);
        if (draw(c.rng) % 20 == 0)
            c.effects.create_joint(
                c.rng, 2061,
                {p.x - 50.0f - static_cast<float>(a % 100), p.y - static_cast<float>(b % 50),
                 p.z + 10.0f},
                {p.x + static_cast<float>(cc % 80), p.y + static_cast<float>(d % 50), p.z + 10.0f},
                o.angles, sub_kind, effects::joints::Owner::none(), scale);
    }
    // Outside the tick loop: the sprite is added even when no tick has passed, otherwise it would
    // flicker at high frame rates. Its brightness runs from 0 to 1.
    const float w = (std::sin(c.time.wave * 0.001f) + 1.0f) * 0.5f;
    c.effects.add_sprite(1983, 0, 10.0f, p, glm::vec3(w), 0.0f);
}

void variant_glow_pass(const BoneCtx& bones, effects::Effects& effects) {
    // At most the first ten bones get a sprite, and a smaller skeleton gets one for each bone it
    // has.
    const std::size_t n = std::min<std::size_t>(bones.bones.size(), 10);
    for (std::size_t k = 0; k < n; ++k)
        effects.add_sprite(1983, 0, 7.5f, bones.point(k, glm::vec3(0.0f)), {0.1f, 0.1f, 0.3f},
                           0.0f);
}

// Loads the clips of the given map alone, then the textures the variant maps share. A texture that
// cannot be loaded leaves its place at the default and does not stop the rest.
VariantTextures Objects::load_variant(const data::DataDir&, model::TextureSource& textures,
                                      sound::Sound& sound, std::uint8_t map) {
    if (map == 37)
        for (std::size_t i = 0; i < SOUNDS_37.size(); ++i)
            sound.load(static_cast<std::uint16_t>(619 + i), SOUNDS_37[i]);
    else if (map == 38)
        for (const auto& [id, path] : SOUNDS_38)
            sound.load(id, path);
    else if (map == 39)
        for (const auto& [id, path] : SOUNDS_39)
            sound.load(id, path);

    VariantTextures v;
    const auto chrome01 = textures.load("Effect\\Chrome01.jpg", 1, 1);
    const auto chrome02 = textures.load("Effect\\Chrome02.jpg", 0, 0);
    const auto chrome06 = textures.load("Effect\\Chrome06.jpg", 0, 0);
    const auto shiny01 = textures.load("Effect\\Shiny01.jpg", 1, 0);
    // The order must match variant_draw, which takes place 0 as sheen, 1 as swirl, 2 as band and 3
    // as still texture.
    const std::array<const std::optional<model::Loaded>*, 4> sheen = {&chrome01, &chrome02,
                                                                      &chrome06, &shiny01};
    for (std::size_t i = 0; i < 4; ++i)
        if (*sheen[i])
            v.sheen[i] = (*sheen[i])->id;
    // The first two textures are kept a second time with their alpha flag, for passes that use
    // them as the main texture of a mesh.
    v.chrome = with_alpha(chrome01);
    v.swirl = with_alpha(chrome02);
    if (map == 39)
        v.tower = with_alpha(textures.load("Object40\\Mtowereffe.JPG", 1, 0));
    return v;
}

void Objects::tick_variant(Object& o, TickCtx& c) {
    // Until the variant textures are set, the four hooks of these maps do nothing.
    if (!variant)
        return;
    if (map == 37)
        tick_map37(o, c);
    else if (map == 38)
        tick_map38(o, c);
    else if (map == 39)
        tick_map39(o, c);
}

bool Objects::draw_variant(Object& o, const model::Model& m, BodyCtx& c) {
    if (!variant)
        return false;
    const auto later = later_kinds(map);
    // True without a draw tells the caller that the kind is dealt with; draw_later_variant draws
    // it afterwards. The test comes first, so a late kind does not reach the hooks of its map
    // here.
    if (std::find(later.begin(), later.end(), o.kind) != later.end())
        return true;
    const model::Draw base = variant_draw(c.draw, *variant, c.time);
    if (map == 37)
        return draw_map37(o, m, c, base, *variant);
    if (map == 38)
        return draw_map38(o, m, c, base);
    if (map == 39)
        return draw_map39(o, m, c, base);
    return false;
}

void Objects::draw_later_variant(Object& o, const model::Model& m, BodyCtx& c,
                                 const std::optional<BoneCtx>& bones, effects::Effects& effects) {
    if (!variant)
        return;
    // Built again from the context, because the draw made in draw_variant lasts just for that
    // call.
    const model::Draw base = variant_draw(c.draw, *variant, c.time);
    if (map == 37)
        draw_later_map37(o, m, c, bones, effects, base, *variant);
    else if (map == 38)
        draw_later_map38(o, m, c, base, bones, effects);
    else if (map == 39)
        draw_later_map39(o, m, c, base);
}

void Objects::effects_variant(Object& o, AfterCtx& c) {
    if (!variant)
        return;
    // Picks the hook by map as tick_variant does, so a new variant map needs a branch in each of
    // these methods.
    if (map == 37)
        effects_map37(o, c);
    else if (map == 38)
        effects_map38(o, c);
    else if (map == 39)
        effects_map39(o, c);
}

}  // namespace vorn_3d::objects
