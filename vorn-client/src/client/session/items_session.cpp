// The item and NPC window commands, and the server's answers about items and NPC windows: the
// inventory, pickups, purchases and sales, repairs, the warehouse, the fusion kiln and harmony
// windows, mixing, item moves, uses and jewels.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/items_rules.hpp>
#include <vorn_client/client/npc.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

#include <utility>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

namespace {

// The name is the one io.cpp uses, so both files write to the same logger and follow one level
// setting.
spdlog::logger& log() {
    return vorn_client::log::logger("vorn_client::client::session");
}

// Copies the key of a waiting command, or gives nullopt when the slot has none. The rules receive
// a copy, so completing or refilling the slot while they work cannot change the key they compare
// with.
template <class Slot>
std::optional<typename Slot::KeyType> key_of(const Slot& slot) {
    if (const auto* key = slot.key())
        return *key;
    return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------------ NPC windows

namespace {
std::expected<plan::Plan<std::uint16_t>, ShopError> opening(World* w, npc::Opener opener,
                                                            std::uint16_t id) {
    // The test of w comes first so that a null world is never dereferenced; npc::open then
    // receives the null pointer and decides on the refusal.
    return npc::open(w, opener, id, w && w->replies.window_pending());
}
}  // namespace

// Not a coroutine: the plan is made when the handler is called, and the caller awaits what
// run_checked returns. The slot is named by member pointer because the world may be null, when
// there is no slot to refer to. An ItemList message completes it.
asio::awaitable<Flow> Session::on_command(commands::Talk& c) {
    return run_checked(opening(world(), npc::Opener::Talk, c.npc), std::move(c.reply),
                       &Replies::talk);
}
// Two messages can complete this slot: NpcOpened, when no kiln or trainer request claims it, and
// ServerCommand.
asio::awaitable<Flow> Session::on_command(commands::Speak& c) {
    return run_checked(opening(world(), npc::Opener::Speak, c.npc), std::move(c.reply),
                       &Replies::speak);
}
// While this slot is occupied, the next ItemList is taken as the warehouse's contents and not as a
// shop's.
asio::awaitable<Flow> Session::on_command(commands::OpenWarehouse& c) {
    return run_checked(opening(world(), npc::Opener::OpenWarehouse, c.npc), std::move(c.reply),
                       &Replies::open_warehouse);
}
asio::awaitable<Flow> Session::on_command(commands::OpenChaos& c) {
    return run_checked(opening(world(), npc::Opener::OpenChaos, c.npc), std::move(c.reply),
                       &Replies::open_chaos);
}
// HarmonyOpened is ignored unless this slot is occupied, so the command must be waiting before the
// window can open.
asio::awaitable<Flow> Session::on_command(commands::OpenHarmony& c) {
    return run_checked(opening(world(), npc::Opener::OpenHarmony, c.npc), std::move(c.reply),
                       &Replies::open_harmony);
}

// The three closers differ only in the Closer they pass. A null world goes straight to npc::close,
// and no slot is used, so nothing is left waiting for the server.
asio::awaitable<Flow> Session::on_command(commands::CloseNpc& c) {
    return answer_after<ShopError>(npc::close(world(), npc::Closer::CloseNpc).actions,
                                   std::move(c.reply));
}
asio::awaitable<Flow> Session::on_command(commands::CloseWarehouse& c) {
    return answer_after<ShopError>(npc::close(world(), npc::Closer::CloseWarehouse).actions,
                                   std::move(c.reply));
}
asio::awaitable<Flow> Session::on_command(commands::CloseChaos& c) {
    return answer_after<ShopError>(npc::close(world(), npc::Closer::CloseChaos).actions,
                                   std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Buy& c) {
    const World* w = world();
    // A waiting Talk also counts as busy, since the ItemList that answers it replaces w->shop, the
    // list a purchase is made from.
    const bool busy = w && (w->replies.talk.occupied() || w->replies.buy.occupied());
    return run_checked(npc::buy(w, busy, c.shop_slot), std::move(c.reply), &Replies::buy);
}

asio::awaitable<Flow> Session::on_command(commands::Sell& c) {
    const World* w = world();
    // A sale is held back by a pending purchase, while Buy above does not look at the sell slot.
    const bool busy = w && (w->replies.sell.occupied() || w->replies.talk.occupied() ||
                            w->replies.buy.occupied());
    return run_checked(npc::sell(w, busy, c.slot), std::move(c.reply), &Replies::sell);
}

asio::awaitable<Flow> Session::on_command(commands::Repair& c) {
    const World* w = world();
    const bool busy = w && w->replies.repair.occupied();
    return run_checked(npc::repair(w, busy, c.all, c.slot, c.by_self), std::move(c.reply),
                       &Replies::repair);
}

asio::awaitable<Flow> Session::on_command(commands::WarehouseGold& c) {
    // No slot is used: the WarehouseGold message updates the amounts in the world and completes no
    // reply.
    return run_checked(npc::warehouse_gold(world(), c.amount, c.deposit), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::ChaosMix& c) {
    const World* w = world();
    // Either Mixed or MixFailedBox completes this slot.
    const bool busy = w && w->replies.chaos_mix.occupied();
    return run_checked(npc::chaos_mix(w, busy, c.code), std::move(c.reply), &Replies::chaos_mix);
}

// ------------------------------------------------------------------ item moves, use, pickup

namespace {
// The four move commands below and PetMove share one slot, so while a MoveItem waits, a Store is
// reported as busy too.
bool moving(const World* w) {
    return w && w->replies.move.occupied();
}
// Use and jewel have separate slots but block each other. The ItemGone and Durability messages
// name just an inventory slot, and with both commands pending it would be harder to tell which one
// they answer.
bool using_item(const World* w) {
    return w && (w->replies.use_item.occupied() || w->replies.apply_jewel.occupied());
}
}  // namespace

asio::awaitable<Flow> Session::on_command(commands::MoveItem& c) {
    const World* w = world();
    return run_checked(items_rules::move_item(w, moving(w), c.from, c.to), std::move(c.reply),
                       &Replies::move);
}
asio::awaitable<Flow> Session::on_command(commands::Store& c) {
    const World* w = world();
    return run_checked(items_rules::store(w, moving(w), c.slot, c.warehouse_slot),
                       std::move(c.reply), &Replies::move);
}
asio::awaitable<Flow> Session::on_command(commands::WarehouseMove& c) {
    const World* w = world();
    return run_checked(items_rules::warehouse_move(w, moving(w), c.from, c.to, c.to_inventory),
                       std::move(c.reply), &Replies::move);
}
asio::awaitable<Flow> Session::on_command(commands::ChaosMove& c) {
    const World* w = world();
    return run_checked(items_rules::chaos_move(w, moving(w), c.from, c.to, c.how),
                       std::move(c.reply), &Replies::move);
}

asio::awaitable<Flow> Session::on_command(commands::UseItem& c) {
    const World* w = world();
    return run_checked(items_rules::use_item(w, using_item(w), c.slot), std::move(c.reply),
                       &Replies::use_item);
}
asio::awaitable<Flow> Session::on_command(commands::ApplyJewel& c) {
    const World* w = world();
    return run_checked(items_rules::apply_jewel(w, using_item(w), c.jewel_slot, c.target_slot),
                       std::move(c.reply), &Replies::apply_jewel);
}

asio::awaitable<Flow> Session::on_command(commands::PickUp& c) {
    const World* w = world();
    // Pickups look at their own slot alone, so a pending move or use does not make them busy.
    const bool busy = w && w->replies.pick_up.occupied();
    return run_checked(items_rules::pick_up(w, busy, c.ground_id), std::move(c.reply),
                       &Replies::pick_up);
}

// ------------------------------------------------------------------ item answers

asio::awaitable<Flow> Session::on_msg(in::PickedUp& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // The reference below needs a table to bind to even when none is loaded. A static one outlives
    // the suspension at co_await and is built once.
    static const items::ItemNames no_names;
    const items::ItemNames& names = shared_.item_names ? *shared_.item_names : no_names;
    co_return co_await carry_out(
        items_rules::on_picked_up(*w, m.pickup, key_of(w->replies.pick_up), names));
}

asio::awaitable<Flow> Session::on_msg(in::Inventory& m) {
    if (World* w = world()) {
        // The message holds the whole inventory, so it replaces the old contents and is not merged
        // into them. Publishing comes after the edit so the snapshot shows the new items.
        w->inventory.edit().replace(m.items);
        log().info("inventory: {} item(s)", w->inventory->size());
        publish();
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::ItemGone& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // A vanished item goes through the same rule as a durability change, with nullopt marking that
    // nothing is left. Both keys are passed because the item may have been used up by either
    // command.
    co_return co_await carry_out(items_rules::on_item_change(
        *w, m.slot, std::nullopt, key_of(w->replies.use_item), key_of(w->replies.apply_jewel)));
}

asio::awaitable<Flow> Session::on_msg(in::Durability& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // A durability of 0 still arrives as a value, so the rule can tell it from the nullopt of
    // ItemGone.
    co_return co_await carry_out(items_rules::on_item_change(
        *w, m.slot, m.durability, key_of(w->replies.use_item), key_of(w->replies.apply_jewel)));
}

asio::awaitable<Flow> Session::on_msg(in::ItemPut& m) {
    if (World* w = world()) {
        log().info("slot {} is now {} +{} 追{}", m.slot, m.item, m.item.level,
                   items_rules::additional_option(m.item));
        // Writes a single slot and leaves the rest of the inventory alone. No waiting command is
        // answered here.
        w->inventory.edit().put(m.slot, m.item);
        publish();
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::Bought& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    co_return co_await carry_out(items_rules::on_bought(*w, m.bought));
}

asio::awaitable<Flow> Session::on_msg(in::Sold& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    co_return co_await carry_out(items_rules::on_sold(*w, m.ok, m.money, key_of(w->replies.sell)));
}

asio::awaitable<Flow> Session::on_msg(in::ItemMoved& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // The message gives just a box and a slot; where the item came from is known from the key of
    // the waiting move, or not at all when that key is nullopt.
    co_return co_await carry_out(
        items_rules::on_item_moved(*w, key_of(w->replies.move), m.box, m.slot));
}

asio::awaitable<Flow> Session::on_msg(in::Repaired& m) {
    if (World* w = world()) {
        log().info("repaired, gold now {}", m.money);
        // The server sends the new total, so it is assigned and not subtracted from. It is
        // published before the reply completes, so whoever awaited the repair finds the new gold
        // in the snapshot.
        w->stats.money = m.money;
        publish();
        w->replies.repair.complete(m.money);
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::WarehouseGold& m) {
    if (World* w = world()) {
        w->stats.money = m.inventory;
        // The carried gold is taken over in any case, the stored gold only while a warehouse list
        // is held. ItemList must therefore come first: it creates the list and sets the amount to
        // 0.
        if (w->warehouse)
            w->warehouse_money = m.warehouse;
        publish();
    }
    co_return std::nullopt;
}

// ------------------------------------------------------------------ NPC window answers

asio::awaitable<Flow> Session::on_msg(in::ItemList& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // The message does not say which window it belongs to, so the waiting command decides, the
    // warehouse before the shop. With neither waiting, the list is dropped.
    if (w->replies.open_warehouse.occupied()) {
        log().info("warehouse open: {} item(s)", m.items.size());
        // The world gets its copy first, because the items are moved into the reply at the end.
        w->warehouse = m.items;
        w->warehouse_money = 0;
        publish();
        w->replies.open_warehouse.complete(std::move(m.items));
    } else if (w->replies.talk.occupied()) {
        log().info("shop open: {} item(s)", m.items.size());
        w->shop = m.items;
        w->replies.talk.complete(std::move(m.items));
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::MixFailedBox& m) {
    World* w = world();
    // The open box is the condition here, not the waiting mix: a list that arrives with the box
    // closed is ignored.
    if (!w || !w->chaos_box)
        co_return std::nullopt;
    log().info("mix failed; the box holds {} item(s)", m.items.size());
    w->chaos_box = m.items;
    publish();
    // The failed mix is answered with a value, the items still in the box, and not with
    // ShopError::Refused. The caller tells it from a success by Mixed holding a list instead of
    // one item.
    w->replies.chaos_mix.complete(Mixed{std::move(m.items)});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::ReviveFailedBox& m) {
    World* w = world();
    // Works as for the failed mix, but on the pet box and the revive slot, so a chaos box is left
    // untouched.
    if (!w || !w->pet_box)
        co_return std::nullopt;
    log().info("复活 failed; the box holds {} item(s)", m.items.size());
    w->pet_box = m.items;
    publish();
    w->replies.revive.complete(Mixed{std::move(m.items)});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::NpcOpened& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    auto& r = w->replies;
    // Kind and waiting command must agree. A kind 3 that arrives while only Speak waits falls
    // through to the last branch and is answered as Window{3}.
    if (m.kind == 3 && r.open_chaos.occupied()) {
        log().info("fusion kiln open");
        // An engaged but empty list means open with nothing inside; a disengaged one means closed.
        // The mix handlers test for this.
        w->chaos_box.emplace();
        // The harmony window uses the same box, so the kind has to be set on each opening or the
        // last window's kind would remain.
        w->mix_kind = chaos::kiln_mix;
        publish();
        r.open_chaos.complete({});
    } else if (m.kind == 7 && r.open_trainer.occupied()) {
        log().info("pet menu open");
        w->pet_box.emplace();
        publish();
        r.open_trainer.complete({});
    } else if (r.speak.occupied()) {
        // Other kinds open no box in the world; the speaker just learns the number.
        log().debug("npc window {} open", m.kind);
        r.speak.complete(Answer{Answer::Window{m.kind}});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::HarmonyOpened& m) {
    World* w = world();
    if (!w || !w->replies.open_harmony.occupied())
        co_return std::nullopt;
    // Used for the log line alone. The sum is computed as int, so it is cast back to a byte: kind
    // 2 gives 0x13. If window_kind does not know the value, the raw kind is logged.
    const auto kind = harmony::window_kind(static_cast<std::uint8_t>(0x11 + m.kind));
    log().info("强化 window open: {}, {}", kind ? debug::form(*kind) : debug::form(m.kind),
               debug::form(m.bytes));
    // Kiln and harmony share chaos_box; mix_kind records which of them is open, and the Mixed
    // handler reads it to place the result.
    w->chaos_box.emplace();
    w->mix_kind = m.kind;
    // The snapshot shows the open box before the opener hears of it, as for the kiln: a frame
    // that follows the snapshot's box would otherwise close the window it just opened.
    publish();
    w->replies.open_harmony.complete(harmony::Window{m.kind, m.bytes});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::Mixed& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // An item counts as made only if the lowest flag bit is set and the message carries one: flag
    // 3 passes, flag 2 does not, and flag 1 without an item does not either.
    const bool made = (m.flag() & 1) != 0 && m.item;
    // A waiting revival claims the message whatever its code, and the early return keeps it from
    // the chaos mix slot.
    if (w->replies.revive.occupied()) {
        if (m.code == 100 && made) {
            log().info("revived {}", *m.item);
            // The revived item becomes the box's sole content, at slot 0. In the refusal below the
            // box keeps what it held.
            w->pet_box = items::WindowList{{0, *m.item}};
            publish();
            w->replies.revive.complete(Mixed{*m.item});
        } else {
            log().info("复活 answered {}", m.code);
            w->replies.revive.complete(std::unexpected(ShopError::Refused));
        }
        co_return std::nullopt;
    }
    // All three conditions must hold. A made item that arrives with the box closed takes the
    // refusal branch as well.
    if (m.code == 1 && made && w->chaos_box) {
        log().info("mixed {} +{} 追{}", *m.item, m.item->level,
                   items_rules::additional_option(*m.item));
        std::uint8_t slot = 0;
        // With kind 2 and exactly one item in the box, the result stays where that item lay: a
        // lone item in slot 5 yields a result in slot 5. With two items, or another kind, it goes
        // to slot 0. This must be read before the box is overwritten below.
        if (w->mix_kind == 2 && w->chaos_box->size() == 1)
            slot = w->chaos_box->front().slot;
        w->chaos_box = items::WindowList{{slot, *m.item}};
        publish();
        w->replies.chaos_mix.complete(Mixed{*m.item});
    } else {
        log().info("mix answered {}", m.code);
        w->replies.chaos_mix.complete(std::unexpected(ShopError::Refused));
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::ServerCommand& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    log().debug("server command {}/{}", m.kind, m.arg);
    // The command serves as the answer to a Speak and is emitted as an event too, so listeners
    // hear of it even when nobody has spoken to an NPC.
    w->replies.speak.complete(Answer{Answer::ServerCommand{m.kind, m.arg}});
    shared_.emit(events::ServerCommand{m.kind, m.arg});
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
