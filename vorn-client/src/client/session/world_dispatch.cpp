// The messages of the world in sight: stats, damage, experience, who is in sight, chat and
// drink. Each handler checks the phase itself and publishes before it emits.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/skills.hpp>
#include <vorn_client/terrain.hpp>

#include <algorithm>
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

World* Session::world() {
    auto* in_world = std::get_if<InWorld>(&phase_);
    return in_world ? &in_world->world : nullptr;
}

void Session::report(Report r) {
    if (r.publish)
        publish();
    if (r.event)
        shared_.emit(std::move(*r.event));
}

namespace {
// Stores a stat; whether it changed.
bool store(std::uint16_t& field, std::uint16_t value) {
    return std::exchange(field, value) != value;
}
}  // namespace

asio::awaitable<Flow> Session::on_msg(in::Life& m) {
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
    for (const auto& p : m.players)
        if (p.id != oid_)
            ids.push_back(p.id);
    if (w->view.meet_players(oid_, w->pos.map, m.players))
        publish();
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
    if (m.id == oid_)
        on_died();
    auto* w = world();
    if (!w)
        return done();
    std::optional<Event> event;
    if (const auto* monster = w->view.monster(m.id))
        event = events::MonsterDied{m.id, monster->kind};
    else if (const auto* player = w->view.player(m.id))
        event = events::PlayerDied{player->name, m.id};
    if (w->view.died(m.id))
        publish();
    if (event)
        shared_.emit(std::move(*event));
    return done();
}
asio::awaitable<Flow> Session::on_msg(in::Gone& m) {
    if (std::ranges::find(m.ids, oid_) != m.ids.end())
        on_died();
    if (auto* w = world(); w && w->view.gone(m.ids))
        publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::Chat& m) {
    if (world()) {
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
    if (!w || m.flag != 0)
        return done();
    log().info("酒 for {} ticks", drink_ticks(m.value));
    const auto until = now() + drink_time(m.value);
    w->drink_until = until;
    w->publish_again = until;  // the effect's end shows in the snapshot then
    publish();
    return done();
}

asio::awaitable<Flow> Session::on_msg(in::PointAdded& m) {
    if (auto* w = world()) {
        w->on_point_added(m.stat, m.value);
        w->replies.add_point.complete_if(m.stat, m.value);
        publish();
    }
    return done();
}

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
    if (log().should_log(spdlog::level::debug)) {
        log().debug("terrain of map {}: attr {} {} over {}", map, m.attribute,
                    m.clear ? "cleared" : "set", debug::form(m.rects));
    }
    shared_.terrain->with([&](terrain::Terrain& t) { t.change(map, m.attribute, m.clear, m.rects); });
    publish();
    shared_.emit(events::TerrainChanged{std::move(m.rects), std::uint8_t{m.clear},
                                        std::uint8_t{m.form}, map, m.attribute});
    return done();
}

}  // namespace vorn_client::client::session
