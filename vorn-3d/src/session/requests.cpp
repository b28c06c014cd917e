// The request methods: each starts one task that makes its library request, logs a failure with
// its template and, where the interface waits for the outcome, pushes an answer.

#include "session/session.hpp"
#include "session/task.hpp"

#include <vorn_client/client/names.hpp>
#include <vorn_client/client/say.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/guild.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace vorn_3d::session {

namespace {

using task::Step;
using task::Wait;
using vorn_client::debug::form;
using vorn_client::proto::msg::Dir;
namespace cmd = vorn_client::client::commands;

// The template is checked at run time, not by the compiler, so its placeholders must be matched to
// the arguments by hand.
template <class... A>
void warn(std::string_view tmpl, const A&... args) {
    task::log().warn(fmt::runtime(tmpl), args...);
}

// Whether a request was refused because the client has stopped.
template <class E>
bool stopped(const E& e) {
    // The library's errors come in three shapes: plain enums, SayError with its kind field, and
    // variant-like types with a nested Stopped. A new error type must fit one of them, or the
    // calls that log it will not compile.
    if constexpr (std::is_enum_v<E>)
        return e == E::Stopped;
    else if constexpr (std::is_same_v<E, vorn_client::client::SayError>)
        return e.kind == vorn_client::client::SayError::Kind::Stopped;
    else
        return e.template is<typename E::Stopped>();
}

// Logs a failed request: a warning, except for a request refused because the client has
// stopped. Every request still under way when the game quits or leaves the server ends so:
// that is no fault, only a debug line.
template <class... A>
void failure(bool stopped, std::string_view tmpl, const A&... args) {
    if (stopped)
        task::log().debug(fmt::runtime(tmpl), args...);
    else
        warn(tmpl, args...);
}

// The same with the template's arguments, then the error's debug form.
template <class E, class... A>
void failed(const E& error, std::string_view tmpl, const A&... args) {
    // The error's debug form is added as the last argument, so a template needs one placeholder
    // more than the arguments given: "gate {}: {}" goes with the gate alone.
    failure(stopped(error), tmpl, args..., form(error));
}

// Gives a tile as text for the log, for example "(130, 125)"; fmt prints the bytes as numbers, not
// as characters.
std::string tile(std::uint8_t x, std::uint8_t y) {
    return fmt::format("({}, {})", x, y);
}

// Instantiated only through logs_unless_superseded, so only the error types of requests that use
// it need a Superseded case.
template <class E>
bool superseded(const E& e) {
    if constexpr (std::is_enum_v<E>)
        return e == E::Superseded;
    else
        return e.template is<typename E::Superseded>();
}

// Logs the error with the template's arguments, then the error's debug form.
template <class... A>
auto logs(std::string_view tmpl, A... args) {
    // The returned callback runs when the outcome arrives, long after the calling method may have
    // returned. The arguments are therefore held by value, while the template is a bare view and
    // must be a string literal or live as long.
    return [tmpl, args...](const auto& outcome) {
        if (!outcome)
            failed(outcome.error(), tmpl, args...);
    };
}

// The same, silent for `Superseded`: a newer request of the kind replaced this one.
template <class... A>
auto logs_unless_superseded(std::string_view tmpl, A... args) {
    return [tmpl, args...](const auto& outcome) {
        // The Superseded test comes first, so a replaced request leaves no line at all, not even a
        // debug one. A stopped client still gives its debug line through failed.
        if (!outcome && !superseded(outcome.error()))
            failed(outcome.error(), tmpl, args...);
    };
}

// A step that decides on its first call what the task does: `start` gives the task's steps
// from then on, or none to end it at once.
template <class F>
Step decide(F start) {
    // Steps are called repeatedly: each call returns something to wait for, or null when the task
    // is over. The state lives in the closure, hence mutable.
    return [start = std::move(start), next = Step(), started = false]() mutable
           -> std::unique_ptr<Wait> {
        if (!started) {
            // The first call runs start and goes straight on to the first call of the chosen step;
            // later calls skip start and go to that same step.
            started = true;
            next = start();
        }
        // An empty step from start means nothing is to be done, and null ends the task at once.
        return next ? next() : nullptr;
    };
}

// The item moves' shared ending: success and refusals about the items or the box settle the
// move; refusals about the session or the hero fail it.
void move_settled(Answers<Answer>& list, const std::expected<void, lib::MoveError>& outcome,
                  const std::string& context) {
    // Each path pushes one answer, which is what tells the interface that the move is over.
    if (outcome) {
        list.push(Answer::Settled);
        return;
    }
    failed(outcome.error(), "{}: {}", context);
    // The switch names each error and has no default. An error added to MoveError must be sorted
    // into one of the two groups, or such a move would push no answer.
    switch (outcome.error()) {
        case lib::MoveError::Empty:
        case lib::MoveError::Occupied:
        case lib::MoveError::NotOpen:
        case lib::MoveError::Busy:
        case lib::MoveError::Refused:
            list.push(Answer::Settled);
            return;
        case lib::MoveError::NotInWorld:
        case lib::MoveError::Dead:
        case lib::MoveError::NoReply:
        case lib::MoveError::Stopped:
            list.push(Answer::Failed);
            return;
    }
}

// 0: the mix failed and the box keeps its items; 1: an item came out; 2: the request failed.
std::uint8_t mixed_code(const std::expected<lib::Mixed, lib::ShopError>& outcome) {
    // Shared by chaos_mix and revive. A failed request is told apart before the result is looked
    // at, since outcome holds no value then.
    if (!outcome)
        return 2;
    return std::holds_alternative<vorn_client::items::Item>(outcome->what) ? 1 : 0;
}

// An event entry: entered, or the server's refusal answered; any other error only logged.
template <class Variant, class E>
void entry_answer(Answers<NpcAnswer>& list, const std::expected<void, E>& outcome,
                  const std::string& message) {
    // Variant is the answer type of the event, and it carries either plain success or the server's
    // refusal value. E must offer a nested Refused with a value field.
    if (outcome) {
        list.push(Variant{{}});
        return;
    }
    if (const auto* refused = outcome.error().template get_if<typename E::Refused>()) {
        list.push(Variant{std::unexpected(refused->value)});
        return;
    }
    // Nothing is pushed here: an error that is no refusal by the server, such as a stopped client,
    // leaves the answer list as it was.
    failed(outcome.error(), "{}: {}", message);
}

}  // namespace

// ------------------------------------------------------------------ movement, combat, skills

void Session::walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                         std::uint64_t pace_ms) const {
    // Without a client there is nobody to ask: the call does nothing, logs nothing and pushes no
    // answer. The other request methods begin with the same test.
    if (!client_)
        return;
    // The library takes directions as Dir, so the bytes are wrapped one by one in walking order.
    // No range check is made here.
    std::vector<Dir> dirs;
    dirs.reserve(steps.size());
    for (std::uint8_t s : steps)
        dirs.push_back(Dir{s});
    // A pace below 50 ms is raised to 50, so 0 becomes 50 while 400 stays 400.
    const std::uint64_t pace = std::max<std::uint64_t>(pace_ms, 50);
    task::spawn(*runtime_,
                task::one(
                    [c = client_, dirs = std::move(dirs), pace, x, y]() mutable {
                        // Moves the steps out of the closure, so the request can be made once
                        // only; a second call would pass an empty path. The pair is the tile the
                        // walk starts from.
                        return c->walk(pace, std::move(dirs), std::pair{x, y});
                    },
                    logs_unless_superseded("walk from {}: {}", tile(x, y))));
}

// The lambda takes its own share of the client, so the client lives until the task is done even if
// the session lets go of it first. The other requests capture it in the same way.
void Session::turn(std::uint8_t dir) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, dir] { return c->stand_at(cmd::TurnTo{Dir{dir}}); },
                                     logs("turn to {}: {}", dir)));
}

// Sends up to two requests in a fixed order: first the standing place, then the pose. With neither
// given there is nothing to send; with one given, only that one goes out.
void Session::settle(std::optional<std::pair<std::uint8_t, std::uint8_t>> at,
                     std::optional<vorn_client::proto::msg::Pose> pose, std::uint8_t dir) const {
    if (!client_ || (!at && !pose))
        return;
    auto c = client_;
    // Builds the pose request as a step, or an empty step without a pose. It is a lambda of its
    // own because it serves both as the whole task and as the second half of one.
    auto posing = [c, pose, dir]() -> Step {
        if (!pose)
            return nullptr;
        return task::one([c, pose, dir] { return c->stand_at(cmd::PoseAs{*pose, Dir{dir}}); },
                         logs("pose {}: {}", form(*pose)));
    };
    // The test at the top makes sure that a pose is given here, so posing returns a real step.
    if (!at) {
        task::spawn(*runtime_, posing());
        return;
    }
    const auto [x, y] = *at;
    // The outcome callback returns the next step: the pose is sent only after the stand has
    // succeeded. A failed stand is logged and ends the task, and the pose is dropped with it.
    task::spawn(*runtime_,
                task::one([c, x, y, dir] { return c->stand_at(cmd::StandAt{x, y, Dir{dir}}); },
                          [x, y, posing](const std::expected<void, lib::TurnError>& r) -> Step {
                              if (!r) {
                                  failed(r.error(), "stand at ({},{}): {}", x, y);
                                  return nullptr;
                              }
                              return posing();
                          }));
}

// A plain blow without a skill. Attacks replaced by a newer request pass silently, since that is
// ordinary when the player keeps clicking; cast, cast_toward and cast_area do the same.
void Session::attack(std::uint16_t target) const {
    if (!client_)
        return;
    task::spawn(*runtime_,
                task::one([c = client_, target] { return c->attack(lib::Aim{lib::Aim::Swing{target}}); },
                          logs_unless_superseded("attack {}: {}", target)));
}

void Session::cast(std::uint8_t skill, std::uint16_t target) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one(
                               [c = client_, skill, target] {
                                   // Skill takes the target first and the skill second, the
                                   // reverse of this method's parameters.
                                   return c->attack(lib::Aim{lib::Aim::Skill{target, skill}});
                               },
                               logs_unless_superseded("cast {:#x} at {}: {}", skill, target)));
}

// Aims at a tile instead of a target. The log shows the skill in hex and the tile in brackets:
// skill 41 at 130, 125 reads "cast 0x29 at (130, 125)".
void Session::cast_toward(std::uint8_t skill, std::uint8_t x, std::uint8_t y) const {
    if (!client_)
        return;
    task::spawn(*runtime_,
                task::one(
                    [c = client_, skill, x, y] {
                        return c->attack(lib::Aim{lib::Aim::Toward{skill, x, y}});
                    },
                    logs_unless_superseded("cast {:#x} at {}: {}", skill, tile(x, y))));
}

void Session::cast_area(std::uint8_t skill) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one(
                               [c = client_, skill] {
                                   // An area skill is sent without a target, so the first field
                                   // stays empty.
                                   return c->attack(lib::Aim{lib::Aim::Area{std::nullopt, skill}});
                               },
                               logs_unless_superseded("cast {:#x} around us: {}", skill)));
}

// Client::buff takes the target before the skill, unlike this method. Errors go through logs, so a
// Superseded outcome would not be hidden here.
void Session::buff(std::uint8_t skill, std::uint16_t target) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, skill, target] { return c->buff(target, skill); },
                                     logs("buff {:#x} on {}: {}", skill, target)));
}

void Session::summon(std::uint8_t skill) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, skill] { return c->summon(skill); },
                                     logs("summon {:#x}: {}", skill)));
}

// Has no arguments to log, so the template's one placeholder belongs to the error.
void Session::charge_nova() const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_] { return c->charge_nova(); },
                                     logs_unless_superseded("charge 曜轮迸发: {}")));
}

// The coordinates go to the library as given; whether the tile can be reached is not tested here,
// and a refusal shows up only in the log.
void Session::teleport(std::uint8_t x, std::uint8_t y) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, x, y] { return c->teleport(x, y); },
                                     logs("teleport to {}: {}", tile(x, y))));
}

void Session::enter_gate(std::uint8_t gate) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, gate] { return c->enter_gate(gate); },
                                     logs("gate {}: {}", gate)));
}

// The stance travels as its underlying number, so the values of RavenStance must stay those the
// library expects. The target is optional and is logged in its debug form, present or not.
void Session::raven_stance(RavenStance stance, std::optional<std::uint16_t> target) const {
    if (!client_)
        return;
    task::spawn(*runtime_,
                task::one(
                    [c = client_, stance, target] {
                        return c->raven_stance(static_cast<std::uint8_t>(stance), target);
                    },
                    logs("raven stance {} at {}: {}", std::string(debug_name(stance)),
                         form(target))));
}

// No answer is pushed: this method only logs a failure, so its caller learns nothing of the
// outcome from the answer lists.
void Session::add_point(vorn_client::proto::msg::Stat stat) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, stat] { return c->add_point(stat); },
                                     logs("add point {}: {}", form(stat))));
}

void Session::use_item(std::uint8_t slot) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, slot] { return c->use_item(slot); },
                                     logs("use item {}: {}", slot)));
}

// The item is named by a 16-bit number, unlike use_item, which takes an 8-bit slot. The two are
// not interchangeable.
void Session::pick_up(std::uint16_t item) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, item] { return c->pick_up(item); },
                                     logs("pick up {}: {}", item)));
}

// ------------------------------------------------------------------ item moves

namespace {
// The common task of the item moves. Ask makes the library call, and the outcome goes to
// move_settled, which pushes the answer. The list is shared and the context held by value, because
// both are needed after the calling method has returned.
template <class Ask>
Step move_task(Ask ask, std::shared_ptr<Answers<Answer>> list, std::string context) {
    return task::one(std::move(ask),
                     [list = std::move(list), context = std::move(context)](
                         const std::expected<void, lib::MoveError>& r) {
                         move_settled(*list, r, context);
                     });
}
}  // namespace

// Defines one Session method per use. The call argument is pasted after the client pointer and may
// use from and to; the text needs one placeholder for each of them. The text is formatted before
// the request starts, so move_item(12, 20) logs under "move item 12 to 20".
#define VORN_MOVE(method, call, text)                                                          \
    void Session::method(std::uint8_t from, std::uint8_t to) const {                           \
        if (!client_)                                                                          \
            return;                                                                            \
        task::spawn(*runtime_, move_task([c = client_, from, to] { return c->call; }, answers_, \
                                         fmt::format(text, from, to)));                        \
    }

// In the table below, the flag of warehouse_move separates taking out (true) from moving within
// the warehouse (false), and that of trade_move separates putting in (true) from taking back
// (false). The chaos and pet boxes name the direction with BoxMove instead. A move added here gets
// the same null test and the same answers as the rest.
VORN_MOVE(move_item, move_item(from, to), "move item {} to {}")
VORN_MOVE(store, store(from, to), "store {} at {}")
VORN_MOVE(take, warehouse_move(from, to, true), "take {} to {}")
VORN_MOVE(shift, warehouse_move(from, to, false), "shift {} to {}")
VORN_MOVE(chaos_put, chaos_move(from, to, lib::BoxMove::Put), "chaos put {} at {}")
VORN_MOVE(chaos_take, chaos_move(from, to, lib::BoxMove::Take), "chaos take {} to {}")
VORN_MOVE(chaos_shift, chaos_move(from, to, lib::BoxMove::Shift), "chaos shift {} to {}")
VORN_MOVE(pet_put, pet_move(from, to, lib::BoxMove::Put), "pet put {} at {}")
VORN_MOVE(pet_take, pet_move(from, to, lib::BoxMove::Take), "pet take {} to {}")
VORN_MOVE(pet_shift, pet_move(from, to, lib::BoxMove::Shift), "pet shift {} to {}")
VORN_MOVE(trade_put, trade_move(from, to, true), "trade put {} at {}")
VORN_MOVE(trade_take, trade_move(from, to, false), "trade take {} to {}")

#undef VORN_MOVE

void Session::apply_jewel(std::uint8_t jewel, std::uint8_t target) const {
    if (!client_)
        return;
    // Unlike the moves, this pushes an answer only on success. A failure is logged and leaves the
    // answer list untouched, so JewelApplied always stands for a jewel that worked.
    task::spawn(*runtime_,
                task::one([c = client_, jewel, target] { return c->apply_jewel(jewel, target); },
                          [list = answers_, jewel, target](const auto& r) {
                              if (r)
                                  list->push(Answer::JewelApplied);
                              else
                                  failed(r.error(), "jewel {} on {}: {}", jewel, target);
                          }));
}

// ------------------------------------------------------------------ NPC windows

namespace {
// Opening a window: the answer made from the reply's value, or `Refused` with the NPC.
template <class Ask, class Make>
Step open_task(Ask ask, Make make, std::shared_ptr<Answers<NpcAnswer>> list, std::uint16_t npc,
               std::string message) {
    // The outcome is taken by value so that make can move large contents, such as a shop's goods,
    // out of it. Make gets the whole expected, not its value, and is called only when there is
    // one.
    return task::one(std::move(ask), [make = std::move(make), list = std::move(list), npc,
                                      message = std::move(message)](auto r) {
        if (r) {
            list->push(make(std::move(r)));
            return;
        }
        failed(r.error(), "{}: {}", message);
        list->push(npc::Refused{npc});
    });
}
}  // namespace

// The shop's contents are moved into the answer together with the NPC's number, so that the
// interface can tell whose shop it is.
void Session::talk(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->talk(id); },
                                     [id](auto r) { return npc::Shop{std::move(*r), id}; },
                                     npc_answers_, id, fmt::format("talk to {}", id)));
}

// Works like talk but keeps the reply itself next to the NPC's number instead of a list of goods.
void Session::speak(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->speak(id); },
                                     [id](auto r) { return npc::Spoke{id, *r}; }, npc_answers_,
                                     id, fmt::format("speak to {}", id)));
}

// The reply's content is ignored: success alone is enough to announce the window. open_chaos and
// open_trainer do the same.
void Session::open_warehouse(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->open_warehouse(id); },
                                     [id](auto) { return npc::Warehouse{id}; }, npc_answers_, id,
                                     fmt::format("open the warehouse of {}", id)));
}

void Session::open_chaos(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->open_chaos(id); },
                                     [id](auto) { return npc::Chaos{id}; }, npc_answers_, id,
                                     fmt::format("open the fusion kiln of {}", id)));
}

// Here the reply does matter: its value is copied into the answer beside the NPC's number.
void Session::open_harmony(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->open_harmony(id); },
                                     [id](auto r) { return npc::Harmony{id, *r}; }, npc_answers_,
                                     id, fmt::format("open the 强化 window of {}", id)));
}

void Session::open_trainer(std::uint16_t id) const {
    if (!client_)
        return;
    task::spawn(*runtime_, open_task([c = client_, id] { return c->open_trainer(id); },
                                     [id](auto) { return npc::Trainer{id}; }, npc_answers_, id,
                                     fmt::format("open the pet trainer {}", id)));
}

namespace {
// Buying and selling: one answer for success, another after the warning.
template <class Ask>
Step shop_task(Ask ask, std::shared_ptr<Answers<NpcAnswer>> list, NpcAnswer ok, NpcAnswer not_ok,
               std::string message) {
    // Both answers are prepared beforehand and exactly one of them is pushed, so the interface is
    // told of a failed purchase as well. The reply's own value is not passed on.
    return task::one(std::move(ask), [list = std::move(list), ok = std::move(ok),
                                      not_ok = std::move(not_ok),
                                      message = std::move(message)](const auto& r) {
        if (!r)
            failed(r.error(), "{}: {}", message);
        list->push(r ? ok : not_ok);
    });
}
}  // namespace

// The answer does not name the slot; the slot appears only in the log text.
void Session::buy(std::uint8_t slot) const {
    if (client_)
        task::spawn(*runtime_, shop_task([c = client_, slot] { return c->buy(slot); }, npc_answers_,
                                         npc::Bought{}, npc::NotBought{},
                                         fmt::format("buy {}", slot)));
}

void Session::sell(std::uint8_t slot) const {
    if (client_)
        task::spawn(*runtime_, shop_task([c = client_, slot] { return c->sell(slot); }, npc_answers_,
                                         npc::Sold{}, npc::NotSold{}, fmt::format("sell {}", slot)));
}

void Session::repair(std::optional<std::uint8_t> slot, bool from_inventory) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one(
                               [c = client_, slot, from_inventory] {
                                   // An empty slot means repair everything: the first argument
                                   // becomes true and the slot is sent as 0. With slot 5 the call
                                   // gets false and 5, so a real slot 0 is still told apart from
                                   // "all".
                                   return c->repair(!slot, slot.value_or(0), from_inventory);
                               },
                               [list = npc_answers_, slot, from_inventory](const auto& r) {
                                   // Success passes the reply's value on in Repaired; a failure is
                                   // logged and pushes nothing.
                                   if (r)
                                       list->push(npc::Repaired{*r});
                                   else
                                       failed(r.error(), "repair {} (from the inventory: {}): {}",
                                              form(slot), from_inventory);
                               }));
}

void Session::revive(std::uint8_t kind) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, kind] { return c->revive(kind); },
                                     [list = npc_answers_, kind](const auto& r) {
                                         if (!r)
                                             failed(r.error(), "revive {}: {}", kind);
                                         // Pushed after a failure too, where mixed_code gives 2,
                                         // so the interface always gets an end to its wait.
                                         list->push(npc::Revived{mixed_code(r)});
                                     }));
}

void Session::chaos_mix(std::uint8_t kind) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, kind] { return c->chaos_mix(kind); },
                                     [list = npc_answers_, kind](const auto& r) {
                                         if (!r)
                                             failed(r.error(), "mix {}: {}", kind);
                                         // Follows the same pattern as revive with an answer type
                                         // of its own, so the two results cannot be confused in
                                         // the shared list.
                                         list->push(npc::Mixed{mixed_code(r)});
                                     }));
}

void Session::restore_pet(bool horse) const {
    if (!client_)
        return;
    auto c = client_;
    task::spawn(*runtime_,
                task::one([c, horse] { return c->restore_pet(horse); },
                          [c, horse](const std::expected<void, lib::ShopError>& r) -> Step {
                              if (!r)
                                  failed(r.error(), "restore the pet (horse: {}): {}", horse);
                              // The trainer's window is closed whether or not the pet was
                              // restored, and only after that outcome is in. Returning the closing
                              // as the next step keeps the two requests in order within one task.
                              return task::one([c] { return c->close_trainer(); },
                                               logs("close the pet trainer: {}"));
                          }));
}

// Picks the closing request that belongs to the window. The switch has no default, so a window
// added to NpcWindow needs a case here or nothing would be sent for it.
void Session::close_npc(lib::NpcWindow window) const {
    if (!client_)
        return;
    auto c = client_;
    // Copied into a string because the log callbacks hold it until the outcome arrives.
    const std::string name(debug_name(window));
    switch (window) {
        case lib::NpcWindow::Shop:
            task::spawn(*runtime_, task::one([c] { return c->close_npc(); }, logs("close {}: {}", name)));
            return;
        case lib::NpcWindow::Warehouse:
            task::spawn(*runtime_,
                        task::one([c] { return c->close_warehouse(); }, logs("close {}: {}", name)));
            return;
        case lib::NpcWindow::Chaos:
            task::spawn(*runtime_,
                        task::one([c] { return c->close_chaos(); }, logs("close {}: {}", name)));
            return;
        case lib::NpcWindow::Trainer:
            task::spawn(*runtime_,
                        task::one([c] { return c->close_trainer(); }, logs("close {}: {}", name)));
            return;
        // This window needs no message to the server, so no task is started.
        case lib::NpcWindow::Quiet:
            return;
        // A trade is not just closed but cancelled.
        case lib::NpcWindow::Trade:
            task::spawn(*runtime_,
                        task::one([c] { return c->cancel_trade(); }, logs("cancel the trade: {}")));
            return;
        // There is no closing request of its own for this window: the argument 0 leaves the guild
        // master, while begin_guild sends 1.
        case lib::NpcWindow::GuildMaster:
            task::spawn(*runtime_, task::one([c] { return c->guild_master(0); },
                                             logs("close the guild master's window: {}")));
            return;
    }
}

void Session::chaos_time(std::uint8_t level) const {
    if (!client_)
        return;
    // The answer carries both fields of the reply. On an error nothing is pushed, so the interface
    // must not count on an answer to each question.
    task::spawn(*runtime_, task::one([c = client_, level] { return c->chaos_time(level); },
                                     [list = npc_answers_, level](const auto& r) {
                                         if (r)
                                             list->push(npc::ChaosTime{r->time, r->value});
                                         else
                                             failed(r.error(), "ask 裂岩堡's time for level {}: {}",
                                                    level);
                                     }));
}

void Session::enter_chaos(std::uint8_t slot) const {
    if (!client_)
        return;
    // The outcome goes through entry_answer: success and a refusal by the server both reach the
    // interface, other errors only the log. enter_castle and enter_square work alike, each with
    // its own answer type.
    task::spawn(*runtime_, task::one([c = client_, slot] { return c->enter_chaos(slot); },
                                     [list = npc_answers_, slot](const auto& r) {
                                         entry_answer<npc::ChaosEntry>(
                                             *list, r, fmt::format("enter 裂岩堡 with slot {}", slot));
                                     }));
}

// The level chooses the event and the slot names an inventory place; both are bytes, so swapped
// arguments would compile without complaint.
void Session::enter_castle(std::uint8_t level, std::uint8_t slot) const {
    if (!client_)
        return;
    task::spawn(*runtime_,
                task::one([c = client_, level, slot] { return c->enter_castle(level, slot); },
                          [list = npc_answers_, level, slot](const auto& r) {
                              entry_answer<npc::CastleEntry>(
                                  *list, r, fmt::format("enter castle {} with slot {}", level, slot));
                          }));
}

// The log text is built inside the callback, for success as well, so level and slot are captured
// there a second time.
void Session::enter_square(std::uint8_t level, std::uint8_t slot) const {
    if (!client_)
        return;
    task::spawn(*runtime_,
                task::one([c = client_, level, slot] { return c->enter_square(level, slot); },
                          [list = npc_answers_, level, slot](const auto& r) {
                              entry_answer<npc::SquareEntry>(
                                  *list, r, fmt::format("enter square {} with slot {}", level, slot));
                          }));
}

// ------------------------------------------------------------------ chat, party, guild, trade

namespace {
// A chat line: checked as `encode_say` checks it, then said; refusals logged by their text.
Step chat_task(std::shared_ptr<lib::Client> c, std::string line, bool command,
               std::string_view tmpl) {
    // The line is encoded when the task first runs, not in the calling method. A line that cannot
    // be encoded is logged as a warning and never sent, and the empty step ends the task.
    return decide([c = std::move(c), line = std::move(line), command, tmpl]() -> Step {
        auto bytes = lib::encode_say(line, command);
        if (!bytes) {
            warn(tmpl, lib::describe(bytes.error()));
            return nullptr;
        }
        // The bytes are moved into the command, so this closure can be called only once.
        return task::one([c, b = std::move(*bytes)]() mutable { return c->command(std::move(b)); },
                         [tmpl](const auto& r) {
                             if (!r)
                                 failure(stopped(r.error()), tmpl, lib::describe(r.error()));
                         });
    });
}
}  // namespace

// Differs from command in the flag given to encode_say, false for chat and true for commands, and
// in the log's wording.
void Session::say(std::string line) const {
    if (client_)
        task::spawn(*runtime_, chat_task(client_, std::move(line), false, "say: {}"));
}

void Session::command(std::string line) const {
    if (client_)
        task::spawn(*runtime_, chat_task(client_, std::move(line), true, "command: {}"));
}

void Session::whisper(std::string name, std::string line) const {
    if (!client_)
        return;
    task::spawn(*runtime_, decide([c = client_, name = std::move(name),
                                   line = std::move(line)]() -> Step {
                    // The name is checked before the line, so when both are bad only the name is
                    // reported. Nothing is sent unless both pass.
                    auto to = lib::check_name_to(name);
                    if (!to) {
                        warn("whisper to {}: {}", name, lib::describe(to.error()));
                        return nullptr;
                    }
                    // False: the text of a whisper is encoded as chat, never as a command.
                    auto bytes = lib::encode_say(line, false);
                    if (!bytes) {
                        warn("whisper to {}: {}", name, lib::describe(bytes.error()));
                        return nullptr;
                    }
                    return task::one(
                        [c, to = std::move(*to), b = std::move(*bytes)]() mutable {
                            // Both prepared values are moved into the request. The log callback
                            // keeps the name as it was typed, since the checked form is gone by
                            // then.
                            return c->whisper(std::move(to), std::move(b));
                        },
                        [name](const auto& r) {
                            if (!r)
                                failure(stopped(r.error()), "whisper to {}: {}", name,
                                        lib::describe(r.error()));
                        });
                }));
}

void Session::ask_party(std::uint16_t player) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, player] { return c->ask_party(player); },
                                         logs("ask {} into the party: {}", player)));
}

// Yes and no go out as the same request with a flag; a refusal is sent too, not just left
// unanswered.
void Session::answer_party(bool accept) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, accept] { return c->answer_party(accept); },
                                         logs("answer the party ({}): {}", accept)));
}

// Reports only a failed request. The list itself is not handled by this callback.
void Session::party_list() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->party_list(); },
                                         logs("ask for the party: {}")));
}

void Session::leave_party() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->leave_party(); },
                                         logs("leave the party: {}")));
}

// The name is copied twice, once for the request and once for the log line, as the two lambdas
// live independently.
void Session::kick_from_party(std::string name) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, name] { return c->kick_from_party(name); },
                                         logs("put {} out of the party: {}", name)));
}

void Session::ask_guild(std::uint16_t player) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, player] { return c->ask_guild(player); },
                                         logs("ask {} to join the guild: {}", player)));
}

void Session::answer_guild(bool accept) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, accept] { return c->answer_guild(accept); },
                                         logs("answer the guild request ({}): {}", accept)));
}

void Session::guild_list() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->guild_list(); },
                                         logs("ask for the guild's list: {}")));
}

// The argument 1 begins a guild and 0 leaves the guild master. close_npc and MakeGuild send the 0
// as well.
void Session::begin_guild() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->guild_master(1); },
                                         logs("begin a guild: {}")));
}

void Session::leave_guild_master() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->guild_master(0); },
                                         logs("leave the guild master: {}")));
}

namespace {
// Making a guild: the making request and, beside it, two closings of the guild master's
// window one after the other; the making request's outcome is logged once all are done.
class MakeGuild {
public:
    MakeGuild(std::shared_ptr<lib::Client> c, std::string name, std::array<std::uint8_t, 64> mark)
        : c_(std::move(c)), name_(std::move(name)), mark_(mark) {}

    std::unique_ptr<Wait> operator()() {
        // One stage runs per call, and the task calls again once the returned wait is over. With a
        // good name: call 1 sends the making and the first closing, call 2 sends the second
        // closing, call 3 waits for the making, call 4 logs its outcome. With a bad name call 3
        // already logs and ends.
        switch (stage_++) {
            case 0:
                // The name is checked before anything is sent; the closings go out regardless.
                if (auto ok = vorn_client::guild::check_name(name_); !ok)
                    refused_ = lib::GuildError(lib::GuildError::BadName{ok.error()});
                else
                    making_.emplace(c_->create_guild(name_, vorn_client::guild::pack_mark(mark_)));
                return close();
            case 1:
                // The first closing's result must be read before close replaces closing_ with the
                // second one.
                closed();
                return close();
            case 2:
                closed();
                // Only a making request that was really sent can be waited for; with a refused
                // name the code goes straight on to the logging.
                if (making_)
                    return std::make_unique<task::WaitOn<Outcome>>(*making_);
                [[fallthrough]];
            default:
                break;
        }
        // Stage 0 fills exactly one of refused_ and making_, so making_ holds a request whenever
        // refused_ is empty. A request that ended without a result counts as Stopped and is
        // therefore logged only as debug.
        std::expected<void, lib::GuildError> made =
            refused_ ? std::expected<void, lib::GuildError>(std::unexpected(*refused_))
                     : making_->result().value_or(std::unexpected(lib::GuildError::Stopped{}));
        if (made)
            task::log().info("the guild {} was made", name_);
        else
            failed(made.error(), "make the guild {}: {}", name_);
        return nullptr;
    }

private:
    using Outcome = std::expected<void, lib::GuildError>;
    // Sends one closing and keeps it in closing_, so that closed can read the result at the next
    // stage. The previous closing is destroyed here.
    std::unique_ptr<Wait> close() {
        closing_.emplace(c_->guild_master(0));
        return std::make_unique<task::WaitOn<Outcome>>(*closing_);
    }
    // A failed closing is logged but does not stop the sequence. A missing result is passed over
    // without a line.
    void closed() {
        if (auto r = closing_->result(); r && !*r)
            warn("close the guild master's window: {}", form(r->error()));
    }

    std::shared_ptr<lib::Client> c_;
    std::string name_;
    std::array<std::uint8_t, 64> mark_;
    // Number of the next stage; it goes up at each call.
    int stage_ = 0;
    // Set when the name fails the check; its presence also means that no making request exists.
    std::optional<lib::GuildError> refused_;
    // The making request runs alongside both closings and is held here until the last stage reads
    // it.
    std::optional<lib::Pending<Outcome>> making_;
    std::optional<lib::Pending<Outcome>> closing_;
};
}  // namespace

// The mark arrives as 64 bytes and is packed only when the request is built, after the name has
// passed.
void Session::make_guild(std::string name, std::array<std::uint8_t, 64> mark) const {
    if (client_)
        task::spawn(*runtime_, MakeGuild(client_, std::move(name), mark));
}

void Session::ask_trade(std::uint16_t player) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, player] { return c->ask_trade(player); },
                                         logs("ask {} to trade: {}", player)));
}

void Session::answer_trade(bool accept) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, accept] { return c->answer_trade(accept); },
                                         logs("answer the trade ({}): {}", accept)));
}

// The amount is not compared with the hero's gold here; a refusal is visible only in the log.
void Session::offer_gold(std::uint32_t amount) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, amount] { return c->offer_gold(amount); },
                                         logs("offer {} gold: {}", amount)));
}

void Session::confirm_trade(bool confirm) const {
    if (client_)
        task::spawn(*runtime_, task::one(
                                   [c = client_, confirm] {
                                       // The library wants a number here, so true becomes 1 and
                                       // false becomes 0; false takes a confirmation back.
                                       return c->confirm_trade(confirm ? 1 : 0);
                                   },
                                   logs("confirm the trade ({}): {}", confirm)));
}

// ------------------------------------------------------------------ characters and leaving

void Session::enter_character(std::string name) const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_, name] { return c->enter_character(name); },
                                         [ends = enter_ends_, name](const auto& r) {
                                             if (!r)
                                                 failed(r.error(), "enter {}: {}", name);
                                             // Pushed in both cases: true when the character
                                             // entered, false after the error has been logged.
                                             // Whoever waits on enter_ends_ thus gets one value
                                             // per attempt that reaches its outcome.
                                             ends->push(r.has_value());
                                         }));
}

namespace {
// Translates the outcome for the character list. The second field of Created says whether the
// failure was a full list, so success gives {true, false}, a full list {false, true} and a bad
// name {false, false}. The two class errors have answers of their own because they carry the
// class, and for a locked one also the level.
ListAnswer created(const std::expected<vorn_client::proto::msg::CharEntry, lib::CreateError>& r) {
    if (r)
        return list::Created{true, false};
    if (const auto* locked = r.error().get_if<lib::CreateError::ClassLocked>())
        return list::ClassLocked{locked->class_, locked->level};
    if (const auto* closed = r.error().get_if<lib::CreateError::ClassClosed>())
        return list::ClassClosed{closed->class_};
    return list::Created{false, r.error().is<lib::CreateError::Full>()};
}
}  // namespace

void Session::create_character(std::string name, std::uint8_t class_) const {
    if (!client_)
        return;
    task::spawn(*runtime_, decide([c = client_, list = list_answers_, name = std::move(name),
                                   class_]() -> Step {
                    // Logs and pushes in one place for both endings, the local name check and the
                    // server's reply. It holds the list and the name by value, since it may run
                    // after this step has returned.
                    auto answer = [list, name](const auto& r) {
                        if (!r)
                            failed(r.error(), "create {}: {}", name);
                        list->push(created(r));
                    };
                    // A name the server would refuse is never sent.
                    if (auto ok = lib::config::validate_char_name(name); !ok) {
                        // The failed check is dressed as the request's own error type, so the
                        // interface sees an ordinary failed creation and needs no extra case.
                        answer(std::expected<vorn_client::proto::msg::CharEntry, lib::CreateError>(
                            std::unexpected(lib::CreateError::BadName{ok.error()})));
                        return nullptr;
                    }
                    return task::one([c, name, class_] { return c->create_character(name, class_); },
                                     answer);
                }));
}

void Session::delete_character(std::string name) const {
    if (!client_)
        return;
    task::spawn(*runtime_, task::one([c = client_, name] { return c->delete_character(name); },
                                     [list = list_answers_, name](const auto& r) {
                                         if (!r)
                                             failed(r.error(), "delete {}: {}", name);
                                         // Pushed after success and failure alike; the flag alone
                                         // tells them apart, and the reason for a failure stays in
                                         // the log.
                                         list->push(list::Deleted{r.has_value()});
                                     }));
}

// Pushes no answer, so a caller cannot learn from the answer lists whether the server let the hero
// go.
void Session::leave_world() const {
    if (client_)
        task::spawn(*runtime_, task::one([c = client_] { return c->leave_world(); },
                                         logs("leave the world: {}")));
}

}  // namespace vorn_3d::session
