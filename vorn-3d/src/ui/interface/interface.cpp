/*
 * Builds the in-world interface from its windows and data tables, and carries what must outlast a
 * scene change from one interface to the next. Positions are given in a 640 × 480 layout; the
 * helpers here turn mouse pixels into layout points and layout positions into frame pixels. At a
 * scene change `take_talk` empties the old interface's logs into a `Talk`, and `give_talk` hands
 * it to the new one after `load` has built it.
 */
#include "ui/interface/interface.hpp"

#include "assets/ctx.hpp"
#include "assets/text.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface {

float text_size(float frame_width) {
    return small_size(frame_width);
}

bool has_area(const gfx::Frame& frame) {
    return frame.base.x > 0.0f && frame.base.y > 0.0f;
}

// Each axis scales on its own: in a 1280 × 960 frame a mouse x of 101 gives 50.5, so 50. The
// origin returned for a frame without area is also a real layout point, so a caller that must tell
// them apart tests `has_area` first.
glm::vec2 layout_point(const gfx::Frame& frame, glm::vec2 mouse) {
    if (!has_area(frame))
        return {0.0f, 0.0f};
    return {std::floor(mouse.x * 640.0f / frame.base.x),
            std::floor(mouse.y * 480.0f / frame.base.y)};
}

// With h = 12 and n = 3 the halved sum is 49 and the top is 81. With h = 20 and n = 6 it would be
// 39, so the limit of 40 takes over.
float question_top(float h, std::size_t n) {
    return std::max(130.0f - std::trunc((h * static_cast<float>(n) + 63.0f) / 2.0f), 40.0f);
}

// The bytes do not follow the order of `NpcKind`, and Chaos and Harmony share one, so a cast of
// the kind cannot replace the switch.
std::uint8_t close_byte(NpcKind kind) {
    switch (kind) {
        case NpcKind::Shop:
            return 0;
        case NpcKind::Vault:
            return 1;
        case NpcKind::Chaos:
        case NpcKind::Harmony:
            return 2;
        case NpcKind::Trainer:
            return 3;
        case NpcKind::Square:
        case NpcKind::Castle:
            return 4;
        case NpcKind::Trade:
            return 5;
        case NpcKind::GuildMaster:
            return 6;
    }
    return 255;
}

// Party and character exclude each other but either may stand beside the inventory; guild excludes
// all three. With party and inventory open, flipping guild leaves guild alone, and closing it
// again does not bring them back.
void WindowFlags::flip(std::uint8_t code) {
    switch (code) {
        case window::PARTY:
            party = party ? 0 : 1;
            if (party)
                character = guild = 0;
            break;
        case window::CHARACTER:
            character = character ? 0 : 1;
            if (character)
                party = guild = 0;
            break;
        case window::INVENTORY:
            inventory = inventory ? 0 : 1;
            if (inventory)
                guild = 0;
            break;
        case window::MOVE_LIST:
            move_list = move_list ? 0 : 1;
            break;
        case window::GUILD:
            guild = guild ? 0 : 1;
            if (guild)
                party = character = inventory = 0;
            break;
        default:
            break;
    }
}

Interface Interface::load(Ctx& ctx) {
    // The earlier value is put back at the end, so a caller that had already set the flag keeps it
    // set.
    const bool keep = std::exchange(ctx.textures.keep, true);
    Interface ui;
    ui.bar = bar::Bar::load(ctx);
    ui.chat_line = chat::ChatLine::load(ctx);
    ui.frame_pics = inventory::FramePics::load(ctx);
    ui.inventory_window = inventory::InventoryWindow::load(ctx);
    ui.character_window = character_window::CharacterWindow::load(ctx);
    ui.skill_table = skills::SkillTable::load(ctx.data);
    ui.item_sets = items::sets::ItemSets::load(ctx.data);
    ui.skill_bar = skill_bar::SkillBar::load(ctx);
    ui.shop_window = shop::ShopWindow::load(ctx);
    ui.vault_window = warehouse::VaultWindow::load(ctx);
    ui.chaos_window = chaos::ChaosWindow::load(ctx);
    ui.trainer_window = trainer::TrainerWindow::load(ctx);
    ui.harmony_window = harmony::HarmonyWindow::load(ctx);
    ui.guild_master_window = guild_master::GuildMasterWindow::load(ctx);
    ui.trade_window = trade::TradeWindow::load(ctx);
    ui.party_window = party::PartyWindow::load(ctx);
    ui.guild_window = guild::GuildWindow::load(ctx);
    ui.box_pics = BoxPics::load(ctx);
    ui.message_box = msg_box::MessageBox::load(ctx);
    ui.move_list.rows = move_list::MoveTable::load(ctx.data);
    ctx.textures.keep = keep;
    return ui;
}

void Interface::give_talk(Talk talk) {
    chat_log = std::move(talk.chat_log);
    notices = std::move(talk.notices);
    event_result = std::move(talk.event_result);
    skill_bar.chosen = talk.chosen;
    refind = talk.refind;
    refind_skill = talk.refind_skill;
    minimap.shown = talk.minimap_shown;
    minimap.left = talk.minimap_at_left;
}

// The exchanges leave the logs and the result definitely empty, which a plain move would not
// promise: a moved-from optional still holds a value.
Talk Interface::take_talk() {
    Talk t;
    t.chat_log = std::exchange(chat_log, {});
    t.notices = std::exchange(notices, {});
    t.event_result = std::exchange(event_result, std::nullopt);
    t.chosen = skill_bar.chosen;
    t.refind = refind;
    t.refind_skill = refind_skill;
    t.minimap_shown = minimap.shown;
    t.minimap_at_left = minimap.left;
    return t;
}

// Gives frame pixels: the scaled start of the text plus its drawn width, and one text size below
// its scaled top. An open chat line wins over the guild name field.
std::optional<std::pair<float, float>> Interface::caret(const Writer& writer,
                                                        const gfx::Frame& frame) const {
    if (!has_area(frame))
        return std::nullopt;
    const float size = text_size(frame.base.x);
    const auto at = [&](std::string_view text, float x, float y) {
        return std::pair{frame.base.x * x / 640.0f + writer.width(text, size),
                         frame.base.y * y / 480.0f + size};
    };
    if (chat_line.open)
        return chat_line.focus == 1 ? at(chat_line.name, 376.0f, 422.0f)
                                    : at(chat_line.text, 191.0f, 422.0f);
    if (const auto* gm = npc<guild_master::GuildMaster>();
        gm && gm->page == 1 && gm->note == guild_master::NONE)
        return at(gm->name, 513.0f, 60.0f);
    return std::nullopt;
}

std::optional<std::pair<float, float>> Interface::caret(text::Text& text,
                                                        const gfx::Frame& frame) const {
    TextWriter writer(text);
    return caret(writer, frame);
}

}  // namespace vorn_3d::ui::interface
