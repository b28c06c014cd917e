// The names and balloons over the actors: their ageing each tick, the balloon or guild line of
// what is pointed at, the event bars and the labels drawn over the world. Also the item models
// that the interface's slots show, loaded before it draws them.

#include "scenes/world/scene.hpp"
#include "scenes/world/hearing.hpp"

#include "items/item3d.hpp"
#include "ui/draw.hpp"
#include "ui/interface/event_bars.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace vorn_3d::scenes::world {

namespace {

// The three counters of a balloon.
void age(ui::names::Balloon& b) {
    // Each counter stops at zero on its own, so one that has run out stays out while the others go
    // on.
    for (std::int32_t* t : {&b.timer1, &b.timer2, &b.name_timer})
        if (*t > 0)
            --*t;
}

}  // namespace

// An entry with an empty name is passed over with its counters untouched. Ageing comes before the
// drawn test, so whatever the step leaves is wiped when the actor is out of sight.
void WorldScene::tick_balloons() {
    for (auto& b : balloons) {
        if (b.name.empty())
            continue;
        age(b);
        // A balloon over an actor not drawn last frame goes at once; any hero entry stands for
        // the hero.
        const bool shown = std::any_of(drawn.begin(), drawn.end(), [&](const select::Drawn& d) {
            return d.kind == b.actor.kind && (d.kind == select::HERO || d.id == b.actor.id);
        });
        if (!shown)
            b.timer1 = b.timer2 = b.name_timer = 0;
    }
}

// Gives the title and whether the guild is our own, or nothing when master is exactly 2, there is
// no snapshot, or the snapshot does not know the number.
std::optional<std::pair<std::string, bool>> WorldScene::guild_line(
    std::uint32_t number, std::uint8_t master, const texts::Texts& texts) const {
    if (master == 2 || !last_snapshot)
        return std::nullopt;
    const auto* g = last_snapshot->guilds().find(number);
    if (!g)
        return std::nullopt;
    const bool same = last_snapshot->our_guild && last_snapshot->our_guild->number == number;
    return std::pair{hearing::guild_title(g->name, (master & 1) != 0, texts), same};
}

// The countdown needs only a timed map, while each bar also needs its state to be present. Drawing
// the riven bar is what yields the stage, so on this path the floor and walls move on only in a
// frame that draws it.
void WorldScene::event_bars(ui::Writer& writer, gfx::Frame& frame, const texts::Texts& texts) {
    namespace run = ui::interface::castle_run;
    if (event_maps::timed_map(map))
        run::render_countdown(event_state.countdown, writer, frame, texts,
                              world_clock(frame_clock).ms);
    const float bar_clock = game_clock::phase(frame_clock, ui::interface::TIME_TEXT_PERIOD_MS);
    if (vorn_client::terrain::castle_map(map) && event_state.castle_bar)
        run::render_bar(*event_state.castle_bar, writer, frame, texts, bar_clock);
    // The riven bar's stage chooses the floor ring that cracks and moves the wall stage on to
    // that ring.
    if (vorn_client::terrain::fortress_map(map) && event_state.riven_bar)
        if (const auto stage =
                run::render_chaos_bar(*event_state.riven_bar, writer, frame, texts, bar_clock)) {
            objects.break_level = pointing::break_level(*stage, objects.break_level);
            event_maps::reach_ring(objects, *stage);
        }
}

// A pointed NPC wins over the other target and needs no engagement. Its return stands outside the
// lookup, so an NPC missing from monsters shows nothing instead of falling through to the pointed
// actor.
void WorldScene::pointed_balloon(ui::Writer& writer, gfx::Frame& frame,
                                 const texts::Texts& texts) {
    const std::optional<std::string> none;
    if (pointed_npc) {
        if (const auto it = monsters.find(*pointed_npc); it != monsters.end())
            ui::names::set_balloon(balloons, select::MONSTER, *pointed_npc, it->second.name, 0,
                                   none, false, std::nullopt);
        return;
    }
    if (!pointed || engagement != 2 || pointed->kind == select::HERO)
        return;
    if (pointed->kind == select::PLAYER) {
        const auto it = characters.find(pointed->id);
        if (it == characters.end())
            return;
        std::optional<std::pair<std::string, bool>> line;
        // Only 1 or 0 is passed as master, so the value 2 that guild_line turns down cannot come
        // from here.
        if (const auto g = guild_marks.find(pointed->id); g != guild_marks.end())
            line = guild_line(g->second.number, g->second.master ? 1 : 0, texts);
        // Stays 0 without a snapshot or when the snapshot does not list this player.
        std::uint8_t status = 0;
        if (last_snapshot)
            for (const auto& p : last_snapshot->players())
                if (p.id == pointed->id)
                    status = p.mark;
        ui::names::set_balloon(balloons, select::PLAYER, pointed->id, it->second.name, status,
                               line ? std::optional(line->first) : none, line && line->second,
                               std::nullopt);
        return;
    }
    // A monster's name is drawn directly and sets no balloon, so nothing is left to age once the
    // pointer moves off. The class pointer is tested first because the attackable check reads
    // through it.
    const auto it = monsters.find(pointed->id);
    if (it != monsters.end() && it->second.cls && pointing::attackable_class(it->second.cls->number))
        ui::names::draw_monster_name(writer, frame, it->second.name);
}

void WorldScene::draw_balloons(ui::Writer& writer, gfx::Frame& frame) {
    std::vector<ui::names::Drawn> shown;
    shown.reserve(drawn.size());
    // The place on the ground comes from the actor's position, but the height comes from its high
    // point.
    for (const auto& d : drawn)
        shown.push_back({d.kind, d.id, d.position.x, d.position.y, d.high.z});
    ui::names::draw_names(balloons, writer, frame, shown, camera(),
                          {0.0f, 0.0f, view_width(), 432.0f}, frame.base);
}

void WorldScene::load_slot_models(Ctx& ctx) {
    namespace iface = ui::interface;
    const auto load = [&](const vorn_client::items::Item& item) {
        // Group and index share one code with 512 indices to a group: group 2, index 3 gives 1027.
        const auto code = static_cast<std::uint16_t>(item.group * 512u + item.index);
        const auto look = ui::interface::item3d::look(code, item.level);
        // Models below 634 are not loaded here, and without this test the unsigned subtraction
        // below would wrap. For model 1663, m is 1029, which splits into 2 above bit 8 and 5 in
        // the low byte.
        if (!look || look->model < 634)
            return;
        const std::uint32_t m = look->model - 634u;
        if ((m >> 9) <= 16)
            player_models.load_item(ctx, static_cast<std::uint8_t>(m >> 9),
                                    static_cast<std::uint8_t>(m & 0xFF));
    };
    for (const auto& r : belongings.items)
        load(r.item);
    if (!interface.npc_window)
        return;
    std::visit(
        [&](const auto& w) {
            using T = std::decay_t<decltype(w)>;
            // The visitor is compiled for every window type, so member access must sit behind
            // compile-time tests. This one accepts any window with an items list; goods and the
            // two trade lists are reached by exact type.
            if constexpr (requires { w.items; })
                for (const auto& r : w.items)
                    load(r.item);
            if constexpr (std::is_same_v<T, iface::shop::Shop>)
                for (const auto& r : w.goods)
                    load(r.item);
            if constexpr (std::is_same_v<T, iface::trade::TradeBox>) {
                for (const auto& r : w.own_items)
                    load(r.item);
                for (const auto& r : w.their_items)
                    load(r.item);
            }
        },
        *interface.npc_window);
}

}  // namespace vorn_3d::scenes::world
