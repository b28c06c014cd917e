// The per-frame pass of everything that handles items: the inventory, the NPC windows' boxes,
// the event entry windows, the potion keys and slots, the stat buttons, the repair mode and the
// small boxes guarding item requests. It gives one item action word a frame.

#include "ui/interface/interface.hpp"

#include "ui/interface/event_entry.hpp"
#include "ui/interface/potions.hpp"
#include "ui/interface/repair.hpp"

#include <algorithm>

namespace vorn_3d::ui::interface {

namespace {

using action::pack;
using input::Key;

// These tags travel in the same byte as those of the action namespace, so a new value must be free
// in both lists, and is_move must be checked against it.
constexpr std::uint8_t USE = 2;
constexpr std::uint8_t STAT = 3;
constexpr std::uint8_t VAULT_TAKE = 7;
constexpr std::uint8_t PET_TAKE = 14;
constexpr std::uint8_t PET_REVIVE = 16;
constexpr std::uint8_t PET_RESTORE = 17;
constexpr std::uint8_t SQUARE_ENTER = 20;
constexpr std::uint8_t CASTLE_ENTER = 21;
constexpr std::uint8_t TICKET_TIME = 22;
constexpr std::uint8_t CHAOS_ENTER = 23;
constexpr std::uint8_t TRADE_ANSWER = 24;

// Both edges included.
bool closed_in(glm::vec2 p, float x0, float y0, float x1, float y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
bool in(glm::vec2 p, float x0, float y0, float x1, float y1) {
    return msg_box::within(p.x, p.y, x0, y0, x1, y1);
}

// Tells which requests make finish hold the carried item until the belongings change. The ranges
// step around 12, which is MIX and moves no single item.
bool is_move(std::uint8_t tag) {
    return tag == action::MOVE || (tag >= 6 && tag <= 11) || (tag >= 13 && tag <= 15) ||
           tag == action::TRADE_PUT || tag == action::TRADE_TAKE;
}

// Slot and item must both match, so a slot that now holds a different item counts as left.
bool has_record(std::span<const grid::Record> items, const carry::Carried& c) {
    return std::any_of(items.begin(), items.end(),
                       [&](const grid::Record& r) { return r.slot == c.slot && r.item == c.item; });
}

}  // namespace

void Interface::push_line(std::string text, chat::Kind kind) {
    pending_lines.emplace_back(std::move(text), kind);
}

// Looks for the carried item in the list it was lifted from. An empty hand counts as in place,
// while a source whose window is closed does not, which makes item_update drop the item. The kiln
// source serves two windows, so both are tried.
bool Interface::carried_in_place(const inventory::Belongings& belongings) const {
    switch (carried.source) {
        case carry::Source::NOTHING:
            return true;
        case carry::Source::INVENTORY:
            return has_record(belongings.items, carried);
        case carry::Source::VAULT:
            if (const auto* v = npc<warehouse::Vault>())
                return has_record(v->items, carried);
            return false;
        case carry::Source::KILN:
            if (const auto* c = npc<chaos::Chaos>())
                return has_record(c->items, carried);
            if (const auto* h = npc<harmony::Harmony>())
                return has_record(h->items, carried);
            return false;
        case carry::Source::TRAINER:
            if (const auto* t = npc<trainer::Trainer>())
                return has_record(t->items, carried);
            return false;
        case carry::Source::TRADE:
            if (const auto* t = npc<trade::TradeBox>())
                return has_record(t->own_items, carried);
            return false;
        default:
            return false;
    }
}

ItemAction Interface::repair_click(const inventory::Belongings& belongings,
                                   const items::ItemTable& table, float x, float y) const {
    // Must stay equal to panel_x in item_update, or the hover test would look at a bag drawn
    // elsewhere.
    const float wx = (windows.party || windows.character) ? 260.0f : 450.0f;
    const auto hovered = inventory::InventoryWindow::hovered(belongings, table, wx, x, y);
    if (!hovered)
        return pack(action::NONE);
    const auto it = std::find_if(belongings.items.begin(), belongings.items.end(),
                                 [&](const grid::Record& r) { return r.slot == hovered->slot; });
    if (it == belongings.items.end())
        return pack(action::NONE);
    const auto& item = it->item;
    // Steeds and ravens are turned away only in slots 0 to 11; in a higher slot they go on to the
    // request.
    if (repair::excluded(item.code()) || (it->slot < 12 && (item.is_steed() || item.is_raven())))
        return pack(action::NONE);
    // Byte 1 is 1, byte 2 the slot, and repair_step lands on bit 24, the word's second flag. It
    // must stay 0 or 1, as step 4 of item_update sets it, or it would spill into the bits above.
    return pack(action::REPAIR, 1, it->slot) | ItemAction{repair_step} << 24;
}

// Turns the trainer window's own codes into action words. Page changes and TAKEN end here as NONE;
// a code not listed passes through unchanged, so finish may still treat it as a move.
ItemAction Interface::trainer_result(ItemAction result, Player& sound) {
    const std::uint8_t code = action::tag(result);
    switch (code) {
        case trainer::TAKEN:
            return pack(action::NONE);
        case trainer::PAGE:
            // Page 2 also opens the panel and the bag. It is the one trainer page on which step 4
            // of item_update sets repair_step to 0.
            if (action::a(result) == 2) {
                windows.npc_panel = 1;
                windows.inventory = 1;
                sound.play(clip::CLICK);
                sound.play(clip::WINDOW);
            }
            if (auto* t = npc<trainer::Trainer>())
                t->page = action::a(result);
            return pack(action::NONE);
        case trainer::RESTORE: {
            close_npc_window();
            // The low bit is turned round: argument a of 0 sends 1, and 1 sends 0. The word is
            // held by value, so closing the window first does not disturb it.
            const bool flag = ((result >> 8) & 1) == 0;
            return pack(PET_RESTORE, flag ? 1 : 0);
        }
        case trainer::COMBINE:
            return pack(PET_REVIVE, action::a(result));
        case trainer::CLOSE_ASK:
            return pack(action::CLOSE, ask_close_npc());
        default:
            return result;
    }
}

ItemAction Interface::use_ticket(const vorn_client::items::Item& ticket, std::uint8_t slot) {
    using K = NpcKind;
    // Checked before anything is stored, so a refused ticket leaves the slot of an earlier one
    // untouched. Harmony, trainer and guild master windows do not block the ticket.
    if (npc_window) {
        const K k = kind_of(*npc_window);
        if (k == K::Shop || k == K::Vault || k == K::Chaos || k == K::Square || k == K::Castle ||
            k == K::Trade)
            return pack(action::NONE);
    }
    // The client cannot know where the event is entered: the server judges the place when the
    // entry is asked, and its refusal texts tell the player why.
    ticket_asked = 1;
    ticket_slot = slot;
    return pack(TICKET_TIME, ticket.level);
}

// Runs the numbered steps in order, and the first that claims the input returns, so moving a step
// changes which window wins a press. From step 3 on, each exit goes through finish, which keeps
// the waiting state and the sounds right; a new return must do the same.
ItemAction Interface::item_update(const input::FrameInput& input, const gfx::Frame& frame,
                                  const inventory::Belongings& belongings,
                                  const items::ItemTable& table, const Status& status,
                                  const texts::Texts& texts, Player& sound) {
    if (!has_area(frame))
        return pack(action::NONE);
    // 1. An item move waits for its answer.
    if (awaiting == 2) {
        // A value of 2 ends the wait at once and empties the hand; this same pass then goes on to
        // handle input.
        awaiting = 0;
        carried.drop();
    } else if (awaiting == 1) {
        // While the bag is open and the item still lies in its old slot, the whole frame's input
        // is ignored, so a second request cannot overtake the first. Once the record has gone or
        // changed, or the bag is closed, the hand is emptied and input works again.
        if (windows.inventory && carried_in_place(belongings))
            return pack(action::NONE);
        awaiting = 0;
        carried.drop();
    }
    // Taken before step 2 and before any window's press can alter carried, so finish can compare
    // the two and put the item back.
    const carry::Carried before = carried;
    // 2.
    if (!windows.inventory || !carried_in_place(belongings) ||
        input.has(Key::named(Key::Kind::Escape)))
        carried.drop();
    // The shop's asking flag lasts only as long as something is carried; an item dropped just
    // above clears it in the same frame.
    if (auto* s = npc<shop::Shop>(); s && !carried.carrying())
        s->asking = false;
    ItemAction out = pack(action::NONE);
    const glm::vec2 p = layout_point(frame, input.mouse);
    const float panel_x = (windows.party || windows.character) ? 260.0f : 450.0f;
    // Set in step 17 and read by finish through its reference capture, so it must be declared
    // before the lambda.
    bool let_go_in_place = false;
    // The shared way out: it starts the wait for a move, plays the item sounds and hands the word
    // back unchanged.
    const auto finish = [&](ItemAction word) {
        // 19.
        if (is_move(action::tag(word)) && before.carrying()) {
            // The press may have emptied the hand already, so the old state is put back and the
            // item stays in hand until the answer. For a move from slot 14 to 20, step 1 then
            // waits until slot 14 no longer holds that item.
            carried = before;
            awaiting = 1;
        }
        // Sounds for lifting an item and for letting it go where it was. A move request makes no
        // sound here, since the hand was full before it.
        if ((!before.carrying() && carried.carrying()) || let_go_in_place)
            sound.play(clip::ITEM);
        if (action::tag(word) == USE) {
            // The word carries only the slot, so the item is looked up again to choose the sound.
            // Code 7168 is 14 * 512, group 14 index 0; the second range is index 1 to 9 of that
            // group.
            const auto it =
                std::find_if(belongings.items.begin(), belongings.items.end(),
                             [&](const grid::Record& r) { return r.slot == action::a(word); });
            if (it != belongings.items.end()) {
                const std::uint16_t code = it->item.code();
                if (code == 7168)
                    sound.play(33);
                else if (code > 7168 && code <= 7177)
                    sound.play(32);
            }
        }
        return word;
    };
    // 3.
    if (input.left_pressed && took_pointer)
        return finish(out);
    // 4.
    {
        // Repairing from the bag needs level 50 and no window open other than harmony, guild
        // master or a trainer page besides 2. Step 6 and repair_click both read the result, so it
        // has to be set before them.
        const bool free_npc = !npc_window || npc_is(NpcKind::Harmony) ||
                              npc_is(NpcKind::GuildMaster) ||
                              (npc<trainer::Trainer>() && npc<trainer::Trainer>()->page != 2);
        repair_step = status.level >= 50 && windows.inventory && free_npc ? 1 : 0;
    }
    const auto* trade_box = npc<trade::TradeBox>();
    const auto* master = npc<guild_master::GuildMaster>();
    const bool gold_entry = trade_box && trade_box->entry;
    // Letters typed into the chat line, the gold entry or the guild master's keyboard must not
    // switch the repair mode. The potion keys below are stricter and stop for any guild master
    // window.
    const bool keys_free = !chat_line.open && !gold_entry && !(master && master->keyboard);
    // 5. Repair keys.
    if (keys_free) {
        auto* s = npc<shop::Shop>();
        // At a repairing shop the level does not matter, and two fields are kept in step: mode 2
        // goes with repair_mode 1, mode 0 with 0. B flips the shop's mode and copies it over, R
        // does the reverse, and B wins if both are pressed.
        if (s && s->repairs && !carried.carrying()) {
            if (input.has(Key::letter('B'))) {
                s->mode = s->mode == 2 ? 0 : 2;
                repair_mode = s->mode == 2 ? 1 : 0;
            } else if (input.has(Key::letter('R'))) {
                repair_mode = repair_mode ? 0 : 1;
                s->mode = repair_mode ? 2 : 0;
            }
        } else if (input.has(Key::letter('R')) && windows.inventory && status.level >= 50 &&
                   !npc_is(NpcKind::Vault) && !npc_is(NpcKind::Chaos) && !npc_is(NpcKind::Square) &&
                   !npc_is(NpcKind::Trade)) {
            repair_mode = repair_mode ? 0 : 1;
        }
    }
    // 6. The inventory's repair button.
    if (input.left_pressed && repair_step == 1 && windows.inventory) {
        // The button lies 48 units right of the panel's edge: 260 + 48 = 308 and 450 + 48 = 498.
        // It moves with panel_x.
        const float bx = (windows.party || windows.character) ? 308.0f : 498.0f;
        if (in(p, bx, 395, bx + 24.0f, 419)) {
            repair_mode = repair_mode ? 0 : 1;
            return finish(out);
        }
    }
    // 7. Potions.
    {
        std::optional<std::size_t> slot;
        if (!chat_line.open && !master && !gold_entry) {
            if (input.has(Key::letter('Q')))
                slot = 0;
            else if (input.has(Key::letter('W')))
                slot = 1;
            else if (input.has(Key::letter('E')))
                slot = 2;
        }
        bool potion_press = false;
        if (input.right_pressed && p.y >= 452 && p.y < 472) {
            // Three slots 20 units wide with gaps between them: x = 245 lies in 239 to 259 and
            // gives slot 1, while x = 230 hits none. A key pressed in the same frame keeps its
            // slot over the click's.
            static constexpr std::array<float, 3> XS{208, 239, 270};
            for (std::size_t i = 0; i < XS.size(); ++i)
                if (p.x >= XS[i] && p.x < XS[i] + 20.0f) {
                    potion_press = true;
                    if (!slot)
                        slot = i;
                }
        }
        if (slot) {
            // With a trade or the vault open no potion is used; text 474 is queued instead and the
            // input ends here.
            if (npc_is(NpcKind::Trade) || npc_is(NpcKind::Vault)) {
                pending_texts.push_back(474);
                return finish(out);
            }
            const auto& q = potion_slots[*slot];
            // Slots remember a code and level, not a bag position, so the record is searched for
            // at each use and the first match is taken. With none left, the press is still
            // swallowed.
            const auto found = potions::matching(belongings.items, q.code, q.level);
            if (!found.empty())
                return finish(pack(USE, found.front().slot));
            return finish(out);
        }
        if (potion_press)
            return finish(out);
    }
    // 8. Stat buttons.
    if (input.left_pressed && windows.character && status.points > 0 && p.x >= 575 && p.x < 599) {
        // Buttons of 24 by 24 units, 60 apart: y = 240 lies in 235 to 259 and packs stat 2. The
        // fifth answers only when class_ is 4; for others the press goes on to the later steps.
        static constexpr std::array<float, 5> YS{115, 175, 235, 295, 355};
        for (std::size_t i = 0; i < YS.size(); ++i)
            if (p.y >= YS[i] && p.y < YS[i] + 24.0f && (i < 4 || status.class_ == 4))
                return finish(pack(STAT, static_cast<std::uint8_t>(i)));
    }
    // 9. The trade's gold entry.
    if (auto* t = npc<trade::TradeBox>(); t && t->entry) {
        // NONE means the typing asked for nothing, so the frame carries on and the mouse still
        // reaches the trade window.
        const ItemAction w = t->type_gold(input.text, input.keys, belongings.gold);
        if (action::tag(w) != action::NONE)
            return finish(w);
    }
    // 10. Everything below needs a left press, but for the bag's right click.
    if (input.left_pressed) {
        // 11. The trade request.
        if (trade_request) {
            if (p.y >= 98 && p.y < 119 &&
                ((p.x >= 234 && p.x < 304) || (p.x >= 334 && p.x < 404))) {
                // The gap from 304 to 334 was ruled out above, so one comparison separates the two
                // buttons.
                const bool accept = p.x < 304;
                // Moves the request into trade_answered and empties trade_request in one step, so
                // the same request cannot be answered twice.
                trade_answered = std::exchange(trade_request, std::nullopt);
                sound.play(clip::CLICK);
                return finish(pack(TRADE_ANSWER, accept ? 1 : 0));
            }
        }
        // 12. The trade window.
        if (auto* t = npc<trade::TradeBox>()) {
            const auto [w, reply] = t->press(carried, table, p.x, p.y);
            if (reply == trade::Reply::Click)
                sound.play(clip::CLICK);
            // Both the reply and the tag must say the press was taken; otherwise it goes on to the
            // boxes and the bag, where a traded item can be dropped.
            if (reply != trade::Reply::NotOn && action::tag(w) != action::NOT_ON)
                return finish(w);
        }
        // 13. The event result's OK button.
        if (event_result) {
            // The button sits at a different height for a square result than for the other kind:
            // its top is at 320 instead of 190.
            const float y0 =
                std::holds_alternative<square_run::SquareResult>(*event_result) ? 320.0f : 190.0f;
            if (closed_in(p, 284, y0, 354, y0 + 21.0f)) {
                event_result.reset();
                sound.play(clip::CLICK);
                return finish(out);
            }
        }
        // 14. The Riven Crag entry box.
        if (chaos_entry) {
            if (p.y >= 220 && p.y <= 241 &&
                ((p.x >= 234 && p.x <= 304) || (p.x >= 333 && p.x <= 403))) {
                const bool ok = p.x <= 304;
                // Copied out first, since the reset destroys the entry that holds it.
                const std::uint8_t slot = chaos_entry->slot;
                chaos_entry.reset();
                box_closed = 1;
                sound.play(clip::CLICK);
                return finish(ok ? pack(CHAOS_ENTER, slot) : out);
            }
        }
        // 15. The notice box.
        if (!std::holds_alternative<std::monostate>(notice_box)) {
            if (closed_in(p, 284, 200, 354, 221)) {
                notice_box = std::monostate{};
                sound.play(clip::CLICK);
                return finish(out);
            }
        }
        // 16. The open NPC window, while none of these boxes shows.
        const bool boxed = trade_request || event_result || chaos_entry ||
                           !std::holds_alternative<std::monostate>(notice_box);
        const event_entry::FindItem find = [&](std::uint8_t g, std::uint8_t i, bool match,
                                               std::uint8_t level) {
            return belongings.find(g, i, match, level);
        };
        if (boxed) {
            // The boxes sit in the middle; only the bag beside them still takes presses.
        } else if (npc_is(NpcKind::Square) || npc_is(NpcKind::Castle)) {
            const bool square = npc_is(NpcKind::Square);
            const auto r = square ? square::press(carried.carrying(), status.class_, status.level,
                                                  find, p.x, p.y)
                                  : castle::press(carried.carrying(), status.class_, status.level,
                                                  find, p.x, p.y);
            // Byte a carries the level and byte b the ticket's slot, for both events.
            if (r.kind == event_entry::PressResult::Enter)
                return finish(pack(square ? SQUARE_ENTER : CASTLE_ENTER, r.level, r.slot));
            if (r.kind == event_entry::PressResult::Refused) {
                notice_box = r.text;
                // A refusal at the square also closes the bag, unless its text is 677; the
                // castle's refusals leave the bag as it was.
                if (square && r.text != 677)
                    windows.inventory = 0;
                return finish(out);
            }
            if (r.kind == event_entry::PressResult::Swallowed)
                return finish(out);
        } else if (auto* t = npc<trainer::Trainer>()) {
            const ItemAction r = t->press(carried, belongings, table, p.x, p.y);
            // NONE is let through as well as NOT_ON, unlike the windows below, so a press that
            // asks the trainer for nothing can still reach the bag in step 17.
            if (action::tag(r) != action::NONE && action::tag(r) != action::NOT_ON)
                return finish(trainer_result(r, sound));
        } else if (auto* h = npc<harmony::Harmony>()) {
            // The button is tested before the window's own press. Inside it the press is always
            // used up: a mix gives a request, a text goes to the chat lines, and anything else
            // ends as NONE.
            if (in(p, 327, 320, 376, 336)) {
                auto b = h->press_button(texts, time);
                if (b.kind == harmony::ButtonPress::Kind::Mix)
                    return finish(action::mix(b.code));
                if (b.kind == harmony::ButtonPress::Kind::Text)
                    push_line(std::move(b.text), 2);
                return finish(out);
            }
            const ItemAction w = harmony::press(*h, carried, table, p.x, p.y, time);
            if (action::tag(w) != action::NOT_ON)
                return finish(w);
        } else if (auto* c = npc<chaos::Chaos>()) {
            // While the confirmation shows, it takes each press that gets here, inside its buttons
            // or not, so neither the kiln nor the bag can change under the question. Bit 0 of the
            // answer only asks for the click sound.
            if (c->confirming) {
                const std::uint32_t word = c->answer(chaos_window, p.x, p.y);
                if (word & 1)
                    sound.play(clip::CLICK);
                return finish(chaos::answer_action(word));
            }
            // The family choice holds presses in the same way. A new choice changes which mix
            // applies, so the kiln is checked again at once.
            if (c->choosing) {
                if (chaos::choose_family(*c, p.x, p.y))
                    c->recheck(chaos_window, {table, mix_rules});
                return finish(out);
            }
            // The mix controls come before the item grid; only a press that misses them reaches
            // chaos::press below.
            auto m = c->mix_press(chaos_window, texts, table, belongings, status.level,
                                  carried.carrying(), p.x, p.y);
            if (m.kind != chaos::MixPress::Kind::NotOn) {
                if (m.click)
                    sound.play(clip::CLICK);
                if (m.kind == chaos::MixPress::Kind::Message)
                    push_line(std::move(m.text), 2);
                return finish(out);
            }
            const ItemAction w = chaos::press(*c, carried, table, p.x, p.y);
            if (action::tag(w) != action::NOT_ON)
                return finish(w);
        } else if (auto* s = npc<shop::Shop>()) {
            bool mode = repair_mode != 0;
            const ItemAction w = shop::press(*s, mode, carried, table, notices, texts, p.x, p.y);
            // The shop works on a plain bool, so its answer is folded back: off becomes 0, on
            // keeps a nonzero repair_mode as it was or turns 0 into 1.
            repair_mode = mode ? (repair_mode ? repair_mode : 1) : 0;
            if (action::tag(w) != action::NOT_ON)
                return finish(w);
        } else if (const auto* v = npc<warehouse::Vault>()) {
            const ItemAction w = warehouse::press(*v, carried, table, p.x, p.y);
            if (action::tag(w) != action::NOT_ON)
                return finish(w);
        }
        // 17. The inventory.
        if (windows.inventory) {
            // The whole 190 unit wide panel uses up the press, so nothing inside it can fall
            // through to the drop further down.
            if (in(p, panel_x, 0, panel_x + 190.0f, 433)) {
                const std::uint8_t src = carried.source;
                if (src >= carry::Source::VAULT && src <= carry::Source::TRADE) {
                    const auto drop =
                        carry::into_bag(carried, belongings, table, panel_x, p.x, p.y);
                    // Indexed by the source less one, so the carry sources must run vault, kiln,
                    // trainer, trade from 1 upwards. A kiln source of 2 picks KILN_TAKE. A new
                    // source in between would send the wrong request unless this table and the
                    // range test change with it.
                    static constexpr std::array<std::uint8_t, 4> TAKES{
                        VAULT_TAKE, action::KILN_TAKE, PET_TAKE, action::TRADE_TAKE};
                    if (drop.ok)
                        return finish(pack(TAKES[src - 1], drop.from, drop.to));
                    return finish(out);
                }
                // In repair mode an empty hand asks for a repair instead of lifting the item; an
                // item already in hand goes on to carry::press.
                if (!carried.carrying() && repair_mode)
                    return finish(repair_click(belongings, table, p.x, p.y));
                const carry::Wearer wearer{status.level,    status.strength, status.agility,
                                           status.vitality, status.energy,   status.command,
                                           status.class_,   status.stage};
                return finish(carry::press(carried, belongings, table, wearer, panel_x, p.x, p.y));
            }
            if (carried.carrying()) {
                // Asked before the drop, which clears the slot and item being compared. No request
                // goes out, so the item stays in its old slot and finish plays the sound.
                let_go_in_place = carried_in_place(belongings);
                carried.drop();
            }
        }
    }
    // 18. A right click on a bag item uses it.
    if (input.right_pressed && windows.inventory && !carried.carrying() && !repair_mode &&
        in(p, panel_x + 15.0f, 200, panel_x + 175.0f, 360)) {
        // Only the 160 by 160 area of the bag answers, from panel_x + 15 and y = 200. A carried
        // item or the repair mode blocks the right click.
        const auto hovered =
            inventory::InventoryWindow::hovered(belongings, table, panel_x, p.x, p.y);
        if (hovered) {
            const auto it =
                std::find_if(belongings.items.begin(), belongings.items.end(),
                             [&](const grid::Record& r) { return r.slot == hovered->slot; });
            if (it != belongings.items.end()) {
                // Group 13 index 29 is not used up here: use_ticket notes its slot and asks for
                // the time first. Other items go out as USE, and finish picks their sound from the
                // slot.
                if (it->item.group == 13 && it->item.index == 29)
                    return finish(use_ticket(it->item, it->slot));
                return finish(pack(USE, it->slot));
            }
        }
    }
    return finish(out);
}

}  // namespace vorn_3d::ui::interface
