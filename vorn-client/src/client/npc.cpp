/*
 * Plans the packets for talking to NPCs and for their windows: shop, warehouse and chaos box.
 * Opening and closing change the world at once by dropping the window's old contents, while
 * buying, selling, repairing and mixing only read it. Most requests return a plan with a key to
 * wait on, or the first refusal found; close cannot be refused and works without a world.
 */
#include <vorn_client/client/npc.hpp>

#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vorn_client::client::npc {

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// The larger of the two axis gaps, so a diagonal step counts the same as a straight one. Widening
// to int keeps the differences signed.
int distance(std::uint8_t ax, std::uint8_t ay, std::uint8_t bx, std::uint8_t by) {
    return std::max(std::abs(int{ax} - int{bx}), std::abs(int{ay} - int{by}));
}

}  // namespace

// Returns the reason talking is refused, or none when it is allowed. The creature must be in view,
// be an NPC, and stand on our map fewer than 4 cells away: a gap of 3 on both axes passes, a gap
// of 4 on either does not.
std::optional<ShopError> may_talk(const session::World& world, std::uint16_t npc,
                                  bool window_pending) {
    if (!world.alive)
        return ShopError::Dead;
    if (window_pending)
        return ShopError::Busy;
    const Monster* creature = world.view.monster(npc);
    if (!creature)
        return ShopError::Gone;
    if (!creature->npc)
        return ShopError::NotNpc;
    // Coordinates compare only within one map, so a different map counts as too far whatever the
    // numbers say.
    if (creature->map != world.pos.map)
        return ShopError::TooFar;
    if (distance(creature->x, creature->y, world.pos.x, world.pos.y) >= 4)
        return ShopError::TooFar;
    return std::nullopt;
}

std::expected<plan::Plan<std::uint16_t>, ShopError> open(session::World* world, Opener opener,
                                                         std::uint16_t npc, bool window_pending) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    // Checked before anything is cleared, so a refused request leaves the current windows as they
    // were.
    if (auto refusal = may_talk(*world, npc, window_pending))
        return std::unexpected(*refusal);
    // Drops the old contents of the window about to open, so stale entries cannot pass for the new
    // ones. Speak expects no particular window and clears nothing.
    switch (opener) {
        case Opener::Talk:
            world->shop.reset();
            break;
        case Opener::Speak:
            break;
        case Opener::OpenWarehouse:
            world->warehouse.reset();
            break;
        case Opener::OpenChaos:
        case Opener::OpenHarmony:
            world->chaos_box.reset();
            break;
    }
    // The id goes out high byte first: 0x0123 is sent as 0x01, 0x23.
    return plan::waiting(npc, plan::c3({0x00, 0x30, static_cast<std::uint8_t>(npc >> 8),
                                        static_cast<std::uint8_t>(npc)}));
}

// Clears the window's state and always sends the closing packet, even if the window was not open
// here. A snapshot is published only when a warehouse or chaos box was really open.
plan::Plan<> close(session::World* world, Closer closer) {
    std::uint8_t opcode = 0x31;
    bool shown = false;  // the window's state was in the snapshot
    switch (closer) {
        case Closer::CloseNpc:
            if (world)
                world->shop.reset();
            break;
        case Closer::CloseWarehouse:
            opcode = 0x82;
            // exchange empties the field and hands back the old value, so one step both closes the
            // window and tells whether it was open.
            if (world)
                shown = std::exchange(world->warehouse, std::nullopt).has_value();
            break;
        case Closer::CloseChaos:
            opcode = 0x87;
            if (world) {
                // Must run before the exchange below, which discards the list being counted.
                if (world->chaos_box && !world->chaos_box->empty())
                    log().warn(
                        "closing the fusion kiln with {} item(s) in it; the server puts them in "
                        "the bag",
                        world->chaos_box->size());
                shown = std::exchange(world->chaos_box, std::nullopt).has_value();
            }
            break;
    }
    plan::Plan<> out;
    if (shown)
        out.actions.push_back(plan::Publish{});
    out.actions.push_back(plan::c1({opcode}));
    return out;
}

// Looks the slot up in the shop's list and waits on that slot. The price is not compared with our
// money here; on_bought handles a refusal.
std::expected<plan::Plan<std::uint8_t>, ShopError> buy(const session::World* world, bool busy,
                                                       std::uint8_t shop_slot) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    if (!world->shop)
        return std::unexpected(ShopError::NotOpen);
    if (busy)
        return std::unexpected(ShopError::Busy);
    if (std::ranges::find(*world->shop, shop_slot, &ShopItem::slot) == world->shop->end())
        return std::unexpected(ShopError::NoSuchItem);
    return plan::waiting(shop_slot, plan::c3(proto::msg::buy(shop_slot)));
}

// The key is the inventory slot, which on_sold needs in order to remove the item, since the answer
// brings only the result and the money.
std::expected<plan::Plan<std::uint8_t>, ShopError> sell(const session::World* world, bool busy,
                                                        std::uint8_t slot) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    if (!world->shop)
        return std::unexpected(ShopError::NotOpen);
    if (busy)
        return std::unexpected(ShopError::Busy);
    if (!world->inventory->get(slot))
        return std::unexpected(ShopError::NoSuchItem);
    return plan::waiting(slot, plan::c3(proto::msg::sell(slot)));
}

std::expected<plan::Plan<session::SlotPair>, ShopError> repair(const session::World* world,
                                                               bool busy, bool all,
                                                               std::uint8_t slot, bool by_self) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    if (!world->alive)
        return std::unexpected(ShopError::Dead);
    // Repairing by oneself needs no open shop; otherwise one must be open.
    if (!by_self && !world->shop)
        return std::unexpected(ShopError::NotOpen);
    if (busy)
        return std::unexpected(ShopError::Busy);
    if (!all && !world->inventory->get(slot))
        return std::unexpected(ShopError::NoSuchItem);
    // Slot 0xFF stands for everything, and `b` is 1 for a repair by oneself and 0 at a shop.
    // Repairing slot 12 at a shop gives {12, 0}; repairing all by oneself gives {255, 1}.
    const session::SlotPair key{all ? std::uint8_t{0xFF} : slot, std::uint8_t{by_self}};
    return plan::waiting(key, plan::c3(proto::msg::repair(key.a, key.b)));
}

// The sum is taken in 64 bits because in 32 bits a receiver at 4294967295 plus 1 would wrap to 0
// and pass. The receiver's new total must stay strictly below money_bound, and the giver must hold
// the whole amount.
bool transfer_allowed(std::uint32_t giver, std::uint32_t receiver, std::uint32_t amount) {
    return amount >= 1 && amount <= max_transfer &&
           std::uint64_t{receiver} + std::uint64_t{amount} < money_bound && giver >= amount;
}

std::expected<plan::Plan<>, ShopError> warehouse_gold(const session::World* world,
                                                      std::uint32_t amount, bool deposit) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    if (!world->warehouse)
        return std::unexpected(ShopError::NotOpen);
    std::uint32_t ours = world->stats.money;
    std::uint32_t stored = world->warehouse_money;
    // The same rule serves both directions with the roles swapped: we give on a deposit, the
    // warehouse gives on a withdrawal.
    bool ok =
        deposit ? transfer_allowed(ours, stored, amount) : transfer_allowed(stored, ours, amount);
    if (!ok)
        return std::unexpected(ShopError::Refused);
    log().debug("{} {} gold", deposit ? "depositing" : "withdrawing", amount);
    // The wire carries 0 for a deposit and 1 for a withdrawal.
    return plan::Plan<>{std::nullopt, {plan::c1(proto::msg::warehouse_gold(deposit ? 1 : 0, amount))}};
}

// Asks for a mix of whatever the open box holds. The contents are not checked against the code, so
// an empty box is still sent.
std::expected<plan::Plan<std::uint8_t>, ShopError> chaos_mix(const session::World* world,
                                                             bool busy, std::uint8_t code) {
    if (!world)
        return std::unexpected(ShopError::NotInWorld);
    if (!world->alive)
        return std::unexpected(ShopError::Dead);
    if (!world->chaos_box)
        return std::unexpected(ShopError::NotOpen);
    if (busy)
        return std::unexpected(ShopError::Busy);
    log().debug("mixing (code {:#04x})", code);
    return plan::waiting(code, plan::c1(proto::msg::chaos_mix(code)));
}

}  // namespace vorn_client::client::npc
