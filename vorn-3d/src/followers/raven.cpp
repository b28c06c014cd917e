// The ravens: keeping one per owner, the seven-state step, the attack commands and the drawing
// by grade with the strike's lightning and the dive's effects.
#include "followers/raven.hpp"

#include "assets/ctx.hpp"
#include "base/game_random.hpp"
#include "character/character.hpp"
#include "effects/effects.hpp"
#include "effects/joints.hpp"
#include "followers/motion.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace vorn_3d::raven {

namespace {

// Each raven is a small state machine tied to its owner by tag and id. `follow` matches the list
// of ravens to the owners, `attack` sets a state and its targets, and `tick` moves every owned
// raven and counts its charge. Drawing is part of the logic too: `render_raven` stores the bones
// that the next free flight throws particles from, makes the dive's effects and ends a charged
// strike. A raven outside the ground quad drops its attack, so a change to the culling also
// changes behaviour.
spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::raven");
}

// The action each state plays once the current one has run out.
constexpr std::array<std::uint32_t, 7> STATE_ACTION = {1, 0, 3, 2, 1, 3, 0};

// The hero matches on tag 0 alone and its id is ignored; any other tag means a player, matched by
// id, so tags 1 and 2 with id 7 find the same raven.
bool owns(std::uint16_t tag, std::uint16_t id, const Raven& r) {
    return tag == 0 ? r.owner_tag == 0 : (r.owner_tag != 0 && r.owner_id == id);
}

// The owner of each raven as a scan of the owner list finds it (the first that `owns` it),
// without the scan: the first hero entry, and the first player entry of each id.
class OwnerIndex {
public:
    // Stores pointers into the caller's span, so the owners must outlive the index. `emplace`
    // leaves an id that is already present alone, which keeps the first entry as a scan would.
    explicit OwnerIndex(std::span<const RavenOwner> owners) {
        players_.reserve(owners.size());
        for (const RavenOwner& o : owners) {
            if (o.tag != 0)
                players_.emplace(o.id, &o);
            else if (!hero_)
                hero_ = &o;
        }
    }
    // Null means the raven has no owner in the list: `follow` erases such a raven and `tick` skips
    // it.
    const RavenOwner* of(const Raven& r) const {
        if (r.owner_tag == 0)
            return hero_;
        const auto it = players_.find(r.owner_id);
        return it == players_.end() ? nullptr : it->second;
    }

private:
    const RavenOwner* hero_ = nullptr;
    std::unordered_map<std::uint16_t, const RavenOwner*> players_;
};

// An empty left hand is ruled out before its item is read.
bool holds_raven(const character::Character& figure) {
    const auto& left = figure.gear[character::gear::LEFT];
    return left && left->is(13, 5);
}

// Forward is the local −y axis, in line with a bearing of 0. The whole of `angles` is applied, so
// a pitched raven also changes height.
void fly_forward(Raven& r, float v) {
    r.position += math::transform({0.0f, -v, 0.0f}, model::rotation_of(r.angles));
}

// Homing starts slowly at speed 3 and gains 1 a step in `tick`. The targets and the charge are
// left as they are.
void go_home(Raven& r) {
    r.state = HOMING;
    r.timer = 0;
    r.speed = 3.0f;
}

// Free flight (states 0 and 1) toward `goal`.
void free_flight(Raven& r, const glm::vec3& goal, float d2, std::uint8_t map,
                 effects::Effects& effects, std::uint32_t& rng, float time) {
    // The goal of this step is already chosen; clearing the flag makes the owner the goal from the
    // next step on.
    r.chase = false;
    // The index may lie past the bones, and before the first drawing there are none, so some steps
    // give no particle. The bone offset is added to `drawn_at`, not `position`, because the bones
    // belong to the last drawn pose.
    const auto b = static_cast<std::size_t>(draw(rng) % 66);
    if (b < r.bones.size()) {
        const auto& m = r.bones[b];
        const glm::vec3 at = r.drawn_at + 0.7f * glm::vec3(m[0][3], m[1][3], m[2][3]);
        effects.create_particle(rng, 1983, at, r.angles, {0.3f, 0.4f, 0.7f}, 5, time, 0.8f);
    }
    // Distances are compared squared: 22500 is 150 units. Nearer than that the raven is not
    // steered, which lets it drift about its goal.
    const bool far = d2 >= 22500.0f;
    if (far) {
        // With draws of zero or more the limit is 5 to 19 degrees a step, so turns vary in
        // sharpness.
        const float limit = static_cast<float>(draw(rng) % 15 + 5);
        r.angles.z = followers::turn_toward(
            r.angles.z, followers::bearing(goal.x - r.position.x, goal.y - r.position.y), limit);
    }
    // The velocity is in the raven's own axes, so a turn bends the path without changing the
    // velocity. It starts at zero, and a new raven hangs still until its first change of speed
    // below.
    r.position += math::transform(r.velocity, model::rotation_of(r.angles));
    // The raven keeps to a layer 100 units thick above the goal. With a goal at z 100 on most
    // maps, it pitches one way below 350 and the other way above 450, by 2 degrees a step up to
    // 15, and keeps its pitch in between.
    const float band = map == 55 ? 350.0f : 250.0f;
    std::int32_t m = 28;
    if (r.position.z < goal.z + band) {
        r.angles.x = std::max(r.angles.x - 2.0f, -15.0f);
        m = 10;
    } else if (r.position.z > goal.z + band + 100.0f) {
        r.angles.x = std::min(r.angles.x + 2.0f, 15.0f);
        m = 20;
    }
    // `m` is the odds of a new velocity: one step in 28 inside the layer, one in 10 below it and
    // one in 20 above.
    if (draw(rng) % m == 0) {
        const std::int32_t r1 = draw(rng);
        std::int32_t s;
        // Far from the goal `s` is 128 to 191, near it 32 to 39 with a random swing of the
        // heading, so the raven hurries back and then dawdles.
        if (far) {
            s = (r1 & 63) + 128;
        } else {
            s = (r1 & 7) + 32;
            r.angles.z += static_cast<float>(draw(rng) % 60);
        }
        // Averages the old speed with −0.1·s, so speed changes gradually. From rest with s = 150
        // it goes −7.5, −11.25, −13.1, and passes the −12 mark for FAST at the third change.
        const float vy = (r.velocity.y - 0.1f * static_cast<float>(s)) * 0.5f;
        const std::int32_t r3 = draw(rng);
        r.velocity = {0.0f, vy, static_cast<float>((r3 & 63) - 32) * 0.1f};
    }
    const std::uint8_t next = r.velocity.y < -12.0f ? FAST : SLOW;
    // The timer is cleared on a real change of state alone; clearing it each step would stop the
    // count of stray steps in `tick` from ever reaching its limit.
    if (next != r.state) {
        r.state = next;
        r.timer = 0;
    }
}

}  // namespace

// Holds addresses of the vector's elements, so an insertion or erasure in `follow` makes the index
// stale. The first raven in list order wins, as in `raven_of`.
OwnerRavens::OwnerRavens(std::vector<Raven>& ravens) {
    players_.reserve(ravens.size());
    for (Raven& r : ravens) {
        if (r.owner_tag != 0)
            players_.try_emplace(r.owner_id, &r);
        else if (!hero_)
            hero_ = &r;
    }
}

// Null when the owner has no raven, which `render_raven` accepts.
Raven* OwnerRavens::of(std::uint16_t tag, std::uint16_t id) const {
    if (tag == 0)
        return hero_;
    const auto it = players_.find(id);
    return it == players_.end() ? nullptr : it->second;
}

// The pointer is into `ravens` and must not be kept across a call of `follow`.
Raven* Ravens::raven_of(std::uint16_t tag, std::uint16_t id) {
    for (Raven& r : ravens)
        if (owns(tag, id, r))
            return &r;
    return nullptr;
}

// Wraps the context as a texture source and leaves the work and the checks to the other overload.
void Ravens::load_model(Ctx& ctx, const character::Character& figure) {
    model::CacheSource source(ctx);
    load_model(ctx.data, source, figure);
}

void Ravens::load_model(const data::DataDir& data, model::TextureSource& textures,
                        const character::Character& figure) {
    if (!holds_raven(figure) || model_tried)
        return;
    // Set before loading, so a failed file is not read again for every figure that holds a raven.
    model_tried = true;
    auto loaded = model::Model::load_textured(data, textures, "Skill\\", MODEL_FILE, "Skill\\", 1, 0);
    if (loaded)
        model = std::move(*loaded);
    else
        log().warn("{}", loaded.error());
    // Tried even when the model failed. Without it `texture` stays empty and the glow pass sets no
    // texture of its own.
    if (const auto t = textures.load(GLOW_TEXTURE, 1, 1))
        texture = t->id;
}

void Ravens::follow(std::span<const RavenOwner> owners, std::uint8_t map,
                    const terrain::Terrain* terrain) {
    const OwnerIndex index(owners);
    std::erase_if(ravens, [&](const Raven& r) { return index.of(r) == nullptr; });
    // These maps have no ravens; returning here also skips the placing below, so a new raven is
    // made once the owner is on another map.
    if (map >= 18 && map <= 23) {
        ravens.clear();
        return;
    }
    // Who has a raven already, as `raven_of` would find it: the hero's, and the players' by id.
    bool hero_has = false;
    // Both records are updated as ravens are added, so an owner listed twice still gets one raven.
    std::unordered_set<std::uint16_t> players_have;
    players_have.reserve(ravens.size() + owners.size());
    for (const Raven& r : ravens) {
        if (r.owner_tag == 0)
            hero_has = true;
        else
            players_have.insert(r.owner_id);
    }
    for (const RavenOwner& o : owners) {
        if (o.tag == 0 ? hero_has : players_have.contains(o.id))
            continue;
        if (o.tag == 0)
            hero_has = true;
        else
            players_have.insert(o.id);
        Raven r;
        r.owner_tag = o.tag;
        r.owner_id = o.id;
        // Snaps to the centre of the owner's 100-unit tile: x 1234 becomes 1250, and `floor` takes
        // −30 to −50, where a plain cast would give 50.
        const float cx = std::floor(o.position.x / 100.0f) * 100.0f + 50.0f;
        const float cy = std::floor(o.position.y / 100.0f) * 100.0f + 50.0f;
        // Without terrain the owner's own height serves as the ground. On level ground the 300
        // added below puts the raven inside its usual flight layer of 250 to 350.
        const float ground = terrain ? terrain->height(cx, cy) : o.position.z;
        r.position = {cx, cy, ground + 300.0f};
        r.owner_z = o.position.z;
        ravens.push_back(std::move(r));
    }
}

void Ravens::attack(std::uint16_t owner_tag, std::uint16_t owner_id, std::uint16_t target,
                    std::uint8_t kind, std::uint32_t& rng) {
    Raven* r = raven_of(owner_tag, owner_id);
    if (!r)
        return;
    // The chase target steers the dive and the strike target serves the aim and the lightning;
    // both are set whatever the kind.
    r->chase_target = target;
    r->strike_target = target;
    // Kinds 0 and 1 are the dive and the strike (states 5 and 6); any other kind holds the
    // raven in place in a state past the seven, never wrapping round into one of them.
    r->state = kind <= 250 ? static_cast<std::uint8_t>(kind + 5) : std::uint8_t{255};
    // The effects in `strike` and `dive` are timed by `charge`, so each attack must start from 0.
    r->timer = 0;
    r->charge = 0;
    if (kind == 0) {
        // The dive gathers pace: from speed 20 it goes to 20.5, 21.2, 22.1, since `accel` itself
        // grows by 0.2 a step.
        r->chase = true;
        r->speed = static_cast<float>(draw(rng) % 10 + 20);
        r->accel = 0.5f;
        sounds.push_back(CLIP_DIVE);
    } else if (kind == 1) {
        sounds.push_back(CLIP_STRIKE);
    }
}

void Ravens::tick(std::span<const RavenOwner> owners, std::uint8_t map, const Lookup& lookup,
                  effects::Effects& effects, std::uint32_t& rng, float time,
                  std::int32_t tick_count) {
    if (ravens.empty() || owners.empty())
        return;
    const OwnerIndex index(owners);
    for (Raven& r : ravens) {
        const RavenOwner* owner = index.of(r);
        if (!owner)
            continue;
        // Copied from the owner each step because drawing gets the raven without its owner: the
        // grade picks the meshes, the height limits the dive's trail.
        r.grade = owner->grade;
        r.owner_z = owner->position.z;
        const bool aiming = r.state == PULLING || r.state == DIVING || r.state == STRIKING;
        // A target that is gone ends the attack. If the owner is not safe, the check below turns
        // HOMING into FAST in this same step.
        if (aiming && r.strike_target && !lookup.find(*r.strike_target)) {
            r.strike_target.reset();
            go_home(r);
        }
        // Kept for the lightning, which is made while drawing, where no lookup is at hand.
        r.target_at = r.strike_target ? lookup.find(*r.strike_target) : std::nullopt;
        // Safety outranks an attack: a diving or striking raven is called home at once, and one at
        // home takes off as soon as the owner is no longer safe.
        if (owner->safe) {
            if (r.state != PERCHED && r.state != HOMING)
                go_home(r);
        } else if (r.state == PERCHED || r.state == HOMING) {
            r.state = FAST;
            r.timer = 0;
        }

        if (model) {
            const auto step = followers::advance(r.anim, model->bmd, 0.4f, map);
            // The next action waits for the end of the current one. The bound matters because
            // `attack` can set states past the table, such as 255, which keep their action.
            if (step != followers::Step::Moved && r.state < STATE_ACTION.size())
                followers::set_action(r.anim, STATE_ACTION[r.state]);
        }

        // A chase whose target cannot be found falls back to the owner.
        glm::vec3 goal = owner->position;
        if (r.chase && r.chase_target)
            if (const auto found = lookup.find(*r.chase_target))
                goal = *found;
        // Level distance alone; height is left to the states that use it.
        const float dx = goal.x - r.position.x, dy = goal.y - r.position.y;
        const float d2 = dx * dx + dy * dy;

        switch (r.state) {
            case FAST:
            case SLOW:
                free_flight(r, goal, d2, map, effects, rng, time);
                break;
            case PULLING:
                // The dive cleared `chase`, so the distance is to the owner: the raven pulls away
                // until it is 250 units off (62500 squared), slowing by 1 a step.
                fly_forward(r, r.speed);
                if (d2 >= 62500.0f) {
                    r.state = FAST;
                    r.timer = 0;
                }
                r.speed -= 1.0f;
                followers::set_action(r.anim, 3);
                break;
            case PERCHED:
                // Without a hand point the raven stays where it is and still turns with the owner.
                if (owner->hand_a)
                    r.position = *owner->hand_a;
                r.angles = {0.0f, 0.0f, owner->facing - 120.0f};
                break;
            case HOMING: {
                if (r.speed != 0.0f)
                    fly_forward(r, r.speed);
                // The speed goes up after this call, so the flight and the homing of one step use
                // the same value. Under 50 units the raven perches, and the next step sets it on
                // the hand.
                const float dist = effects::joints::home(
                    r.position, r.angles, owner->hand_b.value_or(owner->position), r.speed);
                r.speed += 1.0f;
                if (dist < 50.0f) {
                    r.state = PERCHED;
                    r.timer = 0;
                }
                break;
            }
            case DIVING: {
                fly_forward(r, r.speed);
                const float dist = effects::joints::home(r.position, r.angles,
                                                         goal + glm::vec3(0.0f, 0.0f, 50.0f),
                                                         r.speed);
                // The timer is tested before it is raised, so the dive ends by its 22nd step even
                // if it misses. The pitch of −45 set here is the course `fly_forward` keeps while
                // pulling away.
                if (dist < 20.0f || r.timer > 20) {
                    r.state = PULLING;
                    r.angles.x = -45.0f;
                    r.chase = false;
                    r.timer = 0;
                }
                r.speed += r.accel;
                r.accel += 0.2f;
                r.timer += 1;
                followers::set_action(r.anim, 3);
                break;
            }
            case STRIKING:
                // A striking raven holds its position and just turns, up to 40 degrees a step.
                if (r.strike_target)
                    if (const auto at = lookup.find(*r.strike_target))
                        r.angles.z = followers::turn_toward(
                            r.angles.z,
                            followers::bearing(at->x - r.position.x, at->y - r.position.y),
                            40.0f);
                break;
            default:
                break;
        }
        // Counted after the switch, so a dive that has just ended adds nothing. A strike reaches
        // the cap of 15 on its 15th step, which releases the lightning at the next drawing.
        if (r.state == DIVING || r.state == STRIKING)
            r.charge = std::min(r.charge + 1, 15);
        // The draw comes first and so is made every step. Both conditions together give about one
        // caw in 6000 steps, or four minutes at 40 ms a step.
        if (draw(rng) % 100 == 0 && tick_count % 60 == 0)
            sounds.push_back(CLIP_CAW);

        // Measured again after the move and against the owner, as the goal above may have been a
        // target.
        const float ox = owner->position.x - r.position.x;
        const float oy = owner->position.y - r.position.y;
        if (r.position.z < owner->position.z - 200.0f || ox * ox + oy * oy > 409600.0f)
            r.timer += 1;
        // More than 90 counted steps over 640 units away, or over 200 below the owner, bring the
        // raven back above the owner, so it cannot stay lost.
        if (r.timer > 90) {
            r.position = owner->position + glm::vec3(0.0f, 0.0f, 250.0f);
            r.timer = 0;
        }
    }
}

void Ravens::render(std::uint16_t owner_tag, std::uint16_t owner_id, model::Posed& posed,
                    gfx::Frame& frame, const terrain::Terrain* terrain,
                    const terrain::Frustum2D& frustum, std::uint8_t map, game_clock::Time time,
                    const std::array<std::optional<gfx::TexId>, 4>& sheens,
                    effects::Effects& effects, model_effects::ModelEffects* model_effects,
                    std::uint32_t& rng) {
    // Scans the list on each call; a pass over many owners does better with `OwnerRavens` and
    // `render_raven`.
    render_raven(raven_of(owner_tag, owner_id), posed, frame, terrain, frustum, map, time, sheens,
                 effects, model_effects, rng);
}

void Ravens::render_raven(Raven* found, model::Posed& posed, gfx::Frame& frame,
                          const terrain::Terrain* terrain, const terrain::Frustum2D& frustum,
                          std::uint8_t map, game_clock::Time time,
                          const std::array<std::optional<gfx::TexId>, 4>& sheens,
                          effects::Effects& effects, model_effects::ModelEffects* model_effects,
                          std::uint32_t& rng) {
    if (!model || !found)
        return;
    Raven& r = *found;
    const model::Model& m = *model;
    // Out of view the raven gives up its attack or perch, though not its way home. With a safe
    // owner the next `tick` sends it home again.
    if (!followers::on_ground_quad(frustum, r.position)) {
        r.speed = 3.0f;
        if (r.state != HOMING)
            r.state = FAST;
        return;
    }
    const glm::vec3 light =
        (terrain ? terrain->light_at(r.position.x, r.position.y) : glm::vec3(1.0f)) +
        glm::vec3(0.5f);
    // The pose has to be built before the passes, as they all draw from the same `posed`.
    m.animate(posed.bones, r.anim, r.angles, {0.0f, 0.0f}, 0.0f);
    m.transform_inflated(posed, r.position, true, 1.0f, 0.7f);

    model::Draw base;
    base.sheen_texture = sheens[0];
    base.swirl_texture = sheens[1];
    base.band_texture = sheens[2];
    base.still_texture = sheens[3];
    base.flags = model::DrawFlags::TEXTURED;
    base.light = light;
    base.time = time;
    base.lit = true;
    const auto pass = [&](std::size_t mesh, const model::Draw& d, glm::vec3 arg,
                          std::optional<glm::vec4> colour) {
        m.render_mesh_lit(frame, posed, mesh, d, arg, colour);
    };
    const glm::vec4 opaque(1.0f);
    // Mesh 3 is drawn at every grade and one body mesh goes with it: grade 19 takes mesh 2, grade
    // 39 mesh 1, grade 40 mesh 0.
    pass(3, base, light, opaque);
    pass(r.grade < 20 ? 2 : r.grade < 40 ? 1 : 0, base, light, opaque);
    if (r.grade >= 40) {
        // The extra passes work on copies, so their flags and texture do not leak into `base`.
        model::Draw sheen = base;
        sheen.flags = model::DrawFlags::SHEEN | model::DrawFlags::GLOW;
        pass(0, sheen, {0.3f, 0.6f, 1.0f}, std::nullopt);
        model::Draw glow = base;
        glow.flags = model::DrawFlags::TEXTURED | model::DrawFlags::GLOW;
        if (texture)
            glow.texture = std::pair{*texture, false};
        glow.blend_mesh = 3;
        glow.blend_light = std::sin(time.wave * 0.001f);
        pass(3, glow, glm::vec3(1.0f), std::nullopt);
    }
    const bool no_shadow = map == 10 || (map >= 24 && map <= 29) || map == 36 || map == 39;
    if (!no_shadow) {
        // The shadow lies on the ground under the raven, or at its own height when there is no
        // terrain.
        const float ground = terrain ? terrain->height(r.position.x, r.position.y) : r.position.z;
        m.render_body_shadow(frame, posed, -1, -1, {r.position.x, r.position.y, ground}, map);
    }
    // Copied because `posed` is the caller's and may be reused for another figure. Bones and
    // position are stored as a pair, before `strike` and `dive`, which read them.
    r.bones.assign(posed.bones.begin(), posed.bones.end());
    r.drawn_at = r.position;

    if (r.state == STRIKING)
        strike(r, m, posed, effects, rng, time);
    else if (r.state == DIVING)
        dive(r, terrain, effects, model_effects, rng);
}

// Runs once per drawn frame, while the charge rises once per `tick`, so the number of sparks
// depends on the frame rate.
void Ravens::strike(Raven& r, const model::Model& m, model::Posed& posed,
                    effects::Effects& effects, std::uint32_t& rng, float time) {
    if (r.charge <= 14) {
        // Sparks on every other bone while the strike charges.
        std::size_t i = static_cast<std::size_t>(draw(rng) & 1);
        // Starts at bone 0 or 1 at random and ends at 64 or 65. The bounds are checked inside,
        // since the model may have fewer bones.
        for (;; i += 2) {
            if (i < m.bmd.bones.size() && !m.bmd.bones[i].dummy && i < r.bones.size())
                effects.create_particle(rng, 1957,
                                        model::BoneAt{r.bones[i], 0.7f, r.drawn_at}.point({}),
                                        r.angles, {1.0f, 0.6f, 0.4f}, 6, time, 1.3f);
            if (i >= 64)
                break;
        }
        return;
    }
    // Charged: lightning from the body's second mesh to the target.
    if (r.strike_target && m.bmd.meshes.size() >= 2 && posed.positions.size() >= 2) {
        // If the target has no known place, the lightning ends at the raven itself.
        const glm::vec3 end = r.target_at.value_or(r.position);
        const auto& triangles = m.bmd.meshes[1].triangles;
        const auto& skinned = posed.positions[1];
        const auto owner = effects::joints::Owner::actor(*r.strike_target);
        // Every 22nd triangle is enough: 100 triangles give 5 of them and at most 20 bolts.
        for (std::size_t p = 0; p < triangles.size(); p += 22) {
            const bmd::Triangle& t = triangles[p];
            const std::size_t corners = std::min<std::size_t>(t.corners, 4);
            for (std::size_t k = 0; k < corners; ++k) {
                const std::size_t v = t.vertices[k];
                if (v >= skinned.size())
                    continue;
                // Two separate statements' worth of draws in a fixed order; as arguments of one
                // call their order would be unspecified. The bolts leave up to 60 degrees to
                // either side of the heading.
                const std::int32_t r1 = draw(rng), r2 = draw(rng);
                const glm::vec3 turn{-static_cast<float>(r1 % 90), 0.0f,
                                     r.angles.z + static_cast<float>(r2 % 120) - 60.0f};
                effects.create_joint(rng, 2060, skinned[v], end, turn, 13, owner, 20.0f);
            }
        }
    }
    // Ends the strike even when no bolt was made. Were this left to `tick`, each frame drawn
    // before the next step would fire the lightning again.
    r.state = FAST;
    r.timer = 0;
    r.charge = 0;
}

void Ravens::dive(Raven& r, const terrain::Terrain* terrain, effects::Effects& effects,
                  model_effects::ModelEffects* model_effects, std::uint32_t& rng) {
    // The opening burst is repeated for each frame drawn while the charge is 2 or less; the model
    // effect is added at a charge of exactly 1.
    if (r.charge <= 2 && r.chase_target) {
        for (int i = 0; i < 10; ++i) {
            const float scale = static_cast<float>(draw(rng) % 40 + 20);
            effects.create_joint(rng, 1957, r.position, r.position, r.angles, 1,
                                 effects::joints::Owner::none(), scale);
        }
        if (r.charge == 1 && model_effects) {
            model_effects::Made made;
            made.position = r.position;
            made.angles = {45.0f, static_cast<float>(draw(rng) % 180 - 90), 0.0f};
            made.light = {1.0f, 0.8f, 0.6f};
            made.sub_kind = 3;
            made.kind = 308;
            model_effects->create(rng, terrain, nullptr, made);
        }
        return;
    }
    // The trail appears at odd charges from 5 on, and in every frame once the charge rests at 15.
    // It stops within 100 units of the owner's height, and bone 6 needs at least 7 bones.
    if (r.charge >= 5 && (r.charge & 1) && r.position.z > r.owner_z + 100.0f &&
        r.bones.size() >= 7 && model_effects) {
        model_effects::Made made;
        made.position = model::BoneAt{r.bones[6], 0.7f, r.position}.point({50.0f, 0.0f, 0.0f});
        made.angles = r.angles;
        made.light = glm::vec3(0.5f);
        made.kind = 304;
        const auto c = model_effects->create(rng, terrain, &effects, made);
        // The slot is used as an index, so it is checked even after a successful creation.
        if (c.created && c.slot < model_effects::SLOTS)
            model_effects->slots[c.slot].latched = 1;
    }
}

}  // namespace vorn_3d::raven
