/*
 * Turns monster attack events into effects, joints, particles and sounds. For each active event
 * monster_attack_visuals wraps the stage and the monster in an Attack, and monster_role decides
 * whether the letter-driven role or the number-driven general raises the visuals for that tick.
 * Either may ask for the attack to fire at once; that request or the event's own fired bit leads
 * to fired_path, which shows the skill and the hit on the target. Everything draws from the one
 * generator in the stage, so the order and number of draws affect all later random results.
 */
#include "scenes/world/monster_attacks.hpp"

#include "base/game_random.hpp"
#include "monster/tamsel.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vorn_3d::scenes::world::visuals {

using effects::joints::Owner;
using model_effects::Made;

namespace {

bool in(std::uint16_t v, std::initializer_list<std::uint16_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// One monster's attack tick, with what it needs at hand.
struct Attack {
    // The stage and the monster are held by reference, so an Attack must not outlive the event it
    // is built for.
    Stage& s;
    monster::Monster& m;
    std::uint16_t id;
    // The event's counter, the tick within the attack; most effects below are tied to one value of
    // it.
    std::uint8_t c;
    std::uint32_t action;
    float clock;
    // Set by role or skill_effects to make the attack fire on this tick; monster_attack_visuals
    // reads it once they return.
    bool fire_now = false;

    glm::vec3 pos() const { return m.walker.position; }
    float facing() const { return m.walker.facing; }
    glm::vec3 turn() const { return {0.0f, 0.0f, facing()}; }

    // Takes place, turn and light from the monster as it stands now. Only an owned effect carries
    // the monster's id as its actor.
    Made at_monster(std::uint16_t kind, std::int32_t sub, bool owned_) const {
        Made x = made(kind, sub, pos(), turn(), m.light);
        if (owned_)
            x.actor = id;
        return x;
    }
    void effect(std::uint16_t kind, std::int32_t sub, bool owned_, bool pools = true) {
        create(s, at_monster(kind, sub, owned_), pools);
    }
    // Second extra parameter and first flag.
    void effect_with(std::uint16_t kind, std::int32_t sub, std::int16_t param, std::uint8_t flag,
                     glm::vec3 at) {
        // Always owned, unlike effect, and the given place replaces the walker's position.
        Made x = at_monster(kind, sub, true);
        x.position = at;
        x.param = param;
        x.mode = flag;
        create(s, x, true);
    }
    std::optional<glm::vec3> target_position() const {
        if (!m.target)
            return std::nullopt;
        return actor_position(s, *m.target);
    }
    std::optional<glm::vec3> bone(std::size_t b, glm::vec3 offset) const {
        return m.bone_point(s.monster_models, s.player_models, s.bones, b, offset);
    }
    // The member hides the free function of the same name, so the call has to be qualified.
    std::int32_t draw() { return vorn_3d::draw(s.rng); }

    void skill_effects();
    void role(char r);
    void general();
    void by_skill(glm::vec3 target);
    void joints_from_bone(glm::vec3 target);
    void joints_from_points(glm::vec3 target);
    void joint_pairs_from_points(glm::vec3 target);
    void joint_sets_from_points(glm::vec3 target);
    void swept_joints_from_points(glm::vec3 target);
    // Either point can be missing on its own, so callers test each before using it.
    std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> link_points() const {
        const auto [a, b] = m.link_bones();
        return {bone(a, glm::vec3{0.0f}), bone(b, glm::vec3{0.0f})};
    }
    // The joint helpers are reached only after target_position has given a value, so a target is
    // set there and the fallback id 0 does not come into play.
    Owner target_owner() const { return Owner::actor(m.target.value_or(0)); }
};

void Attack::skill_effects() {
    switch (m.skill) {
    case 1: {
        // One draw turns the whole figure, which keeps the five points evenly spaced on a circle
        // of radius 300: a draw of 30 puts them at 102, 174, 246, 318 and 390 degrees.
        const auto r = static_cast<float>(draw() % 360);
        for (int k = 1; k <= 5; ++k) {
            const float a = (r + 72.0f * static_cast<float>(k)) * model::DEG_TO_RAD;
            Made x = made(212, 8, pos() + glm::vec3{-300.0f * std::sin(a), 300.0f * std::cos(a), 0.0f},
                          turn(), {0.8f, 0.5f, 0.1f});
            create(s, x, true);
        }
        s.pending_sounds.push_back(480);
        break;
    }
    case 55:
        // Three copies at the same point 200 above the monster, a third of a turn apart.
        for (float a : {0.0f, 120.0f, 240.0f}) {
            Made x = made(312, 1, pos() + glm::vec3{0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, a},
                          glm::vec3{0.0f});
            x.actor = id;
            create(s, x, true);
        }
        s.pending_sounds.push_back(479);
        break;
    case 200:
        effect(221, 3, true);
        effect(222, 4, false);
        break;
    case 201:
    case 202:
        // The flag is added with OR so that other effects already on the monster stay.
        m.effects |= m.skill == 201 ? 256u : 8u;
        s.pending_sounds.push_back(481);
        fire_now = true;
        break;
    default:
        break;
    }
}

void Attack::role(char r) {
    // Runs on every tick from 13 on, before the letter's own case. For H, which has no case below,
    // it is the only work done.
    if (r == 'F' || r == 'G' || r == 'H')
        if (c >= 13)
            skill_effects();
    switch (r) {
    case 'A':
        if (c == 14) {
            // The place is sought in order: the target, the hero, then the focus when there is a
            // hero cell. With none of them no particle is made.
            std::optional<glm::vec3> at = target_position();
            if (!at && s.hero)
                at = s.hero->walker.position;
            if (!at && s.hero_cell)
                at = s.focus;
            if (at)
                s.effects.create_particle(s.rng, 2041, *at + glm::vec3{0.0f, 0.0f, 150.0f}, turn(),
                                          glm::vec3{1.0f}, 1, clock, 1.0f);
        }
        break;
    case 'B':
        if (c == 14 && action == 4)
            effect(311, 0, false);
        break;
    case 'C':
        if (c == 14 && m.skill == 17)
            effect_with(279, 1, -1, 1, pos());
        break;
    case 'D':
        if (c == 14 && m.skill == 17) {
            // Both the target's position and bone 60 are needed. The three joints leave the same
            // point, turned 0, 30 and 15 degrees back from the facing.
            if (const auto t = target_position())
                if (const auto p = bone(60, glm::vec3{0.0f}))
                    for (float d : {0.0f, -30.0f, -15.0f})
                        s.effects.create_joint_living(s.rng, 2057, *p, *t,
                                                      {0.0f, 0.0f, facing() + d}, 6,
                                                      target_owner(), 30.0f, 50);
        } else if (c == 14 && m.skill == 1) {
            // This scatter centres on the hero, or on the focus without one, and does not look at
            // the monster's target.
            std::optional<glm::vec3> at;
            if (s.hero)
                at = s.hero->walker.position;
            else if (s.hero_cell)
                at = s.focus;
            if (at)
                for (int i = 0; i < 3; ++i) {
                    // The two draws are separate statements because the order of evaluation inside
                    // one argument list is not fixed, and swapping them would exchange the
                    // offsets. A draw of 250 gives 250 % 200 - 100 = -50.
                    const auto dx = static_cast<float>(draw() % 200 - 100);
                    const auto dy = static_cast<float>(draw() % 200 - 100);
                    create(s, made(212, 7, *at + glm::vec3{dx, dy, 0.0f}, turn(), {0.8f, 0.5f, 0.1f}),
                           true);
                }
        }
        break;
    case 'E':
        if (c >= 13 && action == 3) {
            effect(274, 5, true);
            effect(2007, 2, true);
            // Set on each tick from 13 while action 3 plays, so firing does not wait for tick 15.
            fire_now = true;
        }
        break;
    case 'F':
        if (action == 3 && c == 7)
            effect_with(279, 0, -1, 0, pos());
        if (action == 3 && c >= 13) {
            effect(274, 0, true);
            effect(2007, 1, true);
            fire_now = true;
        }
        break;
    case 'G':
        if (c == 14 && action == 4) {
            effect_with(279, 0, -1, 1, pos());
            effect_with(2062, 0, 0, 1, local_point(pos(), facing(), {-25.0f, -80.0f, 0.0f}));
        }
        break;
    default:
        break;
    }
}

void Attack::joints_from_bone(glm::vec3 target) {
    const model::Model* model = s.monster_models.model_of(m.row(), s.player_models);
    // The bone number comes from the monster and not from the model, so it is checked against the
    // model's bone count before use.
    const std::size_t first = m.link_bones().first;
    if (!model || first >= model->bmd.bones.size())
        return;
    // Figures and effective model 626 start the joint on the bone itself; the others start it 130
    // back along the bone's y axis.
    const bool figure = m.row().kind != 0 || m.row().effective_model() == 626;
    const auto p = bone(first, figure ? glm::vec3{0.0f} : glm::vec3{0.0f, -130.0f, 0.0f});
    if (!p)
        return;
    // Two joints share one line, at scales 50 and 10.
    for (float scale : {50.0f, 10.0f})
        s.effects.create_joint(s.rng, 2061, *p, target, {-60.0f, 0.0f, facing()}, 0,
                               target_owner(), scale);
    s.effects.create_particle(s.rng, 1987, *p, turn(), glm::vec3{1.0f}, 0, clock, 1.0f);
}

void Attack::joints_from_points(glm::vec3 target) {
    // The sound belongs to tick 1 alone, while the joints are made on every call.
    if (c == 1)
        s.pending_sounds.push_back(117);
    const auto [a, b] = link_points();
    // Each point is visited twice, giving up to four joints. The loop holds pointers so that the
    // optionals are not copied.
    for (const auto* p : {&a, &a, &b, &b}) {
        // Drawn before the point is tested, so a missing bone does not change how many angles are
        // drawn here. The raw draw serves as the angle, without reduction to 360.
        const auto theta = static_cast<float>(draw());
        if (!*p)
            continue;
        s.effects.create_joint(s.rng, 2068, **p, target, {0.0f, 0.0f, theta}, 0, target_owner(),
                               50.0f);
        s.effects.create_particle(s.rng, 2002, **p, turn(), m.light, 0, clock, 1.0f);
    }
}

void Attack::joint_pairs_from_points(glm::vec3 target) {
    const auto [a, b] = link_points();
    for (const auto* p : {&a, &a, &a, &b, &b, &b}) {
        // One angle serves both scales of a pass, so the pair lies together; six passes make up to
        // twelve joints. As in joints_from_points, the draw comes before the test.
        const auto theta = static_cast<float>(draw());
        if (!*p)
            continue;
        for (float scale : {50.0f, 10.0f})
            s.effects.create_joint(s.rng, 2061, **p, target, {0.0f, 0.0f, theta}, 2,
                                   target_owner(), scale);
    }
}

void Attack::joint_sets_from_points(glm::vec3 target) {
    if (c == 1)
        s.pending_sounds.push_back(117);
    const auto [a, b] = link_points();
    // Each point gets two joints at scale 50 and two at 10, all with zero angles, so no angle is
    // drawn here.
    for (const auto* p : {&a, &b})
        if (*p)
            for (float scale : {50.0f, 10.0f, 50.0f, 10.0f})
                s.effects.create_joint(s.rng, 1973, **p, target, glm::vec3{0.0f}, 1,
                                       target_owner(), scale);
}

void Attack::swept_joints_from_points(glm::vec3 target) {
    if (c == 1)
        s.pending_sounds.push_back(80);
    const auto [a, b] = link_points();
    const auto t = static_cast<std::int64_t>(std::trunc(clock));
    // The angle follows the clock and the tick instead of the generator, which makes the joints
    // sweep steadily. At clock 1234 and tick 5 it is 225 - (123 + 15) % 90 = 177.
    const auto phi = static_cast<float>(225 - ((t / 10 + 3 * c) % 90));
    // Modulo a full turn the additions are 0, 270, 180 and 90, so the four joints stand a quarter
    // turn apart, with each point holding two opposite ones.
    const std::pair<const std::optional<glm::vec3>*, float> passes[] = {
        {&a, 0.0f}, {&b, 270.0f}, {&a, 540.0f}, {&b, 810.0f}};
    for (const auto& [p, add] : passes) {
        if (!*p)
            continue;
        s.effects.create_joint(s.rng, 2068, **p, target, {0.0f, 0.0f, phi + add}, 1,
                               target_owner(), 50.0f);
        s.effects.create_particle(s.rng, 2002, **p, turn(), m.light, 0, clock, 1.0f);
    }
}

// Only skills 3 and 17 add joints here. The monster's number picks the pattern, and the target's
// position is where most of them end.
void Attack::by_skill(glm::vec3 target) {
    const std::uint16_t type = m.row().number;
    if (m.skill == 3) {
        if (type == 34) {
            const auto [a, b] = link_points();
            for (const auto* p : {&a, &b}) {
                if (!*p)
                    continue;
                for (int pass = 0; pass < 2; ++pass) {
                    // Here a missing point is skipped before the draw, so the number of draws
                    // depends on which bones were found.
                    const auto theta = static_cast<float>(draw() % 360);
                    for (float scale : {50.0f, 10.0f})
                        s.effects.create_joint(s.rng, 2061, **p, target, {0.0f, 0.0f, theta}, 0,
                                               target_owner(), scale);
                    s.effects.create_particle(s.rng, 1987, **p, turn(), glm::vec3{1.0f}, 0, clock,
                                              1.0f);
                }
            }
        } else if (type == 37) {
            joints_from_points(target);
        } else if (type == 48) {
            joint_pairs_from_points(target);
        } else if (!in(type, {77, 89, 95, 112, 118, 124, 130, 143, 386, 389, 392, 395, 398, 401})) {
            // The default for skill 3: any number without its own branch and not in the list above
            // gets the plain joint from its first link bone.
            joints_from_bone(target);
        }
    } else if (m.skill == 17) {
        switch (type) {
        case 37: joints_from_points(target); break;
        case 46: joint_sets_from_points(target); break;
        case 61:
            // This number gets both patterns, up to twelve joints and then four more. Their order
            // also fixes which draws each one receives.
            joint_pairs_from_points(target);
            joints_from_points(target);
            break;
        case 66: swept_joints_from_points(target); break;
        case 69:
            if (c == 1)
                for (int i = 0; i < 8; ++i)
                    s.effects.create_joint(s.rng, 2056, pos(), pos(), turn(), 7, target_owner(),
                                           50.0f);
            break;
        case 73:
        case 75:
            // Skill 17 adds this joint toward the target on the same tick that general makes the
            // owned effect at the same bone, for actions other than 3.
            if (c == 13 && action == 4)
                if (const auto p = bone(11, {-50.0f, 100.0f, 0.0f})) {
                    create(s, made(291, 1, *p, {45.0f, 0.0f, facing()}, {1.0f, 0.5f, 0.0f}), true);
                    s.effects.create_joint(s.rng, 2061, *p, target, {45.0f, 0.0f, facing()}, 2,
                                           target_owner(), 50.0f);
                }
            break;
        case 77:
            if (c == 14)
                if (const auto p = bone(24, glm::vec3{0.0f})) {
                    create(s, made(291, 1, *p, turn(), glm::vec3{1.0f}), true);
                    s.effects.create_joint(s.rng, 2061, *p, *p, turn(), 2, target_owner(), 50.0f);
                }
            break;
        default:
            break;
        }
    }
}

void Attack::general() {
    const std::uint16_t type = m.row().number;
    const bool figure = m.row().kind != 0;
    // The tamsel maps' monsters raise their own attack effects, in white and owned by no one.
    if (s.map == 33 || s.map == 54)
        if (const auto list = monster::tamsel::attack_effects(type, c, action)) {
            // A list, even an empty one, ends the tick here, so the ring, bone and skill effects
            // below are not added on top.
            for (const auto& [kind, sub] : *list) {
                Made x = made(kind, sub, pos(), turn(), glm::vec3{1.0f});
                create(s, x, true);
            }
            return;
        }
    if (s.map == 34 && c == 14 && !figure) {
        // The row's own model is compared, not the effective one. A match returns early and so
        // skips by_skill on this tick.
        const std::uint16_t model = m.row().model;
        if (model == 499 || model == 494) {
            effect(model == 499 ? 253 : 276, 1, true);
            return;
        }
    }
    const auto ring = [&] {
        s.model_effects.inferno_ring(s.rng, s.terrain, s.effects, pos(), clock);
    };
    if (type == 45) {
        for (int i = 0; i < 4; ++i) {
            // The offsets are drawn whether or not the bone is found, three per round and in x, y,
            // z order. A draw of 40 gives 40 % 32 - 16 = -8.
            const auto x = static_cast<float>(draw() % 32 - 16);
            const auto y = static_cast<float>(draw() % 32 - 16);
            const auto z = static_cast<float>(draw() % 32 - 16);
            if (const auto p = bone(2, {x, y, z})) {
                s.effects.create_particle(s.rng, 2048, *p, turn(), glm::vec3{1.0f}, 0, clock, 1.0f);
                s.effects.create_particle(s.rng, 2013, *p, turn(), glm::vec3{1.0f}, 0, clock, 1.0f);
            }
        }
    } else if (type == 49) {
        // True on ticks 1, 6, 11 and so on, so the effect repeats during the attack.
        if (c % 5 == 1)
            if (const auto p = bone(63, glm::vec3{0.0f})) {
                Made x = at_monster(2018, 0, false);
                x.position = *p;
                create(s, x, false);
            }
    } else if (in(type, {53, 58, 59})) {
        if (c == 1)
            ring();
    } else if (type == 54 || type == 57) {
        if (c == 1) {
            if (type == 54) {
                effect(254, 0, true, false);
            } else {
                // Number 57 makes three of the effect that 54 makes once, spread 20 degrees to
                // either side of the facing.
                for (float d : {0.0f, 20.0f, -20.0f}) {
                    Made x = at_monster(254, 0, true);
                    x.angles.z = facing() + d;
                    create(s, x, false);
                }
            }
        }
    }
    const bool ring_tick = (type == 63 && c == 1) ||
                           (in(type, {71, 74, 301}) && (action == 3 || action == 4) && c == 5) ||
                           (in(type, {73, 75}) && action == 3 && c == 11);
    // All the cases share one flag, so each monster gets the ring together with effect 274 on its
    // own tick, once per event.
    if (ring_tick) {
        ring();
        effect(274, 0, false, false);
    }
    if (in(type, {73, 75})) {
        if (action == 3 && c == 11) {
            // Five effects start 500 above the monster, each up to 500 away on both axes. The
            // modulus 1001 makes both ends reachable: remainder 0 gives -500 and 1000 gives 500.
            for (int i = 0; i < 5; ++i) {
                const auto dx = static_cast<float>(draw() % 1001 - 500);
                const auto dy = static_cast<float>(draw() % 1001 - 500);
                Made x = made(291, 1, pos() + glm::vec3{dx, dy, 500.0f}, {45.0f, 0.0f, facing()},
                              {1.0f, 0.5f, 0.0f});
                x.actor = id;
                create(s, x, true);
            }
        } else if (action != 3 && c == 13) {
            // Other actions make a single effect at bone 11, and the sound is added only if that
            // bone is found.
            if (const auto p = bone(11, {-50.0f, 100.0f, 0.0f})) {
                Made x = made(291, 1, *p, {45.0f, 0.0f, facing()}, {1.0f, 0.5f, 0.0f});
                x.actor = id;
                create(s, x, true);
                s.pending_sounds.push_back(66);
            }
        }
    }
    if (type == 70 && c == 5 && m.target)
        if (const auto t = actor_pose(s, *m.target))
            for (int i = 0; i < 20; ++i)
                if (create(s, made(2078, 0, t->position, {0.0f, 0.0f, t->facing}, glm::vec3{1.0f}),
                           false)
                        .created)
                    s.pending_sounds.push_back(66);
    // Comes last and on every tick that gets this far with a known target position; by_skill then
    // does its own tests on the tick.
    if (const auto t = target_position())
        by_skill(*t);
}

void fired_path(Stage& s, std::uint16_t id, float clock) {
    // Looked up by id because an event can be fired without being active, in which case the caller
    // has not checked that the monster exists.
    const auto it = s.monsters.find(id);
    if (it == s.monsters.end())
        return;
    const monster::Monster& m = it->second;
    const Source src = source_of(m);
    const std::uint64_t info = caster_info(m.row().number, m.row().effective_model(), false);
    const std::uint8_t skill = m.skill;
    // Skill 0 shows nothing, neither a cast nor a hit.
    if (skill == 0)
        return;
    const std::optional<std::uint16_t> target = m.target;
    const auto pose = target ? actor_pose(s, *target) : std::nullopt;
    if (!pose) {
        // Without a target, or when its pose is unknown, the skill is still shown, with a zero
        // cell word and no hit or hit sound.
        skill_visuals(s, skill, 1, id, src, 0, 0, clock);
        return;
    }
    skill_visuals(s, skill, 1, id, src, 0, cell_word(pose->position), clock);
    hit_visuals(s, skill, *target, src, info, *pose, clock);
    // The test comes first, so a silent skill also takes no draw for the choice of clip.
    if (!silent_hit(skill))
        s.pending_sounds.push_back(hit_clip(s));
}

}  // namespace

char monster_role(std::uint16_t type) {
    // Matched by position with the numbers below: 144 is A, 145 is G, 160 is E. The later blocks
    // of consecutive numbers reuse the same order.
    static constexpr char roles[] = {'A', 'G', 'A', 'B', 'C', 'D', 'E', 'F'};
    static constexpr std::uint16_t set1[] = {144, 145, 146, 147, 148, 149, 160, 161};
    for (std::size_t i = 0; i < 8; ++i)
        if (set1[i] == type)
            return roles[i];
    // Must come before the block test, because 275 also falls into the block that starts at 268
    // and would come out as F.
    if (type == 275)
        return 'H';
    // Blocks of eight in a row: 185 lies in the one from 182 at offset 3, so its role is B.
    for (std::uint16_t first : {174, 182, 190, 260, 268})
        if (type >= first && type < first + 8)
            return roles[type - first];
    // This last block has six numbers and stops at D; E and F do not occur in it.
    if (type >= 276 && type <= 281)
        return roles[type - 276];
    // Zero means no role and sends the monster to general.
    return 0;
}

bool silent_hit(std::uint8_t skill) {
    return in(skill, {16, 26, 27, 28, 40, 43, 47, 48, 53, 63, 64, 72, 75}) ||
           (skill >= 30 && skill <= 36) || (skill >= 67 && skill <= 70);
}

std::uint16_t hit_clip(Stage& s) {
    // Two bits choose among four neighbouring clips: 70 to 73, or 75 to 78 for an archer. The draw
    // is taken whether or not there is a hero.
    const std::uint16_t r = static_cast<std::uint16_t>((draw(s.rng)) & 3);
    bool archer = false;
    if (s.hero) {
        const auto& right = s.hero->gear[vorn_3d::character::gear::RIGHT];
        const auto& left = s.hero->gear[vorn_3d::character::gear::LEFT];
        // Both hands must be filled and both items be of group 4; one alone leaves the ordinary
        // clips.
        archer = right && left && right->group == 4 && left->group == 4;
    }
    return static_cast<std::uint16_t>((archer ? 75 : 70) + r);
}

void monster_attack_visuals(Stage& s, std::span<const MonsterAttack> events, float clock) {
    for (const MonsterAttack& e : events) {
        bool fire = false;
        if (e.active & 1u) {
            // The value is dropped, but the draw still advances the shared generator, even for a
            // monster that is gone. Removing it would shift every random result after it.
            draw(s.rng);
            const auto it = s.monsters.find(e.monster);
            if (it == s.monsters.end())
                continue;
            // Built anew for each event, so fire_now starts out false. The action is the one the
            // animation is playing at this moment.
            Attack a{s, it->second, e.monster, e.counter, it->second.anim.action, clock};
            const char r = monster_role(it->second.row().number);
            if (r)
                a.role(r);
            else
                a.general();
            // Tick 15 fires whatever the role or skill decided.
            if (e.counter == 15)
                a.fire_now = true;
            // The timer is reset only when firing was decided here; an event that already carries
            // the fired bit leaves it alone.
            if (a.fire_now && !(e.fired & 1u))
                it->second.attack_timer = 0;
            fire = a.fire_now;
        }
        // One test for both causes, so an event that is fired and also asks to fire shows its
        // skill once.
        if ((e.fired & 1u) || fire)
            fired_path(s, e.monster, clock);
    }
}

}  // namespace vorn_3d::scenes::world::visuals
