// The messages of the world in sight: stats, experience, who and what is in sight, what others
// do, pets, notices, chat and drink. Each handler checks the phase itself and publishes before
// it emits.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/skills.hpp>
#include <vorn_client/terrain.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

namespace {
spdlog::logger& log() {
    return vorn_client::log::logger("vorn_client::client::session");
}
asio::awaitable<Flow> done() {
    co_return std::nullopt;
}
}  // namespace

// The pointer leads into `phase_` and dangles once the session enters another phase, so fetch it
// again after anything that may change the phase.
World* Session::world() {
    auto* in_world = std::get_if<InWorld>(&phase_);
    return in_world ? &in_world->world : nullptr;
}

// Publishes first, so whoever receives the event finds a snapshot that already includes the
// change.
void Session::report(Report r) {
    if (r.publish)
        publish();
    if (r.event)
        shared_.emit(std::move(*r.event));
}

namespace {
// Stores a stat; whether it changed.
bool store(std::uint16_t& field, std::uint16_t value) {
    // The exchange stores the value and yields the old one, so store and comparison are a single
    // step.
    return std::exchange(field, value) != value;
}
}  // namespace

asio::awaitable<Flow> Session::on_msg(in::Life& m) {
    // Publishes only if the value differs, so a repeated message causes no new snapshot. The three
    // handlers below work the same way.
    if (auto* w = world(); w && store(w->stats.life, m.value))
        publish();
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::MaxLife& m) {
    if (auto* w = world(); w && store(w->stats.max_life, m.value))
        publish();
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::Mana& m) {
    if (auto* w = world(); w && store(w->stats.mana, m.value))
        publish();
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::MaxMana& m) {
    if (auto* w = world(); w && store(w->stats.max_mana, m.value))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Experience& m) {
    if (auto* w = world())
        report(w->on_exp(m.creature, m.experience));
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::LevelUp& m) {
    if (auto* w = world())
        report(w->on_level_stats(m.level, m.points, m.max_life, m.max_mana));
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::PlayersInSight& m) {
    auto* w = world();
    if (!w)
        return done();
    std::vector<std::uint16_t> ids;
    // Our own character can be in the list and must not be announced as another player. The view
    // gets the full list along with our id.
    for (const auto& p : m.players)
        if (p.id != oid_)
            ids.push_back(p.id);
    if (w->view.meet_players(oid_, w->pos.map, m.players))
        publish();
    // Follows the publish so that the new players can be looked up in the snapshot. It does not
    // depend on whether the view changed.
    if (!ids.empty())
        shared_.emit(events::PlayersAppeared{std::move(ids)});
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::MonstersInSight& m) {
    if (auto* w = world(); w && w->view.meet_monsters(w->pos.map, m.monsters, *shared_.monsters))
        publish();
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::Moved& m) {
    std::optional<std::uint8_t> dir;
    if (m.dir)
        dir = m.dir->value;
    if (auto* w = world(); w && w->view.moved(m.id, m.x, m.y, dir))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Died& m) {
    // Our own death is handled first. The world is fetched only afterwards, so no pointer from
    // before that call is used.
    if (m.id == oid_)
        on_died();
    auto* w = world();
    if (!w)
        return done();
    // The death goes out while the snapshot still shows the creature, so a reader that finds
    // it gone has its death already and can play it instead of dropping the creature.
    if (const auto* monster = w->view.monster(m.id))
        shared_.emit(events::MonsterDied{m.id, monster->kind});
    else if (const auto* player = w->view.player(m.id))
        shared_.emit(events::PlayerDied{player->name, m.id});
    // Comes after the event lookups above, which need the creature to be still in the view.
    if (w->view.died(m.id))
        publish();
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::Gone& m) {
    // Finding our own id among those gone is treated as our death, as in the `Died` message.
    if (std::ranges::find(m.ids, oid_) != m.ids.end())
        on_died();
    if (auto* w = world(); w && w->view.gone(m.ids))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Chat& m) {
    if (world()) {
        // Logged before the event, because the event moves the name and text out of the message.
        log().info("chat {}: {}", m.name, debug::quoted(m.text));
        shared_.emit(events::Chat{std::move(m.name), std::move(m.text)});
    }
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::Whisper& m) {
    if (world()) {
        log().info("whisper {}: {}", m.name, debug::quoted(m.text));
        shared_.emit(events::Whisper{std::move(m.name), std::move(m.text)});
    }
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Drink& m) {
    auto* w = world();
    // Only flag 0 starts the effect; a message with any other flag is ignored.
    if (!w || m.flag != 0)
        return done();
    log().info("酒 for {} ticks", drink_ticks(m.value));
    // Computed once, so the stored end and the time of the next publish are the same instant. A
    // further drink replaces the end instead of adding to it.
    const auto until = now() + drink_time(m.value);
    w->drink_until = until;
    w->publish_again = until;  // the effect's end shows in the snapshot then
    publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::PointAdded& m) {
    if (auto* w = world()) {
        w->on_point_added(m.stat, m.value);
        // The snapshot shows the new stat before the requester learns that it was added.
        publish();
        // Completes a waiting request through its stat, so news about a different stat does not
        // answer it.
        w->replies.add_point.complete_if(m.stat, m.value);
    }
    return done();
}

// Common path for the full list, one skill added and one removed. It publishes only if the list
// really changed.
void Session::update_skills(const skills::SkillChange& change) {
    if (auto* w = world(); w && skills::update_skills(w->skills, change))
        publish();
}
asio::awaitable<Flow> Session::on_msg(in::Skills& m) {
    update_skills(skills::Replace{std::move(m.skills)});
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::SkillAdded& m) {
    update_skills(skills::Add{m.skill});
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::SkillRemoved& m) {
    update_skills(skills::Remove{m.skill});
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::GearChanged& m) {
    std::optional<proto::msg::ItemId> item;
    // Without an item present the slot is passed on as `nullopt`, so the other player's gear there
    // counts as taken off.
    if (m.present)
        item = proto::msg::ItemId{m.group, m.index};
    if (auto* w = world(); w && w->view.gear_changed(m.player, m.slot, item, m.level, m.excellent))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Percent& m) {
    auto* w = world();
    if (!w)
        return done();
    // Zero means nothing is shown and becomes `nullopt`; anything above 100 is cut, so 250 shows
    // as 100.
    std::optional<std::uint8_t> shown;
    if (m.value != 0)
        shown = std::min<std::uint8_t>(m.value, 100);
    if (shown != w->percent) {
        w->percent = shown;
        publish();
    }
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::SummonState& m) {
    if (auto* w = world(); w && track_summon(w->summons, m.summon, m.kind, m.percent, m.life))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::TerrainChanged& m) {
    auto* w = world();
    if (!w)
        return done();
    const auto map = w->pos.map;
    // Checked first so that the rectangles are not turned into text when debug logging is off.
    if (log().should_log(spdlog::level::debug)) {
        log().debug("terrain of map {}: attr {} {} over {}", map, m.attribute,
                    m.clear ? "cleared" : "set", debug::form(m.rects));
    }
    // The shared terrain changes before the publish and the event, so whoever reacts to either
    // finds the new ground. The rectangles are moved into the event only afterwards, because
    // `change` still reads them here.
    shared_.terrain->with(
        [&](terrain::Terrain& t) { t.change(map, m.attribute, m.clear, m.rects); });
    publish();
    shared_.emit(events::TerrainChanged{std::move(m.rects), std::uint8_t{m.clear},
                                        std::uint8_t{m.form}, map, m.attribute});
    return done();
}

// ------------------------------------------------------------------ pets

namespace {
// The raven's stances, as the wire numbers them.
std::string stance_name(std::uint8_t stance) {
    static constexpr std::array<std::string_view, 4> names{"Rest", "Random", "WithOwner", "Target"};
    // Numbers past the table are still printable: 2 gives `WithOwner`, 7 gives `Stance(7)`.
    if (stance < names.size())
        return std::string(names[stance]);
    return fmt::format("Stance({})", stance);
}
}  // namespace

asio::awaitable<Flow> Session::on_msg(in::PetInfo& m) {
    auto* w = world();
    // `on_pet_info` returns false when neither durability nor level changed, and then nothing is
    // logged or published.
    if (w && w->on_pet_info(m.pet, m.place, m.slot, m.level, m.durability)) {
        log().debug("pet {} at {}/{} is level {}", m.pet, m.place, m.slot, m.level);
        publish();
    }
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::RavenStance& m) {
    auto* w = world();
    if (!w)
        return done();
    if (log().should_log(spdlog::level::debug))
        log().debug("苍隼 stance {} target {}", stance_name(m.stance), debug::form(m.target));
    // Stored and published without a comparison, so a repeated stance also makes a new snapshot.
    w->raven_stance = m.stance;
    w->raven_target = m.target;
    publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::RavenStrike& m) {
    shared_.emit(events::RavenStrike{m.first, m.second, m.special});
    return done();
}

// ------------------------------------------------------------------ skills and effects

asio::awaitable<Flow> Session::on_msg(in::SkillKeys& m) {
    auto* w = world();
    // The keys already held need no new snapshot, so the same set sent again is dropped here.
    if (!w || w->skill_keys == m.keys)
        return done();
    log().info("skill keys: [{:02X}]", fmt::join(m.keys, ", "));
    w->skill_keys = m.keys;
    publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Effect& m) {
    // Effect 16 is the only one the application shows, and only on other players.
    constexpr std::uint8_t shown_effect = 16;
    if (auto* w = world(); w && m.effect == shown_effect && w->view.has_player(m.id))
        shared_.emit(events::PlayerEffect{m.id});
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::EffectEnded& m) {
    auto* w = world();
    if (!w)
        return done();
    // The end of our own effect goes out twice, as the event for us alone and as the general one,
    // so listeners to either hear it. For others only the general event is sent, and only while
    // they are in the view.
    if (m.id == oid_) {
        shared_.emit(events::OwnEffectEnded{m.skill});
        shared_.emit(events::EffectEnded{m.id, m.skill});
    } else if (w->view.has_player(m.id) || w->view.monster(m.id)) {
        shared_.emit(events::EffectEnded{m.id, m.skill});
    }
    return done();
}

// ------------------------------------------------------------------ what others do

asio::awaitable<Flow> Session::on_msg(in::Action& m) {
    constexpr std::uint8_t attack = 120;
    auto* w = world();
    if (!w)
        return done();
    const std::uint8_t dir = m.dir.value;
    // Attacks take their own path: they are emitted as strikes and do not reach `acted`, so they
    // never change the snapshot.
    if (m.action == attack) {
        if (const auto* monster = w->view.monster(m.id)) {
            // An attack that names no target may be on us: it counts as ours.
            const std::uint16_t target = m.target.value_or(0);
            // Notes the attacker for `World::on_damage`, whose message carries none. The time lets
            // it ignore a strike that is too old.
            if (m.first() == 0 || target == oid_)
                w->last_attacker = std::pair{m.id, now()};
            shared_.emit(events::MonsterStrike{m.first(), target, dir, m.id, monster->kind});
        } else if (w->view.has_player(m.id)) {
            shared_.emit(events::PlayerStrike{m.id, dir});
        }
        return done();
    }
    // Apart from attacks, only actions of players in the view count; those of monsters end here.
    if (!w->view.has_player(m.id))
        return done();
    if (w->view.acted(m.id, dir, m.action))
        publish();
    // Emitted even if the view did not change, so a gesture made twice in a row is announced
    // twice.
    shared_.emit(events::PlayerAction{m.id, dir, m.action});
    return done();
}

// ------------------------------------------------------------------ notices

asio::awaitable<Flow> Session::on_msg(in::BottomNotice& m) {
    // An empty text has nothing to show and is dropped before it reaches the log or the listeners.
    if (m.text.empty())
        return done();
    log().info("bottom message: {}", debug::quoted(m.text));
    shared_.emit(events::BottomNotice{std::move(m.text), m.word, m.first_byte, m.second_byte});
    return done();
}

// ------------------------------------------------------------------ creatures and the ground

asio::awaitable<Flow> Session::on_msg(in::SummonsInSight& m) {
    auto* w = world();
    if (!w)
        return done();
    std::vector<std::uint16_t> fresh;
    // Only summons marked as new are announced, though the view takes in the whole list.
    for (const auto& s : m.summons)
        if (s.is_new)
            fresh.push_back(s.id);
    if (w->view.meet_summons(w->pos.map, m.summons, *shared_.monsters))
        publish();
    // Sent after the publish, so each summon can already be found in the snapshot.
    for (auto id : fresh)
        shared_.emit(events::SummonAppeared{id});
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::GroundItems& m) {
    auto* w = world();
    if (!w)
        return done();
    const auto map = w->pos.map;
    // The events are built ahead and held back until the view has taken in the items. Only items
    // marked new count as drops; the others were lying there already.
    std::vector<Event> dropped;
    for (const auto& g : m.items)
        if (g.is_new)
            dropped.emplace_back(events::ItemDropped{view::Ground{g.what, g.id, map, g.x, g.y}});
    // The snapshot shows the things on the ground before their drops are announced.
    if (w->view.meet_ground(map, m.items, *shared_.item_names))
        publish();
    for (auto& e : dropped)
        shared_.emit(std::move(e));
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::GroundItemsGone& m) {
    // Publishes only if one of the ids was really removed from the view.
    if (auto* w = world(); w && w->view.ground_gone(m.ids))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::PlayerMark& m) {
    if (auto* w = world(); w && w->view.set_mark(m.player, m.mark))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::SummonOwner& m) {
    // The owner is moved out of the message only when the world exists, since the left side of the
    // condition is tested first.
    if (auto* w = world(); w && w->view.pet_owner(m.summon, std::move(m.owner)))
        publish();
    return done();
}

}  // namespace vorn_client::client::session
