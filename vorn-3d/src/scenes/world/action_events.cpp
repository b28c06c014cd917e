/*
 * Translates client events into small action records and plays those records on the stage as
 * animations, effects, sounds and damage numbers. action_event_of does the translation and drops
 * what has no visual; action_events then applies the records one by one in arrival order, so each
 * sees the state left by the one before. The handlers find their actor by id and do little or
 * nothing when it is absent. Before a player animation or a monster's attack starts, the hero's
 * action speeds are written into the shared play table. A skill's aim is only stored in
 * pending_casts here, and a later plain attack by the same player removes it.
 */
#include "scenes/world/action_events.hpp"

#include "base/game_random.hpp"
#include "followers/raven.hpp"
#include "terrain/walk.hpp"

#include <algorithm>

namespace vorn_3d::scenes::world::visuals {

using effects::joints::Owner;
using vorn_3d::character::Character;
namespace ev = vorn_client::client::events;

// Packs either form of aim into 32 bits, with bit 0 telling them apart. A target id sits in the
// upper half, so target 300 gives 0x012C0000 with bit 0 clear. A ground aim sets bit 0 and puts x,
// y and direction in the next three bytes: (10, 20, 64) gives 0x40140A01. skill_used and
// direction_angle depend on this layout.
std::uint32_t aim_word(const vorn_client::client::CastAim& aim) {
    if (const auto* t = std::get_if<vorn_client::client::CastAim::Target>(&aim.at))
        return std::uint32_t{t->id} << 16;
    const auto& g = std::get<vorn_client::client::CastAim::Ground>(aim.at);
    return 1u | std::uint32_t{g.x} << 8 | std::uint32_t{g.y} << 16 | std::uint32_t{g.dir} << 24;
}

std::optional<ActionEvent> action_event_of(const vorn_client::client::Event& event) {
    using R = std::optional<ActionEvent>;
    // The visitor picks a branch by event type at compile time. A type with no branch gives an
    // empty result, which action_events_of leaves out.
    return std::visit(
        [](const auto& e) -> R {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ev::EnteredWorld>)
                return act::HeroPlaced{e.me.placements};
            else if constexpr (std::is_same_v<T, ev::Relocated>)
                return act::Relocated{
                    e.placements,
                    static_cast<std::uint8_t>(e.kind == vorn_client::client::RelocateKind::Teleport)};
            else if constexpr (std::is_same_v<T, ev::DamageDealt>)
                return act::Damage{e.kind, e.target, e.damage};
            else if constexpr (std::is_same_v<T, ev::DamageTaken>)
                return act::HeroDamage{e.kind, e.damage};
            else if constexpr (std::is_same_v<T, ev::LevelUp>)
                return act::HeroLevelUp{};
            else if constexpr (std::is_same_v<T, ev::Died>)
                return act::Died{};
            else if constexpr (std::is_same_v<T, ev::MonsterStrike>)
                return act::MonsterAttack{e.kind, e.target, e.arg, e.monster};
            else if constexpr (std::is_same_v<T, ev::PlayerStrike>)
                return act::PlayerAttack{e.id, e.dir};
            else if constexpr (std::is_same_v<T, ev::PlayerEffect>)
                // The one effect the session passes on, 16, is another player's level-up.
                return act::LevelUp{e.id};
            else if constexpr (std::is_same_v<T, ev::SkillCast>)
                return act::SkillUsed{aim_word(e.aim), e.caster, e.skill};
            else if constexpr (std::is_same_v<T, ev::SkillCharge>)
                return act::SkillRepeat{e.caster, e.value};
            else if constexpr (std::is_same_v<T, ev::RavenStrike>)
                return act::RavenAttack{e.first, e.second, static_cast<std::uint8_t>(e.special)};
            else if constexpr (std::is_same_v<T, ev::EffectEnded>)
                return act::EffectEnded{e.id, e.skill};
            else
                return std::nullopt;
        },
        event);
}

std::vector<ActionEvent> action_events_of(std::span<const vorn_client::client::Event> events) {
    std::vector<ActionEvent> out;
    for (const auto& e : events)
        if (auto a = action_event_of(e))
            out.push_back(*a);
    return out;
}

// Lists play speeds per action from the two speed stats. Attack 50 gives d = 0.2, so action 34
// plays at 0.8; magic 100 gives h = 0.2, so action 147 plays at 0.5. An action may be listed
// twice, and the later row wins when write_action_speeds stores them, so the order of the rows
// matters.
std::vector<std::pair<std::size_t, float>> action_speeds(std::uint16_t attack, std::uint16_t magic) {
    const float d = static_cast<float>(attack) * 0.004f;
    const float h = static_cast<float>(magic) * 0.002f;
    std::vector<std::pair<std::size_t, float>> out;
    // Exactly the number of rows added below, with the six repeated actions counted twice.
    out.reserve(84);
    const auto add = [&](std::size_t a, float v) { out.emplace_back(a, v); };
    add(34, d + 0.6f);
    for (std::size_t a = 35; a <= 55; ++a)
        add(a, d + 0.25f);
    add(56, d + 0.3f);
    add(57, d + 0.3f);
    add(58, d + 0.27f);
    add(59, d + 0.3f);
    add(60, d + 0.24f);
    add(61, d + 0.24f);
    add(67, d + 0.25f);
    add(62, 0.38f);
    add(63, 0.34f);
    for (std::size_t a : {66, 64, 65})
        add(a, d + 0.3f);
    add(141, d + 0.25f);
    // These six were already given d + 0.25 by the loop over 35 to 55, so this has to come after
    // it to replace those values.
    for (std::size_t a : {46, 47, 48, 49, 54, 55})
        add(a, d + 0.3f);
    // This row grows with magic speed at 0.004 a point, twice the rate of h.
    add(146, static_cast<float>(magic) * 0.004f + 0.25f);
    for (std::size_t a = 142; a <= 145; ++a)
        add(a, h + 0.29f);
    // The rows mix attack-based, magic-based and constant speeds; the constant ones ignore both
    // stats.
    const std::pair<std::size_t, float> magic_rows[] = {
        {147, h + 0.3f},  {148, h + 0.4f},  {149, h + 0.6f},  {150, h + 0.5f},  {151, h + 0.3f},
        {68, h + 0.5f},   {69, 0.3f},       {76, d + 0.25f},  {77, 0.28f},      {78, d + 0.2f},
        {79, 0.3f},       {80, d + 0.25f},  {81, h + 0.4f},   {82, h + 0.3f},   {83, 0.3f},
        {86, d + 0.25f},  {92, d + 0.25f},  {94, d + 0.3f},   {95, d + 0.25f},  {96, d + 0.25f},
        {97, d + 0.3f},   {93, h + 0.37f},  {88, d + 0.2f},   {90, 0.3f},       {89, d + 0.25f},
        {91, h + 0.4f}};
    for (const auto& [a, v] : magic_rows)
        add(a, v);
    for (std::size_t a = 126; a <= 131; ++a)
        add(a, d + 0.3f);
    const std::pair<std::size_t, float> tail[] = {{132, d + 0.4f}, {133, d + 0.3f},
                                                  {134, d + 0.2f}, {135, 0.28f},
                                                  {192, 0.3f},     {193, 0.4f}};
    for (const auto& [a, v] : tail)
        add(a, v);
    return out;
}

void write_action_speeds(vorn_3d::character::PlayerModels& models,
                         std::pair<std::uint16_t, std::uint16_t> speeds) {
    if (!models.player)
        return;
    auto& play = models.player_play;
    for (const auto& [a, v] : action_speeds(speeds.first, speeds.second))
        if (a < play.size())
            play[a].speed = v;
}

// The table belongs to the stage's player models and not to one character, so the hero's speeds
// are written whoever is about to act.
void apply_action_speeds(Stage& s) {
    write_action_speeds(s.player_models, s.vis.hero_speeds);
}

namespace {

// The hero's marks are kept under id 0 whatever its real id is, so they stay reachable when that
// id changes or is not known.
constexpr select::Target HERO_KEY{select::HERO, 0};

// The hero (when the id is the hero's and the record exists) or the character with the id,
// with the key of its marks.
std::pair<Character*, select::Target> figure(Stage& s, std::uint16_t id) {
    if (is_hero(s, id) && s.hero)
        return {&*s.hero, HERO_KEY};
    // An id that is the hero's still falls through to this lookup while the hero's record is
    // missing. The returned pointer leads into the stage's own storage, so it should not be kept
    // past a change to that storage.
    if (auto c = s.characters.find(id); c != s.characters.end())
        return {&c->second, select::Target{select::PLAYER, id}};
    return {nullptr, {}};
}

float direction_angle(std::uint32_t aim) {
    // The top byte of the aim spans a full turn: 0 is 0 degrees, 64 about 90.4 and 255 is 360.
    return static_cast<float>((aim >> 24) & 0xFF) * 360.0f / 255.0f;
}

void appearing_effect(Stage& s, std::uint64_t placement) {
    // The placement number is remembered so that one placement shows the effect once. Without a
    // hero nothing is remembered, so the same placement can still show it later.
    if (!s.hero || s.vis.appear_mark == placement)
        return;
    s.vis.appear_mark = placement;
    auto m = made(2072, 0, s.hero->walker.position, {0.0f, 0.0f, s.hero->walker.facing},
                  light_of(*s.hero));
    m.actor = s.vis.hero_id;
    create(s, m, false);
}

bool within(std::optional<float> taken, float clock) {
    // An empty time counts as not within. With a time of 1000, a clock of 5999 passes and 6000
    // does not.
    return taken && clock - *taken < 5000.0f;
}

// A relocation without the flag shows only the appearing effect. With it, a recent move command
// resets the camera, and the hero then either fades in or gets the appearing effect.
void relocated(Stage& s, const act::Relocated& e, float clock) {
    if (!e.flag) {
        appearing_effect(s, e.placement);
        return;
    }
    // The exchange clears the stored time even if it is too old, so one command can answer for one
    // relocation at most.
    const bool command = within(std::exchange(s.vis.command_sent_at, std::nullopt), clock);
    if (command) {
        if (s.camera_yaw)
            *s.camera_yaw = 0.0f;
        if (s.camera_pitch)
            s.camera_pitch->reset();
        if (s.camera_returning)
            *s.camera_returning = false;
    }
    // The teleport time is the left operand so that it is consumed even when a command was
    // pending; with the operands swapped it would linger and affect the next relocation.
    const bool teleported =
        within(std::exchange(s.vis.teleport_at, std::nullopt), clock) && !command;
    if (!s.vis.hero_id)
        return;
    // Without a hero record the id may still belong to an entry in characters, which fade_visual
    // looks up.
    if (!s.hero) {
        if (teleported)
            fade_visual(s, *s.vis.hero_id, true);
        return;
    }
    // A value of 0 is what fading out leaves behind, so a hero still faded out has to be faded in
    // and not merely given the effect.
    if (teleported || s.hero->fade_value == 0.0f)
        fade_visual(s, *s.vis.hero_id, true);
    else
        appearing_effect(s, e.placement);
}

// Maps the ended skill to the flag bits it had set and clears them on the character with that id,
// or else on the monster. Skills 201 and 202 concern monsters only and finish inside the switch;
// an unknown skill changes nothing.
void effect_ended(Stage& s, const act::EffectEnded& e) {
    std::uint32_t bits = 0;
    switch (e.skill) {
    case 1: case 38: bits = 1; break;
    case 7: case 39: bits = 2; break;
    case 16: bits = 256; break;
    case 27: bits = 8; break;
    case 28: bits = 4; break;
    case 201:
    case 202: {
        const auto it = s.monsters.find(e.id);
        if (it == s.monsters.end())
            return;
        auto& m = it->second;
        // Kind 0 first loses bit 256, or bit 8 if 256 is not set, and then the bit of the skill
        // itself. With 8 and 256 both set, skill 201 leaves neither, while skill 202 leaves 8.
        if (m.row().kind == 0) {
            if (m.effects & 256u)
                m.effects &= ~256u;
            else if (m.effects & 8u)
                m.effects &= ~(8u | 256u);
        }
        m.effects &= ~(e.skill == 201 ? 8u : 256u);
        return;
    }
    default: return;
    }
    if (auto [c, key] = figure(s, e.id); c) {
        c->aura &= ~bits;
        // Skill 16 is also shown by joints attached to the actor, which would outlast the cleared
        // bit if they were not deleted here.
        if (e.skill == 16)
            s.effects.delete_joints(300, Owner::actor(e.id), true, 0);
    } else if (auto m = s.monsters.find(e.id); m != s.monsters.end()) {
        m->second.effects &= ~bits;
    }
}

}  // namespace

// Used for both player and monster casts; a skill without a row is silent.
std::optional<std::uint16_t> cast_sound(std::uint8_t skill) {
    switch (skill) {
    case 3: return 80;
    case 15: return 131;
    case 19: case 60: return 112;
    case 20: case 57: return 113;
    case 21: return 114;
    case 22: case 23: case 56: return 115;
    case 26: case 27: case 28: case 30: case 31: case 32: case 33: case 34: case 35: case 36:
        return 111;
    case 58: return 146;
    case 61: case 74: return 457;
    default: return std::nullopt;
    }
}

void fade_visual(Stage& s, std::uint16_t id, bool appearing) {
    // The speeds are written first because action 147, started below, is one of the actions they
    // cover.
    apply_action_speeds(s);
    auto [c, key] = figure(s, id);
    if (!c)
        return;
    // A figure already in action 147 keeps its prior action and frame; saving them again would
    // make it blend from 147 itself.
    if (c->anim.action != 147) {
        c->anim.prior_action = c->anim.action;
        c->anim.prior_frame = c->anim.frame;
        c->anim.action = 147;
        if (!appearing)
            c->anim.frame = 0.0f;
    }
    // Appearing jumps to frame 5 even if the action was already running, whereas disappearing
    // rewinds to 0 only when it starts the action.
    if (appearing)
        c->anim.frame = 5.0f;
    c->fade_value = appearing ? 1.0f : 0.0f;
    c->fade = appearing ? 3 : 1;
    create(s, made(1983, 0, c->walker.position, {0.0f, 0.0f, c->walker.facing}, light_of(*c)),
           false);
    s.pending_sounds.push_back(118);
}

// Sound comes first, then the two skills that are pure fades and return early, and last the
// general cast, which turns the caster, may start its animation and stores the aim.
void skill_used(Stage& s, std::uint16_t caster, std::uint8_t skill, std::uint32_t aim) {
    const bool by_direction = (aim & 1u) != 0;
    const auto aimed = static_cast<std::uint16_t>(aim >> 16);
    // A targeted cast sounds by skill even when the caster is not on the stage. A cast by
    // direction is silent here, except for skill 62 from someone other than the hero.
    if (!by_direction) {
        if (const auto clip = cast_sound(skill))
            s.pending_sounds.push_back(*clip);
    } else if (skill == 62 && !is_hero(s, caster)) {
        s.pending_sounds.push_back(462);
    }
    if (skill == 6) {
        fade_visual(s, caster, false);
        return;
    }
    // With a target, that figure fades out and the caster fades in; with a direction only the
    // caster's part is shown. No cast is stored.
    if (skill == 15) {
        if (!by_direction)
            fade_visual(s, aimed, false);
        fade_visual(s, caster, true);
        return;
    }
    const auto target = by_direction ? std::nullopt : actor_position(s, aimed);
    auto [c, key] = figure(s, caster);
    if (!c)
        return;
    Marks& marks = s.vis.marks_of(key);
    if (by_direction)
        c->walker.facing = direction_angle(aim);
    // For the hero only skills 58 and 40 start the animation here; for any other skill just the
    // mark is set.
    if (key.kind == select::HERO) {
        marks.skill = skill;
        if (skill == 58 || skill == 40) {
            apply_action_speeds(s);
            c->cast(skill, false, s.player_models, s.rng);
        }
    } else {
        // Turning toward the target is skipped when the caster aims at itself, as there is no
        // direction between equal points.
        if (!by_direction && target && aimed != caster)
            c->walker.facing = walk::create_angle(c->walker.position.x, c->walker.position.y,
                                                  target->x, target->y);
        apply_action_speeds(s);
        c->cast(skill, by_direction, s.player_models, s.rng);
    }
    // Stored last, so casts that returned above leave nothing pending. A newer cast by the same
    // figure replaces the older aim.
    s.vis.pending_casts[key] = aim;
}

void monster_attack_start(Stage& s, std::uint16_t id, std::uint64_t word) {
    // The word holds kind, target and value in its three lowest 16-bit parts, as action_events
    // packs it: kind 2, target 300 and value 40 make 0x28012C0002.
    const auto kind = static_cast<std::uint16_t>(word);
    const auto target = static_cast<std::uint16_t>(word >> 16);
    const auto value = static_cast<std::uint16_t>(word >> 32);
    const auto it = s.monsters.find(id);
    if (it == s.monsters.end())
        return;
    monster::Monster& m = it->second;
    if (kind != 2) {
        // Directions count from 1 in steps of 45 degrees: 1 is 0, 3 is 90 and 8 is 315.
        m.walker.facing = static_cast<float>((value & 0xFF) - 1) * 45.0f;
        apply_action_speeds(s);
        // For this one monster the lowest bit of kind says whether the target id counts; the
        // others are pointed at the hero.
        if (m.row().number == 611 && m.row().kind == 0)
            m.target = (kind & 1u) ? std::optional<std::uint16_t>(target) : std::nullopt;
        else
            m.target = s.vis.hero_id;
        m.attack(s.player_models, s.rng);
        m.attack_timer = 1;
        return;
    }
    // For kind 2 the value is the skill and not a direction, so the facing comes from the target's
    // position and stays as it was if that is not known.
    const auto skill = static_cast<std::uint8_t>(value);
    if (const auto at = actor_position(s, target))
        m.walker.facing = walk::create_angle(m.walker.position.x, m.walker.position.y, at->x, at->y);
    apply_action_speeds(s);
    m.cast(skill, target, s.player_models, s.rng);
    if (const auto clip = cast_sound(skill))
        s.pending_sounds.push_back(*clip);
}

void show_damage(Stage& s, std::uint8_t actor_kind, std::uint16_t id, std::uint16_t damage,
                 std::uint8_t kind, float clock) {
    Character* c = nullptr;
    monster::Monster* m = nullptr;
    // Kind 2 is the hero, 1 another character and anything else a monster. At most one of the two
    // pointers gets set, which the later choices between c and m rely on.
    if (actor_kind == 2) {
        c = s.hero ? &*s.hero : nullptr;
    } else if (actor_kind == 1) {
        if (auto it = s.characters.find(id); it != s.characters.end())
            c = &it->second;
    } else if (auto it = s.monsters.find(id); it != s.monsters.end()) {
        m = &it->second;
    }
    if (!c && !m)
        return;
    const glm::vec3 position = c ? c->walker.position : m->walker.position;
    if (!(m && m->row().number == 275)) {
        // The draw is made only to advance the generator; bit 16 of the new state then decides, so
        // about every second hit shocks its victim. Monster 275 skips both steps.
        draw(s.rng);
        if (((s.rng >> 16) & 1u) == 0) {
            if (c)
                c->shock(damage, s.rng);
            else if (m->shock(damage, s.rng))
                m->gate_hit(s.rng, s.effects, clock);
        }
    }
    const bool hero = actor_kind == 2;
    points::Point p;
    p.position = position + glm::vec3{0.0f, 0.0f, 140.0f};
    p.size = 15.0f;
    // A hit of 0 is stored as -1 and shown without a damage colour, white on the hero and grey on
    // others.
    if (damage == 0) {
        p.value = -1;
        p.colour = glm::vec3{hero ? 1.0f : 0.5f};
    } else {
        p.value = damage;
        // Kinds 1 to 3 also enlarge the number from 15 to 50; only kind 0 has a colour of its own
        // for the hero.
        switch (kind) {
        case 0: p.colour = hero ? glm::vec3{1.0f, 0.0f, 0.0f} : glm::vec3{1.0f, 0.6f, 0.0f}; break;
        case 1: p.colour = {0.0f, 1.0f, 1.0f}; p.size = 50.0f; break;
        case 2: p.colour = {0.0f, 1.0f, 0.6f}; p.size = 50.0f; break;
        case 3: p.colour = {0.0f, 0.6f, 1.0f}; p.size = 50.0f; break;
        case 4: p.colour = {1.0f, 0.0f, 1.0f}; break;
        case 5: p.colour = {0.0f, 1.0f, 0.0f}; break;
        default: p.colour = glm::vec3{1.0f}; break;
        }
    }
    p.alpha = 1.0f;
    p.live = true;
    auto& slots = s.points.points;
    // The first dead slot is reused. When all are live the number is dropped, though the shock
    // above has already happened.
    const auto free = std::find_if(slots.begin(), slots.end(), [](const auto& q) { return !q.live; });
    if (free == slots.end())
        return;
    *free = p;
    const auto slot = static_cast<std::size_t>(free - slots.begin());
    // rises runs parallel to the points by index, so the entry must be reset with its point or the
    // number would go on with the old one's movement.
    if (slot < s.vis.rises.size())
        s.vis.rises[slot] = PointRise{10.0f, 0.0f, true, 0};
}

void level_up_visual(Stage& s, std::uint8_t actor_kind, std::uint16_t id) {
    Character* c = nullptr;
    Owner joint_owner = Owner::actor(id);
    std::optional<std::uint16_t> owner = id;
    if (actor_kind == 2) {
        if (!s.hero)
            return;
        c = &*s.hero;
        const std::uint16_t hero_id = s.vis.hero_id.value_or(0);
        // A hero without a known id gets joints with no owner and an effect with no actor, so
        // neither is tied to whoever has id 0.
        joint_owner = s.vis.hero_id ? Owner::actor(hero_id) : Owner{effects::joints::OWNER_NONE, hero_id, 0};
        owner = s.vis.hero_id;
    } else if (auto it = s.characters.find(id); it != s.characters.end()) {
        c = &it->second;
    } else {
        return;
    }
    const glm::vec3 at = c->walker.position;
    const glm::vec3 turn{0.0f, 0.0f, c->walker.facing};
    for (int i = 0; i < 15; ++i) {
        const auto [made_one, slot] =
            s.effects.create_joint(s.rng, 2056, at, at, turn, 0, joint_owner, 40.0f);
        // Creation can fail, so the joint is adjusted only when one was made and its slot is
        // valid.
        if (made_one && slot < s.effects.joints.size()) {
            auto& j = s.effects.joints[slot];
            j.phase = 2;
            j.variant = 0;
            j.colour = light_of(*c);
        }
    }
    auto m = made(2071, 0, at, turn, light_of(*c));
    m.actor = owner;
    create(s, m, false);
    s.pending_sounds.push_back(152);
}

void action_events(Stage& s, std::span<const ActionEvent> events, float clock,
                   const EventHooks& hooks) {
    for (const ActionEvent& event : events) {
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, act::HeroPlaced>) {
                    appearing_effect(s, e.placement);
                } else if constexpr (std::is_same_v<T, act::Relocated>) {
                    relocated(s, e, clock);
                } else if constexpr (std::is_same_v<T, act::Damage>) {
                    // An id found among the characters is taken as a player before monsters are
                    // considered.
                    show_damage(s, s.characters.contains(e.id) ? 1 : 0, e.id, e.damage, e.kind,
                                clock);
                } else if constexpr (std::is_same_v<T, act::HeroDamage>) {
                    // The hero is found by kind 2 and not by id, so the fallback 0 is not looked
                    // up.
                    show_damage(s, 2, s.vis.hero_id.value_or(0), e.damage, e.kind, clock);
                } else if constexpr (std::is_same_v<T, act::HeroLevelUp>) {
                    level_up_visual(s, 2, s.vis.hero_id.value_or(0));
                } else if constexpr (std::is_same_v<T, act::LevelUp>) {
                    level_up_visual(s, 1, e.id);
                } else if constexpr (std::is_same_v<T, act::Died>) {
                    hooks.clear_attack_target();
                    // A repeated death does not restart the dying count, but the attack target is
                    // cleared each time, even without a hero record.
                    if (s.hero && s.hero->dying == 0) {
                        s.hero->dying = 1;
                        s.hero->walker.walking = false;
                    }
                } else if constexpr (std::is_same_v<T, act::MonsterAttack>) {
                    monster_attack_start(s, e.monster,
                                         std::uint64_t{e.kind} | std::uint64_t{e.target} << 16 |
                                             std::uint64_t{e.value} << 32);
                } else if constexpr (std::is_same_v<T, act::PlayerAttack>) {
                    if (auto it = s.characters.find(e.id); it != s.characters.end()) {
                        it->second.walker.facing = static_cast<float>(e.direction - 1) * 45.0f;
                        apply_action_speeds(s);
                        it->second.attack(s.player_models, s.rng);
                    }
                    // Erased even when the character is not found, so an aim from an earlier skill
                    // does not outlive the attack that followed it.
                    s.vis.pending_casts.erase(select::Target{select::PLAYER, e.id});
                } else if constexpr (std::is_same_v<T, act::SkillUsed>) {
                    skill_used(s, e.caster, e.skill, e.aim);
                } else if constexpr (std::is_same_v<T, act::SkillRepeat>) {
                    if (auto [c, key] = figure(s, e.id); c)
                        s.vis.marks_of(key).repeat = e.count;
                } else if constexpr (std::is_same_v<T, act::RavenAttack>) {
                    // Tag 0 names the hero's own raven, any other tag the raven of that id.
                    if (s.ravens)
                        s.ravens->attack(is_hero(s, e.owner) ? 0 : 1, e.owner, e.target,
                                         e.value, s.rng);
                } else if constexpr (std::is_same_v<T, act::EffectEnded>) {
                    effect_ended(s, e);
                }
            },
            event);
    }
}

}  // namespace vorn_3d::scenes::world::visuals
