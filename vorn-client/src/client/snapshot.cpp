/*
 * Copies the character's state out of a session's World and the shared runner data into a Me,
 * whose walk_start later works from those copied fields alone.
 */
#include <vorn_client/client/snapshot.hpp>

#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/world.hpp>

namespace vorn_client::client {

Me Me::of(const session::World& w, const runner::Shared& shared, std::uint16_t id) {
    Me me;
    me.name = w.name;
    me.skills = w.skills;
    // A walk can exist without a leg; `walking` is then true while `walk` stays empty, so the two
    // must not be taken for the same thing.
    if (w.walk && w.walk->leg)
        me.walk = *w.walk->leg;
    me.walking = w.walk.has_value();
    me.drink_until = w.drink_until;
    me.exp = w.stats.exp;
    me.gold = w.stats.money;
    if (shared.config.item_speeds) {
        const auto now = shared.clock->now();
        // Once `now` reaches drink_until, the speeds are worked out as not drinking.
        const bool drinking = w.drink_until && now < *w.drink_until;
        me.speeds = speed::Speeds::of(w.class_, w.stats.agility, &*w.inventory,
                                      *shared.config.item_speeds, drinking);
    }
    me.level = w.stats.level;
    me.points = w.stats.points;
    me.strength = w.stats.strength;
    me.agility = w.stats.agility;
    me.vitality = w.stats.vitality;
    me.energy = w.stats.energy;
    me.command = w.stats.command;
    me.life = w.stats.life;
    me.max_life = w.stats.max_life;
    me.mana = w.stats.mana;
    me.max_mana = w.stats.max_mana;
    me.class_ = w.class_;
    me.placements = shared.placements;
    me.id = id;
    me.skill_keys = w.skill_keys;
    me.alive = w.alive;
    me.pos = w.pos;
    me.dir = w.dir;
    return me;
}

// With no leg the answer is the stored position; otherwise it is the cell of the step under way at
// `now`, or the leg's end cell if there is none. A leg gives only x and y, so the map always comes
// from `pos`.
proto::msg::Pos Me::walk_start(runtime::Instant now) const {
    if (!walk)
        return pos;
    if (auto step = walk->under_way(now))
        return {pos.map, step->cell.x, step->cell.y};
    const auto end = walk->end_cell(now);
    return {pos.map, end.x, end.y};
}

Snapshot Snapshot::empty(ClientState state) {
    Snapshot s;
    s.state = std::move(state);
    return s;
}

}  // namespace vorn_client::client
