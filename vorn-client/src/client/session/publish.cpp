/*
 * Builds a snapshot from the current phase and hands it to the shared runner state. Only the
 * in-world phase brings world data along; the others give an empty snapshot that carries just a
 * client state. The world is read and never changed here, so a change shows up only when a publish
 * follows it.
 */
#include <vorn_client/client/session/publish.hpp>

#include <vorn_client/client/runner.hpp>

namespace vorn_client::client::session {

namespace {

Snapshot of_world(const World& w, const runner::Shared& shared, std::uint16_t our_id) {
    Snapshot s = Snapshot::empty(ClientState::InWorld{});
    // The large collections are shared, not copied.
    s.pieces.players = w.view.players.piece();
    s.pieces.monsters = w.view.monsters.piece();
    s.pieces.ground = w.view.ground.piece();
    s.pieces.guilds = w.guilds;
    s.pieces.friends = w.friends;
    s.pieces.inventory = w.inventory;
    s.party = w.party;
    s.summons = w.summons;
    s.me = Me::of(w, shared, our_id);
    // The stored items and their money go out as one value, and only while the world holds a
    // warehouse.
    if (w.warehouse)
        s.warehouse = Warehouse{*w.warehouse, w.warehouse_money};
    s.chaos_box = w.chaos_box;
    s.pet_box = w.pet_box;
    s.trade = w.trade;
    s.trade_asked_by = w.trade_asker;
    s.guild_members = w.guild_members;
    s.guild_asked_by = w.guild_asker;
    s.our_guild = w.our_guild;
    s.party_asked_by = w.party_asker;
    s.friend_asked_by = w.friend_asker;
    s.ravens = w.ravens;
    s.raven_target = w.raven_target;
    s.raven_stance = w.raven_stance;
    s.fortress = w.fortress;
    s.pets = w.pets;
    s.castle = w.castle;
    s.square = w.square;
    s.percent = w.percent;
    return s;
}

}  // namespace

Snapshot snapshot_of(const Phase& phase, const runner::Shared& shared, std::uint16_t our_id) {
    if (const auto* p = std::get_if<ChoosingCharacter>(&phase))
        return Snapshot::empty(ClientState::Choosing{p->list});
    // Editing reports the same state as choosing, with its own copy of the list.
    if (const auto* p = std::get_if<Editing>(&phase))
        return Snapshot::empty(ClientState::Choosing{p->list});
    if (const auto* p = std::get_if<InWorld>(&phase))
        return of_world(p->world, shared, our_id);
    // The phases that wait for an answer, and Leaving, all show as merely connected.
    return Snapshot::empty(ClientState::Connected{});
}

void publish(const Phase& phase, runner::Shared& shared, std::uint16_t our_id) {
    shared.publish(snapshot_of(phase, shared, our_id));
}

}  // namespace vorn_client::client::session
