/*
 * Turns a skill cast, or its landing on a target, into sounds, joints, particles, model effects
 * and effect-flag bits. A caller takes a Stage from stage_of, which refers straight to the scene's
 * actors, pools and queues, so what the rules add shows up in the scene at once. skill_visuals
 * covers the cast and works from the caster's Source; hit_visuals covers the landing, unpacks a
 * caster_info word and adds the target's Pose. Both switch on the skill number and place model
 * effects through create, while bind_joints serves skill 27. Actors are found by id in one order:
 * hero, characters, monsters.
 */
#include "scenes/world/visuals.hpp"

#include "scenes/world/attack_rules.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/scene.hpp"
#include "terrain/terrain.hpp"
#include "terrain/walk.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::visuals {

using effects::joints::Owner;
using model_effects::Made;

// The braces fill Stage by position, so their order has to follow the field order in the struct up
// to points. Most of these are references or pointers into the scene, so a Stage must not outlive
// it.
Stage stage_of(WorldScene& w) {
    Stage s{w.hero,
            w.characters,
            w.monsters,
            w.effects,
            w.model_effects,
            w.terrain ? &*w.terrain : nullptr,
            w.objects.water ? &*w.objects.water : nullptr,
            w.rng,
            w.pending_sounds,
            w.sounds_to_stop,
            w.vis,
            w.player_models,
            w.monster_models,
            w.pose_scratch.bones,
            w.points};
    // Focus, hero_cell and map are copies taken now; a Stage held while the scene changes them
    // keeps the old values. The camera members below are pointers, so writes through them reach
    // the scene.
    s.focus = w.focus;
    s.hero_cell = w.view_cell.has_value();
    s.map = w.map;
    s.camera_yaw = &w.camera_yaw;
    s.camera_pitch = &w.camera_pitch;
    s.camera_returning = &w.camera_returning;
    s.ravens = &w.ravens;
    return s;
}

std::uint32_t cell_word(glm::vec3 p) {
    return attack_rules::cell_word(pointer::cell_of(p));
}

// Each part is widened to 64 bits before its shift, since shifting a 32-bit value by 32 or 48 is
// undefined. Type 17, model 415 and status true give 0x0001019F00110001, which hit_visuals takes
// apart again with the same shifts.
std::uint64_t caster_info(std::uint16_t type, std::uint16_t model, bool status) {
    return 1u | std::uint64_t{type} << 16 | std::uint64_t{model} << 32 |
           std::uint64_t{status ? 1u : 0u} << 48;
}

bool is_hero(const Stage& s, std::uint16_t id) { return s.vis.hero_id && *s.vis.hero_id == id; }

glm::vec3 light_of(const vorn_3d::character::Character& c) { return c.ambient; }
Source source_of(const vorn_3d::character::Character& c) {
    return {c.walker.position, c.walker.facing, light_of(c)};
}
Source source_of(const monster::Monster& m) {
    return {m.walker.position, m.walker.facing, m.light};
}

// The hero's id is settled first: when it matches but there is no hero object, the answer is none
// and the maps are not searched. If a character and a monster shared an id, the character would
// win.
std::optional<Pose> actor_pose(const Stage& s, std::uint16_t id) {
    if (is_hero(s, id)) {
        if (!s.hero)
            return std::nullopt;
        return Pose{s.hero->walker.position, s.hero->walker.facing};
    }
    if (auto c = s.characters.find(id); c != s.characters.end())
        return Pose{c->second.walker.position, c->second.walker.facing};
    if (auto m = s.monsters.find(id); m != s.monsters.end())
        return Pose{m->second.walker.position, m->second.walker.facing};
    return std::nullopt;
}

std::optional<glm::vec3> actor_position(const Stage& s, std::uint16_t id) {
    if (auto p = actor_pose(s, id))
        return p->position;
    return std::nullopt;
}

// Bits are only ever added here, never cleared. Figures keep them in aura and monsters in effects.
// A hero id without a hero object goes on to the monster lookup, unlike in actor_pose, and an id
// found nowhere changes nothing.
void add_effect_flags(Stage& s, std::uint16_t id, std::uint32_t bits) {
    if (is_hero(s, id)) {
        if (s.hero) {
            s.hero->aura |= bits;
            return;
        }
    } else if (auto c = s.characters.find(id); c != s.characters.end()) {
        c->second.aura |= bits;
        return;
    }
    if (auto m = s.monsters.find(id); m != s.monsters.end())
        m->second.effects |= bits;
}

// A turn about the vertical axis only, so o.z is added unturned. With facing 90 the offset (0,
// -90, 100) moves the point by about (90, 0, 100); with facing 0 it moves it by (0, -90, 100).
glm::vec3 local_point(glm::vec3 p, float facing, glm::vec3 o) {
    const float f = facing * model::DEG_TO_RAD;
    return {p.x + o.x * std::cos(f) - o.y * std::sin(f), p.y + o.x * std::sin(f) + o.y * std::cos(f),
            p.z + o.z};
}

// A false flag hands the model effects a null pool or terrain in place of the stage's own. The
// terrain can be null even with with_terrain true, when the scene has none loaded.
model_effects::Created create(Stage& s, const Made& m, bool with_effects, bool with_terrain) {
    return s.model_effects.create(s.rng, with_terrain ? s.terrain : nullptr,
                                  with_effects ? &s.effects : nullptr, m);
}

namespace {

float ground_at(const Stage& s, float x, float y) { return s.terrain ? s.terrain->height(x, y) : 0.0f; }

// Cells are 100 units wide and the half puts the point in the middle: the word 0x00030201 has x 2
// and y 3, giving (250, 350) at ground height. Bit 0 is not looked at, so callers test it first.
glm::vec3 cell_centre(const Stage& s, std::uint32_t cell) {
    const float x = (static_cast<float>((cell >> 8) & 0xFF) + 0.5f) * 100.0f;
    const float y = (static_cast<float>((cell >> 16) & 0xFF) + 0.5f) * 100.0f;
    return {x, y, ground_at(s, x, y)};
}

// An owned model effect at the caster: the owner's id goes with the effect; a caster without
// an id (the hero before the session named it) owns nothing.
Made owned(std::uint16_t kind, std::int32_t sub, const Source& src,
           std::optional<std::uint16_t> owner) {
    Made m = made(kind, sub, src.position, {0.0f, 0.0f, src.facing}, src.light);
    m.actor = owner;
    return m;
}

// Gives 0 for a skill without a cast sound, which skill_visuals takes as nothing to queue.
std::uint16_t sound_of(std::uint8_t skill) {
    switch (skill) {
    case 5: return 121;
    case 8: return 116;
    case 9: return 117;
    case 10: return 119;
    case 12: return 122;
    case 38: return 142;
    case 39: return 144;
    case 40: return 147;
    case 41: return 115;
    case 42: return 149;
    case 48: return 127;
    case 49: return 114;
    case 53: return 127;
    case 63: return 459;
    case 64: return 463;
    case 65: return 461;
    default: return 0;
    }
}

// A walk over the whole joint pool; dead entries still sit in it, so alive has to be tested along
// with kind, sub-kind and owner.
bool live_joint(const effects::Effects& fx, std::uint32_t bitmap, std::uint32_t sub,
                std::uint16_t owner) {
    for (const auto& j : fx.joints)
        if (j.alive && j.bitmap == bitmap && j.sub_kind == sub && j.owner == Owner::actor(owner))
            return true;
    return false;
}

}  // namespace

// The cast alone is shown here, from the caster's place and, for skills 5 and 13, the target cell.
// No effect flags are set; those belong to hit_visuals.
void skill_visuals(Stage& s, std::uint8_t skill, std::uint16_t caster_kind, std::uint16_t caster_id,
                   const Source& src, std::uint32_t parameter, std::uint32_t target_cell,
                   float clock) {
    // Queued before the switch, so the sound plays even when the visual is left out, as for skill
    // 5 without a target cell.
    if (const std::uint16_t clip = sound_of(skill))
        s.pending_sounds.push_back(clip);
    const glm::vec3 at = src.position;
    const glm::vec3 turn{0.0f, 0.0f, src.facing};
    const bool has_cell = (target_cell & 1u) != 0;
    // Odd caster kinds put 0 in the owner's first field, even ones put 2, and that includes kind
    // 0, which owns no model effect below but still gets joints.
    const Owner joint_owner = Owner{static_cast<std::uint16_t>(caster_kind % 2 ? 0 : 2), caster_id, 0};
    // Caster kind 0 is the hero whose id is not known yet.
    const auto owner = caster_kind != 0 ? std::optional(caster_id) : std::nullopt;
    switch (skill) {
    case 5:
        if (has_cell)
            create(s, made(2007, 0, cell_centre(s, target_cell), turn, src.light), false);
        break;
    case 8:
        create(s, made(225, 0, at, turn, glm::vec3{1.0f}), false);
        break;
    case 9: {
        const glm::vec3 p = at + glm::vec3{0.0f, 0.0f, 100.0f};
        // Eight joints in all: a pair at each quarter turn, sub-kind 0 with 80 and sub-kind 1 with
        // 20, starting 100 units above the caster.
        for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
            s.effects.create_joint(s.rng, 2060, p, at, {0.0f, 0.0f, a}, 0, joint_owner, 80.0f);
            s.effects.create_joint(s.rng, 2060, p, at, {0.0f, 0.0f, a}, 1, joint_owner, 20.0f);
        }
        break;
    }
    case 10:
        create(s, made(221, 0, at, turn, src.light), false);
        create(s, made(222, 0, at, turn, src.light), false);
        // The wave grid has two steps to a cell, so the cell index is doubled after truncation: x
        // 1250 is cell 12 and becomes 24. Without water the two model effects still appear.
        if (s.water)
            s.water->add_wave(s.rng, static_cast<std::int32_t>(std::trunc(at.x / 100.0f)) * 2,
                              static_cast<std::int32_t>(std::trunc(at.y / 100.0f)) * 2, 2, 2,
                              -1500);
        break;
    case 12:
        create(s, made(2017, 0, local_point(at, src.facing, {-20.0f, -90.0f, 100.0f}), turn,
                       glm::vec3{1.0f}),
               false);
        break;
    case 13:
        if (!has_cell)
            break;
        for (int i = 0; i < 2; ++i) {
            // The result is checked before the slot is used as an index, because creation may
            // fail. The joint then starts from the position stored in the slot, not from the cell
            // centre, and is owned by that slot instead of by the caster.
            const auto c = create(s, made(273, 0, cell_centre(s, target_cell), turn, src.light), false);
            if (c.created && c.slot < model_effects::SLOTS && s.model_effects.slots[c.slot].alive) {
                const glm::vec3 p = s.model_effects.slots[c.slot].position;
                s.effects.create_joint(s.rng, 2065, p, p, {0.0f, 20.0f, 0.0f}, 5,
                                       Owner::made(c.slot), 100.0f);
            }
        }
        break;
    case 14:
        // The ring goes straight to the model effects and gets the terrain and effect pool, while
        // the single effect after it is created without the effect pool.
        s.model_effects.inferno_ring(s.rng, s.terrain, s.effects, at, clock);
        create(s, made(274, 0, at, turn, src.light), false);
        break;
    // These seven skills share one visual and have no cast sound in sound_of.
    case 30: case 31: case 32: case 33: case 34: case 35: case 36:
        create(s, owned(2071, 3, src, owner), false);
        break;
    case 40:
        create(s, owned(221, 1, src, owner), false);
        // Besides starting its own sound 147, skill 40 asks for sound 146 to be stopped.
        s.sounds_to_stop.push_back(146);
        break;
    case 41:
    case 42: {
        Made m = owned(skill == 41 ? 271 : 279, 0, src, owner);
        // The parameter is an item word for these two skills: bit 0 says it is present, and bits
        // 8..15 and 16..23 fill the item's two bytes in that order. 0x00050301 gives {3, 5}. With
        // bit 0 clear, the request keeps its default item.
        if (parameter & 1u)
            m.item = model_effects::Item{static_cast<std::uint8_t>(parameter >> 8),
                                         static_cast<std::uint8_t>(parameter >> 16)};
        create(s, m, false, false);
        break;
    }
    case 48: {
        const glm::vec3 p = at + glm::vec3{0.0f, 0.0f, 100.0f};
        // A full circle of 36 joints in steps of 10 degrees, all tilted by -10. Only steps 0 and
        // 20, at 0 and 200 degrees, also get a model effect, which takes the joint's angles in
        // place of the caster's facing.
        for (int i = 0; i < 36; ++i) {
            const glm::vec3 angles{-10.0f, 0.0f, 10.0f * static_cast<float>(i)};
            s.effects.create_joint(s.rng, 2060, p, p, angles, 2, joint_owner, 60.0f);
            if (i == 0 || i == 20) {
                Made m = owned(2071, 4, src, owner);
                m.angles = angles;
                create(s, m, false);
            }
        }
        break;
    }
    case 65: {
        Made m = owned(2085, 0, src, owner);
        // Replaces the caster's position set by owned with a point 90 units along the local
        // negative y and 50 lower, so it turns with the caster.
        m.position = local_point(at, src.facing, {0.0f, -90.0f, -50.0f});
        create(s, m, false);
        break;
    }
    // Skills 38, 39, 49, 53, 63 and 64 end here with just their sound; a skill absent from both
    // switches shows nothing.
    default:
        break;
    }
}

namespace {

// Caster types for which hit_visuals shows nothing at all on skill 17, not even the sound.
bool quiet_17(std::uint16_t type) {
    static constexpr std::uint16_t types[] = {37,  46,  61,  66,  69,  70,  73,  75,  77,  87,  89,
                                              93,  95,  99,  112, 116, 118, 122, 124, 128, 130, 141,
                                              143, 163, 165, 167, 169, 171, 173, 293, 303};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

// The target's pose is handed in, while target_id serves for flags and ownership. Some visuals
// stand at the target and others start at the caster and head for the target, so each case picks
// its own position and angles.
void hit_visuals(Stage& s, std::uint8_t skill, std::uint16_t target_id, const Source& src,
                 std::uint64_t caster, const Pose& target, float clock) {
    const bool present = (caster & 1u) != 0;
    const auto type = static_cast<std::uint16_t>(caster >> 16);
    const auto model = static_cast<std::uint16_t>(caster >> 32);
    const bool status = ((caster >> 48) & 1u) != 0;
    // The type counts only when bit 0 marks the caster word as present.
    if (skill == 17 && present && quiet_17(type))
        return;
    // The direction from caster to target, which may differ from the way the caster is facing.
    const float g = walk::create_angle(src.position.x, src.position.y, target.position.x,
                                       target.position.y);
    const glm::vec3 towards{0.0f, 0.0f, g};
    const glm::vec3 target_turn{0.0f, 0.0f, target.facing};
    // Placed and lit at the caster but tied to the target's id, the reverse of owned, which ties
    // the effect to the caster.
    const auto at_caster = [&](std::uint16_t kind, std::int32_t sub, glm::vec3 angles) {
        Made m = made(kind, sub, src.position, angles, src.light);
        m.actor = target_id;
        return m;
    };
    // Has to come before the switch: this model gets kind 243 with no sound, in place of the sound
    // 118 and kind 1987 of the general case.
    if (skill == 17 && model == 415) {
        create(s, at_caster(243, 0, towards), false);
        return;
    }
    const auto sound = [&](std::uint16_t clip) { s.pending_sounds.push_back(clip); };
    switch (skill) {
    case 1:
        sound(34);
        if (model == 626)
            create(s, made(213, 0, target.position, {0.0f, 0.0f, src.facing}, src.light), false);
        for (int i = 0; i < 10; ++i)
            s.effects.create_particle(s.rng, 2027, target.position, {0.0f, 0.0f, src.facing},
                                      {0.4f, 0.6f, 1.0f}, 1, clock, 1.0f);
        // The flag is added only if the skill put its state on the target; the particles and sound
        // show either way. Skill 7 follows the same rule with bit 2.
        if (status)
            add_effect_flags(s, target_id, 1);
        break;
    case 2:
        sound(66);
        create(s, made(212, 0, target.position, target_turn, src.light), false);
        break;
    case 4:
        sound(66);
        create(s, at_caster(212, 1, towards), false);
        break;
    case 7:
        sound(120);
        create(s, made(211, 0, target.position, {0.0f, 0.0f, src.facing}, glm::vec3{1.0f}), false);
        for (int i = 0; i < 5; ++i)
            create(s, made(220, 0, target.position, {0.0f, 0.0f, src.facing}, src.light), false);
        if (status)
            add_effect_flags(s, target_id, 2);
        break;
    case 11: {
        sound(118);
        // Model 421 sends three effects in a fan: for a direction of 90 they go at 100, 80 and 90
        // degrees. Other casters send one straight at the target.
        if (model == 421) {
            const std::vector<float> turns{g + 10.0f, g - 10.0f, g};
            for (float a : turns)
                create(s, made(224, 0, src.position, {0.0f, 0.0f, a}, src.light), false);
        } else {
            create(s, made(224, 0, src.position, towards, src.light), false);
        }
        break;
    }
    case 16:
        // Leaves before the flag is set, so this model's hit gives neither sound, joints nor bit
        // 256.
        if (model == 458)
            break;
        add_effect_flags(s, target_id, 256);
        sound(132);
        // The target's earlier joints go before the five new ones are made, so repeated hits do
        // not pile them up.
        s.effects.delete_joints(300, Owner::actor(target_id), true, 0);
        for (int i = 0; i < 5; ++i)
            s.effects.create_joint(s.rng, 300, target.position, target.position, target_turn, 0,
                                   Owner::actor(target_id), 20.0f);
        break;
    case 17:
        sound(118);
        create(s, at_caster(1987, 0, towards), false);
        break;
    case 26:
    case 27:
    case 28: {
        // Skill 27 shows nothing without the status bit, so bind_joints is reached only for a hit
        // that took hold.
        if (skill == 27 && !status)
            break;
        // Skills 26, 27 and 28 differ in the sub-kind, 1, 2 and 3, and in the flag: none for 26,
        // bit 8 through bind_joints for 27, and bit 4 for 28 when the status is set.
        Made m = made(2071, skill == 26 ? 1 : skill == 27 ? 2 : 3, target.position, target_turn,
                      src.light);
        m.actor = target_id;
        create(s, m, false);
        if (skill == 27)
            bind_joints(s, target_id, target.position, target_turn);
        else if (skill == 28 && status)
            add_effect_flags(s, target_id, 4);
        break;
    }
    case 60:
        sound(456);
        // Two identical requests, so two effects are made at the same place. They are handed the
        // effect pool, unlike the other model effects of this switch.
        create(s, made(305, 1, src.position, {0.0f, 0.0f, src.facing}, src.light), true);
        create(s, made(305, 1, src.position, {0.0f, 0.0f, src.facing}, src.light), true);
        create(s, made(306, 0, src.position, {0.0f, 0.0f, src.facing}, src.light), false);
        break;
    default:
        break;
    }
}

// Sets bit 8 on the target and hangs five joints on it. An id that matches no actor sets no flag
// but still gets its joints at the given position.
void bind_joints(Stage& s, std::uint16_t target_id, glm::vec3 position, glm::vec3 angles) {
    std::optional<std::uint32_t> flags;
    bool figure = false;
    if (is_hero(s, target_id) && s.hero) {
        flags = s.hero->aura;
        figure = true;
    } else if (auto c = s.characters.find(target_id); c != s.characters.end()) {
        flags = c->second.aura;
        figure = true;
    } else if (auto m = s.monsters.find(target_id); m != s.monsters.end()) {
        flags = m->second.effects;
    }
    const bool bound = flags && (*flags & 8u) != 0;
    // A hero or character already bound keeps its live joints of sub-kind 4 or 9 and gets no more.
    // If the bit is set but those joints have died, they are made again. Monsters skip this test,
    // so each call adds five to them.
    if (figure && bound &&
        (live_joint(s.effects, 300, 4, target_id) || live_joint(s.effects, 300, 9, target_id)))
        return;
    if (!bound)
        add_effect_flags(s, target_id, 8);
    for (int i = 0; i < 5; ++i)
        s.effects.create_joint(s.rng, 300, position, position, angles, 4, Owner::actor(target_id),
                               20.0f);
}

}  // namespace vorn_3d::scenes::world::visuals
