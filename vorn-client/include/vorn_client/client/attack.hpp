#pragma once
// Attacking and casting by the own character: the checks before an attack, a support skill or
// a summon may start, the pacing of attack steps (one attack in progress, due when the previous
// step's motion has played out), what each step sends, and the charge of skill 40.
//
// Nothing here does I/O. The session loop calls these with the in-world state and the clock's
// current instant and carries out the actions of a step in order (`carry_out`), stopping at the
// first failed write; it arms its attack timer at `World::attack`'s due time while one is stored.

#include <vorn_client/client/aim.hpp>
#include <vorn_client/client/command.hpp>
#include <vorn_client/client/config.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/speed.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace vorn_client::client::session {

// The own character's speeds: its class byte, agility and inventory, with the speed drink
// counted while `drink_until` lies after `now`.
speed::Speeds speeds(const speed::ItemSpeeds& item_speeds, const World& world,
                     runtime::Instant now);

// The motion an aim plays: a swing's for a plain swing, the skill's for any other aim.
speed::Motion motion(const Aim& aim, const World& world);

}  // namespace vorn_client::client::session

namespace vorn_client::client::attack {

using proto::msg::Pos;
using session::Attacking;
using session::World;

inline constexpr std::uint8_t nova = 40;         // the charged skill
inline constexpr std::uint8_t nova_charge = 58;  // the skill number that charges it

// The checks of an aim: `Dead`, `Walking`, then by kind `NoSkill`, `NoMana`, and for a target
// `Npc`, `Gone`, `TooFar`. Success carries the target's or the cell's position, none for an
// area cast without a target.
std::expected<std::optional<Pos>, AttackError> attack_check(const World& world, const Aim& aim);

// Stores an attack whose aim passed `attack_check`: the attack in progress, if any, is answered
// `Superseded`; the new one is due at the later of `now` and `ready`. True when it is due now:
// the caller then runs `advance` at once, else the attack timer does.
bool start(World& world, Aim aim, ReplyTo<std::uint16_t, AttackError> reply, runtime::Instant now);

// The attack timer's step. Without an attack, nothing. An attack already sent is answered
// `NoReply` and removed; one whose aim no longer passes `attack_check` is answered with the
// refusal and removed. Otherwise the step is taken: facing, hits, `ready` from the motion's time
// (or `swing_ms` without an item speed table), the attack marked sent and due one second later,
// the recent casts noted, and what to carry out returned. A step that went out always writes,
// so the actions are empty exactly when no step went out (the status line counts the others
// among its swings).
plan::Actions advance(World& world, const config::ClientConfig& config, std::uint16_t own_id,
                      runtime::Instant now);

// Whether the attack in progress went out and waits for the damage dealt to `target`: a swing,
// a skill at a target, or an area cast at one, aimed at `target`.
bool awaits_damage(const World& world, std::uint16_t target);
// Whether the attack in progress went out and waits for the server's echo of a cast of `skill`:
// an area cast or a cast toward a cell of that skill.
bool awaits_echo(const World& world, std::uint8_t skill);
// Takes the attack in progress out and answers it; nothing without one.
void finish(World& world, std::expected<std::uint16_t, AttackError> answer);

// The charge of skill 40: `attack_check` of an area cast of skill 40 without a target; then the
// charging flag is set and the C3 payload to write is returned.
std::expected<proto::msg::Payload, AttackError> charge(World& world, std::uint16_t own_id);

// A support skill at `target` (`own_id` for oneself): `Dead`, `NoSkill` (not the class's, or
// unknown), `NoMana`, then for another target `Gone` (neither a player nor a summon in view) and
// `TooFar` (another map, or dx² + dy² ≥ 145).
std::expected<void, AttackError> buff_check(const World& world, std::uint16_t own_id,
                                            std::uint8_t skill, std::uint16_t target);

// A summon: `Dead`, `NoSkill` (only class 2, a known summon skill), then `NoMana` unless the
// kind is already out, or nothing is out while a summon percentage is shown.
std::expected<void, AttackError> summon_check(const World& world, std::uint8_t skill);

}  // namespace vorn_client::client::attack
