/*
 * Runs one attack step at a time, held in world.attack from the request to its reply. start
 * replaces any pending step and sets when it is due; advance is called once to check and send it,
 * and a second call on a sent step ends it as unanswered. finish is the one way out and sends the
 * reply. Apart from the steps, world.ready holds back the next one until the motion is over, and
 * world.charging remembers a charge sent ahead of its cast. The buff and summon checks only read
 * the world.
 */
#include <vorn_client/client/attack.hpp>

#include <vorn_client/client/leg.hpp>
#include <vorn_client/client/session/within.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/skills.hpp>

#include <algorithm>

namespace vorn_client::client::session {

speed::Speeds speeds(const speed::ItemSpeeds& item_speeds, const World& world,
                     runtime::Instant now) {
    // A drink ends at its deadline: when drink_until equals now it no longer counts.
    const bool drinking = world.drink_until && *world.drink_until > now;
    return speed::Speeds::of(world.class_, world.stats.agility, &*world.inventory, item_speeds,
                             drinking);
}

speed::Motion motion(const Aim& aim, const World& world) {
    if (auto skill = aim.skill())
        return speed::Motion::skill(*skill, world.class_, *world.inventory);
    return speed::Motion::swing(*world.inventory);
}

}  // namespace vorn_client::client::session

namespace vorn_client::client::attack {

namespace {

using skills::Skill;

spdlog::logger& logger() {
    return log::logger("vorn_client::client::session");
}

constexpr std::chrono::seconds answer_wait{1};  // a step's answer must come within this
constexpr std::chrono::seconds cast_memory{3};  // how long a cast waits for its echo

bool knows(const World& world, std::uint8_t skill) {
    return std::find(world.skills.begin(), world.skills.end(), skill) != world.skills.end();
}

// Tests the top three bits alone, so 0x40 to 0x5F pass whatever the low five bits hold, and 0x60
// does not.
bool is_class_2(std::uint8_t class_byte) {
    return (class_byte & 0xE0) == 0x40;
}

Pos monster_pos(const Monster& m) {
    return {m.map, m.x, m.y};
}

// Monsters are looked up before players, so an id found in both views is treated as a monster.
// NPCs and monsters with an owner are refused before the distance is looked at. Success always
// carries the target's position, which advance uses for facing.
std::expected<std::optional<Pos>, AttackError> target_check(const World& world,
                                                            std::uint16_t target,
                                                            std::uint8_t range) {
    Pos at;
    if (const Monster* m = world.view.monster(target)) {
        if (m->npc || m->owner)
            return std::unexpected(AttackError::Npc);
        at = monster_pos(*m);
    } else if (const view::Player* p = world.view.player(target)) {
        at = {p->map, p->x, p->y};
    } else {
        return std::unexpected(AttackError::Gone);
    }
    if (!session::within(world.pos, at, range))
        return std::unexpected(AttackError::TooFar);
    return at;
}

// A skill's table entry, known and affordable.
std::expected<Skill, AttackError> usable(const World& world, std::optional<Skill> def,
                                         std::uint8_t skill) {
    // An unknown skill is reported before a lack of mana. Mana equal to the cost is enough.
    if (!def || !knows(world, skill))
        return std::unexpected(AttackError::NoSkill);
    if (world.stats.mana < def->mana)
        return std::unexpected(AttackError::NoMana);
    return *def;
}

// The table entry a step casts: none for a swing, the target table for a skill at a target,
// the area table (9, 10, 14, 40, 41) around the caster, the ground entry toward a cell.
std::optional<Skill> definition(const Aim& aim) {
    return std::visit(
        [](const auto& k) -> std::optional<Skill> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Aim::Swing>)
                return std::nullopt;
            else if constexpr (std::is_same_v<K, Aim::Skill>)
                return Skill::target(k.skill);
            else if constexpr (std::is_same_v<K, Aim::Area>)
                return Skill::area(k.skill);
            else
                return Skill::ground(k.skill);
        },
        aim.kind);
}

bool casts_nova(const Aim& aim) {
    return (std::holds_alternative<Aim::Area>(aim.kind) ||
            std::holds_alternative<Aim::Toward>(aim.kind)) &&
           aim.skill() == nova;
}

// The cast wraps modulo 256: direction 1 gives 0, direction 7 gives 192, and direction 0 gives
// -32, which becomes 224.
std::uint8_t angle_of(std::uint8_t dir) {
    return static_cast<std::uint8_t>(dir * 32 - 32);
}

// Lists monsters only, so players never appear among the creatures offered for the reported hits.
std::vector<skills::Creature> creatures_of(const World& world) {
    std::vector<skills::Creature> out;
    out.reserve(world.view.monsters.size());
    for (const auto& m : world.view.monsters)
        out.push_back({m.id, monster_pos(m), m.npc, m.owner.has_value()});
    return out;
}

// The slot must be filled. It is emptied before the value is returned, so finish has already
// cleared world.attack when the reply is sent.
template <class T>
T take(std::optional<T>& slot) {
    T out = std::move(*slot);
    slot.reset();
    return out;
}

}  // namespace

// Changes nothing, so it can run at any time; advance runs it again when the step goes out, since
// the world may have moved on after the request. A success without a position means an area cast
// with no target. Death and walking are refused before the aim is looked at.
std::expected<std::optional<Pos>, AttackError> attack_check(const World& world, const Aim& aim) {
    using Result = std::expected<std::optional<Pos>, AttackError>;
    if (!world.alive)
        return std::unexpected(AttackError::Dead);
    if (world.walk)
        return std::unexpected(AttackError::Walking);
    return std::visit(
        [&](const auto& k) -> Result {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Aim::Swing>) {
                // A swing has no table entry to give its range, so the class decides: 9 for class
                // 2, otherwise 2.
                return target_check(world, k.target, is_class_2(world.class_) ? 9 : 2);
            } else if constexpr (std::is_same_v<K, Aim::Skill>) {
                auto def = usable(world, Skill::target(k.skill), k.skill);
                if (!def)
                    return std::unexpected(def.error());
                return target_check(world, k.target, def->range);
            } else if constexpr (std::is_same_v<K, Aim::Area>) {
                auto def = usable(world, Skill::area(k.skill), k.skill);
                if (!def)
                    return std::unexpected(def.error());
                if (!k.target)
                    return std::optional<Pos>{};
                return target_check(world, *k.target, def->range);
            } else {
                auto def = usable(world, Skill::ground(k.skill), k.skill);
                if (!def)
                    return std::unexpected(def.error());
                const Pos cell{world.pos.map, k.x, k.y};
                // Only kind 4 lands on the cell itself and must have it in range. For other ground
                // skills the cell just gives the direction, so it may lie at any distance.
                if (def->kind == 4 && !session::within(world.pos, cell, def->range))
                    return std::unexpected(AttackError::TooFar);
                return cell;
            }
        },
        aim.kind);
}

// Ends a pending step as Superseded, then queues this one without checking its aim; advance does
// that. The result says whether the step is due at once: with world.ready 300 ms ahead, the step
// is due then and the result is false.
bool start(World& world, Aim aim, ReplyTo<std::uint16_t, AttackError> reply, runtime::Instant now) {
    finish(world, std::unexpected(AttackError::Superseded));
    const runtime::Instant due = std::max(now, world.ready);
    world.attack.emplace(Attacking{due, std::move(reply), std::move(aim), false});
    return due <= now;
}

// An aim without a target never matches, since an empty optional differs from every id.
bool awaits_damage(const World& world, std::uint16_t target) {
    return world.attack && world.attack->sent && world.attack->aim.target() == target;
}

// Swings and skills at a target never wait for an echo; only area casts and casts toward a cell
// do.
bool awaits_echo(const World& world, std::uint8_t skill) {
    if (!world.attack || !world.attack->sent)
        return false;
    const Aim& aim = world.attack->aim;
    return (std::holds_alternative<Aim::Area>(aim.kind) ||
            std::holds_alternative<Aim::Toward>(aim.kind)) &&
           aim.skill() == skill;
}

// Does nothing without a pending step, so callers need not test for one first.
void finish(World& world, std::expected<std::uint16_t, AttackError> answer) {
    if (world.attack)
        take(world.attack).reply.send(std::move(answer));
}

// Does not look at the due time itself: the caller must wait for it. The first call sends the step
// and moves the due time to the answer's deadline; a call after that means no answer came. A
// failed check ends the step with its error and sends nothing.
plan::Actions advance(World& world, const config::ClientConfig& config, std::uint16_t own_id,
                      runtime::Instant now) {
    plan::Actions out;
    if (!world.attack)
        return out;
    if (world.attack->sent) {
        finish(world, std::unexpected(AttackError::NoReply));
        return out;
    }
    const Aim aim = world.attack->aim;
    const bool nova_cast = casts_nova(aim);
    const bool charged = world.charging && nova_cast;
    // Whatever step comes next uses up the charge, even one that is not the nova or that fails the
    // check below.
    world.charging = false;

    auto checked = attack_check(world, aim);
    if (!checked) {
        finish(world, std::unexpected(checked.error()));
        return out;
    }
    const std::optional<Pos> position = *checked;

    std::uint8_t dir = world.dir;
    std::uint8_t angle;
    if (position) {
        // Without a direction to the position we keep facing as before, and without an angle the
        // one of that facing is used. The mask keeps the direction in 0..7.
        if (auto d = world.pos.dir_to(*position))
            dir = d->value & 7;
        angle = world.pos.angle_to(*position).value_or(angle_of(dir));
    } else {
        angle = angle_of(dir);
    }

    const std::optional<Skill> def = definition(aim);
    const std::optional<std::uint16_t> target = aim.target();
    const auto* at_one = std::get_if<Aim::Skill>(&aim.kind);
    // Uses the same order as target_check: a player counts only when no monster has the id. Such a
    // cast carries no list of hits.
    const bool at_player =
        at_one && !world.view.monster(at_one->target) && world.view.player(at_one->target);
    std::optional<std::vector<std::uint16_t>> hits;
    if (def && !at_player) {
        // An area aim has a target only when one was given, a cast toward a cell has none, and a
        // skill at a target always has one. Swings do not get here, as they have no table entry.
        const bool has_target = std::holds_alternative<Aim::Area>(aim.kind)
                                    ? target.has_value()
                                    : !std::holds_alternative<Aim::Toward>(aim.kind);
        const auto creatures = creatures_of(world);
        hits = skills::reported_hits(world.pos, creatures, *def, has_target, target.value_or(0),
                                     position, angle);
    }
    const std::vector<std::uint16_t> hit_list = hits.value_or(std::vector<std::uint16_t>{});
    // Kind 4 is centred on the position aimed at; other skills start from our own cell.
    const Pos cast = def && def->kind == 4 && position ? *position : world.pos;

    const bool turned = world.dir != dir;
    world.dir = dir;
    runtime::Duration step_time = leg::ms_duration(config.swing_ms);
    if (config.item_speeds) {
        const speed::Speeds s = session::speeds(*config.item_speeds, world, now);
        step_time = session::motion(aim, world).duration(s.attack, s.magic);
    }
    // This outlives the step: even when the answer arrives early, start holds the next step back
    // until the motion is over.
    world.ready = leg::saturating_add(now, step_time);
    world.attack->sent = true;
    // From here on the due time is the deadline for the answer, no longer the time to send.
    world.attack->due = leg::saturating_add(now, answer_wait);

    auto c3 = [&](proto::msg::Payload p) { out.push_back(plan::c3(std::move(p))); };
    // The turn goes out before the attack, so the server learns the new facing first.
    if (turned) {
        out.push_back(plan::Publish{});
        out.push_back(plan::c1(proto::msg::turn(dir)));
    }
    if (const auto* swing = std::get_if<Aim::Swing>(&aim.kind)) {
        out.push_back(Event{events::OwnAttack{swing->target}});
        out.push_back(plan::c1(proto::msg::attack(swing->target, dir)));
    } else if (at_player) {
        logger().debug("casting skill {:02X} at {}", at_one->skill, at_one->target);
        c3(proto::msg::cast(at_one->skill, at_one->target));
    } else if (at_one && def && def->kind == 2) {
        logger().debug("casting skill {:02X} at {}, sweeping {}", at_one->skill, at_one->target,
                       debug::form(hit_list));
        c3(proto::msg::cast(at_one->skill, at_one->target));
        if (!hit_list.empty())
            c3(proto::msg::multi_hit(at_one->skill, cast.x, cast.y, hit_list));
    } else if (nova_cast) {
        logger().debug("letting off 曜轮迸发, charged: {}", charged);
        // A cast without an earlier charge sends the charge message itself, so the server sees
        // both in order either way.
        if (!charged)
            c3(proto::msg::cast(nova_charge, own_id));
        c3(proto::msg::cast(nova, own_id));
    } else {
        // Area casts, casts toward a cell and skills at a monster of a kind other than 2 end here.
        // Swings were handled above, so the skill is present and the 0 is not used.
        const std::uint8_t skill = aim.skill().value_or(0);
        logger().debug("casting skill {:02X} at ({},{}), hitting {}", skill, cast.x, cast.y,
                       debug::form(hit_list));
        c3(proto::msg::area_cast(skill, cast.x, cast.y, angle, target));
        // Noted now rather than after the write: a failed write ends the session and drops the
        // world with it, so nobody can see the difference.
        auto& recent = world.recent_casts;
        // Expired casts are dropped before the new one is added, so the list holds no more than
        // the casts of the last three seconds.
        std::erase_if(recent, [&](const auto& c) { return c.second <= now; });
        recent.emplace_back(skill, leg::saturating_add(now, cast_memory));
        if (!hit_list.empty())
            c3(proto::msg::multi_hit(skill, cast.x, cast.y, hit_list));
    }
    return out;
}

// Checks the nova as an area cast without a target, so skill, mana, life and walking count but no
// distance. The caller must send the returned message; the flag then makes the next nova step
// leave its own charge out.
std::expected<proto::msg::Payload, AttackError> charge(World& world, std::uint16_t own_id) {
    if (auto checked = attack_check(world, Aim{Aim::Area{std::nullopt, nova}}); !checked)
        return std::unexpected(checked.error());
    world.charging = true;
    logger().debug("charging 曜轮迸发");
    return proto::msg::cast(nova_charge, own_id);
}

std::expected<void, AttackError> buff_check(const World& world, std::uint16_t own_id,
                                            std::uint8_t skill, std::uint16_t target) {
    if (!world.alive)
        return std::unexpected(AttackError::Dead);
    const auto buff = skills::Buff::of(skill, world.class_);
    if (!buff || !knows(world, skill))
        return std::unexpected(AttackError::NoSkill);
    if (world.stats.mana < buff->mana)
        return std::unexpected(AttackError::NoMana);
    // A buff on ourselves needs no lookup and no distance check.
    if (target == own_id)
        return {};
    Pos at;
    if (const view::Player* p = world.view.player(target)) {
        // Besides players, only monsters marked as summons can take a buff; other ids count as
        // gone.
        at = {p->map, p->x, p->y};
    } else if (const Monster* m = world.view.monster(target); m && m->summon) {
        at = monster_pos(*m);
    } else {
        return std::unexpected(AttackError::Gone);
    }
    if (at.map != world.pos.map)
        return std::unexpected(AttackError::TooFar);
    const int dx = int(at.x) - int(world.pos.x);
    const int dy = int(at.y) - int(world.pos.y);
    // Compares squared distances, which avoids a root: 12 cells straight away give 144 and pass,
    // 12 by 1 give 145 and are too far. The int differences may be negative without harm.
    if (dx * dx + dy * dy < 145)
        return {};
    return std::unexpected(AttackError::TooFar);
}

std::expected<void, AttackError> summon_check(const World& world, std::uint8_t skill) {
    if (!world.alive)
        return std::unexpected(AttackError::Dead);
    // The summon table is asked only for class 2 and a known skill; failing any of the three reads
    // as NoSkill.
    const auto def =
        is_class_2(world.class_) && knows(world, skill) ? skills::Summon::of(skill) : std::nullopt;
    if (!def)
        return std::unexpected(AttackError::NoSkill);
    const bool out = std::any_of(world.summons.begin(), world.summons.end(),
                                 [&](const OurSummon& s) { return s.kind == def->kind; });
    // With a summon of this kind already out, or with percent set while the list is empty, the
    // request passes before the mana is looked at.
    if (out || (world.summons.empty() && world.percent))
        return {};
    if (world.stats.mana < def->mana)
        return std::unexpected(AttackError::NoMana);
    return {};
}

}  // namespace vorn_client::client::attack
