/*
 * Turns what the interface asks for into session operations, and the session's replies into
 * changes of the interface. On the way out, dispatch_request and dispatch_item unpack a request or
 * an item action word and call a SessionPort, which SessionBridge maps onto the session;
 * offline_item and offline_time stand in when there is no server. On the way back, npc_reaction
 * turns an answer into a Reaction value and apply_reaction carries it out, or returns false to
 * leave it to the caller. Once a vault or trainer window is open, sync_boxes fills it from the
 * snapshot. Clips are queued in the caller's sounds list rather than played here.
 */
#include "scenes/world/requests.hpp"

#include "ui/interface/chaos_entry.hpp"
#include "ui/interface/event_entry.hpp"
#include "ui/interface/inventory.hpp"

#include <vorn_client/proto/msg/types.hpp>

#include <algorithm>

namespace vorn_3d::scenes::world::requests {

namespace act = ui::interface::action;
namespace npc = session::npc;
namespace lib = vorn_client::client;

// ------------------------------------------------------------------ the session bridge

namespace {

// The interface names an event ticket by its inventory slot; the session's event entries count
// it from the bag's first slot. A slot before the bag names none (the session then finds no
// ticket and refuses).
std::uint8_t bag_slot(std::uint8_t slot) {
    // The first bag slot becomes 0 and the one three further on becomes 3. The test comes before
    // the subtraction because a slot below the bag would otherwise wrap round to some high number
    // when narrowed to a byte.
    return slot >= ui::interface::inventory::FIRST_BAG_SLOT
               ? static_cast<std::uint8_t>(slot - ui::interface::inventory::FIRST_BAG_SLOT)
               : std::uint8_t{255};
}

}  // namespace

// Reached from a request record's close_npc and from item tag 19 alike, so the range test before
// the cast covers both paths.
void SessionBridge::close_npc(std::uint8_t close_byte) {
    // The close bytes follow the library's window kinds; a byte past them closes nothing.
    if (close_byte <= static_cast<std::uint8_t>(lib::NpcWindow::GuildMaster))
        session_.close_npc(static_cast<lib::NpcWindow>(close_byte));
}

// What a and b mean depends on the tag, and operands a tag does not use are ignored. The same
// numbers are tested in is_item_move, offline_item and offline_time, so a tag renumbered here has
// to change there too.
void SessionBridge::item(std::uint8_t tag, std::uint8_t a, std::uint8_t b, bool flag, bool flag2,
                         std::uint32_t gold) {
    const auto& s = session_;
    switch (tag) {
    case 0: s.move_item(a, b); break;
    case 1: s.apply_jewel(a, b); break;
    case 2: s.use_item(a); break;
    case 3: s.add_point(static_cast<vorn_client::proto::msg::Stat>(a)); break;
    case 4: s.buy(a); break;
    case 5: s.sell(a); break;
    case 6: s.store(a, b); break;
    case 7: s.take(a, b); break;
    case 8: s.shift(a, b); break;
    case 9: s.chaos_put(a, b); break;
    case 10: s.chaos_take(a, b); break;
    case 11: s.chaos_shift(a, b); break;
    case 12: s.chaos_mix(a); break;
    case 13: s.pet_put(a, b); break;
    case 14: s.pet_take(a, b); break;
    case 15: s.pet_shift(a, b); break;
    case 16: s.revive(a); break;
    case 17: s.restore_pet(flag); break;
    case 18:
        // A repair-mode click names its bag slot; the shop's "repair all" names none. The
        // second flag says the hero repairs by himself (the session's `from_inventory`).
        s.repair(flag ? std::optional<std::uint8_t>{b} : std::optional<std::uint8_t>{}, flag2);
        break;
    case 19: close_npc(a); break;
    // For the square and the castle the ticket slot is in b, because a carries another operand.
    // Tag 23 has nothing but the ticket, which is why it converts a instead.
    case 20: s.enter_square(a, bag_slot(b)); break;
    case 21: s.enter_castle(a, bag_slot(b)); break;
    case 22: s.chaos_time(a); break;
    case 23: s.enter_chaos(bag_slot(a)); break;
    case 24: s.answer_trade(flag); break;
    case 25: s.trade_put(a, b); break;
    case 26: s.trade_take(a, b); break;
    case 27: s.offer_gold(gold); break;
    case 28: s.confirm_trade(flag); break;
    default: break;
    }
}

// ------------------------------------------------------------------ party and guild

std::string own_name(const lib::Snapshot& snapshot) {
    // The fallback is written as UTF-8 byte escapes, so its bytes do not depend on how the
    // compiler reads the source file. Party rows are compared with this result in party_member.
    return snapshot.me ? snapshot.me->name : std::string("\xE5\x8B\x87\xE8\x80\x85");
}

// The name is the sole identity used here and is compared byte for byte, so own must come from
// own_name for the hero's row to be recognised.
void party_member(std::string_view name, std::string_view own, SessionPort& port) {
    if (name == own)
        port.leave_party();
    else
        port.kick_from_party(std::string(name));
}

// Going from 3 members to 0 gives 502, and a further 0 gives nothing. Since size starts at 0, an
// empty first list is silent as well.
std::optional<std::uint16_t> PartyWatch::update(std::size_t new_size) {
    // The old size has to be read before the next line overwrites it, or the change to empty could
    // not be seen.
    bool emptied = size != 0 && new_size == 0;
    size = new_size;
    return emptied ? std::optional<std::uint16_t>{502} : std::nullopt;
}

// Divisions drop the remainder, so level 259 gives 25. For class 4 with leadership 400 that
// becomes 25 + 40 = 65, and with leadership 600 the sum of 85 is cut to 80.
std::uint32_t member_limit(std::uint16_t level, std::uint8_t class_, std::uint16_t leadership) {
    std::uint32_t limit = level / 10u;
    // The leadership share and the cap of 80 both belong to class 4; the other classes keep the
    // plain level share.
    if (class_ == 4)
        limit = std::min<std::uint32_t>(limit + leadership / 10u, 80);
    return limit;
}

// Joins three sources: the guild's number and master flag from our_guild, its name and mark from
// the guild book, and its members and score from the member list. The last two may each be absent
// on their own, and their fields then keep the record's defaults.
std::optional<ui::interface::guild::GuildRecord> guild_record(const lib::Snapshot& snapshot,
                                                              std::uint16_t level,
                                                              std::uint8_t class_,
                                                              std::uint16_t leadership) {
    if (!snapshot.our_guild)
        return std::nullopt;
    ui::interface::guild::GuildRecord r;
    if (const auto* g = snapshot.guilds().find(snapshot.our_guild->number)) {
        r.name = g->name;
        r.mark = g->mark;
    }
    if (snapshot.guild_members) {
        r.members = snapshot.guild_members->members;
        r.score = snapshot.guild_members->value;
    }
    // The limit is worked out from the hero's values passed in, so it is set even before a member
    // list has arrived.
    r.member_limit = member_limit(level, class_, leadership);
    r.is_master = snapshot.our_guild->master;
    return r;
}

// Cells run row by row, eight to a row, and each becomes four bytes: cell value 4 gives 255, 0, 0,
// 255.
texture::Image mark_image(const std::array<std::uint8_t, 64>& cells) {
    // Entries 0 and 1 are both black. They differ in the picture by alpha, which is taken from the
    // cell and not from this table.
    static constexpr std::uint8_t palette[16][3] = {
        {0, 0, 0},     {0, 0, 0},     {128, 128, 128}, {255, 255, 255}, {255, 0, 0},   {255, 128, 0},
        {255, 255, 0}, {128, 255, 0}, {0, 255, 0},     {0, 255, 128},   {0, 255, 255}, {0, 128, 255},
        {0, 0, 255},   {128, 0, 255}, {255, 0, 255},   {255, 0, 128}};
    texture::Image image;
    image.width = 8;
    image.height = 8;
    image.alpha = true;
    image.pixels.resize(64 * 4);
    for (std::size_t i = 0; i < 64; ++i) {
        // The mask keeps the index inside the 16 entries whatever byte the cell holds.
        const auto* c = palette[cells[i] & 15];
        image.pixels[i * 4 + 0] = c[0];
        image.pixels[i * 4 + 1] = c[1];
        image.pixels[i * 4 + 2] = c[2];
        // This tests the raw cell, not the masked index. Cell 0 is transparent and cell 1 is
        // opaque black; a cell of 16 also picks entry 0 but comes out opaque.
        image.pixels[i * 4 + 3] = cells[i] == 0 ? 0 : 255;
    }
    return image;
}

// With three new marks the first call returns 3, the same marks again return 0, and one altered
// mark returns 1. A guild that is no longer in marks keeps its entry, so texture still finds it.
std::size_t MarkTextures::update(const std::map<std::uint32_t, std::array<std::uint8_t, 64>>& marks,
                                 const Make& make) {
    std::size_t made = 0;
    for (const auto& [number, cells] : marks) {
        auto it = entries_.find(number);
        // Comparing the 64 cells with the stored copy is what spares an unchanged mark a new
        // texture on each call.
        if (it != entries_.end() && it->second.first == cells)
            continue;
        auto tex = make(fmt::format("vorn-3d guild mark {}", number), mark_image(cells));
        // The cells are stored beside the texture for the next comparison. As this comes after
        // make, a make that throws leaves the old entry in place and the mark is tried again on
        // the next call.
        entries_[number] = {cells, tex};
        ++made;
    }
    return made;
}

// Gives none until update has made a texture for this guild number.
std::optional<gfx::TexId> MarkTextures::texture(std::uint32_t guild) const {
    auto it = entries_.find(guild);
    if (it == entries_.end())
        return std::nullopt;
    return it->second.second;
}

// ------------------------------------------------------------------ the request record

RequestEffects dispatch_request(const ui::interface::Request& request,
                                const commands::LineScene& line_scene, const lib::Snapshot* snapshot,
                                const texts::Texts& texts, SessionPort& port, ClickWait& wait) {
    using ui::interface::ChatRequest;
    using ui::interface::GuildRequest;
    using ui::interface::PartyRequest;
    RequestEffects out;
    // Pointer values 1 and 2 both clear the held ticks, and 2 also restarts the delay at 6. This
    // happens before any snapshot test, so the wait is right offline too.
    if (request.pointer == 1 || request.pointer == 2)
        wait.click_ticks = 0;
    if (request.pointer == 2)
        wait.click_delay = 6;
    // 255 means that no window is to be closed.
    if (request.close_npc != 255 && snapshot)
        port.close_npc(request.close_npc);
    switch (request.chat.kind) {
    case ChatRequest::Say: port.say(request.chat.text); break;
    case ChatRequest::Whisper: port.whisper(request.chat.name, request.chat.text); break;
    case ChatRequest::Line:
        // run_line gets the port and may start session operations itself. What it reports for the
        // scene is kept in out.line, with its stamp copied to the record's own.
        out.line = commands::run_line(request.chat.text, line_scene, texts, port);
        out.stamp = out.line.stamp;
        break;
    default: break;
    }
    // This has to follow the chat step: a typed line assigns out.stamp, so handling the command
    // first could let a line without a stamp wipe out the true set here.
    if (request.command) {
        out.stamp = true;
        port.command(*request.command);
    }
    out.camera_returning = request.minimap_changed;
    // Both 3 and 255 leave the choice empty, so the scene sees no menu choice at all.
    if (request.menu_choice != 3 && request.menu_choice != 255)
        out.menu_choice = request.menu_choice;
    // 2 stands for no change. Leaving the optional empty then keeps it apart from 0, which is a
    // real setting.
    if (request.auto_attack != 2)
        out.auto_attack = request.auto_attack;
    if (snapshot) {
        switch (request.party.kind) {
        case PartyRequest::Refresh: port.party_list(); break;
        case PartyRequest::Answer: port.answer_party(request.party.accept); break;
        // The hero's own name is read from the snapshot at this moment, to decide between leaving
        // and putting the member out.
        case PartyRequest::Member: party_member(request.party.name, own_name(*snapshot), port); break;
        default: break;
        }
        switch (request.guild.kind) {
        case GuildRequest::Begin: port.begin_guild(); break;
        case GuildRequest::LeftMaster: port.leave_guild_master(); break;
        case GuildRequest::Make: port.make_guild(request.guild.name, request.guild.mark); break;
        case GuildRequest::List: port.guild_list(); break;
        case GuildRequest::Answer: port.answer_guild(request.guild.accept); break;
        // Leaving and disbanding have no operation of their own in the port and go out as slash
        // commands. Unlike request.command above, they do not set the stamp.
        case GuildRequest::Leave: port.command("/\xE9\x80\x80\xE7\x9B\x9F"); break;
        case GuildRequest::Disband:
            port.command("/\xE8\xA7\xA3\xE6\x95\xA3\xE6\x88\x98\xE7\x9B\x9F");
            break;
        default: break;
        }
    }
    return out;
}

// ------------------------------------------------------------------ item actions

bool is_item_move(std::uint8_t tag) {
    // True for 0, 6 to 11, 13 to 15, 25 and 26, the tags that carry an item from one place to
    // another. Tag 12, the mix, lies between two of the ranges and is left out, as is tag 1, the
    // jewel.
    return tag == 0 || (tag >= 6 && tag <= 11) || (tag >= 13 && tag <= 15) || tag == 25 ||
           tag == 26;
}

void dispatch_item(ItemAction action, bool snapshot, SessionPort& port, ClickWait& wait) {
    const auto tag = act::tag(action);
    // The click wait is reset before the snapshot test below, so it does not depend on having a
    // session to tell.
    if (tag == act::CLOSE && act::a(action) == 5) {
        wait.click_ticks = 0;
        wait.click_delay = 6;
    }
    // The whole word is unpacked for each tag and the port picks the operands it needs. Tags above
    // 28 stop here.
    if (snapshot && tag <= 28)
        port.item(tag, act::a(action), act::b(action), act::flag(action), act::flag2(action),
                  act::money(action));
}

// Handles moving, jewels and use; other tags leave the inventory as it is. With items in slots 12
// and 15, a move from 12 to 20 changes the entry's slot, while a move from 12 to 15 changes
// nothing.
void offline_item(ItemAction action, std::vector<OfflineEntry>& inventory, std::uint8_t& awaiting) {
    const auto tag = act::tag(action);
    const auto a = act::a(action);
    const auto b = act::b(action);
    // Finds the entry by its slot number, since the vector's order says nothing about slots. The
    // result is end() for an empty slot and must be tested before use.
    auto at = [&](std::uint8_t slot) {
        return std::find_if(inventory.begin(), inventory.end(),
                            [&](const OfflineEntry& e) { return e.slot == slot; });
    };
    switch (tag) {
    case 0:
        // A move onto a slot that already holds an item would make two entries share it.
        if (auto from = at(a); from != inventory.end() && (a == b || at(b) == inventory.end()))
            from->slot = b;
        break;
    case 1:
        // The jewel in slot a is used up, and the item in b stays unchanged offline.
        std::erase_if(inventory, [&](const OfflineEntry& e) { return e.slot == a; });
        break;
    case 2:
        if (auto it = at(a); it != inventory.end()) {
            // An item of durability 3 goes to 2, then 1, and the third use removes it. Testing for
            // 1 or less first also means that 0 is not counted down any further.
            if (it->item.durability <= 1) {
                inventory.erase(it);
            } else {
                --it->item.durability;
                // The third raw byte repeats the durability.
                it->item.wire[2] = it->item.durability;
            }
        }
        break;
    default: break;
    }
    // The wait is released even when the move was refused or its tag is not handled above, because
    // offline no answer will come to release it.
    if (is_item_move(tag) && awaiting == 1)
        awaiting = 2;
}

// Does in one step what npc_reaction and apply_reaction do together for a time answer from the
// server.
void offline_time(ItemAction action, ui::interface::Interface& ui, const texts::Texts& texts) {
    constexpr std::uint8_t CHAOS_TIME = 22;
    if (act::tag(action) != CHAOS_TIME || ui.ticket_asked == 0)
        return;
    // Clearing the mark makes one question open one box; a repeated tag 22 then returns early
    // until a ticket is asked about again.
    ui.ticket_asked = 0;
    ui.chaos_entry = ui::interface::ChaosEntryBox{
        ui::interface::chaos_entry::time_texts(0, 0, texts), ui.ticket_slot};
}

// Settled and Failed both end the wait, but a failure makes no sound. With awaiting at 1, the
// answers Settled and Failed leave it at 2 and queue clip 29 once.
void take_answers(std::span<const session::Answer> answers, std::uint8_t& awaiting,
                  std::vector<std::uint16_t>& sounds) {
    for (auto answer : answers) {
        switch (answer) {
        case session::Answer::Settled:
            if (awaiting == 1)
                awaiting = 2;
            sounds.push_back(29);
            break;
        case session::Answer::Failed:
            if (awaiting == 1)
                awaiting = 2;
            break;
        // Other answers queue clip 69 and do not touch awaiting, so a move still under way goes on
        // waiting.
        default: sounds.push_back(69); break;
        }
    }
}

// ------------------------------------------------------------------ NPC-window answers

namespace {

// Gives a Close for success and refusal alike, so the entry window goes away in both cases and the
// notice is what tells them apart. The notice function may itself return none.
template <class Refusal>
reaction::Close close_with(const session::Entry<Refusal>& outcome,
                           std::optional<std::string> (*notice)(const Refusal&,
                                                                const texts::Texts&),
                           const texts::Texts& texts) {
    if (outcome)
        return {};
    return reaction::Close{notice(outcome.error(), texts)};
}

std::optional<std::string> castle_notice(const lib::CastleRefusal& refusal,
                                         const texts::Texts& texts) {
    std::uint8_t code = 0;
    // Other is the one refusal that carries a server code; for the rest the code stays 0 and the
    // ordinal alone picks the text.
    if (const auto* other = refusal.get_if<lib::CastleRefusal::Other>())
        code = other->value;
    return ui::interface::castle::refusal_notice(static_cast<std::uint8_t>(refusal.ordinal()),
                                                 code, texts);
}

std::optional<std::string> chaos_notice(const lib::ChaosRefusal& refusal,
                                        const texts::Texts& texts) {
    return ui::interface::chaos_entry::refusal_notice(static_cast<std::uint8_t>(refusal.ordinal()),
                                                      texts);
}

// The bag beside the first NPC panel: 4 | 32 = 36.
constexpr std::uint8_t BAG_AND_PANEL = flags::INVENTORY | flags::NPC_PANEL;

// The harmony window on opening: the house of the NPC (the window's kind for an NPC that is no
// house) and the two success rates, the first two of the window's bytes.
reaction::OpenHarmony open_harmony(std::uint16_t npc, const vorn_client::harmony::Window& window) {
    reaction::OpenHarmony h;
    // A house found by NPC number wins over the window's kind. Without one, kinds 0 to 2 are taken
    // as they are and a kind of 7 becomes 2.
    if (const auto house = vorn_client::harmony::House::of_npc(npc))
        h.house = house->number;
    else
        h.house = std::min<std::uint8_t>(window.kind, 2);
    h.normal_rate = window.bytes[0];
    h.excellent_rate = window.bytes[1];
    return h;
}

}  // namespace

// Other must be tested before the ordinal is used, since its ordinal is just its place in the list
// and not the code the server sent.
std::uint8_t square_code(const session::Entry<lib::SquareRefusal>& outcome) {
    if (outcome)
        return 0;
    // The tagged refusals stand for the server's codes 1.. in order; any other code is kept.
    if (const auto* other = outcome.error().get_if<lib::SquareRefusal::Other>())
        return other->value;
    // The 1 is added because 0 already means let in: the first refusal, ordinal 0, becomes 1.
    return static_cast<std::uint8_t>(outcome.error().ordinal() + 1);
}

// When the result is false, neither ui nor sounds has been changed, so the caller can carry out
// the same reaction from the start.
bool apply_reaction(ui::interface::Interface& ui, const Reaction& reaction,
                    std::vector<std::uint16_t>& sounds) {
    namespace iw = ui::interface;
    // The struct is reset first, so the pattern replaces the open windows instead of adding to
    // them: 36 leaves just the inventory and the first NPC panel on.
    auto set_flags = [&](std::uint8_t f) {
        ui.windows = iw::WindowFlags{};
        ui.windows.party = (f & flags::PARTY) ? 1 : 0;
        ui.windows.character = (f & flags::CHARACTER) ? 1 : 0;
        ui.windows.inventory = (f & flags::INVENTORY) ? 1 : 0;
        ui.windows.spare = (f & flags::SPARE) ? 1 : 0;
        ui.windows.guild = (f & flags::GUILD) ? 1 : 0;
        ui.windows.npc_panel = (f & flags::NPC_PANEL) ? 1 : 0;
        ui.windows.npc_panel2 = (f & flags::NPC_PANEL2) ? 1 : 0;
        ui.windows.move_list = (f & flags::MOVE_LIST) ? 1 : 0;
    };
    // Shared by the openings so that the carried item, the flags and the window change together.
    // The window is replaced whole, and nothing of the previous one is kept.
    auto install = [&](iw::NpcWindow window, std::uint8_t f, bool with_sounds) {
        ui.carried.drop();
        set_flags(f);
        ui.npc_window = std::move(window);
        if (with_sounds) {
            sounds.push_back(25);
            sounds.push_back(28);
        }
    };
    return std::visit(
        [&](const auto& r) -> bool {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, reaction::Nothing>) {
                return true;
            } else if constexpr (std::is_same_v<T, reaction::Close>) {
                // An open trade is left alone with its flags and carried item, since a late answer
                // from another window must not tear it down. The notice below is still shown.
                if (!ui.npc_is(iw::NpcKind::Trade)) {
                    ui.npc_window.reset();
                    ui.carried.drop();
                    set_flags(0);
                }
                // A Close without a notice leaves a notice already on screen where it is.
                if (r.notice)
                    ui.notice_box = *r.notice;
                return true;
            } else if constexpr (std::is_same_v<T, reaction::ShopDone>) {
                // The shop may have been closed before the answer came, hence the test. The
                // waiting mark is cleared whether or not the purchase succeeded, and the clip does
                // not depend on the window.
                if (auto* shop = ui.npc<iw::shop::Shop>())
                    shop->buying = false;
                if (r.bought)
                    sounds.push_back(29);
                return true;
            } else if constexpr (std::is_same_v<T, reaction::Sound>) {
                sounds.push_back(r.clip);
                return true;
            } else if constexpr (std::is_same_v<T, reaction::ChaosTimes>) {
                // The slot is read now and not when the question was sent, so ui.ticket_slot has
                // to keep its value until the answer arrives.
                ui.chaos_entry = iw::ChaosEntryBox{r.lines, ui.ticket_slot};
                return true;
            } else if constexpr (std::is_same_v<T, reaction::SquareAnswered>) {
                ui.square_answered(square_code(r.outcome));
                return true;
            } else if constexpr (std::is_same_v<T, reaction::OpenHarmony>) {
                iw::harmony::Harmony h;
                h.house = r.house;
                h.normal_rate = r.normal_rate;
                h.excellent_rate = r.excellent_rate;
                install(std::move(h), BAG_AND_PANEL, true);
                return true;
            } else if constexpr (std::is_same_v<T, reaction::Open>) {
                switch (r.window) {
                case Window::Vault: {
                    // The vault opens with the NPC's number but no goods. sync_boxes puts in the
                    // items and money, and closes the window again if the snapshot has no
                    // warehouse.
                    iw::warehouse::Vault vault;
                    vault.answer = r.npc;
                    install(std::move(vault), r.flags, r.sounds);
                    return true;
                }
                case Window::Trainer: {
                    iw::trainer::Trainer trainer;
                    trainer.answer = r.npc;
                    install(std::move(trainer), r.flags, r.sounds);
                    return true;
                }
                case Window::Square: install(iw::SquareEntry{}, r.flags, r.sounds); return true;
                case Window::Castle: install(iw::CastleEntry{}, r.flags, r.sounds); return true;
                case Window::GuildMaster:
                    install(iw::guild_master::GuildMaster{}, r.flags, r.sounds);
                    return true;
                // Shop, Chaos, Harmony and Trade end here with nothing installed. The harmony
                // window has its own reaction because it needs the two rates.
                default: return false;
                }
            } else {
                return false;
            }
        },
        reaction);
}

std::vector<ui::interface::grid::Record> box_records(const vorn_client::items::WindowList& list) {
    std::vector<ui::interface::grid::Record> out;
    out.reserve(list.size());
    for (const auto& e : list)
        out.push_back({e.slot, e.item});
    return out;
}

// Rebuilds the open box's contents from the snapshot on each call, so changes made to those lists
// in the window do not outlast the next call. Windows other than the vault and the trainer are not
// touched.
void sync_boxes(ui::interface::Interface& ui, const lib::Snapshot& snapshot) {
    namespace iw = ui::interface;
    // Narrower than the Close reaction: just the two NPC panels go off, so an open bag stays open.
    // A carried item is dropped for sources 1 to 254, while 0 and 255 are left alone.
    auto close = [&] {
        ui.windows.npc_panel = 0;
        ui.windows.npc_panel2 = 0;
        ui.npc_window.reset();
        if (ui.carried.source >= 1 && ui.carried.source <= 254)
            ui.carried.drop();
    };
    if (auto* vault = ui.npc<iw::warehouse::Vault>()) {
        if (!snapshot.warehouse)
            return close();
        vault->items = box_records(snapshot.warehouse->items);
        vault->money = snapshot.warehouse->money;
    } else if (auto* trainer = ui.npc<iw::trainer::Trainer>()) {
        if (!snapshot.pet_box)
            return close();
        trainer->items = box_records(*snapshot.pet_box);
        const auto& bag = *snapshot.pieces.inventory;
        // An empty slot counts as not held, and group and index must both match.
        auto holds = [&](std::uint8_t slot, std::uint8_t group, std::uint8_t index) {
            auto item = bag.get(slot);
            return item && item->group == group && item->index == index;
        };
        auto raven = snapshot.ravens.inventory(1);
        auto pet = snapshot.pets.inventory(8);
        // Slot 1 has to hold group 13, index 5 to count as a raven, so another item there gives
        // neither presence nor level.
        trainer->raven_present = holds(1, 13, 5) ? 1 : 0;
        trainer->raven_level = trainer->raven_present ? raven.value_or(0) : 0;
        // Here whatever item is in slot 8 counts. The level is forced to 0 when the slot is empty,
        // even if the pet records still give one for it.
        trainer->steed_present = bag.get(8).has_value() ? 1 : 0;
        trainer->steed_level = trainer->steed_present ? pet.value_or(0) : 0;
    }
}

// Decides without touching the interface; the one state it changes is ticket_asked. The answer's
// type picks the branch, and types not named end as Nothing.
Reaction npc_reaction(const session::NpcAnswer& answer, const NpcKindOf& kind_of,
                      bool& ticket_asked, const texts::Texts& texts) {
    using namespace reaction;
    return std::visit(
        [&](const auto& a) -> Reaction {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, npc::Shop>) {
                // Without a lookup function the kind is 0, which gives a shop flag of 0.
                auto kind = kind_of ? kind_of(a.npc) : 0;
                std::uint8_t shop_flag = kind == 243 || kind == 246 || kind == 251 ? 1 : 0;
                return Open{Window::Shop, BAG_AND_PANEL, true, a.npc, shop_flag};
            } else if constexpr (std::is_same_v<T, npc::Warehouse>) {
                return Open{Window::Vault, BAG_AND_PANEL, true, a.npc, 0};
            } else if constexpr (std::is_same_v<T, npc::Chaos>) {
                return OpenChaos{a.npc};
            } else if constexpr (std::is_same_v<T, npc::Mixed>) {
                return reaction::Mixed{a.code};
            } else if constexpr (std::is_same_v<T, npc::Harmony>) {
                return open_harmony(a.npc, a.window);
            } else if constexpr (std::is_same_v<T, npc::Spoke>) {
                // Among the window kinds an NPC may answer with, 4 opens the square entry and 6
                // the castle entry; other kinds do nothing here.
                if (const auto* w = std::get_if<lib::Answer::Window>(&a.answer.what)) {
                    if (w->kind == 4)
                        return Open{Window::Square, BAG_AND_PANEL, true, a.npc, 0};
                    if (w->kind == 6)
                        return Open{Window::Castle, BAG_AND_PANEL, true, a.npc, 0};
                    return Nothing{};
                }
                // The guild master uses the second panel, without the bag and without the opening
                // clips.
                if (std::holds_alternative<lib::Answer::GuildMaster>(a.answer.what))
                    return Open{Window::GuildMaster, flags::NPC_PANEL2, false, a.npc, 0};
                return Nothing{};
            } else if constexpr (std::is_same_v<T, npc::SquareEntry>) {
                return SquareAnswered{a.outcome};
            } else if constexpr (std::is_same_v<T, npc::CastleEntry>) {
                return close_with(a.outcome, castle_notice, texts);
            } else if constexpr (std::is_same_v<T, npc::ChaosTime>) {
                // Reading and clearing in one step means that one question yields one box; a
                // second or unasked time answer becomes Nothing.
                bool asked = std::exchange(ticket_asked, false);
                if (!asked)
                    return Nothing{};
                return ChaosTimes{ui::interface::chaos_entry::time_texts(a.seconds, a.count, texts)};
            } else if constexpr (std::is_same_v<T, npc::ChaosEntry>) {
                return close_with(a.outcome, chaos_notice, texts);
            } else if constexpr (std::is_same_v<T, npc::Trainer>) {
                return Open{Window::Trainer, 0, true, a.npc, 0};
            } else if constexpr (std::is_same_v<T, npc::Revived>) {
                return reaction::Revived{a.code};
            } else if constexpr (std::is_same_v<T, npc::Bought>) {
                return ShopDone{true};
            } else if constexpr (std::is_same_v<T, npc::NotBought>) {
                return ShopDone{false};
            } else if constexpr (std::is_same_v<T, npc::Repaired>) {
                // A repair answer with money 0 makes no sound; a non-zero amount queues clip 37.
                if (a.money != 0)
                    return reaction::Sound{37};
                return Nothing{};
            } else {
                // Refused, Sold, NotSold
                return Nothing{};
            }
        },
        answer);
}

}  // namespace vorn_3d::scenes::world::requests
