/*
 * Checks requests against the World and turns them into plans: the actions to carry out and, where
 * an answer is expected, the value to wait on. A failed check returns an error with no packet, and
 * the order of the checks decides which error the caller sees. The pet trainer functions share
 * world.pet_box, which open_trainer clears and close_trainer takes away. pet_level_step instead
 * compares the raven and steed records with the items now held and asks for the levels of new
 * entries.
 */
#include <vorn_client/client/events_entry.hpp>

#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/trainer.hpp>

#include <algorithm>
#include <map>

namespace vorn_client::client::events_entry {

namespace msg = proto::msg;
using plan::c1;
using plan::c3;
using plan::Publish;
using plan::waiting;

namespace {

// Uses the session's logger name, so these lines are filtered together with the session's own.
spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// The first bag slot of the inventory: a ticket's slot is counted from it, as the entry
// message sends it (the caller's slot plus 12).
constexpr unsigned bag_start = 12;

// The ticket in the slot, checked after the state a refusal names first.
template <class E>
std::expected<items::Item, E> entry_ticket(const World& world, std::uint8_t slot,
                                           const Ticket& ticket, bool pending, E missing) {
    std::optional<items::Item> item;
    // The sum is checked before the cast, which would otherwise wrap to a wrong slot: 243 gives
    // 255 and is looked up, 244 gives 256 and leaves the item unset, which ends as the missing
    // error.
    if (slot + bag_start <= 0xFF)
        item = world.inventory->get(static_cast<std::uint8_t>(slot + bag_start));
    // Dead is reported before Busy, and both before a missing ticket, although the lookup has
    // already run.
    if (!world.alive)
        return std::unexpected(E(typename E::Dead{}));
    if (pending)
        return std::unexpected(E(typename E::Busy{}));
    if (!item || !ticket.matches(*item))
        return std::unexpected(std::move(missing));
    return *item;
}

}  // namespace

// ------------------------------------------------------------------ event entries

std::expected<Plan<std::uint8_t>, CastleError> enter_castle(const World& world, std::uint8_t castle,
                                                            std::uint8_t ticket_slot,
                                                            bool pending) {
    auto ticket = entry_ticket(world, ticket_slot, vesper_cloak, pending,
                               CastleError(CastleError::NoCloak{}));
    if (!ticket)
        return std::unexpected(ticket.error());
    log().info("entering Vesper Spire {} with the cloak in slot {}", castle, ticket_slot);
    return waiting(castle, c1(msg::enter_castle(castle, ticket_slot)));
}

std::expected<Plan<std::uint8_t>, SquareError> enter_square(World& world, std::uint8_t square,
                                                            std::uint8_t ticket_slot,
                                                            bool pending) {
    auto ticket = entry_ticket(world, ticket_slot, gloam_ticket, pending,
                               SquareError(SquareError::NoTicket{}));
    if (!ticket)
        return std::unexpected(ticket.error());
    log().info("entering Gloam Court {} with the ticket in slot {}", square, ticket_slot);
    // Recorded only once the ticket has passed, so a refused call leaves the previous entry as it
    // was.
    world.square_entry = {square, ticket_slot};
    return waiting(square, c1(msg::enter_square(square, ticket_slot)));
}

std::expected<Plan<>, ChaosError> enter_chaos(const World& world, std::uint8_t ticket_slot,
                                              bool pending) {
    auto armour =
        entry_ticket(world, ticket_slot, riven_armour, pending, ChaosError(ChaosError::NoArmor{}));
    if (!armour)
        return std::unexpected(armour.error());
    log().info("entering 裂岩堡 with the 夜巡战袍 +{} in slot {}", armour->level, ticket_slot);
    // The level in the message comes from the item found in the slot, not from the caller.
    return waiting(std::monostate{}, c1(msg::enter_chaos(armour->level, ticket_slot)));
}

// ------------------------------------------------------------------ event times

std::expected<Plan<std::uint8_t>, TimeError> event_time(std::uint8_t level, std::uint8_t event,
                                                        bool pending) {
    if (pending)
        return std::unexpected(TimeError::Busy);
    // The second byte is the event number plus one: event 2 at level 1 gives 0x91, 0x03, 0x01. The
    // plan waits on the event number as the caller gave it.
    return waiting(event, c1({0x91, static_cast<std::uint8_t>(event + 1), level}));
}

std::expected<Plan<>, TimeError> chaos_time(std::uint8_t level, bool pending) {
    if (pending)
        return std::unexpected(TimeError::Busy);
    return waiting(std::monostate{}, c1({0x91, 0x04, level}));
}

// ------------------------------------------------------------------ pet trainer and pets

Plan<std::uint16_t> open_trainer(World& world, std::uint16_t npc) {
    // Drops the box of an earlier visit, so pet_move, revive and restore_pet answer NotOpen until
    // a new box is set.
    world.pet_box.reset();
    // The npc id goes out high byte first: 0x1234 becomes 0x12, 0x34.
    return waiting(npc, c3({0x00, 0x30, static_cast<std::uint8_t>(npc >> 8),
                            static_cast<std::uint8_t>(npc & 0xFF)}));
}

// Accepts a null world; the close packet is sent even then, but there is no box to clear or
// publish.
Plan<> close_trainer(World* world) {
    Plan<> out{std::nullopt, {}};
    if (world) {
        // Takes the box out and clears it in one step, so the count for the warning comes from the
        // old box while the world already shows none.
        auto box = std::exchange(world->pet_box, std::nullopt);
        if (box && !box->empty()) {
            log().warn(
                "closing the pet menu with {} item(s) in its box; the server puts them in "
                "the bag",
                box->size());
        }
        if (box)
            out.actions.push_back(plan::Publish{});  // the snapshot showed the box
    }
    out.actions.push_back(c1({0x31}));
    return out;
}

std::expected<Plan<>, ShopError> restore_pet(const World& world, bool steed) {
    if (!world.pet_box)
        return std::unexpected(ShopError::NotOpen);
    log().debug(steed ? "restoring the ashen steed" : "restoring the raven");
    // The empty first member means that the plan waits for no answer, which is why this function
    // takes no pending flag.
    return Plan<>{std::nullopt, {c3(msg::repair(steed ? 8 : 1, 0))}};
}

std::expected<Plan<std::uint8_t>, ShopError> revive(const World& world, std::uint8_t code,
                                                    bool pending) {
    if (!world.alive)
        return std::unexpected(ShopError::Dead);
    if (!world.pet_box)
        return std::unexpected(ShopError::NotOpen);
    if (pending)
        return std::unexpected(ShopError::Busy);
    log().debug("reviving (code {:#04x})", code);
    // Uses the chaos mix message, with the code also serving as the value to wait on.
    return waiting(code, c1(msg::chaos_mix(code)));
}

// The item is looked up first, in the inventory for a Put and in the box otherwise, but its
// absence is reported only after Dead, Busy and NotOpen.
std::expected<Plan<MoveKey>, MoveError> pet_move(const World& world, std::uint8_t from,
                                                 std::uint8_t to, BoxMove how, bool pending) {
    const bool put = how == BoxMove::Put;
    std::optional<items::Item> item;
    if (put) {
        item = world.inventory->get(from);
    } else if (world.pet_box) {
        auto it = std::ranges::find(*world.pet_box, from, &msg::SlotItem::slot);
        if (it != world.pet_box->end())
            item = it->item;
    }
    if (!world.alive)
        return std::unexpected(MoveError::Dead);
    if (pending)
        return std::unexpected(MoveError::Busy);
    if (!world.pet_box)
        return std::unexpected(MoveError::NotOpen);
    if (!item)
        return std::unexpected(MoveError::Empty);
    // Only a Put is tested, since for Take and Shift the item is already in the box.
    if (put && !trainer::accepts(*item))
        return std::unexpected(MoveError::Refused);
    // Place 0 is the inventory. Put goes from 0 to trainer_place, Take goes back, and Shift has
    // trainer_place on both sides.
    const std::uint8_t from_place = put ? 0 : trainer_place;
    const std::uint8_t to_place = how == BoxMove::Take ? 0 : trainer_place;
    log().debug("moving {} from {} (place {}) to {} (place {})", *item, from, from_place, to,
                to_place);
    // The key holds the same places and slots as the message, so the two must be built from the
    // same values.
    return waiting(MoveKey{from_place, from, to_place, to},
                   c3(msg::move_from(from_place, from, *item, to_place, to)));
}

// ------------------------------------------------------------------ the raven

std::expected<Plan<>, RavenError> raven_stance(const World& world, std::uint8_t stance,
                                               std::optional<std::uint16_t> target) {
    // Any slot of the inventory counts. This test comes before the target test, so without a raven
    // the answer is NoRaven whatever the stance.
    if (std::ranges::none_of(*world.inventory, [](const auto& e) { return e.second.is_raven(); }))
        return std::unexpected(RavenError::NoRaven);
    if (stance == 3 && !target)
        return std::unexpected(RavenError::NoTarget);
    return Plan<>{std::nullopt, {c1(msg::raven_stance(stance, target))}};
}

// ------------------------------------------------------------------ pet levels

namespace {

using Key = items::LevelMap::Key;
using Current = std::map<Key, items::Item>;

// Collects the matching items, keyed by place (0 inventory, 1 warehouse) and slot. When no
// warehouse is set its pets are left out, so follow drops their entries, and they are asked for
// again once it is back.
Current current_pets(const World& world, bool (items::Item::*is_pet)() const) {
    Current out;
    for (const auto& [slot, item] : *world.inventory) {
        if ((item.*is_pet)())
            out.emplace(Key{0, slot}, item);
    }
    if (world.warehouse) {
        for (const auto& [slot, item] : *world.warehouse) {
            if ((item.*is_pet)())
                out.emplace(Key{1, slot}, item);
        }
    }
    return out;
}

// Durability is part of the comparison, so a pet whose durability changed counts as another one
// and has its level asked for again.
bool same_pet(const items::Item& a, const items::Item& b) {
    return a.group == b.group && a.index == b.index && a.durability == b.durability &&
           std::equal(a.wire.begin(), a.wire.begin() + 3, b.wire.begin());
}

// Whether entries were removed; the keys added go to `added`, in ascending order.
bool follow(items::LevelMap& record, const Current& current, std::vector<Key>& added) {
    // Erasing must come before adding: emplace does not overwrite, so a different pet in the same
    // slot would otherwise keep the old entry. If raven A in slot 20 gives way to raven B, A's
    // entry goes, {0, 20} is added anew and the result is true.
    const auto removed = std::erase_if(record.entries, [&](const auto& entry) {
        auto it = current.find(entry.first);
        return it == current.end() || !same_pet(it->second, entry.second.item);
    });
    for (const auto& [key, item] : current) {
        if (record.entries.emplace(key, items::LevelEntry{item, false, 0}).second)
            added.push_back(key);
    }
    return removed > 0;
}

}  // namespace

// Brings both records up to date and asks once for each added key, ravens first. A second call
// with nothing changed finds no new keys and returns no actions.
Actions pet_level_step(World& world) {
    std::vector<Key> ravens;
    std::vector<Key> steeds;
    bool changed = follow(world.ravens, current_pets(world, &items::Item::is_raven), ravens);
    // The |= operator evaluates its right side even when changed is already true; a
    // short-circuiting || would leave the steeds out of date.
    changed |= follow(world.pets, current_pets(world, &items::Item::is_steed), steeds);
    Actions out;
    // Only removals publish; newly added entries by themselves do not.
    if (changed)
        out.emplace_back(Publish{});
    for (const auto& [place, slot] : ravens)
        out.emplace_back(c1({0xA9, 0x00, place, slot}));
    for (const auto& [place, slot] : steeds)
        out.emplace_back(c1({0xA9, 0x01, place, slot}));
    return out;
}

}  // namespace vorn_client::client::events_entry
