/*
 * Applies what the server reports to the player's in-world state: experience, levels, damage,
 * pets, death, relocation and summons. Most methods change the fields first and return a `Report`,
 * which tells the session whether to publish a new snapshot and which event to emit. Death and
 * relocation return an `Interrupt`, which also hands over the walk that was under way. The free
 * functions at the end keep the list of summons and work out which creatures a skill hit.
 */
#include <vorn_client/client/session/world.hpp>

#include <vorn_client/client/runner.hpp>
#include <vorn_client/log.hpp>

#include <algorithm>
#include <limits>

namespace vorn_client::client::session {

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

template <class T>
T saturating_add(T a, T b) {
    // Compares before adding, so the sum itself cannot wrap. For 16 bits, 65530 + 10 is caught
    // because 65530 > 65525, and gives 65535.
    return a > std::numeric_limits<T>::max() - b ? std::numeric_limits<T>::max()
                                                 : static_cast<T>(a + b);
}

template <class T>
T floored_sub(T a, T b) {
    // Stops at zero where unsigned subtraction would wrap: 5 - 9 gives 0.
    return a > b ? static_cast<T>(a - b) : T{0};
}

constexpr std::string_view kUnknown = "?";

}  // namespace

Report World::on_exp(std::uint16_t creature, std::uint16_t amount) {
    stats.exp = saturating_add(stats.exp, std::uint32_t{amount});
    // The creature may already be out of sight, so a missing name is normal and affects only the
    // log. The event carries the id in both cases.
    if (const auto* name = view.creature_name(creature))
        log().info("+{} exp for {}, total {}", amount, *name, stats.exp);
    else
        log().info("+{} exp, total {}", amount, stats.exp);
    return {true, events::ExpGained{creature, amount}};
}

Report World::on_level_stats(std::uint16_t level, std::uint16_t points, std::uint16_t max_life,
                             std::uint16_t max_mana) {
    std::uint16_t old = stats.level;
    stats.level = level;
    stats.points = points;
    stats.max_life = max_life;
    stats.max_mana = max_mana;
    // The same or a lower level only refreshes the numbers: it is published, but current life and
    // mana stay as they are and no event goes out. This needs the old level, read before it was
    // overwritten.
    if (level <= old)
        return {true, std::nullopt};
    // A level gained fills life and mana to the new maximums, which therefore have to be stored
    // first.
    stats.life = max_life;
    stats.mana = max_mana;
    log().info("level up: {} -> {}, {} point(s) to spend", old, level, points);
    return {true, events::LevelUp{level, points}};
}

void World::on_point_added(proto::msg::Stat stat, std::uint16_t value) {
    using proto::msg::Stat;
    // Floored, so that a point added while our count is already 0 does not turn it into 65535.
    stats.points = floored_sub(stats.points, std::uint16_t{1});
    switch (stat) {
        case Stat::Strength:
            stats.strength = value;
            break;
        case Stat::Agility:
            stats.agility = value;
            break;
        case Stat::Command:
            stats.command = value;
            break;
        case Stat::Vitality:
            // For vitality and energy the value is the new maximum of life or mana, not the stat,
            // so the stat itself is counted up by one. For the other three stats the value is the
            // stat.
            stats.vitality = saturating_add(stats.vitality, std::uint16_t{1});
            stats.max_life = value;
            break;
        case Stat::Energy:
            stats.energy = saturating_add(stats.energy, std::uint16_t{1});
            stats.max_mana = value;
            break;
    }
    log().debug("+1 {} ({}), {} point(s) left", stat, value, stats.points);
}

Report World::on_damage(std::uint16_t our_id, std::uint16_t target, std::uint16_t damage,
                        std::uint8_t kind, std::uint8_t extra, runtime::Instant now) {
    // Damage to anyone else changes none of our state, so it is emitted without a publish.
    if (target != our_id) {
        std::string_view name = kUnknown;
        if (const auto* n = view.creature_name(target))
            name = *n;
        else if (const auto* p = view.player(target))
            name = p->name;
        if (damage > 0)
            log().info("hit {} ({}) for {}", name, target, damage);
        else
            log().info("missed {} ({})", name, target);
        return {false, events::DamageDealt{kind, extra, target, damage}};
    }

    stats.life = floored_sub(stats.life, damage);
    std::optional<std::uint16_t> attacker;
    std::string_view name = kUnknown;
    // The message does not name the attacker, so it is taken from the last strike noted by the
    // `Action` handler. The exchange uses that note up: a second hit without a new strike has no
    // attacker. A note exactly `attacker_window` old is already too old.
    if (auto last = std::exchange(last_attacker, std::nullopt);
        last && now - last->second < attacker_window) {
        attacker = last->first;
        if (const auto* n = view.creature_name(last->first))
            name = *n;
    }
    if (damage > 0)
        log().info("{} hit us for {}, hp {}/{}", name, damage, stats.life, stats.max_life);
    else
        log().info("{} missed us", name);
    return {true, events::DamageTaken{attacker, kind, extra, damage}};
}

bool World::on_pet_info(std::uint8_t pet, std::uint8_t place, std::uint8_t slot, std::uint8_t level,
                        std::optional<std::uint8_t> durability) {
    bool changed = false;
    // Pet 0 is looked up among the ravens, every other number among the pets.
    items::LevelMap& levels = pet == 0 ? static_cast<items::LevelMap&>(ravens) : pets;
    if (place == 0 && durability) {
        const auto held = inventory->get(slot);
        // The inventory is opened for editing only if the slot holds an item whose durability
        // differs, so repeated news changes nothing.
        changed = held && held->durability != *durability &&
                  inventory.edit().set_durability(slot, *durability);
        // The entry follows the durability told with the level, so that the level step does
        // not take it for another item, drop the level and ask again.
        const auto entry = levels.entries.find({place, slot});
        // Read again because `held` was fetched before the edit. The entry takes the new item only
        // if group and index agree, so a level known for another item is not carried over to this
        // one.
        const auto item = inventory->get(slot);
        if (changed && entry != levels.entries.end() && item &&
            entry->second.item.group == item->group && entry->second.item.index == item->index)
            entry->second.item = *item;
    }
    // The level is recorded whether or not the durability changed.
    changed = levels.told(place, slot, level) || changed;
    return changed;
}

// Reports a death once: further calls return nothing until `relocate` sets `alive` again.
std::optional<Interrupt> World::on_died() {
    if (!alive)
        return std::nullopt;
    alive = false;
    stats.life = 0;
    // The walk moves into the result and leaves none behind, so the caller can end it and the dead
    // player has no walk left.
    Interrupt out{{true, events::Died{}}, std::exchange(walk, std::nullopt)};
    log().warn("died at map {} ({},{})", pos.map, pos.x, pos.y);
    return out;
}

Interrupt World::relocate(proto::msg::Pos to, RelocateKind kind, runner::Shared& shared) {
    Interrupt out{{}, std::exchange(walk, std::nullopt)};
    // The shop and the boxes close on every relocation, even within one map, whereas what is in
    // sight is cleared only when the map changes.
    shop.reset();
    warehouse.reset();
    chaos_box.reset();
    pet_box.reset();
    alive = true;

    // Must be compared before `pos` is overwritten below.
    bool new_map = to.map != pos.map;
    if (new_map) {
        view.clear();
        castle.reset();
        square = {};
        fortress = {};
        fallen_rings = {};
    }
    pos = to;

    shared.placements += 1;
    shared.last_place = runner::LastPlace{name, pos};
    log().info("{}: now map {} ({},{})", kind, pos.map, pos.x, pos.y);
    if (new_map)
        shared.terrain->with([&](terrain::Terrain& t) { t.forget(to.map); });

    // Filled in last, because the event carries the raised placement count and the new position.
    out.report = {true, events::Relocated{shared.placements, pos, kind}};
    return out;
}

// Adds, updates or removes one summon and returns whether the list changed, which the session uses
// to decide on publishing.
bool track_summon(std::vector<OurSummon>& summons, std::uint16_t id, std::uint16_t kind,
                  std::uint8_t percent, std::uint32_t life) {
    percent = std::min<std::uint8_t>(percent, 100);
    std::uint32_t estimate = 0;
    if (percent > 0) {
        // Estimates full life from current life and percentage: 300 at 60 percent gives 500. The
        // product needs 64 bits, since a life of 50,000,000 times 100 no longer fits in 32.
        std::uint64_t e = std::uint64_t{life} * 100 / percent;
        estimate = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(e, std::numeric_limits<std::uint32_t>::max()));
    }
    bool exact = life == 0 || percent == 100;

    auto it = std::find_if(summons.begin(), summons.end(),
                           [&](const OurSummon& s) { return s.id == id; });
    // A summon seen for the first time at 0 percent is already gone and is not added.
    if (it == summons.end()) {
        if (percent == 0)
            return false;
        summons.push_back(OurSummon{life, exact ? life : estimate, id, kind, percent});
        return true;
    }
    if (percent == 0) {
        summons.erase(it);
        return true;
    }
    // While life is below the known maximum, that maximum is kept, since whole percentages make
    // the estimate jump: 299 at 59 percent would give 506 instead of a known 500. An exact value
    // always replaces it.
    std::uint32_t max_life = exact ? life : life < it->max_life ? it->max_life : estimate;
    bool changed = it->percent != percent || it->life != life || it->max_life != max_life;
    it->percent = percent;
    it->life = life;
    it->max_life = max_life;
    return changed;
}

std::optional<std::vector<std::uint16_t>> reported_hits(const World& world,
                                                        const skills::Skill& skill, bool has_target,
                                                        std::uint16_t target,
                                                        std::optional<proto::msg::Pos> position,
                                                        std::uint8_t angle) {
    std::vector<skills::Creature> creatures;
    creatures.reserve(world.view.monsters.size());
    for (const auto& m : world.view.monsters)
        creatures.push_back({m.id, {m.map, m.x, m.y}, m.npc, m.owner.has_value()});
    return skills::reported_hits(world.pos, creatures, skill, has_target, target, position, angle);
}

std::optional<std::vector<std::uint16_t>> cast_for_us_hits(World& world, std::uint8_t skill,
                                                           std::uint8_t angle,
                                                           runtime::Instant now) {
    // Each noted cast of ours carries the time until which its echo is expected; those past it are
    // dropped, so they cannot swallow a later echo.
    std::erase_if(world.recent_casts, [&](const auto& cast) { return cast.second < now; });
    auto ours = std::find_if(world.recent_casts.begin(), world.recent_casts.end(),
                             [&](const auto& cast) { return cast.first == skill; });
    // An echo that matches our own cast uses up one note and gives nothing to report, so two casts
    // of a skill absorb two echoes.
    if (ours != world.recent_casts.end()) {
        world.recent_casts.erase(ours);
        return std::nullopt;
    }
    // The area-skill table holds exactly the skills whose echo we report for: 9, 10, 14, 40, 41.
    auto definition = skills::Skill::area(skill);
    if (!definition)
        return std::nullopt;
    return reported_hits(world, *definition, false, 0, std::nullopt, angle);
}

}  // namespace vorn_client::client::session
