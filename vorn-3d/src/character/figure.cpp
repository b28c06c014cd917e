/*
 * Draws one player figure into a frame: the body is posed, then come its shadow, its parts or the
 * one angel model, the head mark, and the items linked to its bones, followed by glow and aura
 * effects. render_figure leads and the other steps hang off it. They share one `posed` buffer; the
 * body's bones stay in it until render_links poses the first item over them, so links and figure
 * points are taken out before that. A null FigureEffects draws the figure without spawning
 * effects.
 */
#include "character/figure.hpp"

#include "base/game_random.hpp"
#include "items/attribute.hpp"
#include "items/fx.hpp"
#include "items/look.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <variant>

namespace vorn_3d::character {

namespace {

using gear::Worn;

constexpr std::uint32_t FLARE = 1957;
constexpr std::uint32_t SPARKLE = 2038;
constexpr std::uint32_t BOOT_GLOW = 2302;
constexpr std::uint32_t SPARK = 2056;
constexpr std::uint32_t ORBIT = 2057;

// Packs the level into bits 0..7, excellent from bit 8 and set from bit 16, the form
// render_by_level is given: level 9, excellent 1 and set 0 make 265.
std::uint32_t look_of(const Worn& w) {
    return std::uint32_t{w.level} | (std::uint32_t{w.excellent} << 8) |
           (std::uint32_t{w.set} << 16);
}

// The item code is group * 512 + index, so item 7 of group 4 is 2055 and its model number 2689.
// Dressed parts and linked items share this numbering for their look.
std::uint32_t model_number(const Worn& w) {
    return std::uint32_t{w.code()} + 634;
}

glm::vec3 translation(const math::Mat34& m) {
    return {m[0][3], m[1][3], m[2][3]};
}

bool no_shadow_map(std::uint8_t map) {
    return map == 10 || map == 36 || (map >= 24 && map <= 29);
}

// The shells of a picked model, then the model skinned lit and drawn by its look.
void draw_dressed(const model::Model& m, std::int32_t number, const Worn* worn,
                  const PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                  const model::Draw& body, std::optional<std::array<model::Outline, 2>> shells,
                  const glm::vec3& position, float scale) {
    // Shells go first so that the body is drawn after them, and the body is skinned right before
    // its own draw. A null `worn` gives look 0.
    if (shells)
        for (const auto& shell : *shells)
            m.render_outline(frame, posed, shell, position, body, scale);
    m.transform_inflated(posed, position, true, 1.0f, scale);
    items::look::render_by_level(m, static_cast<std::uint32_t>(number), frame, posed, body,
                                 worn ? look_of(*worn) : 0u, models.item_maps, nullptr);
}

bool back_mode(const Figure& f, std::uint8_t map) {
    return f.safe && !(map >= 11 && map <= 23);
}

// Where an item on the back hangs: offset and the angles (a about z, b about y, c about x).
struct BackPlace {
    glm::vec3 offset;
    glm::vec3 abc;
};

BackPlace back_place(std::uint16_t code) {
    // The order of the tests matters: crossbow codes and 4 * 512 + 20 also divide to group 4, so
    // they have to be caught before the general group test. Code 2060 hangs as a crossbow, 2055 by
    // the group rule.
    const bool crossbow = (code >= 2056 && code <= 2062) || code == 2064 || code == 2066 ||
                          code == 2067;
    if (crossbow)
        return {{-10, 8, 40}, {180, 20, 0}};
    if (code == 4 * 512 + 20)
        return {{-5, 20, 0}, {-80, 0, -60}};
    if (code == 5 * 512 + 9)
        return {{-10, 5, -10}, {90, 180, 110}};
    if (code / 512 == 4 || code == 5 * 512 + 8)
        return {{-10, 5, 10}, {90, 0, 70}};
    return {{-20, 5, 40}, {90, 0, 70}};
}

std::vector<Link> collect_links(const PlayerModels& models, std::span<const math::Mat34> bones,
                                std::uint8_t map, const Figure& f, FigureEffects* fx) {
    std::vector<Link> links;
    const gear::Gear& g = f.gear;
    std::vector<Worn> back;
    const bool on_back = back_mode(f, map);
    // In back mode the hands stay empty and one weapon hangs on the back: a bow's left-hand item,
    // else the right hand's item, with item 7 of group 4 in the left hand taking its place unless
    // a crossbow is held.
    if (on_back) {
        std::optional<Worn> chosen;
        if (g.has_bow())
            chosen = g[gear::LEFT];
        else if (g[gear::RIGHT])
            chosen = g[gear::RIGHT];
        if (g.holds(gear::LEFT, 4, 7) && !g.has_crossbow())
            chosen = g[gear::LEFT];
        // 3584 is 7 * 512, so a chosen item of group 7 or higher is not hung.
        if (chosen && chosen->code() < 3584)
            back.push_back(*chosen);
    } else if (g.holds(gear::LEFT, 4, 7)) {
        // Outside back mode these two items still hang on the back; `hand` below skips them so
        // they are not drawn twice.
        back.push_back(*g[gear::LEFT]);
    } else if (g.holds(gear::RIGHT, 4, 15)) {
        back.push_back(*g[gear::RIGHT]);
    }
    if (vorn_client::terrain::castle_map(map) && f.event_weapon >= 1 && f.event_weapon <= 3) {
        static constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 3> event{
            {{5, 10}, {0, 19}, {4, 18}}};
        const auto [eg, ei] = event[f.event_weapon - 1];
        back.push_back(Worn{eg, ei, 0, 0, 0});
    }
    const auto add = [&](const Worn& w, std::size_t bone, const math::Mat34& local,
                         const glm::vec3& offset, const model::Anim& anim) {
        const model::Model* m = models.item(w.group, w.index);
        if (!m || bone >= bones.size())
            return;
        links.push_back({m, w, link_matrix(bones[bone], local, offset), f.position, anim});
    };
    if (!angel_map(map)) {
        if (g[gear::WINGS] && bones.size() >= 48)
            add(*g[gear::WINGS], 47, model::IDENTITY, {0, 0, 15}, f.wing_anim);
        if (g.pet_is(13, 1) && bones.size() >= 35) {
            add(*g[gear::PET], 34, model::IDENTITY, {20, 0, 0}, f.pet_anim);
            if (fx) {
                const glm::vec3 p = f.position + f.scale * math::transform({20, 0, 15}, bones[34]);
                // The flicker gives a red of 0.35 to 0.495. It takes its draw just when effects
                // are on, so a plain draw leaves the random state alone.
                const float r = static_cast<float>((draw(fx->random) % 30) + 70) * 0.005f;
                fx->effects.add_sprite(FLARE, 0, 1.5f, p, {r, 0.0f, 0.0f}, 0.0f);
            }
        }
    }
    if (!on_back) {
        const auto hand = [&](std::size_t slot, std::size_t bone) {
            const auto& w = g[slot];
            if (!w || w->is(4, 7) || w->is(4, 15) || w->is(13, 5))
                return;
            add(*w, bone, model::IDENTITY, {0, 0, 0}, model::Anim{});
        };
        hand(gear::RIGHT, 33);
        hand(gear::LEFT, 42);
    }
    if (bones.size() >= 48)
        for (const Worn& w : back) {
            const BackPlace place = back_place(w.code());
            // abc holds the turns about z, y and x, while rotation_of takes x, y, z, hence the
            // reversed order: {180, 20, 0} becomes 0, 20, 180.
            add(w, 47, model::rotation_of({place.abc.z, place.abc.y, place.abc.x}), place.offset,
                model::Anim{});
        }
    return links;
}

void aura_sparkles(const FigurePoints& points, FigureEffects& fx) {
    // Two draws are taken whatever points exist. The first three points share one brightness of
    // 0.7..0.99 and the rest share the other.
    const float v1 = static_cast<float>((draw(fx.random) % 30) + 70) * 0.01f;
    const float v2 = static_cast<float>((draw(fx.random) % 30) + 70) * 0.01f;
    for (std::size_t i = 0; i < points.points.size(); ++i) {
        if (!points.points[i])
            continue;
        const float v = i < 3 ? v1 : v2;
        fx.effects.add_sprite(SPARKLE, 0, 1.5f, *points.points[i], {v, 0.3f * v, 0.2f * v}, 0.0f);
    }
}

// The lowest level of a glowing set, when every body slot is worn at level 9 or more with the
// boots' item index.
std::optional<std::uint8_t> glowing_level(const gear::Gear& g, std::uint8_t class_byte) {
    if (!g[gear::BOOTS])
        return std::nullopt;
    // Class index 3 starts at the armour, so a helm neither blocks nor lowers its glow. The loop
    // relies on the body slots being numbered in a row up to the boots.
    const std::size_t first = gear::class_index(class_byte) == 3 ? gear::ARMOUR : gear::HELM;
    std::uint8_t lowest = 255;
    for (std::size_t s = first; s <= gear::BOOTS; ++s) {
        const auto& w = g[s];
        if (!w || w->level < 9 || w->index != g[gear::BOOTS]->index)
            return std::nullopt;
        // The weakest piece decides: levels 13, 11, 12, 10 and 10 give 10.
        lowest = std::min(lowest, w->level);
    }
    return lowest;
}

std::optional<glm::vec3> boot_colour(const Worn& boots) {
    if (boots.group != 11 || boots.index < 29 || boots.index > 33)
        return std::nullopt;
    static constexpr std::array<glm::vec3, 5> colours{{{0.65f, 0.3f, 0.1f},
                                                       {0.1f, 0.1f, 0.9f},
                                                       {0.0f, 0.32f, 0.24f},
                                                       {0.5f, 0.24f, 0.8f},
                                                       {0.6f, 0.4f, 0.0f}}};
    return colours[boots.index - 29];
}

effects::joints::Owner joint_reference(const FigureOwner& owner) {
    return {owner.tag == 0 ? effects::joints::OWNER_NONE : effects::joints::OWNER_ACTOR, owner.id,
            0};
}

void set_effects(const Figure& f, const FigurePoints& points, FigureEffects& fx) {
    const glm::vec3 angles{0.0f, 0.0f, f.facing};
    if (f.set_timer && fx.ticks > 0) {
        std::uint32_t& timer = *f.set_timer;
        // Under actions above 12 the timer just grows, so a figure busy for 100 ticks or more
        // fires on its first tick back. Otherwise it is checked tick by tick: after firing it is
        // set to 0 and at once raised to 1, which makes the gap 100 ticks, or 4 seconds.
        if (f.anim.action > 12) {
            timer += fx.ticks;
        } else {
            for (std::uint32_t i = 0; i < fx.ticks; ++i) {
                if (timer > 99) {
                    model_effects::Made r;
                    if (fx.owner.tag != 0)
                        r.actor = fx.owner.id;
                    r.position = f.position;
                    r.angles = angles;
                    r.light = {0.2f, 0.7f, 0.9f};
                    r.sub_kind = 3;
                    r.kind = static_cast<std::uint16_t>(FLARE);
                    fx.made.create(fx.random, nullptr, nullptr, r);
                    timer = 0;
                }
                ++timer;
            }
        }
    }
    const auto level = glowing_level(f.gear, f.class_byte);
    if (!level)
        return;
    const std::uint8_t m = *level;
    const Worn& boots = *f.gear[gear::BOOTS];
    // Scaling by alpha makes the glow fade with the figure. At level 9 these sprites are the whole
    // glow of the set.
    const glm::vec3 glow = items::look::glow_colour(
                               items::look::colour_index(model_number(boots), false)) *
                           (0.5f * f.alpha);
    for (const auto& p : points.points)
        if (p)
            fx.effects.add_sprite(FLARE, 0, 1.3f, *p, glow, 0.0f);
    if (m < 10)
        return;
    const auto spark = [&] {
        const auto [made, slot] = fx.effects.create_particle(fx.random, SPARK, f.position, angles,
                                                             glm::vec3(1.0f), 0, fx.time, 0.19f);
        if (made) {
            fx.effects.particles[slot].has_owner = fx.owner.tag;
            fx.effects.particles[slot].owner = fx.owner.id;
        }
    };
    const auto joint = [&](std::uint32_t bitmap, std::uint32_t sub, float scale) {
        return fx.effects.create_joint(fx.random, bitmap, f.position, f.position, angles, sub,
                                       joint_reference(fx.owner), scale);
    };
    const auto white_joint = [&](std::uint32_t sub, float scale, std::uint8_t turn) {
        const auto [made, slot] = joint(SPARK, sub, scale);
        if (made) {
            auto& j = fx.effects.joints[slot];
            j.colour = glm::vec3(1.0f);
            j.variant = turn;
            j.phase = -1;
        }
    };
    const auto pair = [&] {
        white_joint(18, 20.0f, 0);
        white_joint(18, 20.0f, 1);
    };
    const auto colour = boot_colour(boots);
    // Runs once for each of the last fx.ticks ticks, with that tick's own number, so the rate does
    // not hang on how often the figure is drawn: tick 100 with 3 ticks runs 98, 99 and 100. With 0
    // ticks nothing is made.
    for (std::uint32_t w = fx.tick - fx.ticks + 1; fx.ticks > 0 && w <= fx.tick; ++w) {
        if (colour && points.root) {
            bool glows = false;
            // The chance rises with the level: about one in four at 10, one in three at 11, one in
            // two at 12, and each tick at 13. Levels 10 and 12 test bits of the random state
            // itself, so `draw` is called there just to advance it.
            if (m == 10)
                glows = ((draw(fx.random), fx.random) & 0x30000u) == 0;
            else if (m == 11)
                glows = draw(fx.random) % 3 == 0;
            else if (m == 12)
                glows = ((draw(fx.random), fx.random) & 0x10000u) == 0;
            else if (m == 13)
                glows = true;
            if (glows) {
                const float d = m == 13 ? 20.0f : 18.0f;
                for (const glm::vec3 at : {glm::vec3(0, -d, 50), glm::vec3(0, 0, 70),
                                           glm::vec3(0, d, 50)}) {
                    const glm::vec3 p = f.position + f.scale * math::transform(at, *points.root);
                    fx.effects.create_particle(fx.random, BOOT_GLOW, p, angles, *colour, 3,
                                               fx.time, 1.0f);
                }
            }
        }
        // About one tick in 20 gets past here, and at levels 12 and 13 the tests on w thin it
        // further. At 12, w = 12 makes a pair, 9 a spark and 8 nothing; at 13, w = 12 makes the
        // pair, a spark and the orbit joint, and 8 the last two.
        if (draw(fx.random) % 20 != 0)
            continue;
        if (m == 10) {
            spark();
        } else if (m == 11) {
            draw(fx.random);
            if ((fx.random & 0x70000u) != 0)
                spark();
            else
                white_joint(0, 10.0f, 0);
        } else if (m == 12) {
            if (w % 6 == 0)
                pair();
            else if (w % 3 == 0)
                spark();
        } else if (m == 13) {
            if (w % 6 == 0)
                pair();
            if (w % 4 == 0) {
                spark();
                const auto [made, slot] = joint(ORBIT, 7, 20.0f);
                if (made) {
                    fx.effects.joints[slot].life = 40;
                    fx.effects.joints[slot].variant = 1;
                }
            }
        }
    }
}

}  // namespace

std::array<model::Outline, 2> figure_shells(std::uint8_t map, float scale) {
    // On angel maps the rim is divided by the scale, so a figure of 0.9 gets 1.11 and 1.04;
    // elsewhere it is fixed. The larger, darker shell comes first and is drawn first.
    if (angel_map(map))
        return {{{{0.1f, 0.01f, 0.0f}, 1.0f + 0.1f / scale},
                 {{0.7f, 0.07f, 0.0f}, 1.0f + 0.04f / scale}}};
    return {{{{0.1f, 0.03f, 0.0f}, 1.2f}, {{0.7f, 0.2f, 0.0f}, 1.18f}}};
}

FigurePoints figure_points(std::span<const math::Mat34> bones, const glm::vec3& position,
                           float scale) {
    FigurePoints out;
    // A point whose bone the skeleton lacks stays empty, which the effects test for. Scale and
    // position are applied here, so the points are in world space.
    for (std::size_t i = 0; i < FIGURE_POINT_BONES.size(); ++i)
        if (FIGURE_POINT_BONES[i] < bones.size())
            out.points[i] = position + scale * translation(bones[FIGURE_POINT_BONES[i]]);
    if (!bones.empty())
        out.root = bones[0];
    out.position = position;
    out.scale = scale;
    return out;
}

// Turns by bone and local together, but places by the bone alone: the fourth column is
// overwritten, so any shift in `local` is lost and `offset` is measured along the bone's axes, not
// the item's.
math::Mat34 link_matrix(const math::Mat34& bone, const math::Mat34& local,
                        const glm::vec3& offset) {
    math::Mat34 m = model::multiply(bone, local);
    const glm::vec3 t = math::transform(offset, bone);
    for (int i = 0; i < 3; ++i)
        m[i][3] = t[i];
    return m;
}

// Works from the bones already in `posed`, so the figure has to be posed first.
void render_shadow(const PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                   const glm::vec3& position, std::uint8_t map, float scale, float alpha) {
    if (alpha < 0.5f || no_shadow_map(map) || !models.shadow)
        return;
    models.shadow->transform_positions(posed, position, scale);
    models.shadow->render_body_shadow(frame, posed, -1, -1, position, map);
}

void render_figure(const PlayerModels& models, model::Posed& posed, gfx::Frame& frame,
                   const terrain::Terrain* terrain, std::uint8_t map, bool picked,
                   const Figure& f, FigureEffects* fx) {
    if (!models.player)
        return;
    const model::Model& player = *models.player;
    // The shadow, parts, head mark, points and links below all rely on these bones.
    player.pose(posed.bones, f.anim, model::rotation_of({0.0f, 0.0f, f.facing}), f.head, 0.0f);

    if (!(f.gear.riding() && !f.safe))
        render_shadow(models, posed, frame, f.position, map, f.scale, f.alpha);

    glm::vec3 light{1.0f};
    if (f.display)
        light = glm::vec3(0.4f);
    else if (terrain)
        light = terrain->light_at(f.position.x, f.position.y);
    const glm::vec3 colour = light + f.ambient;

    model::Draw body;
    body.skin = models.skin(f.class_byte);
    body.hair = models.hair(f.class_byte);
    body.sheen_texture = models.sheens[0];
    body.swirl_texture = models.sheens[1];
    body.band_texture = models.sheens[2];
    body.still_texture = models.sheens[3];
    body.flags = model::DrawFlags::TEXTURED;
    body.alpha = f.alpha;
    body.light = colour;
    body.time = f.time;
    body.lit = true;

    std::optional<std::array<model::Outline, 2>> shells;
    if (picked)
        shells = figure_shells(map, f.scale);

    // Here one model takes the place of the body parts, so worn armour is not shown and the look
    // is 0.
    if (angel_map(map) && f.angel) {
        if (models.angel) {
            model::Draw angel = body;
            if (f.angel_sheen)
                angel.flags |= model::DrawFlags::SHEEN;
            draw_dressed(*models.angel, 588, nullptr, models, posed, frame, angel, shells,
                         f.position, f.scale);
        }
    } else {
        const std::uint8_t cls = gear::class_index(f.class_byte);
        const auto parts = f.gear.parts(models.names);
        for (std::size_t i = parts.size(); i-- > 0;) {
            const model::Model* m = nullptr;
            const Worn* worn = nullptr;
            std::int32_t number = -1;
            std::optional<std::uint8_t> bare;
            if (const auto* w = std::get_if<Worn>(&parts[i])) {
                m = models.item(w->group, w->index);
                if (m) {
                    worn = w;
                    number = static_cast<std::int32_t>(model_number(*w));
                } else {
                    // An item whose model is missing shows the bare part instead. Body groups
                    // start at 7, so group 11 gives part 4.
                    bare = static_cast<std::uint8_t>(w->group >= 7 ? w->group - 7 : 0);
                }
            } else if (const auto* b = std::get_if<gear::BarePart>(&parts[i])) {
                bare = b->kind;
            }
            if (bare) {
                const auto at = models.parts.find({*bare, cls});
                m = at != models.parts.end() ? &at->second : nullptr;
            }
            if (m)
                draw_dressed(*m, number, worn, models, posed, frame, body, shells, f.position,
                             f.scale);
        }
    }

    // The four corners are tilted and turned with the facing, shifted, then carried by bone 26, so
    // 27 bones are needed. The mark has to be drawn before render_links replaces those bones.
    if (f.head_mark && !angel_map(map) && f.alpha > 0.0f && posed.bones.size() >= 27) {
        const math::Mat34 turn = model::rotation_of({80.0f, 45.0f, f.facing + 135.0f});
        static constexpr std::array<glm::vec3, 4> corners{
            {{-5, -5, -7}, {5, 5, -7}, {5, 5, 7}, {-5, -5, 7}}};
        static constexpr std::array<glm::vec2, 4> uvs{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
        std::array<gfx::Vertex, 4> quad{};
        for (std::size_t i = 0; i < 4; ++i) {
            const glm::vec3 p = math::transform(corners[i], turn) + glm::vec3(20, -5, -10);
            quad[i] = {math::transform(p, posed.bones[26]) + f.position, uvs[i], glm::vec4(1.0f)};
        }
        const std::array<gfx::Vertex, 6> tris{quad[0], quad[1], quad[2],
                                              quad[0], quad[2], quad[3]};
        frame.draw(*f.head_mark, {true, true, true, true, 1}, tris);
    }

    std::optional<FigurePoints> points;
    // Copies are taken now, because render_links below poses each item into the same bones.
    if (fx)
        points = figure_points(posed.bones, f.position, f.scale);

    const std::vector<Link> links = collect_links(models, posed.bones, map, f, fx);
    render_links(f.scale, models, links, posed, frame, body, fx);

    if (fx && points) {
        if (f.aura & 4)
            aura_sparkles(*points, *fx);
        if (!angel_map(map))
            set_effects(f, *points, *fx);
    }
}

void render_links(float scale, const PlayerModels& models, std::span<const Link> links,
                  model::Posed& posed, gfx::Frame& frame, const model::Draw& body,
                  FigureEffects* fx) {
    for (const Link& link : links) {
        if (!link.model)
            continue;
        const std::uint32_t number = model_number(link.worn);
        // Without effects the random numbers come from `posed`, so such a draw leaves the scene's
        // state alone.
        std::uint32_t& rng = fx ? fx->random : posed.rng;
        const auto attr = items::attribute::object_attribute(number, rng, body.time);
        // A fresh copy for each link keeps one item's blend and hidden mesh settings from reaching
        // the next.
        model::Draw d = body;
        d.blend_mesh = attr.blend_mesh;
        d.blend_light = attr.blend_light;
        d.blend_u = attr.blend_u;
        d.blend_v = attr.blend_v;
        d.hidden_mesh = attr.hidden_mesh;
        link.model->pose(posed.bones, link.anim, link.matrix, {0.0f, 0.0f}, 0.0f);
        link.model->transform_inflated(posed, link.position, true, 1.0f, scale);
        // Unlike look_of, this leaves out the set bits.
        const std::uint32_t look =
            std::uint32_t{link.worn.level} | (std::uint32_t{link.worn.excellent} << 8);
        if (fx) {
            items::fx::ItemFx item{{}, fx->effects, fx->random, fx->ticks, link.position, scale,
                                   {0.0f, 0.0f, 0.0f}};
            items::look::render_by_level(*link.model, number, frame, posed, d, look,
                                         models.item_maps, &item);
            // Drawing is handed item to collect requests, so they are created once the draw is
            // done.
            items::fx::create_requested(item.requests, fx->made, fx->random, nullptr,
                                        &fx->effects);
        } else {
            items::look::render_by_level(*link.model, number, frame, posed, d, look,
                                         models.item_maps, nullptr);
        }
    }
}

}  // namespace vorn_3d::character
