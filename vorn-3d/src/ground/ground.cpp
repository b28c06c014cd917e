/*
 * Keeps the items lying on the ground: makes them from an item word and a map cell, lets tossed
 * ones fall, and draws them. `create` turns the word into a model kind, loads its model and stores
 * the item under its id; `tick` moves each item towards its floor and sheds particles; `render`
 * poses, lights and draws those in view and refreshes their pick boxes and labels. `render` skips
 * items whose model is not loaded, so it relies on the loading done in `create`.
 */
#include "ground/ground.hpp"

#include "assets/ctx.hpp"
#include "base/game_random.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "items/attribute.hpp"
#include "items/fx.hpp"
#include "items/look.hpp"
#include "model/pose.hpp"
#include "terrain/terrain.hpp"
#include "view/pick.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn_3d::ground {

namespace {

// The code is bits 32 to 47 of the item word, group × 512 + index; the cast drops the higher bits.
std::uint16_t code_of(std::uint64_t item) {
    return static_cast<std::uint16_t>(item >> 32);
}

// The (group, index) of a model kind's item code; none below the item kinds.
std::optional<std::pair<std::uint32_t, std::uint32_t>> item_of_kind(std::uint32_t kind) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (kind < FIRST_ITEM_KIND)
        return std::nullopt;
    const std::uint32_t code = kind - FIRST_ITEM_KIND;
    return std::pair{code / 512, code % 512};
}

bool in(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

std::uint16_t drop_clip(std::uint16_t code) {
    if (code == MONEY)
        return 31;
    if (in(code, {7181, 7182, 7184, 6159, 7190, 7199}))
        return 69;
    if (code == 7209)
        return 721;
    return 30;
}

}  // namespace

// Picks the model kind for an item word, since some items change their model with the level. When
// the flag is true, `create` zeroes the low half of the word in `shown`, so the item is drawn at
// level 0 without options. Levels with no case of their own fall back to `plain`.
std::pair<std::uint32_t, bool> item_kind(std::uint64_t item) {
    const std::uint32_t code = code_of(item);
    const std::uint32_t group = code / 512;
    // Only the low 8 bits of the index choose a case, so codes 6667 and 6923 both count as group
    // 13, index 11, while `plain` keeps the full code.
    const std::uint32_t index = (code % 512) & 0xFF;
    const std::uint32_t level = (static_cast<std::uint32_t>(item) >> 3) & 15;
    const std::uint32_t plain = code + FIRST_ITEM_KIND;
    if (group == 13) {
        switch (index) {
            case 11:
                return {level == 1 ? 8944 : plain, false};
            case 14:
                return {level == 1 ? 8942 : plain, false};
            case 19:
                if (level <= 2)
                    return {std::array<std::uint32_t, 3>{3204, 653, 2700}[level], true};
                return {plain, false};
            case 20:
                if (level == 0)
                    return {8941, false};
                if (level == 1 || level == 3)
                    return {8940, false};
                return {plain, false};
            default:
                return {plain, false};
        }
    }
    if (group == 14) {
        switch (index) {
            case 9:
                return {level == 1 ? 8933 : plain, false};
            case 11:
                switch (level) {
                    case 1:
                        return {8930, false};
                    case 2:
                        return {8931, false};
                    case 3:
                        return {8932, false};
                    case 5:
                        return {8934, false};
                    case 6:
                        return {8935, false};
                    case 8:
                    case 9:
                    case 10:
                    case 11:
                    case 12:
                        return {8936, false};
                    case 13:
                        return {8932, false};
                    case 14:
                        return {8943, false};
                    default:
                        return {plain, false};
                }
            case 20:
                return {level >= 1 && level <= 5 ? 7813 : plain, false};
            case 21:
                return {level == 1 || level == 2 ? 8937 : plain, false};
            case 23:
                return {level == 1 ? 8938 : plain, false};
            case 24:
                return {level == 1 ? 8939 : plain, false};
            case 32:
            case 33:
            case 34:
                // One offset serves three neighbouring kinds: at level 1, code 7200 (14 × 512 +
                // 32) gives 8947 and 7201 gives 8948.
                return {level == 1 ? code + 1747 : plain, false};
            default:
                return {plain, false};
        }
    }
    return {plain, false};
}

GroundItems::GroundItems() {
    // The fixed seed gives the same table in each run. The cast before the remainder keeps even a
    // negative draw within 0 to 359.
    std::uint32_t state = 1;
    for (auto& a : coin_angles)
        a = static_cast<std::uint32_t>(draw(state)) % 360;
}

// Returns true with a clip number for a tossed item, false with 0 otherwise. An item already
// stored under `id` is replaced whole.
std::pair<bool, std::uint16_t> GroundItems::create(
    const data::DataDir& data, model::TextureSource& textures, character::PlayerModels& models,
    std::uint16_t id, std::uint64_t item, std::uint8_t cell_x, std::uint8_t cell_y, bool tossed,
    const terrain::Terrain* terrain, std::uint32_t& rng, float time) {
    const auto [kind, cleared] = item_kind(item);
    if (kind <= 9337)
        if (const auto gi = item_of_kind(kind); gi && gi->first <= 255)
            models.load_item(data, textures, static_cast<std::uint8_t>(gi->first),
                             static_cast<std::uint8_t>(gi->second));
    const auto attr = items::attribute::object_attribute(kind, rng, time);
    const float x = (cell_x + 0.5f) * 100.0f, y = (cell_y + 0.5f) * 100.0f;
    const float h = terrain ? terrain->height(x, y) : 0.0f;

    GroundItem g;
    g.item = item;
    g.shown = cleared ? item & 0xFFFFFFFF00000000ull : item;
    g.kind = kind;
    g.position = {x, y, h};
    g.speed = 0.0f;
    if (tossed) {
        // `tick` adds the speed before lowering it by 6, so from 20 an item rises 20 + 14 + 8 + 2
        // = 44 and then falls. The low kinds start under the floor, 30 above the ground, and on
        // level ground their speed of 50 lifts them over it on the first tick (3 + 50 = 53).
        const bool low = kind == 8934 || kind == 8935;
        g.position.z = h + (low ? 3.0f : 180.0f);
        g.speed = low ? 50.0f : 20.0f;
    }
    const Rest r = rest(kind);
    g.angles = r.angles;
    g.scale = r.has_scale ? r.scale : attr.scale;
    g.blend_mesh = attr.blend_mesh;
    g.blend_light = attr.blend_light;
    g.blend_u = attr.blend_u;
    g.blend_v = attr.blend_v;
    g.hidden_mesh = attr.hidden_mesh;
    g.pick_min = g.position - glm::vec3(30.0f);
    g.pick_max = g.position + glm::vec3(30.0f);
    g.cell = {cell_x, cell_y};
    items.insert_or_assign(id, g);
    if (!tossed)
        return {false, 0};
    return {true, drop_clip(code_of(item))};
}

std::pair<bool, std::uint16_t> GroundItems::create(Ctx& ctx, character::PlayerModels& models,
                                                   std::uint16_t id, std::uint64_t item,
                                                   std::uint8_t cell_x, std::uint8_t cell_y,
                                                   bool tossed, const terrain::Terrain* terrain,
                                                   std::uint32_t& rng, float time) {
    model::CacheSource textures(ctx);
    return create(ctx.data, textures, models, id, item, cell_x, cell_y, tossed, terrain, rng, time);
}

void GroundItems::tick(const terrain::Terrain* terrain, effects::Effects& effects,
                       std::uint32_t& rng) {
    for (auto& [id, g] : items) {
        // An item that was not tossed starts at ground height with no speed, below the floor
        // computed here, so its first tick lifts it to rest. The speed goes on falling after
        // landing, and the floor test puts the item back each tick.
        g.position.z += g.speed;
        g.speed -= 6.0f;
        float floor = (terrain ? terrain->height(g.position.x, g.position.y) : 0.0f) + 30.0f;
        if (g.kind >= 634 && g.kind <= 3705)
            floor += 40.0f;
        if (g.position.z <= floor) {
            g.position.z = floor;
            const Rest r = rest(g.kind);
            g.angles = r.angles;
            if (r.has_scale)
                g.scale = r.scale;
        } else {
            // The angle is set from the speed, not added up: a speed of 14 gives −140, and −10
            // gives 100. Landing replaces it with the resting angles.
            const float spin = g.speed * -10.0f;
            if (g.kind >= 3706 && g.kind <= 4217)
                g.angles.y = spin;
            else
                g.angles.x = spin;
        }
        // Every 48 ticks two particles start at one point beside the item. The offset is turned by
        // the item's angles, so it follows the model; a draw of 40 gives 40 % 32 + 16 = 24.
        if (g.age % 48 == 0) {
            const std::int32_t a = draw(rng), b = draw(rng);
            const glm::vec3 offset{static_cast<float>(a % 32 + 16), 0.0f,
                                   static_cast<float>(b % 32 + 16)};
            const glm::vec3 p = g.position + math::transform(offset, model::rotation_of(g.angles));
            for (const std::uint32_t sub : {0u, 1u})
                effects.create_particle(rng, 2037, p, g.angles, glm::vec3(1.0f), sub, 0.0f, 1.0f);
        }
        g.age += 1;
    }
}

void GroundItems::render(const character::PlayerModels& models, model::Posed& posed,
                         gfx::Frame& frame, const terrain::Terrain* terrain,
                         const terrain::Frustum2D& frustum, std::uint8_t map,
                         const Picking& picking, game_clock::Time time,
                         const ItemEffects* item_effects) {
    for (auto& [id, g] : items) {
        // Stored for items out of view too. An item skipped from here on keeps its earlier pick
        // box and label.
        g.seen = frustum.sees(g.position - glm::vec3(400.0f), g.position + glm::vec3(400.0f));
        if (!g.seen)
            continue;
        const auto gi = item_of_kind(g.kind);
        if (!gi || gi->first > 16)
            continue;
        const auto [group, index] = *gi;
        const model::Model* item =
            models.item(static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(index));
        if (!item)
            continue;
        // Groups 7 to 11 are posed on the player's skeleton, so they are drawn only once the
        // player model is loaded.
        const bool worn = group >= 7 && group <= 11;
        const model::Model* skeleton = worn ? (models.player ? &*models.player : nullptr) : item;
        if (!skeleton)
            continue;
        float body_height = 0.0f;
        switch (group) {
            case 7:
                body_height = -160.0f;
                break;
            case 8:
                body_height = -100.0f;
                break;
            case 9:
                body_height = -50.0f;
                break;
            case 10:
                body_height = -70.0f;
                break;
            default:
                break;
        }
        // `posed` is shared by all items, so these bones serve only until the next item is posed.
        skeleton->pose(posed.bones, model::Anim{}, model::rotation_of(g.angles), {0.0f, 0.0f},
                       body_height);

        const glm::vec3 ground =
            terrain ? terrain->light_at(g.position.x, g.position.y) : glm::vec3(0.0f);
        model::Draw d;
        d.flags = model::DrawFlags::TEXTURED;
        d.alpha = 1.0f;
        d.blend_mesh = g.blend_mesh;
        d.blend_light = g.blend_light;
        d.blend_u = g.blend_u;
        d.blend_v = g.blend_v;
        d.hidden_mesh = g.hidden_mesh;
        d.lit = g.lit;
        d.light = ground + g.extra_light + g.tint;
        d.time = time;

        const std::uint32_t p = id < 1000 ? id & 0x7FFFu : 0u;
        const auto low = static_cast<std::uint32_t>(g.shown);
        // The look: the level (bits 3..6 of the word) and the excellent option bits. A heap of
        // coins keeps its amount in those bits, so it shows no level.
        const bool money = code_of(g.shown) == MONEY;
        // The level goes to bits 0 to 3 and the options to bits 8 to 13: a low word of 0x128 has
        // level 5 and the first option bit, giving 5 + 256 = 261.
        const std::uint32_t look = money ? 0u : ((low >> 3) & 15u) | (((low >> 8) & 0x3Fu) << 8);
        const auto draw_at = [&](glm::vec3 at, items::fx::ItemFx* fx) {
            item->transform_inflated(posed, at, g.lit, 1.0f, g.scale);
            items::look::render_by_level(*item, g.kind, frame, posed, d, look, models.item_maps,
                                         fx);
        };

        if (money) {
            // The heap grows with the square root of the amount: 1000 gives s = 31 and n = 15. The
            // loop draws n − 1 coins and the shared draw below adds the last. Amounts under 36
            // give 3 coins, and 25600 or more give 80.
            const auto s =
                static_cast<std::uint32_t>(std::trunc(std::sqrt(static_cast<double>(low))));
            const std::uint32_t n = s < 6 ? 3 : std::min(s / 2, 80u);
            for (std::uint32_t k = 0; n >= 2 && k + 2 <= n; ++k) {
                const float a =
                    static_cast<float>(coin_angles[(20 * p + 1 + k) % 100]) * model::DEG_TO_RAD;
                const float r = static_cast<float>(coin_angles[(p + 1 + k) % 100] % (n + 20));
                draw_at(
                    {g.position.x + r * std::cos(a), g.position.y + r * std::sin(a), g.position.z},
                    nullptr);
            }
        }
        float z = g.position.z;
        // Only the drawn position bobs, by up to 10 either way; `g.position` stays as `tick` left
        // it. The id shifts the phase, so neighbouring items do not move in step.
        if (map == 10)
            z += 10.0f * std::sin((time.wave + 1237.0f * static_cast<float>(p)) * 0.002f);
        const glm::vec3 at{g.position.x, g.position.y, z};
        if (item_effects) {
            items::fx::ItemFx fx{{},      item_effects->effects, item_effects->rng, 0, at, g.scale,
                                 g.angles};
            draw_at(at, &fx);
            // Requests gathered in `fx` are handled after the draw. The other coins of a heap pass
            // null and so gather none.
            items::fx::create_requested(fx.requests, item_effects->model_effects, item_effects->rng,
                                        terrain, &item_effects->effects);
        } else {
            draw_at(at, nullptr);
        }
        g.pick_min = at - glm::vec3(30.0f);
        g.pick_max = at + glm::vec3(30.0f);
        // Cleared first, so a point that cannot be projected leaves no label.
        g.label.reset();
        if (auto q = pick::project(picking.camera, picking.viewport, at + glm::vec3(0, 0, 30),
                                   picking.window.x, picking.window.y))
            g.label = glm::vec2(*q);
    }
}

}  // namespace vorn_3d::ground
