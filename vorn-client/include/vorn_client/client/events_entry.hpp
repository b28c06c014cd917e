#pragma once
// The commands of the timed events (entries and times), of the pet trainer and the pets, and of
// the raven's stance; and the pet-level request step run after every frame in the world.
//
// Like the social commands (social.hpp), each function runs the command's checks in order and
// gives the first refusal, or changes the state and gives the `Plan` the session carries out.
// They are called in phase InWorld only (outside it they are refused `NotInWorld`), except
// `close_trainer`, which writes in any phase. Whether the command's own reply is pending is
// passed as `pending`.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>

#include <cstdint>
#include <expected>
#include <optional>

namespace vorn_client::client::events_entry {

using plan::Actions;
using plan::MoveKey;
using plan::Plan;
using session::World;

// The ticket each event takes, in the inventory slot the command names.
struct Ticket {
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    bool matches(const items::Item& item) const {
        return item.group == group && item.index == index;
    }
};
inline constexpr Ticket vesper_cloak{13, 18};
inline constexpr Ticket gloam_ticket{14, 19};
inline constexpr Ticket riven_armour{13, 29};

// The pet trainer's box is place 5 of an item move.
inline constexpr std::uint8_t trainer_place = 5;

// ------------------------------------------------------------------ event entries
// `Dead`, `Busy` (the entry is pending), then `NoCloak` / `NoTicket` / `NoArmor` when the slot
// holds no item or not the event's ticket. The castle and the square wait under their number;
// a square entry that goes out is recorded as the entry in progress, which its answer reads.
std::expected<Plan<std::uint8_t>, CastleError> enter_castle(const World& world, std::uint8_t castle,
                                                            std::uint8_t ticket_slot, bool pending);
std::expected<Plan<std::uint8_t>, SquareError> enter_square(World& world, std::uint8_t square,
                                                            std::uint8_t ticket_slot, bool pending);
std::expected<Plan<>, ChaosError> enter_chaos(const World& world, std::uint8_t ticket_slot,
                                              bool pending);

// ------------------------------------------------------------------ event times
// `Busy`; waits under the event number (the wire carries it plus one).
std::expected<Plan<std::uint8_t>, TimeError> event_time(std::uint8_t level, std::uint8_t event,
                                                        bool pending);
// `Busy`.
std::expected<Plan<>, TimeError> chaos_time(std::uint8_t level, bool pending);

// ------------------------------------------------------------------ pet trainer and pets
// Once the NPC check (`may_talk`) has passed: the trainer's box is emptied until the server
// opens it; waits under the NPC id.
Plan<std::uint16_t> open_trainer(World& world, std::uint16_t npc);
// Takes the trainer's box away when in the world (`world` is null elsewhere); written in any
// phase.
Plan<> close_trainer(World* world);
// `NotOpen` (the trainer's box is not open). The ashen steed or the raven.
std::expected<Plan<>, ShopError> restore_pet(const World& world, bool steed);
// `Dead`, `NotOpen`, `Busy`; waits under the mix code.
std::expected<Plan<std::uint8_t>, ShopError> revive(const World& world, std::uint8_t code,
                                                    bool pending);
// A move against the trainer's box: the source item is looked up first (the inventory slot
// when putting, else the box slot), then `Dead`, `Busy` (a move is pending), `NotOpen`,
// `Empty`, and when putting `Refused` for an item the trainer does not take.
std::expected<Plan<MoveKey>, MoveError> pet_move(const World& world, std::uint8_t from,
                                                 std::uint8_t to, BoxMove how, bool pending);

// ------------------------------------------------------------------ the raven
// `NoRaven` (no raven item in the inventory), `NoTarget` (stance 3 without a target).
std::expected<Plan<>, RavenError> raven_stance(const World& world, std::uint8_t stance,
                                               std::optional<std::uint16_t> target);

// ------------------------------------------------------------------ pet levels
// Brings the raven and ashen steed level records in step with the pet items of the inventory
// and of the open warehouse: entries whose item left or changed (group, index, durability or
// the first three wire bytes) are removed, new keys are added unknown. Publishes when entries
// were removed, then asks the level of each new key (ravens first), in ascending key order.
Actions pet_level_step(World& world);

}  // namespace vorn_client::client::events_entry
