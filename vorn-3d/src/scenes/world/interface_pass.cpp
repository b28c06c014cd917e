// The world frame's interface passes: the hero's facts the interface reads, its hearing of the
// session's events, its input turned into requests and item actions for the session, the
// following of the session's party, guild, trade and box state, the session's answers, and the
// interface drawn last over the world.

#include "scenes/world/scene.hpp"

#include "scenes/world/attack_rules.hpp"
#include "scenes/world/frame_glue.hpp"
#include "scenes/world/requests.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorn_3d::scenes::world {

namespace iface = ui::interface;

namespace {

// A world coordinate's cell, truncated and capped at 255 (0 for a negative one).
std::uint8_t cell_of(float v) {
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(std::floor(v / 100.0f), 255.0f));
}

using glue::QueuePlayer;

}  // namespace

void WorldScene::hero_facts(const vorn_client::client::Snapshot* snapshot) {
    const vorn_client::client::Me* me = snapshot && snapshot->me ? &*snapshot->me : nullptr;
    belongings.items.clear();
    hero_summary = {};
    // The bar shows the hero's cell, or without a figure the cell the camera looks at.
    const glm::vec3 at = hero ? hero->walker.position : focus;
    const std::uint8_t x = cell_of(at.x), y = cell_of(at.y);
    if (me) {
        ui_status = iface::Status::of(*me, x, y);
        own_name = me->name;
        for (const auto& [slot, item] : snapshot->inventory())
            belongings.items.push_back({slot, item});
        belongings.gold = me->gold;
        hero_summary.skills.skills = me->skills;
        hero_summary.skills.energy = me->energy;
        hero_summary.skills.level = me->level;
        // The ten key bytes as the server last told them: byte k is the skill of digit k.
        hero_summary.skills.hot_keys = me->skill_keys;
        hero_summary.raven_keys = (me->class_ & 0x80) != 0;
    } else {
        // Offline the status keeps the figure's cell and the scene's level (or the demo's).
        ui_status = demo_status.value_or(iface::Status{});
        if (!demo_status)
            ui_status.level = hero_level;
        ui_status.x = x;
        ui_status.y = y;
        if (hero) {
            ui_status.class_ = std::min<std::uint8_t>(hero->class_byte >> 5, 4);
            hero_summary.raven_keys = (hero->class_byte & 0x80) != 0;
        }
        if (snapshot == nullptr || own_name.empty())
            own_name = "勇者";
        for (const auto& e : offline_inventory)
            belongings.items.push_back({e.slot, e.item});
        belongings.gold = offline_gold;
    }
    hero_summary.skills.commands =
        std::any_of(ravens.ravens.begin(), ravens.ravens.end(),
                    [](const raven::Raven& r) { return r.owner_tag == 0; });
    // On the riven crag's maps the event does not let the hero use skills 49, 62 and 120..123.
    hero_summary.skills.restricted = vorn_client::terrain::fortress_map(map);
}

void WorldScene::interface_hear(const gfx::Frame& frame, text::Text& text,
                                const texts::Texts& texts,
                                std::span<const vorn_client::client::Event> events) {
    // The queued notices and events are heard once, whatever the frame.
    const auto notices = std::exchange(pending_notices, {});
    const auto queued = std::exchange(pending_events, {});
    if (!iface::has_area(frame))
        return;
    ui::TextWriter writer(text);
    QueuePlayer player(pending_sounds);
    interface.hear(writer, frame, events, ui_status.level, player);
    std::vector<iface::Heard> lines;
    for (auto& line : hearing::notice_lines(notices, texts))
        lines.emplace_back(iface::SystemLine{std::move(line)});
    interface.hear(writer, frame, lines, ui_status.level, player);
    interface.hear(writer, frame, queued, ui_status.level, player);
}

void WorldScene::interface_input(const gfx::Frame& frame, const texts::Texts& texts,
                                 const vorn_client::client::Snapshot* snapshot,
                                 requests::SessionPort& port, const InterfaceAnswers& answers,
                                 double clock) {
    frame_clock = clock;
    if (!iface::has_area(frame))
        return;
    const input::FrameInput& in = effective_input;
    QueuePlayer player(pending_sounds);
    const items::ItemTable& table = player_models.item_table;

    // 1. and 2. What the pointer passes read of the interface.
    pointer_ui.over_window = interface.mouse_on_window(frame, in, hero_summary) ||
                             interface.carried.source != 255;
    pointer_ui.carrying = interface.carried.source != 255;
    pointer_ui.keys_taken = interface.chat_line.open;
    if (const auto* t = interface.npc<iface::trade::TradeBox>())
        pointer_ui.keys_taken = pointer_ui.keys_taken || t->entry.has_value();
    if (const auto* g = interface.npc<iface::guild_master::GuildMaster>())
        pointer_ui.keys_taken = pointer_ui.keys_taken || g->keyboard;
    pointer_ui.npc_window_open = interface.npc_window.has_value();
    pointer_ui.skill_table = &interface.skill_table;
    pointer_ui.skill =
        attack_rules::skill_in_hand(interface.skill_bar.chosen, hero_summary.skills.skills);
    pointer_ui.own_raven = hero_summary.skills.commands;
    pointer_ui.party_candidate.reset();
    if (auto name = interface.party_pointed(frame, in, ui_status.class_, hero_summary))
        if (*name != own_name)
            for (const auto& [id, c] : characters)
                if (c.name == *name && c.dying == 0) {
                    pointer_ui.party_candidate = select::Target{select::PLAYER, id};
                    break;
                }

    // 3. The move facts, then the interface's input.
    const auto facts = iface::move_list::facts_of(belongings, ui_status.level, ui_status.class_);
    const iface::Request request = interface.update(in, frame, hero_summary, facts, texts, player);

    // 4. The request to the session.
    const std::uint8_t guild_flag = glue::guild_flag(*this, snapshot);
    if (auto line = glue::request_pass(*this, request, snapshot, texts, port, ui_status.level,
                                       guild_flag, clock))
        interface.system_line(std::move(*line));
    if (request.view) {
        camera_distance_goal = request.view->distance;
        if (!request.view->free_view && free_camera) {
            press_state = {};
            camera_yaw = 0.0f;
            camera_pitch.reset();
            camera_returning = false;
        }
        free_camera = request.view->free_view;
        view_range = request.view->view_range;
        const auto& v = *request.view;
        video_options = VideoOptions{v.width,    v.height,     v.fullscreen,
                                     v.free_view, v.distance, v.view_range};
    }
    if (request.sound) {
        const auto& v = *request.sound;
        sound_options = SoundOptions{v.effects, v.music, v.whisper, v.volume};
    }

    // 5. The guild master's name and mark page turns the hero towards the master.
    if (const auto* g = interface.npc<iface::guild_master::GuildMaster>(); g && g->page == 1 && hero)
        hero->walker.facing = 112.5f;

    // 6. to 11. Following the session's party, guild, boxes and trade; offline, the demo's own.
    {
        const auto& party = snapshot ? snapshot->party : offline_party;
        std::vector<iface::party::Entry> members;
        for (const auto& m : party) {
            iface::party::Entry e{m.name, m.life, m.max_life, false, m.map, m.x, m.y, m.tenths};
            e.shown = find_by_name(m.name, own_name).has_value();
            members.push_back(std::move(e));
        }
        if (auto text = party_watch.update(members.size()))
            interface.pending_texts.push_back(*text);
        interface.follow_party(std::move(members),
                               snapshot ? snapshot->party_asked_by : std::nullopt, own_name);
    }
    if (snapshot) {
        auto record = snapshot->our_guild
                          ? requests::guild_record(*snapshot, ui_status.level, ui_status.class_,
                                                   ui_status.command)
                          : std::nullopt;
        const std::uint8_t answer =
            interface.follow_guild(std::move(record), snapshot->guild_asked_by, texts);
        if (answer != 2)
            port.answer_guild(answer != 0);
        requests::sync_boxes(interface, *snapshot);
        std::optional<std::vector<iface::grid::Record>> kiln;
        if (snapshot->chaos_box)
            kiln = requests::box_records(*snapshot->chaos_box);
        interface.follow_chaos(kiln, table);
        const iface::ItemAction traded =
            interface.follow_trade(snapshot->trade, snapshot->trade_asked_by, player);
        if ((traded & 0xFF) == 0x18)
            port.answer_trade(((traded >> 8) & 1) != 0);
    } else {
        interface.follow_guild(offline_guild, std::nullopt, texts);
        interface.follow_chaos(std::nullopt, table);
        // The demo's trade has no asker and nobody to answer.
        if (offline_trade)
            interface.follow_trade(offline_trade, std::nullopt, player);
    }

    // 12. The item action.
    const iface::ItemAction action =
        interface.item_update(in, frame, belongings, table, ui_status, texts, player);
    requests::ClickWait wait{click_ticks, click_delay};
    requests::dispatch_item(action, snapshot != nullptr, port, wait);
    click_ticks = wait.click_ticks;
    click_delay = wait.click_delay;
    if (!snapshot) {
        requests::offline_item(action, offline_inventory, interface.awaiting);
        requests::offline_time(action, interface, texts);
    }
    // 13. The kiln's entry box closed by the item pass restarts the held-button wait.
    if (std::exchange(interface.box_closed, 0) != 0) {
        click_ticks = 0;
        click_delay = 6;
    }

    // The session's answers: the item moves, then the NPC windows.
    requests::take_answers(answers.items, interface.awaiting, pending_sounds);
    const requests::NpcKindOf kind_of = [this](std::uint16_t npc) -> std::uint16_t {
        const auto it = monsters.find(npc);
        return it != monsters.end() && it->second.cls ? it->second.cls->number : 0;
    };
    bool ticket_asked = interface.ticket_asked != 0;
    for (const auto& a : answers.npc) {
        const requests::Reaction r = requests::npc_reaction(a, kind_of, ticket_asked, texts);
        if (requests::apply_reaction(interface, r, pending_sounds))
            continue;
        // The goods of a shop open its window here: the reaction carries only the flags.
        if (const auto* goods = std::get_if<session::npc::Shop>(&a)) {
            iface::shop::Shop shop;
            for (const auto& g : goods->items)
                shop.goods.push_back({g.slot, g.item});
            if (const auto* open = std::get_if<requests::reaction::Open>(&r))
                shop.repairs = open->shop_flag != 0;
            interface.carried.drop();
            interface.windows = {};
            interface.windows.inventory = 1;
            interface.windows.npc_panel = 1;
            interface.npc_window = std::move(shop);
            pending_sounds.push_back(iface::clip::CLICK);
            pending_sounds.push_back(iface::clip::WINDOW);
            continue;
        }
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                namespace re = requests::reaction;
                if constexpr (std::is_same_v<T, re::OpenChaos>)
                    interface.open_chaos(v.npc, table, player);
                else if constexpr (std::is_same_v<T, re::Mixed>)
                    interface.mixed(v.code, texts, player);
                else if constexpr (std::is_same_v<T, re::Revived>)
                    interface.revived(v.code, player);
                // `apply_reaction` carried out every other reaction.
            },
            r);
    }
    interface.ticket_asked = ticket_asked ? 1 : 0;

    // 16. The hero's attack and magic speeds, for the action speeds.
    if (snapshot && snapshot->me) {
        const auto& speeds = snapshot->me->speeds;
        vis.hero_speeds = speeds ? std::pair{speeds->attack, speeds->magic}
                                 : std::pair<std::uint16_t, std::uint16_t>{0, 0};
    }
}

namespace {

requests::MarkTextures::Make make_mark(Ctx& ctx) {
    return [&ctx](const std::string& name, const texture::Image& image) {
        return ctx.textures.made(ctx.gfx, name, image, gfx::Filter::Nearest, gfx::Wrap::Clamp);
    };
}

}  // namespace

void WorldScene::update_marks(Ctx& ctx, const vorn_client::client::Snapshot* snapshot) {
    // The book is looked at only when it changed: a snapshot shares it with the last one.
    if (snapshot && !(seen_guilds && *seen_guilds == snapshot->guilds())) {
        seen_guilds = snapshot->guilds();
        std::map<std::uint32_t, std::array<std::uint8_t, 64>> marks;
        seen_guilds->for_each([&](std::uint32_t number, const vorn_client::guild::GuildInfo& info) {
            marks.emplace(number, info.mark);
        });
        mark_textures.update(marks, make_mark(ctx));
    } else if (!snapshot && offline_guild) {
        // Offline the one known guild is the demo's own; an unchanged mark makes nothing.
        mark_textures.update({{offline_guild_number, offline_guild->mark}}, make_mark(ctx));
    }
    assign_marks(snapshot);
}

void WorldScene::assign_marks(const vorn_client::client::Snapshot* snapshot) {
    // Every frame: a mark only while the guild is known and its texture made.
    const auto mark_of = [&](const std::optional<std::uint32_t>& guild) -> std::optional<std::uint32_t> {
        if (!guild)
            return std::nullopt;
        return mark_textures.texture(*guild);
    };
    if (hero) {
        std::optional<std::uint32_t> own;
        if (snapshot && snapshot->our_guild)
            own = snapshot->our_guild->number;
        else if (!snapshot && offline_guild)
            own = offline_guild_number;
        hero->head_mark = mark_of(own);
    }
    for (auto& [id, c] : characters) {
        std::optional<std::uint32_t> guild;
        if (auto it = guild_marks.find(id); it != guild_marks.end())
            guild = it->second.number;
        c.head_mark = mark_of(guild);
    }
}

void WorldScene::interface_render(gfx::Frame& frame, text::Text& text, const texts::Texts& texts) {
    if (!iface::has_area(frame))
        return;
    ui::TextWriter writer(text);
    interface.head_bars.clear();
    for (const auto& b : pointer_ui.head_bars)
        interface.head_bars.push_back({b.x, b.y, b.tenths});
    iface::Interface::RenderArgs args(slot_renderer);
    args.status = &ui_status;
    args.belongings = &belongings;
    args.table = &player_models.item_table;
    args.hero = &hero_summary;
    args.name = own_name;
    args.clock_ms = frame_clock;
    interface.render(writer, texts, frame, effective_input, args);
}

}  // namespace vorn_3d::scenes::world
