/*
 * Takes a snapshot of the stage's actors and answers the effect pools from it. build_lookups
 * merges figures and monsters into one list sorted by id, and gathers living positions and hand
 * frames beside it; the small query functions then search those. SceneJointWorld and bind_tick_env
 * offer the same queries in the form each pool expects, holding references, so the Lookups must
 * outlive them. Model effect slots are not part of the snapshot: they are read from the stage at
 * the time of the question. joint_hand_backs and stone_step write to the scene's state instead.
 */
#include "scenes/world/owners.hpp"

#include "character/hand_points.hpp"
#include "character/player_models.hpp"
#include "terrain/terrain.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::visuals {

using effects::joints::Owner;
using vorn_3d::character::Character;

namespace {

// The hero with its key while its id is known, else none.
const Character* named_hero(const Stage& s) {
    return s.hero && s.vis.hero_id ? &*s.hero : nullptr;
}

}  // namespace

// The hero's entry is added whether or not the stage holds a hero, with id 0 in place of its real
// id.
std::vector<select::Target> who_list(const Stage& s) {
    std::vector<select::Target> out;
    out.reserve(s.characters.size() + 1);
    out.push_back({select::HERO, 0});
    for (const auto& [id, c] : s.characters)
        out.push_back({select::PLAYER, id});
    return out;
}

namespace {

// Without marks the effect level stays 0 and the aim point stays at the origin, but the entry
// still counts as a figure.
Known figure_known(std::uint16_t id, const Character& c, const Marks* marks) {
    Known k;
    k.id = id;
    k.figure = true;
    k.pose = Pose{c.walker.position, c.walker.facing};
    k.action = c.anim.action;
    k.effect_flags = c.aura;
    if (marks) {
        k.effect_level = marks->effect_level;
        k.aim_point = marks->aim_point;
    }
    return k;
}

// Where `id` stands, or would stand, in a list of entries in ascending id.
template <class List>
auto place_of(List& list, std::uint16_t id) {
    return std::lower_bound(list.begin(), list.end(), id,
                            [](const Known& k, std::uint16_t v) { return k.id < v; });
}

// The search lands on the first id not below the one asked for, so the id must be compared again:
// with 3 and 7 in the list, asking for 5 lands on 7 and gives null. The pointer is good until the
// actors list changes.
const Known* known(const Lookups& l, std::uint16_t id) {
    const auto it = place_of(l.actors, id);
    return it != l.actors.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

Lookups build_lookups(Stage& s) {
    Lookups l;
    // The figures in ascending id (the players by key), the hero replacing a player of its id.
    std::vector<Known> figures;
    figures.reserve(s.characters.size() + 1);
    // The players' marks are met in the same ascending order, walking beside them.
    auto marked = s.vis.marks.lower_bound(select::Target{select::PLAYER, 0});
    for (const auto& [id, c] : s.characters) {
        const select::Target key{select::PLAYER, id};
        while (marked != s.vis.marks.end() && marked->first < key)
            ++marked;
        const bool has = marked != s.vis.marks.end() && marked->first == key;
        figures.push_back(figure_known(id, c, has ? &marked->second : nullptr));
    }
    if (const Character* h = named_hero(s)) {
        const auto hero_marks = s.vis.marks.find(select::Target{select::HERO, 0});
        // The hero's entry is stored under its known id although its marks are filed under id 0.
        // Inserting at place_of keeps the list sorted, which the merge below and the later binary
        // searches need.
        Known k = figure_known(*s.vis.hero_id, *h,
                               hero_marks != s.vis.marks.end() ? &hero_marks->second : nullptr);
        const auto at = place_of(figures, k.id);
        if (at != figures.end() && at->id == k.id)
            *at = k;
        else
            figures.insert(at, k);
    }
    // Merged with the monsters, also in ascending id.
    l.actors.reserve(figures.size() + s.monsters.size());
    auto f = figures.begin();
    auto m = s.monsters.begin();
    // Figures 2 and 5 with monsters 5 and 9 give 2, 5, 9, where 5 is the figure's entry carrying
    // the monster's action. The first branch continues without moving m, since that monster has
    // not been used yet.
    while (f != figures.end() || m != s.monsters.end()) {
        if (m == s.monsters.end() || (f != figures.end() && f->id < m->first)) {
            l.actors.push_back(*f++);
            continue;
        }
        if (f != figures.end() && f->id == m->first) {
            l.actors.push_back(*f++);
            l.actors.back().action = m->second.anim.action;
        } else {
            Known k;
            k.id = m->first;
            k.pose = Pose{m->second.walker.position, m->second.walker.facing};
            k.action = m->second.anim.action;
            l.actors.push_back(k);
        }
        ++m;
    }
    // Unlike the actors list this one is not sorted or merged: an id held by both a living monster
    // and a living player appears twice. The stage's hero is not added from its own field.
    l.living.reserve(s.monsters.size() + s.characters.size());
    for (const auto& [id, m] : s.monsters)
        if (m.dying == 0)
            l.living.emplace_back(id, m.walker.position);
    for (const auto& [id, c] : s.characters)
        if (c.dying == 0)
            l.living.emplace_back(id, c.walker.position);
    // Hand frames are worked out just for actors that a live effect of this kind refers to, as
    // each one costs a full pose of the skeleton. The shared s.bones buffer is overwritten for
    // each slot, so the bone is copied out at once.
    if (const auto& player = s.player_models.player)
        for (const auto& slot : s.model_effects.slots) {
            if (!slot.alive || slot.kind != 2074 || (slot.sub_kind != 1 && slot.sub_kind != 2) ||
                !slot.actor)
                continue;
            const std::uint16_t id = *slot.actor;
            const Character* c = nullptr;
            // The hero is tried before the players, matching its precedence in the actors list.
            if (is_hero(s, id) && s.hero)
                c = &*s.hero;
            else if (auto it = s.characters.find(id); it != s.characters.end())
                c = &it->second;
            if (!c)
                continue;
            // The pose gets the facing but not the walker's position, so the stored bone is turned
            // with the actor without being moved to where it stands.
            player->pose(s.bones, c->anim, model::rotation_of({0.0f, 0.0f, c->walker.facing}),
                         c->head, 0.0f);
            // Index 33 is read below, so a skeleton with fewer bones leaves the actor without a
            // hand frame.
            if (s.bones.size() >= 34)
                l.hand_frame.insert_or_assign(id, HandFrame{s.bones[33], c->scale});
        }
    return l;
}

std::optional<Pose> pose_of(const Lookups& l, std::uint16_t id) {
    const Known* k = known(l, id);
    return k ? std::optional(k->pose) : std::nullopt;
}

// Carries the offset through the hand bone and then applies the actor's scale. The actor's
// position is not added here.
std::optional<glm::vec3> bone_point_of(const Lookups& l, std::uint16_t id, glm::vec3 offset) {
    const auto it = l.hand_frame.find(id);
    if (it == l.hand_frame.end())
        return std::nullopt;
    return it->second.scale * math::transform(offset, it->second.bone);
}

// Distance is measured in the ground plane and the radius is inclusive: a point 60 by 80 away is
// within 100. The separate exclude flag lets id 0 be either excluded or counted.
bool anyone_near(const Lookups& l, glm::vec2 point, bool exclude, std::uint16_t id, float radius) {
    return std::any_of(l.living.begin(), l.living.end(), [&](const auto& e) {
        if (exclude && e.first == id)
            return false;
        const float dx = e.second.x - point.x, dy = e.second.y - point.y;
        return std::sqrt(dx * dx + dy * dy) <= radius;
    });
}

// A monster's entry and an unknown id both read 0.
std::uint8_t level_of(const Lookups& l, std::uint16_t id) {
    const Known* k = known(l, id);
    return k && k->figure ? k->effect_level : 0;
}

// An owner made by an effect is found by its slot, any other by its key among the actors. The
// bound is tested before the slot is read, and a slot that is no longer alive gives none.
std::optional<glm::vec3> target_position(const Stage& s, const Lookups& l, const Owner& target) {
    if (target.tag == effects::joints::OWNER_MADE) {
        if (target.slot < model_effects::SLOTS && s.model_effects.slots[target.slot].alive)
            return s.model_effects.slots[target.slot].position;
        return std::nullopt;
    }
    if (const auto p = pose_of(l, target.key))
        return p->position;
    return std::nullopt;
}

std::optional<glm::vec3> aim_of(const Lookups& l, std::uint16_t id) {
    const Known* k = known(l, id);
    return k && k->figure ? std::optional(k->aim_point) : std::nullopt;
}

std::optional<effects::joints::MadeView> slot_state(const Stage& s, std::uint64_t slot) {
    if (slot >= model_effects::SLOTS || !s.model_effects.slots[slot].alive)
        return std::nullopt;
    const auto& m = s.model_effects.slots[slot];
    // The values are matched to MadeView's fields by position, so their order here must follow its
    // declaration.
    return effects::joints::MadeView{m.actor,   m.position, m.point_a,  m.angles2, m.point_b,
                                     m.point_c, m.sub_kind, m.kind,     m.piercing};
}

// For an unknown id the second value is the id itself, not an action, so callers must test the
// flag first, as actor_action does.
std::pair<bool, std::uint64_t> action_of(const Lookups& l, std::uint16_t id) {
    const Known* k = known(l, id);
    return k ? std::pair{true, k->action} : std::pair{false, std::uint64_t{id}};
}

std::uint32_t flags_of(const Lookups& l, std::uint16_t id) {
    const Known* k = known(l, id);
    return k && k->figure ? k->effect_flags : 0;
}

std::optional<glm::vec3> SceneJointWorld::owner_position(const Owner& o) const {
    return target_position(s_, l_, o);
}
std::optional<glm::vec3> SceneJointWorld::actor_point(std::uint16_t key) const {
    return aim_of(l_, key);
}
std::optional<effects::joints::MadeView> SceneJointWorld::made_state(std::uint64_t slot) const {
    return slot_state(s_, slot);
}
std::optional<std::uint64_t> SceneJointWorld::actor_action(std::uint16_t key) const {
    const auto [found, action] = action_of(l_, key);
    return found ? std::optional(action) : std::nullopt;
}
std::uint32_t SceneJointWorld::actor_flags(std::uint16_t key) const { return flags_of(l_, key); }
bool SceneJointWorld::anyone_near(glm::vec3 point, std::optional<std::uint16_t> excluded,
                                  float radius) const {
    // The qualified name is needed because the member function hides the free one. The 0 stands in
    // when nobody is excluded and is then ignored.
    return visuals::anyone_near(l_, {point.x, point.y}, excluded.has_value(), excluded.value_or(0),
                                radius);
}

// The callbacks keep a reference to l, so they must not be called after it is gone.
void bind_tick_env(model_effects::TickEnv& env, const Lookups& l) {
    // The facing travels in the w component beside the position.
    env.actor_at = [&l](std::uint16_t id) -> std::optional<glm::vec4> {
        const auto p = pose_of(l, id);
        return p ? std::optional(glm::vec4{p->position, p->facing}) : std::nullopt;
    };
    env.actor_point = [&l](std::uint16_t id,
                           glm::vec3 offset) -> std::optional<std::pair<glm::vec3, float>> {
        const auto it = l.hand_frame.find(id);
        if (it == l.hand_frame.end())
            return std::nullopt;
        // Dereferencing is sound because bone_point_of looks up the same id that was just found.
        return std::pair{*bone_point_of(l, id, offset), it->second.scale};
    };
    env.hits_actor = [&l](glm::vec3 p, std::uint16_t skip, std::uint16_t skipped, float radius) {
        return anyone_near(l, {p.x, p.y}, skip != 0, skipped, radius);
    };
    env.actor_value = [&l](std::uint16_t id) { return level_of(l, id); };
}

void joint_hand_backs(Stage& s, const std::vector<effects::joints::MadeRequest>& follow_ups) {
    // Taking the list leaves it empty for the next tick; whatever follows a stop entry is dropped
    // with it.
    const auto updates = std::exchange(s.effects.carried, {});
    for (const auto& u : updates) {
        if (u.level == effects::joints::CARRIED_STOP)
            break;
        // This also skips a second update to a slot that an earlier one in the same list has
        // released.
        if (u.slot >= model_effects::SLOTS || !s.model_effects.slots[u.slot].alive)
            continue;
        auto& m = s.model_effects.slots[u.slot];
        if (u.mark && m.life >= 6)
            m.alpha = 1.0f;
        m.position = u.position;
        if ((u.level & 1) != 0) {
            m.angles.x = 0.0f;
            m.angles.y = 0.0f;
        }
        if (!u.keep)
            m.alive = 0;
    }
    // Created after the updates, so none of them can land on an effect made here, and released
    // slots are already marked as not alive.
    for (const auto& r : follow_ups)
        s.model_effects.create(s.rng, s.terrain, nullptr, model_effects::from_joint(r));
}

void stone_step(std::vector<objects::ostreva::Stone>& stones, std::uint32_t& rng,
                water::Water* water) {
    // The predicate does the work of the tick: advance runs once for each stone, in list order,
    // drawing on the shared rng.
    std::erase_if(stones, [&](objects::ostreva::Stone& st) { return !st.advance(rng, water); });
}

}  // namespace vorn_3d::scenes::world::visuals
