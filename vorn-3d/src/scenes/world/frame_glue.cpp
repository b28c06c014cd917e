#include "scenes/world/frame_glue.hpp"

#include "scenes/world/hearing.hpp"
#include "scenes/world/offline_steps.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::glue {

namespace {

std::uint8_t cell_of(float v) {
    float c = std::floor(v * 0.01f);
    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f));
}

}  // namespace

commands::LineScene line_scene(const WorldScene& scene, const vorn_client::client::Snapshot* snapshot,
                               std::uint16_t level, std::uint8_t guild_flag) {
    commands::LineScene out;
    if (scene.hero)
        out.hero = commands::HeroPlace{cell_of(scene.hero->walker.position.x),
                                       cell_of(scene.hero->walker.position.y),
                                       scene.hero->walker.facing};
    out.characters.reserve(scene.characters.size());
    for (const auto& [id, c] : scene.characters)
        out.characters.push_back({id, cell_of(c.walker.position.x), cell_of(c.walker.position.y),
                                  c.walker.facing, c.dying != 0, c.name});
    out.pointed = scene.pointed;
    out.map = scene.map;
    out.level = level;
    out.guild_master_flag = guild_flag;
    if (snapshot) {
        out.snapshot = true;
        if (snapshot->me)
            out.me = snapshot->me->name;
        if (!snapshot->party.empty())
            out.party_leader = snapshot->party.front().name;
    }
    return out;
}

void request_pass(WorldScene& scene, const ui::interface::Request& request,
                  const vorn_client::client::Snapshot* snapshot, const texts::Texts& texts,
                  requests::SessionPort& port, std::uint16_t level, std::uint8_t guild_flag,
                  float clock) {
    requests::ClickWait wait{scene.click_ticks, scene.click_delay};
    auto effects = requests::dispatch_request(request, line_scene(scene, snapshot, level, guild_flag),
                                              snapshot, texts, port, wait);
    scene.click_ticks = wait.click_ticks;
    scene.click_delay = wait.click_delay;
    if (effects.stamp)
        scene.vis.command_sent_at = clock;
    if (effects.camera_returning)
        scene.camera_returning = true;
    if (effects.menu_choice)
        scene.menu_action = effects.menu_choice;
    if (effects.auto_attack) {
        scene.auto_attack = *effects.auto_attack;
        if (*effects.auto_attack == 0)
            scene.engagement = 2;
    }
    for (auto n : effects.line.notices)
        scene.pending_notices.push_back({n, {}});
    if (effects.line.system_line)
        scene.interface.system_line(*effects.line.system_line);
}

void hearing_pass(WorldScene& scene, std::span<const vorn_client::client::Event> events,
                  float clock) {
    for (auto clip : hearing::pickup_clips(events))
        scene.pending_sounds.push_back(clip);
    for (auto id : hearing::dropped_ids(events))
        scene.recent_drops[id] = clock;
    auto& ui = scene.interface;
    if (hearing::resets(events)) {
        using ui::interface::NpcKind;
        if (!ui.npc_is(NpcKind::Trade)) {
            ui.windows.npc_panel = 0;
            ui.windows.npc_panel2 = 0;
            if (ui.npc_window) {
                ui.npc_window.reset();
                // A carried bag item (source 0) stays in hand.
                if (ui.carried.source >= 1 && ui.carried.source <= 254)
                    ui.carried.drop();
            }
        }
        ui.repair_step = 0;
        ui.repair_mode = 0;
    }
    if (auto notice = hearing::server_notice(events))
        ui.notice_box = std::uint64_t{*notice};
    for (auto text : hearing::answer_texts(events))
        ui.pending_texts.push_back(text);
}

void offline_castle(Ctx& ctx, WorldScene& scene, event_maps::EventMapState& state, float clock) {
    std::vector<scenario::TimedCastleStep> due;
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
        auto handoff = offline_steps::play_offline_step(state, scene.map, grid, s.step, clock);
        if (!handoff)
            continue;
        auto model = event_maps::quest_weapon(handoff->weapon);
        scene.player_models.load_item(ctx, model->first, model->second);
        if (scene.hero && scene.vis.hero_id == handoff->carrier)
            scene.hero->event_weapon = handoff->weapon;
        else if (auto it = scene.characters.find(handoff->carrier); it != scene.characters.end())
            it->second.event_weapon = handoff->weapon;
    }
}

}  // namespace vorn_3d::scenes::world::glue
