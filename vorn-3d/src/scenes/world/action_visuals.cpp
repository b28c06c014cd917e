/*
 * Turns the state of attacking figures into effects, joints, particles and sounds. One pass works
 * from the running skill motion and its timer; another answers landed hits, reading the aim word
 * kept in the pending casts to find the target or place, and shooting arrow volleys for bow
 * motions. Further helpers scatter sparks and pointers over posed bones. Posing fills the stage's
 * one bone array, so points and matrices have to be taken out before the next pose. Random values
 * come from a generator shared between the calls, which makes the order of draws part of the
 * result.
 */
#include "scenes/world/action_visuals.hpp"

#include "base/game_random.hpp"
#include "scenes/world/monster_attacks.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::visuals {

using effects::joints::Owner;
using vorn_3d::character::Character;

namespace {

// The hero is keyed with id 0 whatever id he has been given, so marks and pending casts are found
// even while his id is still unknown.
constexpr select::Target HERO_KEY{select::HERO, 0};

// Tests action indices of the player model, not skills: a landed hit also shoots arrows when the
// figure is in one of these motions.
bool bow_action(std::uint32_t a) {
    return (a >= 46 && a <= 49) || a == 54 || a == 55 || a == 94 || a == 97;
}

struct Entry {
    Character* c = nullptr;
    select::Target key;
    std::optional<std::uint16_t> owner;  // the id effects are owned by; none: the hero unnamed
    // 0 only for a hero without an id; the skill visuals then get kind 0 together with id 0.
    std::uint16_t caster_kind = 1;
};

// An absent figure gives an entry with a null c, which callers must test. Otherwise c points into
// the stage, so it holds only as long as that figure stays there. A kind other than the hero is
// looked up among the players.
Entry entry_of(Stage& s, select::Target t) {
    if (t.kind == select::HERO) {
        if (!s.hero)
            return {};
        return {&*s.hero, HERO_KEY, s.vis.hero_id, static_cast<std::uint16_t>(s.vis.hero_id ? 1 : 0)};
    }
    auto it = s.characters.find(t.id);
    if (it == s.characters.end())
        return {};
    return {&it->second, {select::PLAYER, t.id}, t.id, 1};
}

float sin_deg(float f) { return std::sin(f * model::DEG_TO_RAD); }
float cos_deg(float f) { return std::cos(f * model::DEG_TO_RAD); }

void owned_at(Stage& s, const Entry& e, std::uint16_t kind, std::int32_t sub, glm::vec3 at,
              float facing, glm::vec3 light) {
    auto m = made(kind, sub, at, {0.0f, 0.0f, facing}, light);
    m.actor = e.owner;
    create(s, m, false);
}

// Worn code shifted by 634, with -1 for an empty slot. The value 2701 tested in arrow_volley is
// thus worn code 2067.
std::int32_t code_of(const std::optional<vorn_3d::character::gear::Worn>& w) {
    return w ? static_cast<std::int32_t>(w->code()) + 634 : -1;
}

}  // namespace

std::optional<glm::vec3> hand_point(Stage& s, const Character& c) {
    return c.bone_point(s.player_models, s.bones, vorn_3d::character::RIGHT_HAND_BONE,
                        glm::vec3{0.0f});
}

void action_visuals(Stage& s, std::span<const select::Target> who, float clock) {
    // The who list holds the players in key order, as the scene and the marks keep them: the
    // entries after the last player met are tried before a search.
    auto next = s.characters.begin();
    // This is only a hint for try_emplace: a wrong position costs a search but still finds or
    // creates the right marks.
    auto next_marks = s.vis.marks.begin();
    for (const select::Target t : who) {
        Entry e;
        // With players 3, 5, 9 and a list of 3, 9, the first matches directly and next moves to 5;
        // 9 then misses, is searched for, and next moves past it.
        if (t.kind == select::PLAYER && next != s.characters.end() && next->first == t.id) {
            e = {&next->second, {select::PLAYER, t.id}, t.id, 1};
            ++next;
        } else {
            e = entry_of(s, t);
            // upper_bound realigns the iterator even when the listed player no longer exists.
            if (t.kind == select::PLAYER)
                next = s.characters.upper_bound(t.id);
        }
        if (!e.c)
            continue;
        Character& c = *e.c;
        const auto marked = s.vis.marks.try_emplace(next_marks, e.key);
        next_marks = std::next(marked);
        Marks& marks = marked->second;
        const float f = c.walker.facing;
        // A running skill motion is the figure's pending attack: its kind and the ticks its
        // timer has counted since the motion began.
        const std::uint8_t motion = c.attack_kind;
        const std::uint8_t p = c.hit_timer;
        // Three overlapping windows of the timer: joints on ticks 2 to 8, the aim point up to tick
        // 8, and the paired effects on ticks 6 to 12.
        if (motion == 43 && p != 0 && s.player_models.player) {
            if (const auto h = hand_point(s, c)) {
                if (p >= 2 && p <= 8) {
                    const Owner owner = e.owner ? Owner::actor(*e.owner) : Owner::none();
                    for (int i = 0; i < 3; ++i) {
                        // Separate statements fix the order in which x, y and z are drawn.
                        const auto dx = static_cast<float>(draw(s.rng) % 601 - 300);
                        const auto dy = static_cast<float>(draw(s.rng) % 601 - 300);
                        const auto dz = static_cast<float>(draw(s.rng) % 601 - 300);
                        // Forward is (sin f, -cos f), so the reversed signs start the joint 1400
                        // units behind the hand. The height is taken from the figure's feet
                        // position, not from the hand.
                        const glm::vec3 at{h->x + dx - sin_deg(f) * 1400.0f,
                                           h->y + dy + cos_deg(f) * 1400.0f,
                                           c.walker.position.z + 120.0f + dz};
                        s.effects.create_joint(s.rng, 300, at, at, {0.0f, 0.0f, f}, 2, owner, 40.0f);
                    }
                }
                // 300 units ahead of the hand. From tick 9 on this pass leaves the mark as it was,
                // so the last point stays available.
                if (p < 9)
                    marks.aim_point = {h->x + sin_deg(f) * 300.0f, h->y - cos_deg(f) * 300.0f, h->z};
                if (p >= 6 && p <= 12) {
                    // The distance ahead of the hand grows by 10 a tick: 80 at tick 6, 100 at tick
                    // 8, 140 at tick 12. p is promoted to int, so p - 8 may go negative.
                    const float d = static_cast<float>(p - 8) * 10.0f + 100.0f;
                    const glm::vec3 at{h->x + sin_deg(f) * d, h->y - cos_deg(f) * d, h->z};
                    for (int i = 0; i < 2; ++i)
                        owned_at(s, e, 2170, 1, at, f, glm::vec3{1.0f});
                }
            }
        }
        // Tested against a single tick, so a second pass at the same timer value would create the
        // effect twice.
        if (motion == 52 && p == 3)
            owned_at(s, e, 2074, 0, c.walker.position, f, light_of(c));
        if (motion == 55 && (p == 1 || p == 2) && c.anim.action == 61)
            owned_at(s, e, 2074, 1, c.walker.position, f, light_of(c));
        // A fan of five around the facing, repeated on every pass while the timer runs: facing 90
        // gives 50, 70, 90, 110 and 130.
        if (motion == 56 && p != 0 && c.anim.action == 141)
            for (float d : {-40.0f, -20.0f, 0.0f, 20.0f, 40.0f})
                owned_at(s, e, 224, 2, c.walker.position, f + d, light_of(c));
        const auto aim = s.vis.pending_casts.find(e.key);
        // A clear bit 0 means the upper half holds a target id: 0x00070000 aims at actor 7. With
        // bit 0 set those bits are part of a place and must not be read as an id.
        if (aim != s.vis.pending_casts.end() && !(aim->second & 1u) && motion == 3 && p != 0) {
            const auto aimed = static_cast<std::uint16_t>(aim->second >> 16);
            const auto h = hand_point(s, c);
            const auto target = actor_position(s, aimed);
            if (h && target) {
                // The joints are owned by the target, not by the caster.
                for (float scale : {50.0f, 10.0f})
                    s.effects.create_joint(s.rng, 2061, *h, *target, {-60.0f, 0.0f, f}, 0,
                                           Owner::actor(aimed), scale);
                s.effects.create_particle(s.rng, 1987, *h, {0.0f, 0.0f, f}, glm::vec3{1.0f}, 0,
                                          clock, 1.0f);
            }
        }
    }
}

// Size of the first ring of skill 61 by monster model. Ids that are not monsters, and rows of a
// nonzero kind, get 120 before the model lists are looked at; models in no list get 150.
float ring_size(const Stage& s, std::uint16_t aimed) {
    const auto it = s.monsters.find(aimed);
    if (it == s.monsters.end())
        return 120.0f;
    const auto& row = it->second.row();
    const std::uint16_t m = row.model;
    if (row.kind != 0 || m == 626 || (m >= 473 && m <= 475))
        return 120.0f;
    const auto one_of = [m](std::initializer_list<std::uint16_t> set) {
        return std::find(set.begin(), set.end(), m) != set.end();
    };
    if (one_of({405, 409, 412, 420, 422, 423}))
        return 80.0f;
    if (one_of({414, 434, 442, 445, 447}))
        return 250.0f;
    if (m == 463)
        return 200.0f;
    if (m == 464)
        return 300.0f;
    return 150.0f;
}

void landed_attacks(Stage& s, std::span<const LandedHit> hits, float clock) {
    for (const LandedHit& hit : hits) {
        // This kind ends the list: entries behind it are not read.
        if (hit.kind == 0xFFFF)
            break;
        const Entry e = entry_of(s, {hit.kind == 1 ? select::PLAYER : select::HERO, hit.id});
        const select::Target key = hit.kind == 1 ? select::Target{select::PLAYER, hit.id} : HERO_KEY;
        const auto aim_it = s.vis.pending_casts.find(key);
        // The word is copied out, so nothing below depends on the map entry staying in place.
        const std::optional<std::uint32_t> aim =
            aim_it == s.vis.pending_casts.end() ? std::nullopt : std::optional(aim_it->second);
        // Comes before the aim test, so it also runs for a figure without a pending cast.
        if (hit.skill == 55 && e.c && e.c->anim.action == 61 && e.c->anim.frame >= 3.0f) {
            owned_at(s, e, 1975, 0, e.c->walker.position, e.c->walker.facing, light_of(*e.c));
            auto& play = s.player_models.player_play;
            // Entry 61 needs at least 62 actions in the model as well as a play entry. A speed of
            // 50 gives 0.54 + 0.2 = 0.74.
            if (s.player_models.player && s.player_models.player->bmd.actions.size() >= 62 &&
                play.size() > 61)
                play[61].speed = 0.54f + 0.004f * static_cast<float>(s.vis.hero_speeds.first);
        }
        // Skill 0 is handled completely here. Another player's hit sounds without an aim; the
        // hero's needs an aimed target that still has a pose.
        if (hit.skill == 0) {
            if (hit.kind == 1) {
                if (e.c && bow_action(e.c->anim.action))
                    arrow_volley(s, 1, hit.id, false, 0, clock);
                s.pending_sounds.push_back(hit_clip(s));
            } else if (aim && !(*aim & 1u) && actor_pose(s, static_cast<std::uint16_t>(*aim >> 16))) {
                if (e.c && bow_action(e.c->anim.action))
                    arrow_volley(s, hit.kind, hit.id, false, 0, clock);
                s.pending_sounds.push_back(hit_clip(s));
            }
            continue;
        }
        if (!aim || !e.c)
            continue;
        const Character& c = *e.c;
        const Source src = source_of(c);
        const auto& right = c.gear[vorn_3d::character::gear::RIGHT];
        // Bit 0 marks a held weapon, so group 0, index 0, level 0 still differs from an empty
        // hand. Group 4, index 2, level 3 packs to 0x03020401; a field above 255 would spill into
        // its neighbour.
        const std::uint32_t weapon =
            right ? 1u | std::uint32_t{right->group} << 8 | std::uint32_t{right->index} << 16 |
                        std::uint32_t{right->level} << 24
                  : 0u;
        const std::uint16_t caster_id = e.owner.value_or(0);
        const bool bow = bow_action(c.anim.action);
        // A cast at a place has no target to hit: the whole aim word goes to the skill visuals and
        // the hit visuals are skipped.
        if (*aim & 1u) {
            skill_visuals(s, hit.skill, e.caster_kind, caster_id, src, weapon, *aim, clock);
            if (bow)
                arrow_volley(s, hit.kind, hit.id, hit.skill == 24, hit.skill, clock);
            continue;
        }
        const auto aimed = static_cast<std::uint16_t>(*aim >> 16);
        const auto first = actor_pose(s, aimed);
        skill_visuals(s, hit.skill, e.caster_kind, caster_id, src, weapon,
                      first ? cell_word(first->position) : 0u, clock);
        // Asked again because skill_visuals may change the stage. A missing target still gets the
        // skill visuals, with cell word 0, but nothing after them.
        const auto pose = actor_pose(s, aimed);
        if (!pose)
            continue;
        if (bow)
            arrow_volley(s, hit.kind, hit.id, false, hit.skill, clock);
        if (hit.skill == 51 || hit.skill == 52)
            arrow_volley(s, hit.kind, hit.id, false, hit.skill, clock);
        if (hit.skill == 24) {
            arrow_volley(s, hit.kind, hit.id, true, 0, clock);
            arrow_volley(s, hit.kind, hit.id, false, hit.skill, clock);
        }
        const std::uint8_t status = s.vis.marks_of(e.key).status;
        // 626 fills the bits from 32 up and stays below bit 48, which takes bit 0 of the caster's
        // status.
        hit_visuals(s, hit.skill, aimed, src,
                    std::uint64_t{626} << 32 | std::uint64_t{status & 1u} << 48, *pose, clock);
        if (!silent_hit(hit.skill))
            s.pending_sounds.push_back(hit_clip(s));
        if (hit.skill == 61) {
            const auto p = c.bone_point(s.player_models, s.bones, 0, {80.0f, 0.0f, 20.0f});
            if (!p)
                continue;
            const float size = ring_size(s, aimed);
            const float f = c.walker.facing;
            // The ring size travels in the blue part of the light: a size of 150 gives 150 to the
            // left-turned ring and 75 to the other two.
            const std::pair<float, float> rings[] = {{f + 90.0f, size}, {f, size / 2.0f},
                                                     {f - 90.0f, size / 2.0f}};
            for (const auto& [turn, blue] : rings) {
                auto m = made(307, 0, *p, {0.0f, 0.0f, turn}, {0.0f, 0.0f, blue});
                m.actor = aimed;
                create(s, m, false);
            }
            for (std::int32_t sub : {0, 1})
                create(s, made(308, sub, *p, {0.0f, 0.0f, f}, {1.0f, 0.6f, 0.3f}), false);
        }
    }
}

// Besides creating arrows, this turns the figure: the heading returned by create_arrows becomes
// its facing, which code after the call then reads.
void arrow_volley(Stage& s, std::uint16_t kind, std::uint16_t id, bool triple,
                  std::uint16_t skill, float clock) {
    if (kind == 0)
        return;
    const Entry e = entry_of(s, {kind == 1 ? select::PLAYER : select::HERO, id});
    if (!e.c)
        return;
    Character& c = *e.c;
    model_effects::ArrowShot shot;
    shot.actor = e.owner;
    shot.position = c.walker.position;
    shot.heading = c.walker.facing;
    shot.light = light_of(c);
    shot.weapon1 = code_of(c.gear[vorn_3d::character::gear::RIGHT]);
    shot.weapon2 = code_of(c.gear[vorn_3d::character::gear::LEFT]);
    c.walker.facing =
        s.model_effects.create_arrows(s.rng, s.terrain, &s.effects, shot, triple, s.map);
    // Only the low byte counts, so 302 acts like 46. These three skills return before the weapon
    // sparks.
    switch (skill & 0xFF) {
    case 46: return;
    case 51: s.pending_sounds.push_back(130); return;
    case 52: s.pending_sounds.push_back(85); return;
    default: break;
    }
    if (shot.weapon1 != 2701)
        return;
    const auto p = c.right_hand_point(s.player_models, s.bones, {0.0f, 10.0f, -130.0f});
    if (!p)
        return;
    for (int i = 0; i < 15; ++i) {
        const auto a = static_cast<float>(draw(s.rng) % 360);
        if (draw(s.rng) % 2 == 0)
            s.effects.create_joint(s.rng, 2064, *p, *p, {a, 0.0f, 0.0f}, 3, Owner::none(), 10.0f);
        s.effects.create_particle(s.rng, 1982, *p, {a, 0.0f, 0.0f}, glm::vec3{1.0f}, 0, clock, 1.0f);
    }
}

// Takes every second bone from 0 to 38, at most 20 points. The pose holds rotation only, so scale
// and position are applied to each point here. Without a loaded player model the list is empty.
std::vector<glm::vec3> charge_points(Stage& s, const Character& c) {
    std::vector<glm::vec3> out;
    const auto& player = s.player_models.player;
    if (!player)
        return out;
    player->pose(s.bones, c.anim, model::rotation_of({0.0f, 0.0f, c.walker.facing}), c.head, 0.0f);
    for (std::size_t b = 0; b <= 38; b += 2) {
        if (b >= s.bones.size() || (b < player->bmd.bones.size() && player->bmd.bones[b].dummy))
            continue;
        out.push_back(c.walker.position + c.scale * math::transform({-15.0f, 0.0f, 0.0f}, s.bones[b]));
    }
    return out;
}

// Level 5 puts six particles of scale 1.7 on each point. The three joints follow even when points
// is empty, and owner_id is ignored unless owner_known is set.
void charge_sparks(effects::Effects& fx, std::uint32_t& rng, const Character& c,
                   std::uint8_t level, bool owner_known, std::uint16_t owner_id,
                   std::span<const glm::vec3> points, float clock) {
    const float f = c.walker.facing;
    const float scale = static_cast<float>(level) * 0.08f + 1.3f;
    for (const glm::vec3& p : points)
        for (int i = 0; i <= level; ++i)
            fx.create_particle(rng, 1957, p, {0.0f, 0.0f, f}, {0.3f, 0.3f, 1.0f}, 6, clock, scale);
    const Owner owner = owner_known ? Owner::actor(owner_id) : Owner::none();
    const glm::vec3 at = c.walker.position;
    for (int i = 0; i < 3; ++i) {
        const auto p = static_cast<float>(draw(rng) % 90);
        const auto y = static_cast<float>(draw(rng) % 360);
        // A random point on the upper half of a sphere of radius 500, raised by 120: angles 0 and
        // 0 start at (0, 500, 120) from the figure.
        const glm::vec3 start = at + glm::vec3{-500.0f * cos_deg(p) * sin_deg(y),
                                               500.0f * cos_deg(p) * cos_deg(y),
                                               500.0f * sin_deg(p) + 120.0f};
        fx.create_joint(rng, 2066, start, at, {p, 0.0f, y}, 8, owner, 10.0f);
    }
}

namespace {

// Copies the matrix, since the next pose overwrites the array. An index outside it leaves has_bone
// untouched, and bone_pointers then does nothing.
void take_bone(PointerSource& p, const std::vector<math::Mat34>& bones, std::int32_t bone) {
    if (bone >= 0 && static_cast<std::size_t>(bone) < bones.size()) {
        p.has_bone = true;
        p.bone = bones[static_cast<std::size_t>(bone)];
    }
}

}  // namespace

PointerSource pointer_source(Stage& s, const Character& c, std::int32_t pointer_bone) {
    PointerSource p;
    p.scale = c.scale;
    p.origin = p.position = c.walker.position;
    p.angles = {0.0f, 0.0f, c.walker.facing};
    p.light = light_of(c);
    p.kind = 626;
    if (const auto& player = s.player_models.player) {
        player->pose(s.bones, c.anim, model::rotation_of(p.angles), c.head, 0.0f);
        take_bone(p, s.bones, pointer_bone);
    }
    return p;
}

PointerSource pointer_source(Stage& s, const monster::Monster& m, std::int32_t pointer_bone) {
    PointerSource p;
    p.scale = m.scale;
    p.origin = p.position = m.walker.position;
    p.angles = {0.0f, 0.0f, m.walker.facing};
    p.light = m.light;
    p.kind = m.row().effective_model();
    if (const model::Model* model = s.monster_models.model_of(m.row(), s.player_models)) {
        model->pose(s.bones, m.anim, model::rotation_of(p.angles), {0.0f, 0.0f}, 0.0f);
        take_bone(p, s.bones, pointer_bone);
    }
    return p;
}

// Returns true only for kind 418, which gets ten effects in place of pointers; adding pointers
// still returns false.
bool bone_pointers(const PointerSource& src, std::uint32_t& rng, effects::Effects& fx,
                   model_effects::ModelEffects& mfx, const terrain::Terrain* terrain) {
    if (!src.has_bone)
        return false;
    if (src.kind == 418) {
        for (int i = 0; i < 10; ++i)
            mfx.create(rng, terrain, &fx, made(220, 0, src.position, src.angles, src.light));
        return true;
    }
    if (src.kind == 410 || src.kind == 417 || src.kind == 421)
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        // Drawn before the search for a slot, so a full pool uses up these four values too; the
        // fifth is drawn only once a slot is found.
        const std::int32_t q = draw(rng), r = draw(rng), sz = draw(rng), a = draw(rng);
        auto free = std::find_if(fx.pointers.begin(), fx.pointers.end(),
                                 [](const effects::Pointer& p) { return p.live == 0; });
        if (free == fx.pointers.end()) {
            // With no free slot, the pointer with the least life left is retired and this pass
            // adds nothing; the second pass can then take that slot. An empty pool yields end,
            // hence the test.
            auto oldest = std::min_element(
                fx.pointers.begin(), fx.pointers.end(),
                [](const effects::Pointer& x, const effects::Pointer& y) { return x.life < y.life; });
            if (oldest != fx.pointers.end())
                oldest->live = 0;
            continue;
        }
        const std::int32_t l = draw(rng);
        effects::Pointer& p = *free;
        p.bitmap = 2012;
        // The bits give 8 to 11, so the scale runs from 0.8 to 1.1.
        p.scale = static_cast<float>((sz & 3) | 8) * 0.1f;
        const glm::vec3 offset{static_cast<float>(q % 100 - 50), static_cast<float>(r % 100 - 50),
                               0.0f};
        // The offset lies in the bone's own xy plane, and the bone matrix lacks the figure's scale
        // and place, which are added here.
        p.position = src.origin + src.scale * math::transform(offset, src.bone);
        p.rotation = static_cast<float>(a % 360);
        p.light = src.light;
        p.alpha = 1.0f;
        // Between 50 and 81.
        p.life = 50 + (l & 31);
        p.live = 1;
    }
    return false;
}

}  // namespace vorn_3d::scenes::world::visuals
