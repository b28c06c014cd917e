// The own character's walking and fighting in the session loop: the movement, combat and
// stat-point commands, the walk and attack timers, the halt, and the messages that answer or end
// them (damage, casts, relocations, the own death).

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/attack.hpp>
#include <vorn_client/client/walk.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

#include <utility>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;
using proto::msg::Pos;

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_client::client::session");
}

// Answers a command's first refusal; the session goes on.
template <class Reply, class E>
Flow refuse(Reply& reply, E error) {
    // The empty Flow tells the loop to carry on, so a handler can refuse and return in one
    // statement.
    reply.send(std::unexpected(std::move(error)));
    return std::nullopt;
}

// The teleport request: 00 1C 00 x y (a gate move to gate 0 names the cell).
proto::msg::Payload teleport_to(std::uint8_t x, std::uint8_t y) {
    return {0x00, 0x1C, 0x00, x, y};
}

constexpr std::uint8_t nova = attack::nova;

// A plan of one write. (Built outside the co_await: the compiler mishandles a braced list
// inside a coroutine's await expression.)
plan::Actions writing(plan::Write write) {
    plan::Actions actions;
    actions.push_back(std::move(write));
    return actions;
}

}  // namespace

// ------------------------------------------------------------------ timers

std::optional<runtime::Instant> Session::walk_due() const {
    // Empty when the session is not in the world or no walk is under way, so there is no walking
    // time to wait for.
    const auto* in_world = std::get_if<InWorld>(&phase_);
    if (!in_world || !in_world->world.walk)
        return std::nullopt;
    return in_world->world.walk->next_due;
}

// The same rule for the attack: no time is due without a world and a running attack.
std::optional<runtime::Instant> Session::attack_due() const {
    const auto* in_world = std::get_if<InWorld>(&phase_);
    if (!in_world || !in_world->world.attack)
        return std::nullopt;
    return in_world->world.attack->due;
}

// Takes one step of the current walk. Either a leg is sent, or the walk is over and its requester
// is answered, or nothing is due and nothing happens.
asio::awaitable<Flow> Session::advance_walk() {
    auto* w = world();
    if (!w)
        co_return std::nullopt;
    auto step = walk::advance(*w, walk::Pacing::of(shared_.config), rng_, now());
    if (auto* sent = std::get_if<walk::LegSent>(&step)) {
        // The last place lives in Shared, so it outlasts the session and stop can still log it.
        shared_.last_place = runner::LastPlace{w->name, sent->to};
        ++shared_.stats.walk_packets;
        // Publishing stands before the write in the plan, so the snapshot already shows the new
        // leg when the packet goes out.
        plan::Actions actions{plan::Publish{}, plan::c1(std::move(sent->payload))};
        co_return co_await carry_out(std::move(actions));
    }
    if (auto* over = std::get_if<walk::WalkOver>(&step)) {
        // The snapshot is published before the answer, so a requester that reads it at once sees
        // the walk ended.
        publish();
        std::move(*over).answer();
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::advance_attack() {
    auto* w = world();
    if (!w)
        co_return std::nullopt;
    auto actions = attack::advance(*w, shared_.config, oid_, now());
    // An empty plan means that no swing was made this time, so it is not counted.
    if (!actions.empty())
        ++shared_.stats.swings;
    co_return co_await carry_out(std::move(actions));
}

// Also called outside the world, where walk::halt receives a null World. The reply is handed over
// in both cases, so walk::halt alone is responsible for it.
void Session::on_halt_command(runtime::OneShot<std::monostate>::Sender reply) {
    // The loop re-arms its walking timer from the walk's new due time on its next pass.
    walk::halt(world(), std::move(reply));
}

asio::awaitable<Flow> Session::on_command(commands::Halt& c) {
    on_halt_command(std::move(c.reply));
    co_return std::nullopt;
}

// ------------------------------------------------------------------ commands

asio::awaitable<Flow> Session::on_command(commands::Walk& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, WalkError(WalkError::NotInWorld{}));
    // Planning only checks and computes. The reply is still here when the plan is refused, and
    // moves into the walk once start takes it over.
    const auto pacing = walk::Pacing::of(shared_.config);
    const walk::Checks checks{shared_.hold->load(), w->replies.teleport.occupied(),
                              shared_.terrain.get()};
    auto planned = walk::plan(*w, pacing, checks, c, now());
    if (!planned)
        co_return refuse(c.reply, std::move(planned.error()));
    walk::start(*w, std::move(*planned), pacing, std::move(c.reply), now());
    // The first leg goes out before the loop waits again.
    co_return co_await advance_walk();
}

asio::awaitable<Flow> Session::on_command(commands::Turn& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, TurnError::NotInWorld);
    // A turn is refused during a walk, so the direction set below cannot interfere with the walk's
    // own.
    if (w->walk)
        co_return refuse(c.reply, TurnError::Walking);
    auto payload = std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            // The mask keeps the direction within 0 to 7: 9 becomes 1. It is stored in the world
            // before the plan publishes, so the snapshot and the packet agree.
            const std::uint8_t dir = f.dir.value & 7;
            w->dir = dir;
            if constexpr (std::is_same_v<F, commands::TurnTo>) {
                log().debug("turn to {}", dir);
                return proto::msg::turn(dir);
            } else if constexpr (std::is_same_v<F, commands::PoseAs>) {
                log().info("take pose {} facing {}", debug_name(f.pose), dir);
                return proto::msg::pose(dir, static_cast<std::uint8_t>(f.pose));
            } else {
                log().debug("stand at ({},{}) facing {}", f.x, f.y, dir);
                return proto::msg::stand_at(f.x, f.y, dir);
            }
        },
        c.facing);
    plan::Actions actions{plan::Publish{}, plan::c1(std::move(payload))};
    // No reply slot is armed for a turn: the reply goes along with the actions and does not wait
    // for a message from the server.
    co_return co_await answer_after<TurnError>(std::move(actions), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Attack& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, AttackError::NotInWorld);
    if (auto checked = attack::attack_check(*w, c.aim); !checked)
        co_return refuse(c.reply, checked.error());
    // When start returns true the first swing goes out now. Otherwise the attack waits for the
    // time that attack_due reports.
    if (attack::start(*w, std::move(c.aim), std::move(c.reply), now()))
        co_return co_await advance_attack();
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_command(commands::Buff& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, AttackError::NotInWorld);
    // The check comes first, so a refused cast sends nothing and leaves the running attack alone.
    if (auto checked = attack::buff_check(*w, oid_, c.skill, c.target); !checked)
        co_return refuse(c.reply, checked.error());
    log().debug("casting support skill {:02x} at {}", c.skill, c.target);
    co_return co_await answer_after<AttackError>(
        writing(plan::c3(proto::msg::cast(c.skill, c.target))), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::ChargeNova& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, AttackError::NotInWorld);
    // charge both checks and builds: it returns the packet or the error to refuse with.
    auto payload = attack::charge(*w, oid_);
    if (!payload)
        co_return refuse(c.reply, payload.error());
    co_return co_await answer_after<AttackError>(writing(plan::c3(std::move(*payload))),
                                                 std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Summon& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, AttackError::NotInWorld);
    if (auto checked = attack::summon_check(*w, c.skill); !checked)
        co_return refuse(c.reply, checked.error());
    log().debug("casting summon skill {:02x}", c.skill);
    // A summon has no target of its own, so the cast names our own id.
    co_return co_await answer_after<AttackError>(writing(plan::c3(proto::msg::cast(c.skill, oid_))),
                                                 std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Teleport& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, TeleportError::NotInWorld);
    const auto map = w->pos.map;
    // The grid is fetched under the terrain lock and used after it. The handle stays in a local
    // variable so that the raw pointer passed to the check remains valid.
    const terrain::GridHandle grid =
        shared_.terrain->with([&](terrain::Terrain& t) { return t.get(map); });
    // A teleport and a gate move are both answered by the Teleported message, so a pending one of
    // either kind blocks a new one. EnterGate applies the same rule.
    const bool waiting = w->replies.teleport.occupied() || w->replies.enter_gate.occupied();
    if (auto checked = walk::teleport_check(*w, grid.get(), c.x, c.y, waiting); !checked)
        co_return refuse(c.reply, checked.error());
    auto& slot = w->replies.teleport;
    // The slot holds the reply until the server answers, keyed by the target cell. It is armed
    // after all checks, so a refused request leaves it free. The position itself does not change
    // here but when Teleported arrives.
    slot.arm(std::move(c.reply), SlotPair{c.x, c.y}, now());
    log().info("瞬间移动 from ({},{}) to ({},{})", w->pos.x, w->pos.y, c.x, c.y);
    co_return co_await carry_out(writing(plan::c3(teleport_to(c.x, c.y))));
}

asio::awaitable<Flow> Session::on_command(commands::EnterGate& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, GateError::NotInWorld);
    // The order decides the answer when several reasons apply: a dead character with a request
    // pending hears Dead, not Busy.
    if (!w->alive)
        co_return refuse(c.reply, GateError::Dead);
    if (w->walk)
        co_return refuse(c.reply, GateError::Walking);
    if (w->replies.enter_gate.occupied() || w->replies.teleport.occupied())
        co_return refuse(c.reply, GateError::Busy);
    w->replies.enter_gate.arm(std::move(c.reply), c.gate, now());
    log().info("entering gate {} at map {} ({},{})", c.gate, w->pos.map, w->pos.x, w->pos.y);
    co_return co_await carry_out(writing(plan::c3(proto::msg::gate_move(c.gate))));
}

asio::awaitable<Flow> Session::on_command(commands::AddPoint& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, PointError::NotInWorld);
    // The points are not reduced here. One request at a time may be pending, so a second cannot be
    // sent on the strength of a count that the first is about to change.
    if (w->stats.points == 0)
        co_return refuse(c.reply, PointError::NoPoints);
    if (w->replies.add_point.occupied())
        co_return refuse(c.reply, PointError::Busy);
    w->replies.add_point.arm(std::move(c.reply), c.stat, now());
    co_return co_await carry_out(writing(plan::c1(proto::msg::add_point(c.stat))));
}

// ------------------------------------------------------------------ messages

void Session::on_died() {
    auto* w = world();
    if (!w)
        return;
    // An empty result means that there is nothing to report, and the attack and walk are left as
    // they are.
    auto out = w->on_died();
    if (!out)
        return;
    attack::finish(*w, std::unexpected(AttackError::Dead));
    // The report goes out before the walk's requester is answered, so the requester finds the
    // death already known. The walk was taken out of the world by on_died, which leaves this
    // function to send its reply.
    report(std::move(out->report));
    if (out->walk)
        out->walk->reply.send(std::unexpected(WalkError(WalkError::Dead{})));
}

void Session::relocate(Pos pos, RelocateKind kind) {
    auto* w = world();
    if (!w)
        return;
    // A move by the server ends whatever depended on the old position: the attack is answered with
    // Gone and the walk with Interrupted. As with a death, the report comes before the walk's
    // answer.
    auto out = w->relocate(pos, kind, shared_);
    attack::finish(*w, std::unexpected(AttackError::Gone));
    report(std::move(out.report));
    if (out.walk)
        out.walk->reply.send(std::unexpected(WalkError::Interrupted{InterruptCause::Relocated}));
}

asio::awaitable<Flow> Session::on_msg(in::Teleported& m) {
    // The world moves first, so whoever waits for the teleport or the gate finds the new position
    // in place when the answer comes.
    relocate(m.pos, RelocateKind::Teleport);
    if (auto* w = world()) {
        // A gate move answers the gate request, a teleport the teleport request.
        if (m.gate != 0)
            w->replies.enter_gate.complete(m.pos);
        else
            w->replies.teleport.complete(m.pos);
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::Respawned& m) {
    // The stats are optional in the message; without them the old values stay. They are set before
    // relocate so that its report is made from the new values.
    if (auto* w = world(); w && m.stats) {
        w->stats.life = m.stats->life;
        w->stats.mana = m.stats->mana;
        w->stats.exp = m.stats->experience;
        w->stats.money = m.stats->money;
    }
    relocate(m.pos, RelocateKind::Respawn);
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::Damage& m) {
    if (auto* w = world()) {
        // Damage to ourselves does not settle our attack. Damage to the target it waits for does,
        // and the amount becomes the attack's answer.
        if (m.target != oid_ && attack::awaits_damage(*w, m.target))
            attack::finish(*w, m.damage);
        report(w->on_damage(oid_, m.target, m.damage, m.kind, m.extra, now()));
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::AreaCast& m) {
    auto* w = world();
    if (!w)
        co_return std::nullopt;
    // Built once for both branches below. A cast by someone who is neither us nor a player in view
    // gives no event.
    const events::SkillCast cast{CastAim{CastAim::Ground{m.x, m.y, m.dir}}, m.caster, m.skill};
    std::optional<std::vector<std::uint16_t>> hits;
    if (m.caster == oid_) {
        // The echo shows that the cast was accepted but carries no damage, so the attack is
        // answered with 0.
        if (attack::awaits_echo(*w, m.skill))
            attack::finish(*w, std::uint16_t{0});
        // Only our own casts need a reply to the server naming who was hit. For others `hits`
        // stays empty and the function ends below without a packet.
        hits = cast_for_us_hits(*w, m.skill, m.dir, now());
        shared_.emit(cast);
    } else if (w->view.has_player(m.caster)) {
        shared_.emit(cast);
    }
    if (!hits || hits->empty())
        co_return std::nullopt;
    // The test avoids formatting the whole list of hits when debug logging is off.
    if (log().should_log(spdlog::level::debug)) {
        log().debug("server cast {:02X} for us at ({},{}), hitting {}", m.skill, m.x, m.y,
                    debug::form(*hits));
    }
    co_return co_await carry_out(
        writing(plan::c3(proto::msg::multi_hit(m.skill, m.x, m.y, *hits))));
}

asio::awaitable<Flow> Session::on_msg(in::Cast& m) {
    auto* w = world();
    if (!w)
        co_return std::nullopt;
    // Monsters are looked up first, because their casts give a MonsterStrike and none of the
    // player events below.
    if (const auto* monster = w->view.monster(m.caster)) {
        // Remembered with the time, so that later code can judge how recent the attack is.
        if (m.target == oid_)
            w->last_attacker = std::pair{m.caster, now()};
        shared_.emit(events::MonsterStrike{2, m.target, m.skill, m.caster, monster->kind});
        co_return std::nullopt;
    }
    // From here the caster must be ourselves or a player in view; others are ignored.
    if (m.caster != oid_ && !w->view.has_player(m.caster))
        co_return std::nullopt;
    // Nova is the one skill whose echo in this message ends our attack, again with 0 as its
    // damage.
    if (m.caster == oid_ && m.skill == nova && attack::awaits_echo(*w, nova))
        attack::finish(*w, std::uint16_t{0});
    // One message can give up to three events. A skill we cast on ourselves with the flag set
    // gives SkillCast, SkillHit and SkillOnUs, in this order.
    shared_.emit(events::SkillCast{CastAim{CastAim::Target{m.target}}, m.caster, m.skill});
    if (m.flag)
        shared_.emit(events::SkillHit{m.caster, m.target, m.skill});
    if (m.target == oid_)
        shared_.emit(events::SkillOnUs{m.caster, m.skill});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::SkillCharge& m) {
    auto* w = world();
    // Charging is reported for nova alone, and only for ourselves or a player in view.
    if (w && m.skill == nova && (m.id == oid_ || w->view.has_player(m.id)))
        shared_.emit(events::SkillCharge{m.id, m.value});
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
