/*
 * Carries data between the scene and the modules that decide what a request or an event means. The
 * usual pattern is to copy the needed scene fields into a plain record, call the deciding module,
 * then write its answer back, so those modules need not know the scene's layout. In the event
 * pass, `answer_pass` runs first, then `balloon_pass`, then `event_state_pass`, which leaves its
 * results in the event-map state for the scene to settle. The offline castle steps reach that same
 * state and the same weapon handover by their own route.
 */
#include "scenes/world/frame_glue.hpp"

#include "scenes/world/hearing.hpp"
#include "scenes/world/offline_steps.hpp"
#include "scenes/world/pointer.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::glue {

// A null snapshot means there is no session: the figures still come from the scene, but the own
// name and the party leader are not filled in.
commands::LineScene line_scene(const WorldScene& scene, const vorn_client::client::Snapshot* snapshot,
                               std::uint16_t level, std::uint8_t guild_flag) {
    commands::LineScene out;
    if (scene.hero) {
        const auto [x, y] = pointer::cell_of(scene.hero->walker.position);
        out.hero = commands::HeroPlace{x, y, scene.hero->walker.facing};
    }
    out.characters.reserve(scene.characters.size());
    for (const auto& [id, c] : scene.characters) {
        const auto [x, y] = pointer::cell_of(c.walker.position);
        out.characters.push_back({id, x, y, c.walker.facing, c.dying != 0, c.name});
    }
    out.pointed = scene.pointed;
    out.map = scene.map;
    out.level = level;
    out.guild_master_flag = guild_flag;
    if (snapshot) {
        out.snapshot = true;
        if (snapshot->me)
            out.me = snapshot->me->name;
        // The first party member is taken as the leader. The test matters because `front()` on an
        // empty list is undefined.
        if (!snapshot->party.empty())
            out.party_leader = snapshot->party.front().name;
    }
    return out;
}

// A snapshot decides alone: one without a guild gives 2 even when the scene holds an offline
// guild.
std::uint8_t guild_flag(const WorldScene& scene, const vorn_client::client::Snapshot* snapshot) {
    if (snapshot)
        return snapshot->our_guild ? (snapshot->our_guild->master ? 1 : 0) : 2;
    return scene.offline_guild ? (scene.offline_guild->is_master ? 1 : 0) : 2;
}

std::optional<std::string> request_pass(WorldScene& scene, const ui::interface::Request& request,
                  const vorn_client::client::Snapshot* snapshot, const texts::Texts& texts,
                  requests::SessionPort& port, std::uint16_t level, std::uint8_t guild_flag,
                  float clock) {
    // A working copy of the two click fields; whatever the dispatch leaves in it is written back
    // to the scene right after the call.
    requests::ClickWait wait{scene.click_ticks, scene.click_delay};
    // Only a typed command line reads the figures in sight: other frames do not gather them.
    const auto figures = request.chat.kind == ui::interface::ChatRequest::Line
                             ? line_scene(scene, snapshot, level, guild_flag)
                             : commands::LineScene{};
    auto effects = requests::dispatch_request(request, figures, snapshot, texts, port, wait);
    scene.click_ticks = wait.click_ticks;
    scene.click_delay = wait.click_delay;
    if (effects.stamp)
        scene.vis.command_sent_at = clock;
    if (effects.camera_returning)
        scene.camera_returning = true;
    if (effects.menu_choice)
        scene.menu_action = effects.menu_choice;
    // The outer test asks whether a choice was made, not what it was, so a choice of 0 (off) also
    // enters. Off sets the engagement to 2 and requests false; any other value requests true.
    if (effects.auto_attack) {
        scene.auto_attack = *effects.auto_attack;
        if (*effects.auto_attack == 0)
            scene.engagement = 2;
        // The game keeps the choice for the next map and saves it.
        scene.auto_attack_request = *effects.auto_attack != 0;
    }
    // An empty optional leaves the switch alone. The flag is kept in two places, the scene and the
    // chat line, which must change together.
    if (effects.line.whispers_blocked) {
        // The interface's hearing drops whispers while the switch is on.
        scene.whispers_blocked = *effects.line.whispers_blocked != 0;
        scene.interface.chat_line.block_whispers = scene.whispers_blocked;
    }
    for (auto n : effects.line.notices)
        scene.pending_notices.push_back({n, {}});
    // A member of a local is not moved out by a plain return, so the move is spelled out to spare
    // a copy.
    return std::move(effects.line.system_line);
}

// The hook holds the scene by reference, so it must not be called after the scene is gone.
visuals::EventHooks event_hooks(WorldScene& scene) {
    return {[&scene] {
        scene.pointer_state.orders.attack.reset();
        scene.pointer_state.orders.attack_skill.reset();
    }};
}

void action_pass(WorldScene& scene, std::span<const vorn_client::client::Event> events,
                 float clock) {
    const auto actions = visuals::action_events_of(events);
    // Frames without action events stop before the stage is built.
    if (actions.empty())
        return;
    auto stage = visuals::stage_of(scene);
    visuals::action_events(stage, actions, clock, event_hooks(scene));
}

void answer_pass(WorldScene& scene, std::span<const vorn_client::client::Event> events) {
    auto& ui = scene.interface;
    // The window state is copied into a small record, reset there and written back, so a field the
    // reset leaves alone returns with its old value. The notice and the answer texts below do not
    // depend on a reset and are handled in every call.
    if (hearing::resets(events)) {
        // The target the hero was walking to act on goes with the death or the move.
        scene.pointer_state.orders = {};
        using ui::interface::NpcKind;
        using Open = hearing::WindowReset::Open;
        // Trade is told apart from other NPC windows because the reset may treat them differently;
        // on the way back only None closes the window.
        hearing::WindowReset w{ui.windows.npc_panel != 0, ui.windows.npc_panel2 != 0,
                               ui.npc_is(NpcKind::Trade) ? Open::Trade
                               : ui.npc_window           ? Open::Other
                                                         : Open::None,
                               ui.carried.source, ui.repair_step, ui.repair_mode};
        hearing::reset_windows(w);
        ui.windows.npc_panel = w.npc_panel ? 1 : 0;
        ui.windows.npc_panel2 = w.npc_panel2 ? 1 : 0;
        if (w.open == Open::None)
            ui.npc_window.reset();
        // A carried bag item (source 0) stays in hand.
        if (w.carried == ui::interface::carry::Source::NOTHING)
            ui.carried.drop();
        ui.repair_step = w.repair_step;
        ui.repair_mode = w.repair_mode;
    }
    if (auto notice = hearing::server_notice(events))
        ui.notice_box = std::uint64_t{*notice};
    for (auto text : hearing::answer_texts(events))
        ui.pending_texts.push_back(text);
}

hearing::Speakers speakers_of(const WorldScene& scene, const vorn_client::client::Snapshot& snapshot) {
    hearing::Speakers out;
    // Records a guild's name only when the snapshot knows the guild; a number without an entry
    // simply has no name in the result.
    auto name_guild = [&](std::uint32_t number) {
        if (const auto* g = snapshot.guilds().find(number))
            out.guild_names.emplace(number, g->name);
    };
    if (snapshot.me)
        out.me = snapshot.me->name;
    if (snapshot.our_guild) {
        out.our_guild = std::pair{snapshot.our_guild->number, snapshot.our_guild->master};
        name_guild(snapshot.our_guild->number);
    }
    // Indexed by id once, so that the loop over the characters does not search the player list for
    // each of them.
    std::map<std::uint16_t, std::uint8_t> status;
    for (const auto& p : snapshot.players())
        status[p.id] = p.mark;
    for (const auto& [id, c] : scene.characters) {
        // Starts with status 0 and no guild, which is what a character keeps when the snapshot or
        // the guild marks have no entry for it.
        hearing::PlayerSpeaker p{c.name, 0, std::nullopt};
        if (auto it = status.find(id); it != status.end())
            p.status = it->second;
        if (auto it = scene.guild_marks.find(id); it != scene.guild_marks.end()) {
            p.guild = std::pair{it->second.number, it->second.master};
            name_guild(it->second.number);
        }
        out.players.emplace(id, std::move(p));
    }
    // A monster whose class is not set is left out, since its number and kind come from the class.
    for (const auto& [id, m] : scene.monsters)
        if (m.cls)
            out.npcs.emplace(id, hearing::NpcSpeaker{m.name, m.cls->number,
                                                     static_cast<std::uint8_t>(m.cls->kind)});
    return out;
}

std::vector<std::pair<std::string, std::string>> balloon_pass(
    std::span<ui::names::Balloon> slots, const WorldScene& scene,
    const vorn_client::client::Snapshot& snapshot,
    std::span<const vorn_client::client::Event> events, const texts::Texts& texts) {
    // Only chat lines make balloons: a frame without one does not gather every speaker.
    if (std::none_of(events.begin(), events.end(), [](const auto& e) {
            return std::get_if<vorn_client::client::events::Chat>(&e) != nullptr;
        }))
        return {};
    // Only kind and id are passed on: they tell the hearing which speakers were drawn.
    std::vector<select::Target> drawn;
    drawn.reserve(scene.drawn.size());
    for (const auto& d : scene.drawn)
        drawn.push_back({d.kind, d.id});
    std::vector<std::pair<std::string, std::string>> logged;
    // Every balloon goes into the slots; only those marked for the log are also returned, for the
    // caller to wrap and add to the chat log.
    for (auto& b : hearing::balloons(events, speakers_of(scene, snapshot), drawn, texts)) {
        ui::names::set_balloon(slots, b.owner.kind, b.owner.id, b.name, b.colour,
                                          b.guild_line, b.same_guild,
                                          ui::names::Speech{b.text.text, b.text.hashed});
        if (b.log)
            logged.emplace_back(b.name, b.text.text);
    }
    return logged;
}

namespace {

// Hands the carrier (the hero when the id is the hero's, else that character) its quest weapon,
// loading the weapon's model first when there is a `ctx`.
void hand_weapon(Ctx* ctx, WorldScene& scene, const offline_steps::Handoff& handoff) {
    // A weapon kind without a model is handed on all the same; only its model is missing.
    if (auto model = event_maps::quest_weapon(handoff.weapon); model && ctx)
        scene.player_models.load_item(*ctx, model->first, model->second);
    // The hero is tested first because it is kept apart from the other characters. An id that
    // matches neither changes nothing.
    if (scene.hero && scene.vis.hero_id == handoff.carrier)
        scene.hero->event_weapon = handoff.weapon;
    else if (auto it = scene.characters.find(handoff.carrier); it != scene.characters.end())
        it->second.event_weapon = handoff.weapon;
}

}  // namespace

void event_state_pass(WorldScene& scene, event_maps::EventMapState& state,
                      const vorn_client::client::Snapshot& snapshot,
                      std::span<const vorn_client::client::Event> events, float clock,
                      Ctx* ctx) {
    // The snapshot is read before the events. If it still shows a run while this frame's events
    // end it, the bar is set here and then cleared below; the other way round it would stay up.
    if (snapshot.castle) {
        const auto carrier = event_maps::castle_carrier(*snapshot.castle);
        if (auto kind = event_maps::castle_carrier_step(state, scene.map, carrier))
            hand_weapon(ctx, scene, {carrier.carrier, *kind});
    }
    if (auto riven = event_maps::riven_state(snapshot.fortress))
        event_maps::riven_bar(state, scene.map, *riven);
    // A view onto the terrain's own attributes, so changes land in the scene directly. Without a
    // terrain it stays empty and attribute changes have no effect.
    std::span<std::uint16_t> grid;
    if (scene.terrain)
        grid = scene.terrain->attributes;
    event_maps::event_map_events(state, scene.objects, scene.map, grid, events, clock);
}

void offline_castle(Ctx& ctx, WorldScene& scene, event_maps::EventMapState& state, float clock) {
    std::vector<scenario::TimedCastleStep> due;
    // Due steps are copied out and erased before any is played, so a step runs once and the list
    // is not touched during play. At clock 12.5 the steps at 5 and 12.5 are due, while one at 13
    // waits.
    std::erase_if(scene.scenario.castle, [&](const scenario::TimedCastleStep& s) {
        if (s.seconds > clock)
            return false;
        due.push_back(s);
        return true;
    });
    std::span<std::uint16_t> grid;
    if (scene.terrain)
        grid = scene.terrain->attributes;
    for (const auto& s : due) {
        // A step that yields no handoff has still had its effect on the state, the objects or the
        // grid; only the weapon part is skipped.
        if (auto handoff = offline_steps::play_offline_step(state, scene.objects, scene.map, grid,
                                                            s.step, clock))
            hand_weapon(&ctx, scene, *handoff);
    }
}

}  // namespace vorn_3d::scenes::world::glue
