// The companions: slot keeping, the step of each kind (the flyer's sparkles and flight, the
// mounts' riding and hoof dust, the Ashen Steed's gait and breath) and their drawing.
#include "followers/companions.hpp"

#include "assets/ctx.hpp"
#include "base/game_random.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/motion.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace vorn_3d::companions {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::companions");
}

// The model of a ridden kind: its file in "Skill\" and its texture folder.
struct RiddenFile {
    std::uint8_t index;  // of the pet item (13, index)
    std::int32_t kind;
    std::string_view file;
    std::string_view textures;
};
constexpr std::array<RiddenFile, 3> RIDDEN = {{
    {2, MOUNT, "Rider01.bmd", "Item\\"},
    {3, MOUNT_2, "Rider02.bmd", "Skill\\"},
    {4, STEED, "AshenSteed.bmd", "Skill\\"},
}};

// Gives null for an empty pet slot, another item group or an index not in the table. The flyer,
// item (13, 0), is such a case: its model comes from the player models' items instead.
const RiddenFile* ridden_of(const character::Character& figure) {
    const auto& pet = figure.gear[character::gear::PET];
    if (!pet || pet->group != 13)
        return nullptr;
    for (const RiddenFile& r : RIDDEN)
        if (pet->index == r.index)
            return &r;
    return nullptr;
}

bool in(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
    return v >= lo && v <= hi;
}

// Owner actions of riding at a walk or run.
bool walking(std::uint32_t a) {
    return in(a, 13, 33) || a == 70 || a == 71;
}

// The hero is matched by tag 0 alone and his id is ignored; other players are matched by id. The
// first match wins.
const CompanionOwner* owner_of(std::span<const CompanionOwner> owners, const Companion& c) {
    for (const CompanionOwner& o : owners)
        if (c.owner_tag == 0 ? o.tag == 0 : (o.tag != 0 && o.id == c.owner_id))
            return &o;
    return nullptr;
}

// Whether some owner matching the slot's holder still carries a companion of its kind.
bool still_carried(std::span<const CompanionOwner> owners, const Companion& c) {
    // The kind is compared as well, so an owner who swaps one mount for another loses the old slot
    // and can get a new one in the same `follow` call.
    for (const CompanionOwner& o : owners) {
        const bool same = c.owner_tag == 0 ? o.tag == 0 : (o.tag != 0 && o.id == c.owner_id);
        if (same && kind_of_code(o.code) == c.kind)
            return true;
    }
    return false;
}

// Dust kicked up at the hooves: three draws and a particle.
void hoof_dust(const Companion& c, std::uint8_t map, effects::Effects& effects,
               std::uint32_t& rng, float time) {
    // Separate declarators fix the order of the draws; as constructor arguments in parentheses
    // they would have no guaranteed order, and the offsets could swap. The masks give −32..31 in x
    // and y and −16..15 in z.
    const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
    const glm::vec3 at = c.position + glm::vec3(static_cast<float>((r1 & 63) - 32),
                                                static_cast<float>((r2 & 63) - 32),
                                                static_cast<float>((r3 & 31) - 16));
    effects.create_particle(rng, map == 2 ? 2027 : 2028, at, c.angles, glm::vec3(1.0f), 0, time,
                            1.0f);
}

}  // namespace

std::optional<std::int32_t> kind_of_code(std::int32_t code) {
    switch (code) {
        case 7290:
            return FLYER;
        case 7292:
            return MOUNT;
        case 7293:
            return MOUNT_2;
        case 7294:
            return STEED;
        default:
            return std::nullopt;
    }
}

void Companions::load_models(Ctx& ctx, const character::Character& figure) {
    model::CacheSource source(ctx);
    load_models(ctx.data, source, figure);
}

void Companions::load_models(const data::DataDir& data, model::TextureSource& textures,
                             const character::Character& figure) {
    const RiddenFile* r = ridden_of(figure);
    // A failed load leaves an entry too, so this test also stops repeated attempts.
    if (!r || models.contains(r->kind))
        return;
    auto loaded = model::Model::load_textured(data, textures, "Skill\\", r->file, r->textures, 1, 0);
    if (!loaded) {
        log().warn("{}", loaded.error());
        // The empty entry makes `model_of` return null for this kind without looking among the
        // items.
        models.emplace(r->kind, std::nullopt);
        return;
    }
    if (r->kind == STEED)
        loaded->head_bone = 7;
    models.emplace(r->kind, std::move(*loaded));
}

// Releases slots before handing them out, so a slot freed here can be taken again in the same
// call. New slots start from the owner's position and facing; `tick` then drives them.
void Companions::follow(std::span<const CompanionOwner> owners, std::uint8_t map,
                        std::uint32_t& rng) {
    if (owners.empty()) {
        for (Companion& c : slots)
            c.owner_tag = FREE;
        return;
    }
    for (Companion& c : slots)
        if (!c.free() && !still_carried(owners, c))
            c.owner_tag = FREE;
    // This comes after the release step: on these maps companions already held stay, but no new
    // ones appear.
    if (map >= 18 && map <= 23)
        return;

    for (const CompanionOwner& o : owners) {
        const auto kind = kind_of_code(o.code);
        if (!kind)
            continue;
        const bool holds = std::any_of(slots.begin(), slots.end(), [&](const Companion& c) {
            return o.tag == 0 ? c.owner_tag == 0
                              : (!c.free() && c.owner_tag == o.tag && c.owner_id == o.id);
        });
        if (holds)
            continue;
        const auto slot = std::find_if(slots.begin(), slots.end(),
                                       [](const Companion& c) { return c.free(); });
        // With all ten slots taken the owner goes without, and the next call tries again.
        if (slot == slots.end())
            continue;
        Companion& c = *slot;
        c.head = glm::vec2(0.0f);
        c.anim = model::Anim{};
        c.kind = *kind;
        c.position = o.position;
        if (*kind == FLYER) {
            // The flyer appears up to 256 units off in x and y and 128 to 255 units above its
            // owner.
            const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
            c.position += glm::vec3(static_cast<float>((r1 & 0x1FF) - 256),
                                    static_cast<float>((r2 & 0x1FF) - 256),
                                    static_cast<float>((r3 & 0x7F) + 128));
        }
        c.angles = {0.0f, 0.0f, o.facing};
        // The velocity belongs to the slot rather than to the owner: a new holder continues with
        // what `tick` last saved there.
        c.velocity = saved_velocity[static_cast<std::size_t>(slot - slots.begin())];
        // Starting at 0 lets `tick` fade the companion in: 0.1, 0.19, 0.271 and so on. The two
        // mounts skip this, since `ride` sets their alpha itself.
        c.alpha = 0.0f;
        c.alpha_target = 1.0f;
        c.blend_mesh = *kind == FLYER ? 1 : -1;
        c.colour = glm::vec3(3.0f);
        c.speed = 0.5f;
        c.owner_tag = o.tag;
        c.owner_id = o.id;
    }
}

// Runs after `tick` has eased alpha towards its target, and overrides the result. The mount takes
// its place and facing straight from the owner, and its action is derived from the owner's.
void Companions::ride(Companion& c, const CompanionOwner& owner, std::uint8_t map,
                      effects::Effects& effects, std::uint32_t& rng, float time) {
    // Position and action keep their last values here; zero alpha is what makes `render` skip the
    // model.
    if (owner.safe) {
        c.alpha = 0.0f;
        return;
    }
    // Together with the easing in `tick`, with its target of 1, the subtraction multiplies alpha
    // by 0.9 a step: from 1 to 0.9, 0.81, 0.729.
    c.alpha = owner.fading ? std::max(c.alpha - 0.1f, 0.0f) : 1.0f;
    const bool w = map == 8 || map == 10 || map == 39;
    c.position = owner.position;
    if (c.kind == MOUNT_2)
        c.position.z -= w ? 10.0f : 30.0f;
    c.angles = {0.0f, 0.0f, owner.facing};
    const std::uint32_t a = owner.action;
    const bool second = c.kind == MOUNT_2;
    std::uint32_t action;
    // For example, owner action 20 gives the second mount action 3 on map 10 and 2 on map 0, while
    // the first mount gets 2 on both.
    if (walking(a))
        action = second && w ? 3 : 2;
    else if (a == 64 || a == 65)
        action = w ? 7 : 6;
    else if (in(a, 34, 55))
        action = second ? (w ? 5 : 4) : 3;
    else
        action = second && w ? 1 : 0;
    followers::set_action(c.anim, action);
    // The draw stands before the map tests, so a walking owner uses one random number even on maps
    // 10 and 39. Moving it would shift the random sequence that later calls see.
    if (walking(a) && (draw(rng) % 2) == 0 && map != 10 && map != 39)
        hoof_dust(c, map, effects, rng, time);
    c.speed = 0.34f;
}

// Unlike `ride`, this leaves the eased alpha alone unless the owner is safe, so the steed fades in
// over several steps. A missing model does not stop the movement; it only prevents the breath.
void Companions::steed(Companion& c, const CompanionOwner& owner, std::uint8_t map,
                       effects::Effects& effects, std::uint32_t& rng, float time) {
    const auto found = models.find(STEED);
    const model::Model* m = found != models.end() && found->second ? &*found->second : nullptr;
    if (owner.safe) {
        c.alpha = 0.0f;
        return;
    }
    c.head = owner.head;
    c.position = owner.position;
    c.angles = {0.0f, 0.0f, owner.facing};
    const std::uint32_t a = owner.action;
    std::uint32_t action = 0;
    float speed = 0.3f;
    if (a == 75) {
        action = 1;
        speed = 0.34f;
    } else if (a == 83) {
        action = 3;
        speed = 0.34f;
    } else if (a == 84) {
        action = 5;
        speed = 1.0f;
    } else if (a == 85) {
        action = 6;
        speed = 1.0f;
    } else if (in(a, 78, 82)) {
        action = 2;
        speed = 0.34f;
    }
    // Here maps 10 and 39 are ruled out before the draw, so they use no random number; the maps in
    // the water test still do.
    if (a == 75 && map != 10 && map != 39) {
        const bool water = (map >= 24 && map <= 29) || map == 36;
        if (draw(rng) % 2 == 0 && !water)
            hoof_dust(c, map, effects, rng, time);
    }
    followers::set_action(c.anim, action);
    c.speed = speed;
    // Action 1, the one chosen for owner action 75, gives no breath.
    if (c.anim.action == 1)
        return;
    // The draw comes before the model test, so the random sequence does not depend on whether the
    // model loaded.
    if (draw(rng) % 3 != 0 || !m)
        return;
    // Breath from the muzzle (bone 27), posed as the steed stands now.
    std::vector<math::Mat34> bones;
    // The pose contains the steed's rotation but not its place, which is why the owner's position
    // is added below.
    m->pose(bones, c.anim, model::rotation_of(c.angles), c.head, 0.0f);
    // Guards the access to bone 27, which needs at least 28 bones.
    if (bones.size() < 28)
        return;
    const glm::vec3 at = math::transform({50.0f, -4.0f, 0.0f}, bones[27]) + owner.position;
    effects.create_particle(rng, map == 7 ? 2048 : 2027, at, c.angles, c.colour, 0, time, 1.0f);
}

// Steers towards the owner when 150 units or more away on the ground (150² = 22500); closer in,
// the heading changes only when a new velocity is drawn. Height is handled separately at the end.
void Companions::fly(Companion& c, const CompanionOwner& owner, std::uint32_t& rng) {
    const float dx = owner.position.x - c.position.x;
    const float dy = owner.position.y - c.position.y;
    const bool far = dx * dx + dy * dy >= 22500.0f;
    if (far)
        c.angles.z = followers::turn_toward(c.angles.z, followers::bearing(dx, dy), 20.0f);
    // The velocity is in the flyer's own frame, with forward as −y, so turning the heading bends
    // the path without changing the velocity.
    c.position += math::transform(c.velocity, model::rotation_of(c.angles));
    c.position.z += static_cast<float>((draw(rng) & 15) - 8);
    if ((draw(rng) & 31) == 0) {
        const std::int32_t r1 = draw(rng);
        std::int32_t s;
        // A distant flyer gets a forward speed of 12.8 to 19.1 units a step to catch up; a near
        // one gets 1.6 to 7.9 and a random heading. The near case uses one more random number.
        if (far) {
            s = (r1 & 63) + 128;
        } else {
            s = (r1 & 63) + 16;
            c.angles.z = static_cast<float>(draw(rng) % 360);
        }
        const std::int32_t r3 = draw(rng);
        c.velocity = {0.0f, -0.1f * static_cast<float>(s),
                      static_cast<float>((r3 & 63) - 32) * 0.1f};
    }
    // Pushes the flyer back towards a band 100 to 200 units above the owner. The push changes the
    // speed rather than the height, so the flyer can overshoot the band.
    if (c.position.z < owner.position.z + 100.0f)
        c.velocity.z += 1.5f;
    else if (c.position.z > owner.position.z + 200.0f)
        c.velocity.z -= 1.5f;
}

// For a held slot the order is easing, the step of its kind, animation, flight, then saving the
// velocity. Easing must precede the riding step, which overrides it. A slot whose owner is no
// longer in the list is freed without a fade.
void Companions::tick(const character::PlayerModels& player_models,
                      std::span<const CompanionOwner> owners, std::uint8_t map,
                      effects::Effects& effects, std::uint32_t& rng, float time) {
    if (owners.empty()) {
        for (Companion& c : slots)
            c.owner_tag = FREE;
        return;
    }
    for (std::size_t i = 0; i < SLOTS; ++i) {
        Companion& c = slots[i];
        if (c.free())
            continue;
        const CompanionOwner* owner = owner_of(owners, c);
        if (!owner) {
            c.owner_tag = FREE;
            continue;
        }
        c.alpha += (c.alpha_target - c.alpha) * 0.1f;
        if (c.kind == FLYER) {
            // The sparkles are placed before `fly` moves the flyer, so they mark where it was at
            // the start of the step.
            for (int k = 0; k < 4; ++k) {
                const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
                const glm::vec3 at =
                    c.position + glm::vec3(static_cast<float>((r1 & 15) - 8),
                                           static_cast<float>((r2 & 15) - 8),
                                           static_cast<float>((r3 & 15) - 8));
                effects.create_particle(rng, 1982, at, c.angles, glm::vec3(0.4f), 1, time, 1.0f);
            }
        } else if (c.kind == MOUNT || c.kind == MOUNT_2) {
            ride(c, *owner, map, effects, rng, time);
        } else if (c.kind == STEED) {
            steed(c, *owner, map, effects, rng, time);
        }
        // Without a model the animation stands still, but the flight below goes on.
        if (const model::Model* m = model_of(player_models, c.kind))
            followers::advance(c.anim, m->bmd, c.speed, map);
        if (c.kind == FLYER)
            fly(c, *owner, rng);
        saved_velocity[i] = c.velocity;
    }
}

void Companions::render(const character::PlayerModels& player_models, model::Posed& posed,
                        gfx::Frame& frame, const terrain::Terrain* terrain,
                        const terrain::Frustum2D& frustum, effects::Effects& effects,
                        std::uint32_t& rng, float scale) {
    for (Companion& c : slots) {
        if (c.free() || !followers::on_ground_quad(frustum, c.position))
            continue;
        const model::Model* m = model_of(player_models, c.kind);
        // A missing or nearly invisible model skips just the body; the draw and the flare below
        // still run.
        if (m && c.alpha >= 0.01f) {
            // The slot's colour is added to the ground light: without terrain, 1 + 3 gives 4 in
            // each channel.
            glm::vec3 light =
                (terrain ? terrain->light_at(c.position.x, c.position.y) : glm::vec3(1.0f)) +
                c.colour;
            m->animate(posed.bones, c.anim, c.angles, c.head, 0.0f);
            m->transform_inflated(posed, c.position, true, 1.0f, scale);
            model::Draw d;
            d.flags = model::DrawFlags::TEXTURED;
            d.alpha = c.alpha;
            d.blend_mesh = c.blend_mesh;
            d.light = light;
            d.lit = true;
            m->render_body_lit(frame, posed, d, light);
        }
        // Drawn for ridden kinds as well, although the flare alone uses it, so rendering a slot
        // advances the shared random state.
        const std::int32_t r = draw(rng);
        if (c.kind == FLYER)
            effects.add_sprite(1957, 0, 1.0f, c.position,
                               glm::vec3(0.5f, 0.8f, 0.6f) * static_cast<float>(r % 30 + 70) *
                                   0.01f,
                               0.0f);
    }
}

const model::Model* Companions::model_of(const character::PlayerModels& player_models,
                                         std::int32_t kind) const {
    // An entry in the map settles the answer, even an empty one.
    if (const auto found = models.find(kind); found != models.end())
        return found->second ? &*found->second : nullptr;
    // Undoes the item numbering, in which groups are 512 apart: 7290 − 634 = 6656 = 13 · 512 + 0,
    // item (13, 0). The ridden kinds come out negative here and give null.
    const std::int64_t code = static_cast<std::int64_t>(kind) - 634;
    // The upper limit, 256 · 512, keeps the group within eight bits. Bit 0x100 is refused because
    // the index is cut to eight bits and would otherwise land on a different item.
    if (code < 0 || code >= 131072 || (code & 0x100) != 0)
        return nullptr;
    const auto key = std::pair{static_cast<std::uint8_t>(code >> 9),
                               static_cast<std::uint8_t>(code & 0xFF)};
    const auto item = player_models.items.find(key);
    return item != player_models.items.end() && item->second ? &*item->second : nullptr;
}

}  // namespace vorn_3d::companions
