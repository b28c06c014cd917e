/*
 * Decides whether an item move, use, jewel or pickup may be requested, and applies the answers to
 * the world. The request functions read a const world and return either a refusal or a plan that
 * pairs one packet with a key to wait on, so nothing in the world changes yet. The answer
 * functions take such a key as `pending`, update the inventory, window lists, money or ground
 * items, and return the actions that publish and complete. Taking an item out and putting it in
 * both choose the list through box_of, so a new place byte has to be added there first.
 */
#include <vorn_client/client/items_rules.hpp>

#include <vorn_client/chaos.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vorn_client::client::items_rules {

namespace {

// Logs under the session's name rather than this namespace's, so a level set for that name also
// governs these messages.
spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// Looks an item up by its slot number, not by its position in the list, and returns a copy. A
// closed list and a slot with no entry both give none, so callers that must tell the two apart
// test the list first.
std::optional<items::Item> in_list(const std::optional<items::WindowList>& list,
                                   std::uint8_t slot) {
    if (!list)
        return std::nullopt;
    auto it = std::ranges::find(*list, slot, &proto::msg::SlotItem::slot);
    if (it == list->end())
        return std::nullopt;
    return it->item;
}

// Builds the wait key and the packet from the same MoveKey, so the destination on_item_moved later
// checks is the one that was sent.
Plan<MoveKey> move_request(const MoveKey& key, const items::Item& item) {
    return plan::waiting(key, plan::c3(proto::msg::move_from(key.from_place, key.from_slot, item,
                                                             key.to_place, key.to_slot)));
}

// The checks every move makes first, after the phase.
std::optional<MoveError> common(const session::World& world, bool busy) {
    // Death is tested before a pending move, so a dead character with a move under way gets Dead,
    // not Busy.
    if (!world.alive)
        return MoveError::Dead;
    if (busy)
        return MoveError::Busy;
    return std::nullopt;
}

// Takes the moved item out of its source; none when that list is closed or lacks it.
std::optional<items::Item> take_source(session::World& world, std::uint8_t place,
                                       std::uint8_t slot) {
    // The place byte is reduced to a box first, so the several kiln places all draw from the one
    // chaos_box list.
    switch (box_of(place)) {
        case Box::Trade:
            if (!world.trade)
                return std::nullopt;
            return world.trade->we_took(slot);
        case Box::Warehouse:
            return items::take_from(world.warehouse, slot);
        case Box::Kiln:
            return items::take_from(world.chaos_box, slot);
        case Box::PetBox:
            return items::take_from(world.pet_box, slot);
        case Box::Inventory:
            return world.inventory.edit().remove(slot);
    }
    return std::nullopt;
}

// Adds to an open list and drops the item when the list is closed. It does not look for an entry
// already at that slot, so the caller must have taken a moved item out of its old slot beforehand.
void append(std::optional<items::WindowList>& list, std::uint8_t slot, const items::Item& item) {
    if (list)
        list->push_back({slot, item});
}

// Records the item at its new place and logs the move in words that fit both ends. It expects
// take_source to have removed the item already, since it only adds and never clears the source.
void put_destination(session::World& world, const MoveKey& m, const items::Item& item) {
    const Box from = box_of(m.from_place);
    switch (box_of(m.to_place)) {
        case Box::Trade:
            log().info("offered {} from slot {} at trade box {}", item, m.from_slot, m.to_slot);
            if (world.trade)
                world.trade->we_put(m.to_slot, item);
            return;
        case Box::Warehouse:
            if (from == Box::Warehouse)
                log().info("moved {} in the warehouse from {} to {}", item, m.from_slot, m.to_slot);
            else
                log().info("stored {} from slot {} at warehouse {}", item, m.from_slot, m.to_slot);
            append(world.warehouse, m.to_slot, item);
            return;
        case Box::Kiln:
            // Compares raw places, not boxes. chaos_move gives both ends the same kiln place for a
            // move inside the box, so equality marks that case.
            if (m.from_place == m.to_place)
                log().info("moved {} in the chaos box from {} to {}", item, m.from_slot, m.to_slot);
            else
                log().info("put {} from slot {} in the chaos box at {}", item, m.from_slot,
                           m.to_slot);
            append(world.chaos_box, m.to_slot, item);
            return;
        case Box::PetBox:
            log().info("moved {} from {} (place {}) to the pet box at {}", item, m.from_slot,
                       m.from_place, m.to_slot);
            append(world.pet_box, m.to_slot, item);
            return;
        case Box::Inventory:
            // The source box only picks the log wording here; the put after this switch is the
            // same for each case.
            switch (from) {
                case Box::Kiln:
                    log().info("took {} from the chaos box at {} to slot {}", item, m.from_slot,
                               m.to_slot);
                    break;
                case Box::Trade:
                    log().info("took {} back from trade box {} to slot {}", item, m.from_slot,
                               m.to_slot);
                    break;
                case Box::Warehouse:
                    log().info("took {} from warehouse {} to slot {}", item, m.from_slot,
                               m.to_slot);
                    break;
                case Box::PetBox:
                    log().info("took {} from the pet box at {} to slot {}", item, m.from_slot,
                               m.to_slot);
                    break;
                case Box::Inventory:
                    log().info("moved {} from slot {} to {}", item, m.from_slot, m.to_slot);
                    break;
            }
            world.inventory.edit().put(m.to_slot, item);
            return;
    }
}

}  // namespace

// Maps a wire place byte to the list that holds its items. Places 3, 6, 7 and 8 share the kiln
// box, and a byte with no case of its own counts as the inventory.
Box box_of(std::uint8_t p) {
    switch (p) {
        case place::trade:
            return Box::Trade;
        case place::warehouse:
            return Box::Warehouse;
        case 3:
        case 6:
        case 7:
        case 8:
            return Box::Kiln;
        case place::pet_box:
            return Box::PetBox;
        default:
            return Box::Inventory;
    }
}

// Gives the place byte for the open mix. Kinds other than kiln_mix are offset by 6, so a kind of 2
// that is not kiln_mix gives 8, which box_of maps back to the kiln. A kind whose sum falls outside
// box_of's kiln cases would be treated as another box when the answer arrives.
std::uint8_t kiln_place(std::uint8_t mix_kind) {
    if (mix_kind == chaos::kiln_mix)
        return place::kiln;
    return static_cast<std::uint8_t>(6 + mix_kind);
}

// Plans a move within the inventory. The item is read here because the packet carries it along
// with the two slots.
std::expected<Plan<MoveKey>, MoveError> move_item(const session::World* world, bool busy,
                                                     std::uint8_t from, std::uint8_t to) {
    if (!world)
        return std::unexpected(MoveError::NotInWorld);
    if (auto refusal = common(*world, busy))
        return std::unexpected(*refusal);
    auto item = world->inventory->get(from);
    if (!item)
        return std::unexpected(MoveError::Empty);
    // Only targets 0 to 11 are checked for an occupant: a held slot 11 is refused locally, while a
    // held slot 12 is still sent and the answer decides.
    if (to <= 11 && world->inventory->get(to))
        return std::unexpected(MoveError::Occupied);
    log().debug("moving {} from slot {} to {}", *item, from, to);
    return move_request({place::inventory, from, place::inventory, to}, *item);
}

// Plans a move from the inventory to the open warehouse. The warehouse slot is not checked for an
// occupant; if the answer names a different destination, on_item_moved reports Refused.
std::expected<Plan<MoveKey>, MoveError> store(const session::World* world, bool busy,
                                                 std::uint8_t slot, std::uint8_t warehouse_slot) {
    if (!world)
        return std::unexpected(MoveError::NotInWorld);
    if (auto refusal = common(*world, busy))
        return std::unexpected(*refusal);
    if (!world->warehouse)
        return std::unexpected(MoveError::NotOpen);
    auto item = world->inventory->get(slot);
    if (!item)
        return std::unexpected(MoveError::Empty);
    log().debug("storing {} from slot {} at warehouse {}", *item, slot, warehouse_slot);
    return move_request({place::inventory, slot, place::warehouse, warehouse_slot}, *item);
}

// Plans a move that starts in the warehouse and ends there or in the inventory. `from` is a
// warehouse slot in both cases, while `to` is read against whichever place the flag selects.
std::expected<Plan<MoveKey>, MoveError> warehouse_move(const session::World* world, bool busy,
                                                          std::uint8_t from, std::uint8_t to,
                                                          bool to_inventory) {
    if (!world)
        return std::unexpected(MoveError::NotInWorld);
    if (auto refusal = common(*world, busy))
        return std::unexpected(*refusal);
    // Tested before the lookup because in_list gives none for a closed list too, which would then
    // be reported as Empty.
    if (!world->warehouse)
        return std::unexpected(MoveError::NotOpen);
    auto item = in_list(world->warehouse, from);
    if (!item)
        return std::unexpected(MoveError::Empty);
    std::uint8_t target = to_inventory ? place::inventory : place::warehouse;
    log().debug("moving {} from warehouse {} to {} (place {})", *item, from, to, target);
    return move_request({place::warehouse, from, target, to}, *item);
}

// Plans a move into, out of or within the chaos box. `from` is an inventory slot for Put and a box
// slot otherwise; `to` is an inventory slot for Take and a box slot otherwise.
std::expected<Plan<MoveKey>, MoveError> chaos_move(const session::World* world, bool busy,
                                                      std::uint8_t from, std::uint8_t to,
                                                      BoxMove how) {
    if (!world)
        return std::unexpected(MoveError::NotInWorld);
    // An early lookup does not change which refusal wins: the missing item is reported only after
    // the Dead, Busy and NotOpen checks.
    auto item = how == BoxMove::Put ? world->inventory->get(from) : in_list(world->chaos_box, from);
    if (auto refusal = common(*world, busy))
        return std::unexpected(*refusal);
    if (!world->chaos_box)
        return std::unexpected(MoveError::NotOpen);
    if (!item)
        return std::unexpected(MoveError::Empty);
    // Only items entering the box are matched against the current mix; taking out or shifting one
    // already inside needs no such test.
    if (how == BoxMove::Put && !chaos::mix_accepts(world->mix_kind, *item))
        return std::unexpected(MoveError::Refused);
    const std::uint8_t kiln = kiln_place(world->mix_kind);
    // Starts with the kiln at both ends, then replaces one end with the inventory for Put or Take.
    // With kiln place 7, a Put from slot 20 to 4 becomes inventory 20 to place 7 slot 4.
    MoveKey key{kiln, from, kiln, to};
    if (how == BoxMove::Put)
        key.from_place = place::inventory;
    else if (how == BoxMove::Take)
        key.to_place = place::inventory;
    log().debug("moving {} from {} (place {}) to {} (place {})", *item, from, key.from_place, to,
                key.to_place);
    return move_request(key, *item);
}

// Plans the use of one inventory item, keyed by its slot so that on_item_change can match the
// answer. An empty slot is reported before death or a pending use, unlike in apply_jewel.
std::expected<Plan<std::uint8_t>, UseError> use_item(const session::World* world, bool busy,
                                                        std::uint8_t slot) {
    if (!world)
        return std::unexpected(UseError::NotInWorld);
    auto item = world->inventory->get(slot);
    if (!item)
        return std::unexpected(UseError::Empty);
    if (!world->alive)
        return std::unexpected(UseError::Dead);
    if (busy)
        return std::unexpected(UseError::Busy);
    log().debug("using {} in slot {}", *item, slot);
    return plan::waiting(slot, plan::c3(proto::msg::use_item(slot)));
}

std::expected<Plan<SlotPair>, UseError> apply_jewel(const session::World* world, bool busy,
                                                       std::uint8_t jewel_slot,
                                                       std::uint8_t target_slot) {
    if (!world)
        return std::unexpected(UseError::NotInWorld);
    if (!world->alive)
        return std::unexpected(UseError::Dead);
    if (busy)
        return std::unexpected(UseError::Busy);
    auto jewel = world->inventory->get(jewel_slot);
    auto target = world->inventory->get(target_slot);
    // Naming one slot as both jewel and target counts as Empty, even when that slot holds an item.
    if (jewel_slot == target_slot || !jewel || !target)
        return std::unexpected(UseError::Empty);
    log().debug("putting {} in slot {} on {} in slot {}", *jewel, jewel_slot, *target, target_slot);
    // The order in the pair matters: on_item_change treats `a` as the jewel that gets used up and
    // `b` as the item to report back.
    return plan::waiting(SlotPair{jewel_slot, target_slot},
                         plan::c3(proto::msg::apply_jewel(jewel_slot, target_slot)));
}

// Plans a pickup of a ground item that is still in view, on the same map and within one cell. A
// walk in progress refuses it before the pending check.
std::expected<Plan<std::uint16_t>, PickupError> pick_up(const session::World* world, bool busy,
                                                           std::uint16_t ground_id) {
    if (!world)
        return std::unexpected(PickupError::NotInWorld);
    if (!world->alive)
        return std::unexpected(PickupError::Dead);
    if (world->walk)
        return std::unexpected(PickupError::Walking);
    if (busy)
        return std::unexpected(PickupError::Busy);
    const view::Ground* ground = world->view.ground_item(ground_id);
    if (!ground)
        return std::unexpected(PickupError::Gone);
    // Distance is the larger of the two axis gaps, so a diagonal neighbour counts as one cell.
    // From (10, 10), an item at (11, 11) is in reach and one at (12, 10) is too far.
    int dx = std::abs(int{ground->x} - int{world->pos.x});
    int dy = std::abs(int{ground->y} - int{world->pos.y});
    if (ground->map != world->pos.map || std::max(dx, dy) >= 2)
        return std::unexpected(PickupError::TooFar);
    return plan::waiting(ground_id, plan::c3(proto::msg::pickup(ground_id)));
}

// ---- answers

std::uint8_t additional_option(const items::Item& item) {
    // Joins a three-bit step: the low two bits of wire[1], plus bit 6 of wire[3] moved down to the
    // value 4. With wire[1] = 0x02 and wire[3] = 0x40 the step is 2 | 4 = 6 and the result 24; the
    // range is 0 to 28 in fours.
    const int step = (item.wire[1] & 3) | (item.wire[3] & 0x40) >> 4;
    return static_cast<std::uint8_t>(step * 4);
}

// Applies a pickup answer. It also accepts answers with nothing pending: items and money are still
// recorded, but no ground item is removed because the answer itself does not say which one it was.
plan::Actions on_picked_up(session::World& world, const proto::msg::Pickup& pickup,
                           std::optional<std::uint16_t> pending, const items::ItemNames& names) {
    using proto::msg::PickupGold;
    using proto::msg::PickupItem;
    if (std::holds_alternative<proto::msg::PickupRefused>(pickup)) {
        log().debug("pickup refused");
        return {plan::Publish{}, plan::complete::PickUp{std::unexpected(PickupError::Refused)}};
    }
    if (const auto* item = std::get_if<PickupItem>(&pickup)) {
        log().info("picked up {} into slot {}", names.label(item->item), item->slot);
        world.inventory.edit().put(item->slot, item->item);
    } else if (const auto* gold = std::get_if<PickupGold>(&pickup)) {
        // The message carries the new total, not the amount gained, so the gain comes from the old
        // total and must be worked out before the overwrite. From 500 to 650 it is 150; a total
        // that fell gives 0 instead of wrapping the unsigned subtraction.
        std::uint32_t old = world.stats.money;
        std::uint32_t gain = gold->amount > old ? gold->amount - old : 0;
        world.stats.money = gold->amount;
        if (pending)
            log().info("picked up {} gold, total {}", gain, gold->amount);
        else
            log().info("gold now {}", gold->amount);
    }
    // Reached only for an accepted pickup, so a refused item stays visible on the ground.
    if (pending) {
        const std::array<std::uint16_t, 1> ids{*pending};
        world.view.ground_gone(ids);
    }
    return {plan::Publish{}, events::PickedUp{pickup}, plan::complete::PickUp{pickup}};
}

// Settles the pending move against the place and slot in the answer. Without a pending move the
// answer is ignored, since it names only a destination and the source would be unknown.
plan::Actions on_item_moved(session::World& world, std::optional<MoveKey> pending,
                            std::uint8_t box, std::uint8_t slot) {
    if (!pending)
        return {};
    const MoveKey& m = *pending;
    // Both values must equal the requested destination; any other pair counts as a refusal and
    // leaves the lists untouched.
    if (box != m.to_place || slot != m.to_slot) {
        log().info("move of {} (place {}) to {} (place {}) refused", m.from_slot, m.from_place,
                   m.to_slot, m.to_place);
        return {plan::complete::Move{std::unexpected(MoveError::Refused)}};
    }
    // Removal comes before insertion, so a move within one list cannot find its own new entry. If
    // the source list has closed or lacks the item, nothing is placed, yet the move still
    // completes.
    if (auto item = take_source(world, m.from_place, m.from_slot))
        put_destination(world, m, *item);
    return {plan::Publish{}, plan::complete::Move{{}}};
}

// Handles two kinds of inventory change: a new durability when one is given, otherwise a removal,
// with slot 255 meaning a refusal. The pending use and jewel tell which request, if any, the
// change also completes.
plan::Actions on_item_change(session::World& world, std::uint8_t slot,
                             std::optional<std::uint8_t> durability,
                             std::optional<std::uint8_t> use, std::optional<SlotPair> jewel) {
    plan::Actions out;
    if (durability) {
        // Publishes only for a real change: an empty slot or an unchanged value stops the
        // condition before set_durability runs.
        if (const auto held = world.inventory->get(slot);
            held && held->durability != *durability &&
            world.inventory.edit().set_durability(slot, *durability))
            out.push_back(plan::Publish{});
        // An empty `use` never equals a slot, so a change that nobody asked for completes nothing.
        if (use == slot)
            out.push_back(plan::complete::UseItem{*durability});
        return out;
    }
    // Must come before the removal, because here 255 is not an inventory slot. The answer does not
    // say which request failed, so a pending use and a pending jewel are both refused.
    if (slot == 255) {
        if (use)
            out.push_back(plan::complete::UseItem{std::unexpected(UseError::Refused)});
        if (jewel)
            out.push_back(plan::complete::ApplyJewel{std::unexpected(UseError::Refused)});
        return out;
    }
    if (world.inventory.edit().remove(slot))
        out.push_back(plan::Publish{});
    // The item is gone, so the use completes with durability 0, where the branch above reports
    // what is left.
    if (use == slot)
        out.push_back(plan::complete::UseItem{std::uint8_t{0}});
    // The jewel's disappearance is what completes the request. The target is then read from the
    // inventory as it stands now, so any update to it has to be applied before this message for
    // the result to show it.
    if (jewel && jewel->a == slot) {
        if (auto target = world.inventory->get(jewel->b))
            out.push_back(plan::complete::ApplyJewel{*target});
        else
            out.push_back(plan::complete::ApplyJewel{std::unexpected(UseError::Empty)});
    }
    return out;
}

// Stores the bought item in the slot the answer names, since the request named only a shop slot.
plan::Actions on_bought(session::World& world, const std::optional<proto::msg::SlotItem>& bought) {
    if (!bought) {
        log().info("purchase refused");
        return {plan::complete::Buy{std::unexpected(ShopError::Refused)}};
    }
    log().info("bought {} ({} uses) into slot {}", bought->item, bought->item.durability,
               bought->slot);
    world.inventory.edit().put(bought->slot, bought->item);
    return {plan::Publish{}, plan::complete::Buy{*bought}};
}

// Takes the new money total from the answer and removes the item at the pending slot. With nothing
// pending only the money changes, because the answer does not name a slot. A refusal leaves both
// as they were.
plan::Actions on_sold(session::World& world, bool ok, std::uint32_t money,
                      std::optional<std::uint8_t> pending) {
    if (!ok)
        return {plan::complete::Sell{std::unexpected(ShopError::Refused)}};
    world.stats.money = money;
    if (pending) {
        if (auto item = world.inventory.edit().remove(*pending))
            log().info("sold {}, gold now {}", *item, money);
    }
    return {plan::Publish{}, plan::complete::Sell{money}};
}

}  // namespace vorn_client::client::items_rules
