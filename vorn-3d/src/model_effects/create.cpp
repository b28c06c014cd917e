// Creation: the lowest free slot, filled from the request and the defaults, given its kind's
// values, then its follow-ups carried out in order (a child effect with all of its own
// follow-ups before the parent's next one).

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "model_effects/model_effects.hpp"

namespace vorn_3d::model_effects {

using effects::joints::Owner;

// Runs `make` and records the request with its outcome. Children are created through `make`
// directly, so one call leaves one record however many effects it leads to.
Created ModelEffects::create(std::uint32_t& rng, const terrain::Terrain* terrain,
                             effects::Effects* effects, const Made& made) {
    // Kept before `make` draws from `rng`, so the record holds the state the creation started
    // from.
    const std::uint32_t before = rng;
    const Created result = make(rng, terrain, effects, made);
    recording.add(recording::Create{before, terrain != nullptr, effects != nullptr, made, result});
    return result;
}

// Creates an effect tied to an actor, with its own kind of record. It passes null effects, so
// joints and sprites are skipped for this effect and for its children.
Created ModelEffects::create_owned(std::uint32_t& rng, const terrain::Terrain* terrain,
                                   std::uint16_t kind, glm::vec3 position, glm::vec3 angles,
                                   glm::vec3 light, std::int32_t sub_kind, std::uint16_t actor,
                                   std::uint16_t actor_model) {
    const std::uint32_t before = rng;
    Made m;
    m.actor = actor;
    m.position = position;
    m.angles = angles;
    m.light = light;
    m.sub_kind = sub_kind;
    m.kind = kind;
    m.actor_model = actor_model;
    const Created result = make(rng, terrain, nullptr, m);
    recording.add(recording::CreateOwned{before, terrain != nullptr, kind, position, angles, light,
                                         sub_kind, actor, actor_model, result});
    return result;
}

// Takes a slot, fills it, lets the kind set itself up and then carries out the follow-ups. A false
// result comes with index SLOTS when the table is full, or with the slot's index when the kind
// refused the request.
Created ModelEffects::make(std::uint32_t& rng, const terrain::Terrain* terrain,
                           effects::Effects* effects, const Made& made) {
    std::size_t i = 0;
    while (i < SLOTS && slots[i].alive != 0)
        ++i;
    // A full table returns before anything is drawn, so `rng` is unchanged.
    if (i == SLOTS)
        return {false, SLOTS};

    // Must be read before the slot is filled. The parent index may name a dead slot that is the
    // very one being taken; read later, the new effect would pass for its own live parent. A dead
    // or out-of-range parent counts as none, with life 0.
    bool parent_alive = false;
    std::int32_t parent_life = 0;
    if (made.parent && *made.parent < SLOTS && slots[*made.parent].alive != 0) {
        parent_alive = true;
        parent_life = slots[*made.parent].life;
    }

    MadeSlot& s = slots[i];
    // Clears what the slot's last effect left behind, since the lines below set only part of the
    // fields.
    s = MadeSlot{};
    s.parent = made.parent;
    s.actor = made.actor;
    s.item = made.item;
    s.position = made.position;
    s.angles = made.angles;
    s.light = made.light;
    s.sub_kind = made.sub_kind;
    s.kind = made.kind;
    s.actor_model = made.actor_model;
    s.param = made.param;
    s.mode = made.mode;
    s.counter = made.counter;
    // Set before the kind's setup, because setup refuses a request by putting it back to 0.
    s.alive = 1;

    std::vector<FollowUp> follow_ups;
    // init_kind runs only for kinds that init_with_parent does not handle. Only init_kind is given
    // the follow-up list, so the kinds handled first have none.
    if (!init_with_parent(s, parent_alive, parent_life, rng, effects))
        init_kind(s, rng, terrain, follow_ups);
    if (s.alive == 0)
        return {false, i};

    // The slot is alive from here on, so no follow-up can take it over.
    const glm::vec3 position = s.position;
    const glm::vec3 angles = s.angles;
    const Owner owner = Owner::made(i);
    for (const FollowUp& f : follow_ups) {
        if (const auto* child = std::get_if<ChildEffect>(&f)) {
            // The child's parent is replaced by this slot. The result of `make` is ignored: when
            // the table is full the child is dropped and the remaining follow-ups still run.
            Made c = child->made;
            c.parent = i;
            make(rng, terrain, effects, c);
        } else if (effects == nullptr) {
            // Tested after the child case, so children are made even without effects; only joints
            // and sprites are passed over.
            continue;
        } else if (const auto* j = std::get_if<JointAtEffect>(&f)) {
            // Only the lowest bit counts: 1 or 3 takes the joint's own position and angles, 0 or 2
            // the effect's.
            const bool own = (j->own & 1) != 0;
            const glm::vec3 at = own ? j->position : position;
            const glm::vec3 turned = own ? j->angles : angles;
            const auto [ok, k] =
                effects->create_joint(rng, j->bitmap, at, at, turned, j->sub_kind, owner, j->scale);
            if (ok) {
                auto& joint = effects->joints[k];
                joint.variant = j->variant;
                // Overrides the scale given to create_joint, so it has to come after the joint
                // exists.
                if (joint.bitmap == 2057 && j->variant == 1 && joint.sub_kind <= 3) {
                    joint.scale = 40.0f;
                    joint.colour = {1.0f, 0.5f, 0.0f};
                }
            }
        } else if (const auto* p = std::get_if<JointAtPoint>(&f)) {
            const auto [ok, k] = effects->create_joint(rng, p->bitmap, p->position, p->position,
                                                       p->angles, p->sub_kind, owner, p->scale);
            if (ok)
                effects->joints[k].phase = p->phase;
        } else if (const auto* sp = std::get_if<SpriteAtEffect>(&f)) {
            effects->add_sprite(sp->bitmap, 0, sp->scale, position, sp->colour, 0.0f);
        }
    }
    return {slots[i].alive != 0, i};
}

// Sets up the kinds that need the parent's state or create joints and particles at once. True
// means the kind was handled, even when it refused by clearing `alive`; false sends `make` on to
// init_kind.
bool ModelEffects::init_with_parent(MadeSlot& m, bool parent_alive, std::int32_t parent_life,
                                    std::uint32_t& rng, effects::Effects* effects) {
    Rand r(rng);
    const std::int32_t sub = m.sub_kind;
    switch (m.kind) {
        case 304:
            if (sub == 0) {
                m.life = 15;
                m.brightness = 1.0f;
                m.scale = 0.6f;
            } else if (sub == 1) {
                m.life = 20;
                m.brightness = 1.0f;
                m.scale = 1.2f;
            }
            return true;
        case 305: {
            // Saved because the angles are cleared next; sub kinds 1 to 6 put it back as their z
            // angle.
            const float h = m.angles.z;
            m.angles = glm::vec3(0.0f);
            m.life = 20;
            m.fall = 0.1f;
            m.texture = -2;
            m.brightness = 1.0f;
            // Keeps the position from before the lift. Sub kind 1 ends 130 above it, sub kinds 2
            // to 6 level with it.
            m.point_a = m.position;
            m.position.z += 50.0f;
            if (sub == 1) {
                m.life = 15;
                m.position.z += 80.0f;
                m.fall = 0.01f;
                m.scale = static_cast<float>(r() % 50) * 0.01f + 0.1f;
                m.angles = {90.0f, 0.0f, h};
                // The two joint widths are drawn with or without the joints.
                for (int k = 0; k < 2; ++k) {
                    const auto width = static_cast<float>(r() % 40 + 70);
                    if (effects != nullptr)
                        effects->create_joint(rng, 2292, m.position, m.position, m.angles, 0,
                                              Owner::none(), width);
                }
                // Scattered only after the joints are made, so both joints start from the
                // unscattered point.
                m.position.x += static_cast<float>(r() % 100 - 50);
                m.position.y += static_cast<float>(r() % 100 - 50);
            } else if (sub >= 2 && sub <= 6) {
                m.life = sub < 5 ? 15 : 10;
                // The request's param carries the size, 20 giving a scale of 1, and is then reset
                // to −1 so that the size is not left in it.
                m.scale = static_cast<float>(m.param) * 0.05f;
                m.param = -1;
                m.fall = sub < 5 ? 0.01f : 0.08f;
                m.position.z -= 50.0f;
                m.angles.x = sub < 5 ? 90.0f : -90.0f;
                m.angles.z = h;
            } else {
                // Sub kind 0 lands here too, so kind 305 accepts only 1 to 6.
                m.alive = 0;
            }
            return true;
        }
        case 306:
            m.scale = 2.0f;
            m.life = sub == 1 ? 6 : 10;
            m.texture = -2;
            m.velocity = {0.0f, -60.0f, 0.0f};
            m.point_a = m.position;
            m.position.z += 130.0f;
            return true;
        case 307:
            if (sub == 0) {
                m.fall = 2.0f;
                m.life = 20;
                m.hidden_mesh = 1;
                m.scale = 1.2f;
                // The request's light carries a point here, not a colour: it moves to point_a and
                // the light becomes white.
                m.point_a = m.light;
                m.light = glm::vec3(1.0f);
                m.anim_speed = 10.0f;
                m.velocity = {0.0f, -26.0f, 0.0f};
                // Keeps the full angles in angles2 before x and y are cleared, leaving the model
                // with its heading alone.
                m.angles2 = m.angles;
                m.angles.x = m.angles.y = 0.0f;
            } else if (sub == 1) {
                // Lives as long as the parent has left, or 0 without a live parent.
                m.life = parent_alive ? parent_life : 0;
                m.hidden_mesh = 0;
                m.scale = 0.5f;
                // The less life is left, the higher the alpha: 20 gives 0 and 15 gives 1. The
                // wider type keeps the subtraction from overflowing.
                m.alpha = static_cast<float>(20 - static_cast<std::int64_t>(m.life)) * 0.2f;
                m.velocity = glm::vec3(0.0f);
                if (effects != nullptr)
                    effects->create_particle(rng, 2003, m.position, m.angles, m.light, 0, 0.0f,
                                             1.0f);
            } else {
                m.alive = 0;
            }
            return true;
        case 308:
            m.life = 10;
            m.scale = 0.2f;
            m.anim_speed = 0.1f;
            if (sub == 0 || sub == 1) {
                // The value is unused, but the draw moves the random sequence on; without it later
                // draws would change.
                r();
                m.angles = {45.0f, sub == 1 ? -45.0f : 45.0f, 0.0f};
            } else if (sub == 2) {
                m.life = 12;
                m.anim_speed = 0.4f;
            }
            return true;
        case 2085:
            if (sub != 0) {
                m.alive = 0;
                return true;
            }
            // The slot itself gets no life; what shows is the joints, which belong to the actor
            // and not to this slot. Without effects or an actor none are made, yet the request
            // still counts as handled.
            m.life = 0;
            if (effects != nullptr && m.actor) {
                const Owner owner = Owner::actor(*m.actor);
                // Pairs of joint sub kind and width, in creation order; sub kind 0 comes second
                // and is the wide one.
                for (const auto& [joint_sub, width] : {std::pair{1u, 100.0f},
                                                       {0u, 250.0f},
                                                       {2u, 100.0f},
                                                       {3u, 100.0f},
                                                       {4u, 100.0f}})
                    effects->create_joint(rng, 2085, m.position, m.position, m.angles, joint_sub,
                                          owner, width);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace vorn_3d::model_effects
