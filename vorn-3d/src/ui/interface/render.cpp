// Drawing the whole in-world interface in its fixed order, over the world: the queued chat-log
// lines go into the log first, then the panels, the NPC window, the bars, the item models, the
// hovered item's tooltip, the notices, the move list and the boxes, the game menu and the
// options window last.

#include "ui/interface/interface.hpp"

#include "base/game_clock.hpp"

#include "ui/interface/combat_values.hpp"
#include "ui/interface/event_entry.hpp"
#include "ui/interface/game_menu.hpp"
#include "ui/interface/potions.hpp"
#include "ui/interface/render_item.hpp"
#include "ui/interface/repair.hpp"
#include "ui/interface/tooltip.hpp"

#include <algorithm>

namespace vorn_3d::ui::interface {

namespace {

// The interface's message box behind the boxes that the item windows ask for.
class BoxPainter final : public boxes::Painter {
public:
    // Holds only a reference, so the message box must outlive the painter; `render` builds one on
    // its stack and uses it within the same call.
    explicit BoxPainter(const msg_box::MessageBox& box) : box_(box) {}
    // Copies each line's text, height and size flag into the message box's own line type. The
    // unnamed second int after `style_a` is accepted to fit the base class but ignored here.
    void small_box(gfx::Frame& frame, Writer& writer, std::span<const boxes::BoxLine> lines,
                   int style_a, int, float mx, float my) override {
        std::vector<msg_box::SmallLine> small;
        for (const auto& l : lines)
            small.push_back({l.text, l.y, l.big});
        box_.render_small(frame, writer, small, static_cast<std::uint8_t>(style_a), mx, my);
    }
    // The layout number picks how `msg_box::lines` places the texts, and the placed lines then go
    // to the box. Height moves behind the pointer position in the inner call, so keep an eye on
    // the order of those floats.
    void question_box(gfx::Frame& frame, Writer& writer, std::span<const std::string> texts,
                      std::uint8_t layout, int style, float height, float mx, float my) override {
        const auto placed = msg_box::lines(layout, texts);
        box_.render_question(frame, writer, placed, static_cast<std::uint8_t>(style), mx, my,
                             height);
    }

private:
    const msg_box::MessageBox& box_;
};

}  // namespace

// Draws one frame from back to front, so the order of the numbered steps decides what covers what.
// It also changes state: it empties the pending queues, advances the clock and the model spin, and
// resets the repair mode. Calling it twice for one frame would therefore not be neutral.
void Interface::render(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                       const input::FrameInput& input, const RenderArgs& args) {
    // This check comes before any state is touched. If the frame has no area or an argument is
    // missing, the queued texts, lines and whispers stay queued and reach the log on a later call.
    if (!has_area(frame) || !args.status || !args.belongings || !args.table || !args.hero)
        return;
    const Status& status = *args.status;
    const items::ItemTable& table = *args.table;
    const HeroSummary& hero = *args.hero;
    // 1. The move facts.
    const move_list::MoveFacts facts =
        move_list::facts_of(*args.belongings, status.level, status.class_);
    // 2. The interface clock, and the slot models' spin along with it.
    time = game_clock::narrow(args.clock_ms);
    // The spin has to advance before step 15, because the hover rotation and the item attributes
    // are computed from it.
    args.models.turn(args.clock_ms);
    if (auto* h = npc<harmony::Harmony>())
        h->update(time);
    // 3. The bag as drawn: without an item in hand from it.
    inventory::Belongings shown = *args.belongings;
    // Dropping the lifted slot keeps the item from being drawn both in the bag and under the
    // pointer. The same copy feeds the character values, the potion counts and the tooltip, so a
    // lifted item is missing from those too. An item lifted from another source leaves the bag as
    // it is.
    if (carried.source == carry::Source::INVENTORY)
        shown.items = carry::without_slot(args.belongings->items, carried.slot);
    // 4. The queues into the chat log.
    const float size = text_size(frame.base.x);
    // `std::exchange` swaps an empty queue in before the loop runs, so an entry is logged once,
    // and anything queued meanwhile would wait for the next frame. The three queues are emptied
    // one after another: numbered texts first, then ready lines, then whispers under the player's
    // name.
    for (const std::uint64_t n : std::exchange(pending_texts, {})) {
        const std::string_view text = ui::game_text(texts, n);
        // A number past the table still gives its (empty) line.
        if (text.empty())
            chat_log.push("", "", 2);
        else
            chat_log.push_wrapped("", text, 2, writer, size, frame.base.x, 180.0f);
    }
    for (const auto& [text, kind] : std::exchange(pending_lines, {}))
        chat_log.push_wrapped("", text, kind, writer, size, frame.base.x, 180.0f);
    for (const auto& text : std::exchange(pending_whispers, {}))
        chat_log.push_wrapped(args.name, text, 0, writer, size, frame.base.x, 180.0f);
    // 5.
    const glm::vec2 p = layout_point(frame, input.mouse);
    layout_view(frame);
    const bool held = input.left_held;
    // Stays empty while nothing is carried; the item windows take it as the sign that an item is
    // in the hand.
    std::optional<grid::Held> hand;
    if (carried.carrying())
        hand = grid::Held{false, carried.item};
    // 6. Head bars.
    for (const HeadBar& b : head_bars)
        party::render_head_bar(frame, writer, static_cast<float>(b.x), static_cast<float>(b.y),
                               b.tenths, p.x, p.y);
    // 7.
    chat_log.render(writer, frame);
    // 8. Party.
    const int right_panels = (windows.character ? 1 : 0) + (windows.inventory ? 1 : 0) +
                             (windows.npc_panel ? 1 : 0) + (windows.npc_panel2 ? 1 : 0) +
                             (windows.guild ? 1 : 0);
    if (windows.party) {
        party_window.render(frame, writer, texts, frame_pics.top, frame_pics.bottom, party_members,
                            own_name, p.x, p.y, held);
    } else {
        // Two panels side by side leave the party list less room, so this pair test has to win
        // over the plain count. Character with inventory ends the list at 260, inventory alone at
        // 450, and no panel at all at 640. Character with guild is not one of the pairs and gives
        // 450.
        const bool two =
            (windows.character && windows.inventory) || (windows.inventory && windows.npc_panel);
        const float end = two ? 260.0f : right_panels >= 1 ? 450.0f : 640.0f;
        party_window.render_list(frame, writer, party_members, end, p.x, p.y);
    }
    // 9. Character window: its values count what the hero wears, not the item in the hand.
    if (windows.character) {
        // Computed from the bag without the lifted item: picking up a worn weapon from its slot
        // lowers the shown attack at once, before it is put down anywhere.
        const auto v = combat_values::compute(
            table, status.class_, {status.strength, status.agility, status.vitality, status.energy},
            status.level, shown.items);
        character_window::Stats s;
        s.next_exp = status.next_exp;
        s.exp = status.exp;
        s.level = status.level;
        s.first_pair = {status.life, status.max_life};
        s.second_pair = {status.mana, status.max_mana};
        s.strength = status.strength;
        s.agility = status.agility;
        s.vitality = status.vitality;
        s.energy = status.energy;
        s.command = status.command;
        s.free_points = status.points;
        s.extra = status.extra;
        s.class_ = status.class_;
        s.tier = status.stage;
        const character_window::Derived d{{v.attack_min, v.attack_max},
                                          {v.wizardry_min, v.wizardry_max},
                                          {v.defence, v.defence_rate}};
        // The character window's left edge is fixed at 450, which is why the inventory moves to
        // 260 whenever this window is open.
        character_window.render(
            frame, writer, texts, frame_pics, held, s, args.name, 450.0f, p.x, p.y,
            game_clock::phase(args.clock_ms, character_window::CLASS_FADE_PERIOD_MS), d);
    }
    // 10. Inventory.
    const float inv_x = (windows.party || windows.character) ? 260.0f : 450.0f;
    // The left edge chosen just above is used again for the worn slot under the pointer and for
    // the item models in step 15. `render_tooltip` works out the same value for itself, so a
    // change here has to be made there as well.
    if (windows.inventory) {
        inventory::RenderOptions o;
        o.window_x = inv_x;
        o.class_byte = status.class_;
        // The inventory's close button is hidden while the trade window is open.
        o.hide_close = npc_is(NpcKind::Trade);
        o.repair_mode = repair_mode != 0;
        o.level = status.level;
        o.mx = p.x;
        o.my = p.y;
        o.carried = hand;
        if (hand)
            if (const auto slot = carry::worn_at(inv_x, p.x, p.y)) {
                // The wearer is described by the hero's current level, stats, class and stage,
                // which `fits_worn` checks against the carried item for the slot under the
                // pointer.
                const carry::Wearer wearer{status.level,    status.strength, status.agility,
                                           status.vitality, status.energy,   status.command,
                                           status.class_,   status.stage};
                // Highlight value 2 marks a slot the carried item fits, 3 one it does not. With
                // nothing in hand, or the pointer off the worn slots, no highlight is set.
                o.worn_highlight = inventory::WornHighlight{
                    *slot, static_cast<std::uint8_t>(
                               carry::fits_worn(table, carried.item, *slot, wearer) ? 2 : 3)};
            }
        inventory_window.render(frame, writer, texts, frame_pics, shown, table, o);
    }
    // 11. Guild window.
    if (windows.guild)
        guild_window.render(frame, writer, texts, guild_win, guild_data ? &*guild_data : nullptr,
                            p.x, p.y);
    // 12. The open NPC window.
    const trainer::BoxPieces pieces{message_box.pics[msg_box::SMALL].tex, box_pics.body.tex,
                                    box_pics.edge.tex};
    const event_entry::EntryPics entry_pics{frame_pics.top, frame_pics.bottom, box_pics.button};
    // One chain, so at most one NPC window is drawn per frame. The same NPC state is asked for
    // again in step 15 for the models, in step 21 for the boxes and in `render_tooltip` for the
    // hovered item; a new window kind needs a look at each of these places.
    if (const auto* s = npc<shop::Shop>()) {
        // The repair total counts the full belongings, including an item lifted from the bag,
        // unlike the drawn copy. A shop that does not repair gets 0 without any calculation.
        const std::uint32_t total =
            s->repairs ? repair::total(table, args.belongings->items, repair_step) : 0;
        shop_window.render(frame, writer, texts, frame_pics, inventory_window.cells, *s, table, p.x,
                           p.y, !carried.carrying(), repair_mode != 0, total, s->repairs);
    } else if (const auto* v = npc<warehouse::Vault>()) {
        vault_window.render(frame, writer, texts, frame_pics, inventory_window, table, *v, held,
                            p.x, p.y, carried, status.level);
    } else if (const auto* c = npc<chaos::Chaos>()) {
        chaos::render(chaos_window, frame, writer, texts, frame_pics, inventory_window.cells, *c,
                      held, p.x, p.y, table, hand);
    } else if (const auto* t = npc<trainer::Trainer>()) {
        trainer_window.render(frame, writer, texts, pieces, frame_pics, inventory_window, table, *t,
                              p.x, p.y, held, shown, carried, args.name);
    } else if (const auto* h = npc<harmony::Harmony>()) {
        harmony_window.render(frame, writer, texts, frame_pics, inventory_window.cells, *h, held,
                              p.x, p.y, table, hand);
    } else if (npc<SquareEntry>()) {
        square::render(frame, writer, texts, entry_pics, carried.carrying(), status.class_, p.x,
                       p.y);
    } else if (npc<CastleEntry>()) {
        castle::render(frame, writer, texts, entry_pics, carried.carrying(), status.class_,
                       status.level, p.x, p.y);
    } else if (const auto* g = npc<guild_master::GuildMaster>()) {
        guild_master_window.render(frame, writer, texts, *g, p.x, p.y,
                                   game_clock::phase(args.clock_ms, guild_master::CARET_PERIOD_MS));
    } else if (const auto* t = npc<trade::TradeBox>()) {
        trade_window.render(frame, writer, texts, frame_pics, inventory_window.cells, *t, held, p.x,
                            p.y, game_clock::phase(args.clock_ms, trade::WARNING_BLINK_PERIOD_MS),
                            table, hand, args.name);
    }
    // Sets the layout view again, so the bar and the chat line do not depend on the view an NPC
    // window ended with.
    layout_view(frame);
    // 13. The bottom bar's back, the chat line and the gauges.
    bar.render_back(frame);
    chat_line.render(writer, frame,
                     game_clock::phase(args.clock_ms, chat::ChatLine::CARET_PERIOD_MS));
    bar.render_exp(writer, texts, frame, status, p.x, p.y);
    bar.render_ag(writer, texts, frame, status, p.x, p.y);
    // 14. The item camera over the whole frame; 15. the item models.
    {
        item3d::SlotRenderer& r = args.models;
        // From here to the end of this block the item camera is active instead of the layout view.
        // 2D drawing in layout units placed in between would land in the wrong place.
        item3d::item_camera(frame);
        // The pointer is handed over in layout units, the same units as the slot rectangles,
        // because `render_item` compares the two for its hover test. It must be set before the
        // first model is drawn.
        r.mouse_x = p.x;
        r.mouse_y = p.y;
        if (windows.inventory)
            inventory::InventoryWindow::render_items(r, frame, shown, table, inv_x);
        if (const auto* s = npc<shop::Shop>())
            shop::GOODS.render_items(r, frame, s->goods, table);
        else if (const auto* v = npc<warehouse::Vault>())
            warehouse::GRID.render_items(r, frame, v->items, table);
        else if (const auto* t = npc<trainer::Trainer>(); t && t->page == 2)
            trainer::GRID.render_items(r, frame, t->items, table);
        else if (const auto* tb = npc<trade::TradeBox>()) {
            trade::THEIR_BOX.render_items(r, frame, tb->their_items, table);
            trade::OWN_BOX.render_items(r, frame, tb->own_items, table);
        } else if (const auto* c = npc<chaos::Chaos>()) {
            // Draws the box's items together with its sparkles, whose turn comes from the clock's
            // phase.
            chaos::render_items(chaos_window, r, frame, *c, table, rng,
                                game_clock::phase(args.clock_ms, chaos::SPARKLE_TURN_PERIOD_MS));
            // Its sparkles leave the layout view set; the models after them need the camera.
            item3d::item_camera(frame);
        } else if (const auto* h = npc<harmony::Harmony>())
            for (const auto& rec : h->items) {
                // The box has eight columns of 20 units, starting at 275, 110. Slot 19 is column
                // 3, row 2, so its item starts at 335, 150; the item's size in cells then gives
                // the width and height.
                const auto sz = grid::size_of(table, rec.item);
                item3d::render_item(
                    r, frame,
                    {275.0f + static_cast<float>(rec.slot % 8) * 20.0f,
                     110.0f + static_cast<float>(rec.slot / 8) * 20.0f, sz.w * 20.0f, sz.h * 20.0f},
                    rec.item, false);
            }
        if (carried.carrying()) {
            // The rectangle is centred on the pointer: an item of 2 by 3 cells with the pointer at
            // 300, 200 gets 40 by 60 units starting at 280, 170.
            const auto sz = grid::size_of(table, carried.item);
            const float w = sz.w * 20.0f, h = sz.h * 20.0f;
            item3d::render_item(r, frame, {p.x - w / 2.0f, p.y - h / 2.0f, w, h}, carried.item,
                                true);
        }
        // 16. The potion slots' first matching items.
        static constexpr std::array<float, 3> XS{208, 239, 270};
        // The index runs over the potion slots but also reads `XS`, so a further slot needs a
        // further x position there.
        for (std::size_t i = 0; i < potion_slots.size(); ++i) {
            const auto m =
                potions::matching(shown.items, potion_slots[i].code, potion_slots[i].level);
            // A slot whose potion has run out simply shows no model; otherwise the first match
            // stands for all of them.
            if (!m.empty())
                item3d::render_item(r, frame, {XS[i], 454.0f, 20.0f, 20.0f}, m.front().item, false);
        }
        // Ends the item camera's stretch; the skill bar and everything after it is laid out in
        // layout units again.
        layout_view(frame);
    }
    // 17. The skill bar, the potion counts and the tips; the SD gauge.
    const auto counts = quick_counts(potion_slots, [&](std::uint16_t code, std::uint8_t level) {
        // For each code and level asked for, hands back the matching bag items themselves,
        // stripped of their slots. They come from the bag without the lifted item, so a potion in
        // the hand is not counted.
        std::vector<vorn_client::items::Item> out;
        for (const auto& r : potions::matching(shown.items, code, level))
            out.push_back(r.item);
        return out;
    });
    // Packs one window flag into each byte, party lowest and guild at bit 32. Party and inventory
    // open together give 1 + 65536 = 65537. The flags are widened to 64 bits before shifting,
    // which the guild's shift by 32 needs.
    const std::uint64_t open =
        std::uint64_t{windows.party} | std::uint64_t{windows.character} << 8 |
        std::uint64_t{windows.inventory} << 16 | std::uint64_t{windows.spare} << 24 |
        std::uint64_t{windows.guild} << 32;
    bar.render_orbs(writer, texts, frame, status, open, counts, skill_bar, hero.skills, skill_table,
                    p.x, p.y);
    bar.render_sd(writer, texts, frame, status, p.x, p.y);
    // 18. The hovered item's tooltip.
    if (repair_mode)
        repair_mode = 1;
    // An active repair mode has just been put back to 1, and the tooltip raises it to 2 when a
    // damaged bag item is under the pointer. The value therefore describes this frame only. While
    // an item is carried no tooltip is drawn and the mode stays at 1.
    if (!carried.carrying())
        render_tooltip(writer, texts, frame, p, status, shown, table);
    // 19.
    notices.render(writer, frame);
    // 20.
    if (windows.move_list)
        move_list.render(frame, writer, texts, facts, p.x, p.y);
    // 21. NPC window overlays.
    BoxPainter painter(message_box);
    // The shop's question is drawn only while `asking` is set; a shop without it falls through the
    // chain, where no other NPC type matches.
    if (const auto* s = npc<shop::Shop>(); s && s->asking) {
        const auto lines = msg_box::lines(0, Question::from_texts(536, 538, texts));
        message_box.render_question(frame, writer, lines, 3, p.x, p.y, 90.0f);
    } else if (const auto* c = npc<chaos::Chaos>()) {
        if (c->choosing)
            chaos::render_choice(frame, writer, texts,
                                 {box_pics.edge, box_pics.body, box_pics.edge, box_pics.button},
                                 p.x, p.y);
        // Choosing and confirming are tested separately, so both boxes can appear in one frame,
        // with the confirmation on top.
        if (c->confirming) {
            std::vector<msg_box::Line> lines;
            for (const auto& l : chaos::question_lines(chaos_window, texts, *c))
                lines.push_back({l.text, l.colour, l.x, l.y});
            message_box.render_question(frame, writer, lines, 3, p.x, p.y, 90.0f);
        }
    } else if (const auto* g = npc<guild_master::GuildMaster>();
               g && g->note != guild_master::NONE) {
        guild_master::render_note(frame, writer, texts, message_box, g->note, p.x, p.y);
    } else if (const auto* t = npc<trade::TradeBox>()) {
        trade::TradeWindow::render_boxes(frame, writer, texts, painter, *t, p.x, p.y);
    }
    // 22.
    if (trade_request)
        trade::render_request(frame, writer, texts, painter, *trade_request, p.x, p.y);
    if (party_request)
        party::render_request(frame, writer, texts, message_box, *party_request, p.x, p.y);
    // 23.
    if (question)
        question->box.render(frame, writer, texts, box_pics, p);
    // 24.
    if (chaos_entry) {
        std::vector<msg_box::Line> lines;
        for (auto& l : entry_lines(chaos_entry->lines))
            lines.push_back({std::move(l.text), l.colour, l.x, l.y});
        message_box.render_question(frame, writer, lines, 4, p.x, p.y, 120.0f);
    }
    // 25.
    if (!std::holds_alternative<std::monostate>(notice_box)) {
        // The notice is either a text number, looked up in the table, or a ready string. The last
        // arm assumes the string, so another alternative added to `notice_box` would make
        // `std::get` throw here.
        const std::string text =
            std::holds_alternative<std::uint64_t>(notice_box)
                ? std::string(ui::game_text(texts, std::get<std::uint64_t>(notice_box)))
                : std::get<std::string>(notice_box);
        const auto lines = msg_box::wrap(text, 7, 50);
        message_box.render_notice(frame, writer, lines, p.x, p.y);
    }
    // 26.
    if (event_result) {
        // The stored result's type selects both its lines and the box's style; a type not named in
        // this chain would draw nothing.
        if (const auto* r = std::get_if<castle_run::CastleResult>(&*event_result))
            message_box.render_result(frame, writer, msg_box::ResultKind::Castle,
                                      box_lines(r->lines(texts)), p.x, p.y);
        else if (const auto* c = std::get_if<castle_run::ChaosResult>(&*event_result))
            message_box.render_result(frame, writer, msg_box::ResultKind::Chaos,
                                      box_lines(c->lines(texts)), p.x, p.y);
        else if (const auto* s = std::get_if<square_run::SquareResult>(&*event_result))
            message_box.render_result(frame, writer, msg_box::ResultKind::Square,
                                      box_lines(s->lines(texts, own_name)), p.x, p.y);
    }
    // 27.
    if (menu_open)
        game_menu::render(frame, writer, texts, message_box.pics[msg_box::SMALL], p.x, p.y);
    // 28.
    if (options_page != 255)
        options::render(frame, writer, texts, message_box.pics[msg_box::SMALL], options_page,
                        {sound_settings, view_settings, auto_attack != 0}, p.x, p.y);
    // Leaves the layout view set for whatever is drawn into the frame after the interface.
    layout_view(frame);
}

// Looks for one hovered item, first in the open NPC window's grid and then in the bag, and draws a
// single tooltip for it. In repair mode a bag item gets the repair tooltip in place of the normal
// one. Called only with an empty hand, and after the repair mode has been reset.
void Interface::render_tooltip(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                               glm::vec2 p, const Status& status,
                               const inventory::Belongings& shown, const items::ItemTable& table) {
    // Keeps its own copy of the item beside the hovered cell's place, along with the price mode
    // for the tooltip: 0 for shop goods, 1 for a bag item beside an open shop, `NO_PRICE`
    // elsewhere.
    struct Hit {
        grid::Hovered at;
        vorn_client::items::Item item;
        std::uint32_t mode = tooltip::NO_PRICE;
    };
    // The grid reports only the slot under the pointer, so the records are searched for the item
    // in that slot. Both a miss and a slot without a record give an empty result.
    const auto find = [&](const grid::Grid& g, std::span<const grid::Record> items,
                          std::uint32_t mode) -> std::optional<Hit> {
        const auto h = g.hovered(items, table, p.x, p.y);
        if (!h)
            return std::nullopt;
        for (const auto& r : items)
            if (r.slot == h->slot)
                return Hit{*h, r.item, mode};
        return std::nullopt;
    };
    std::optional<Hit> hit;
    std::int32_t surcharge = 0;
    if (const auto* s = npc<shop::Shop>()) {
        hit = find(shop::GOODS, s->goods, 0);
        // Set as soon as a shop is open, whatever is hovered, so it also reaches the tooltip of a
        // bag item. Without a shop it stays 0.
        surcharge = s->title_value;
    } else if (const auto* v = npc<warehouse::Vault>()) {
        hit = find(warehouse::GRID, v->items, tooltip::NO_PRICE);
    } else if (const auto* t = npc<trade::TradeBox>()) {
        // The partner's box is searched first, and the own box only if that finds nothing.
        hit = find(trade::THEIR_BOX, t->their_items, tooltip::NO_PRICE);
        if (!hit)
            hit = find(trade::OWN_BOX, t->own_items, tooltip::NO_PRICE);
    } else if (const auto* c = npc<chaos::Chaos>()) {
        hit = find(chaos::BOX, c->items, tooltip::NO_PRICE);
    } else if (const auto* tr = npc<trainer::Trainer>()) {
        hit = find(trainer::GRID, tr->items, tooltip::NO_PRICE);
    } else if (const auto* h = npc<harmony::Harmony>()) {
        hit = find(harmony::BOX, h->items, tooltip::NO_PRICE);
    }
    // Must give the same edge as the inventory drawn by `render`, or the hover test would miss the
    // visible slots.
    const float inv_x = (windows.party || windows.character) ? 260.0f : 450.0f;
    bool from_bag = false;
    if (!hit && windows.inventory) {
        if (const auto h = inventory::InventoryWindow::hovered(shown, table, inv_x, p.x, p.y))
            for (const auto& r : shown.items)
                if (r.slot == h->slot) {
                    // Reached only when the NPC grid gave no hit, so an item there takes
                    // precedence over the bag.
                    hit = Hit{*h, r.item, npc_is(NpcKind::Shop) ? 1u : tooltip::NO_PRICE};
                    from_bag = true;
                }
    }
    if (!hit)
        return;
    // The range is the inventory's 190 units, right edge excluded: with the window at 260 it
    // covers 260 up to but not including 450.
    if (repair_mode && from_bag && p.x >= inv_x && p.x < inv_x + 190.0f) {
        // An item without a repair tooltip shows nothing at all, since the function returns either
        // way and never falls back to the normal tooltip.
        if (const auto rep = repair::tooltip(table, texts, hit->item, repair_step)) {
            const auto placed =
                tooltip::place(frame, rep->lines, hit->at.height, hit->at.x, hit->at.y);
            tooltip::render(writer, frame, rep->lines, placed.x, placed.y);
            // Mode 2 is set only for an item that is really damaged; a full one still shows its
            // repair tooltip but leaves the mode at 1.
            if (rep->damaged)
                repair_mode = 2;
        }
        return;
    }
    const tooltip::Player player{status.level,  status.strength, status.agility, status.vitality,
                                 status.energy, status.command,  status.class_,  status.stage};
    const auto lines = tooltip::item_lines(hit->item, table, item_sets, texts, skill_table, player,
                                           hit->mode, surcharge);
    const auto placed = tooltip::place(frame, lines, hit->at.height, hit->at.x, hit->at.y);
    tooltip::render(writer, frame, lines, placed.x, placed.y);
}

}  // namespace vorn_3d::ui::interface
