// The per-frame keyboard and mouse pass of everything but the item windows, with the plain
// window flips and the closing of NPC windows.

#include "ui/interface/interface.hpp"

#include "ui/interface/game_menu.hpp"

#include <algorithm>

namespace vorn_3d::ui::interface {

namespace {

using input::Key;

bool within(glm::vec2 p, float x0, float y0, float x1, float y1) {
    return msg_box::within(p.x, p.y, x0, y0, x1, y1);
}

// Empty lines take no room in the question box, so its height is reckoned from this count.
std::size_t filled_lines(const std::vector<std::string>& lines) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));
}

}  // namespace

// Resetting `npc_window` destroys the window's state, so pointers got from `npc<>()` must not be
// used afterwards. An item carried from a source of 1 to 254 is dropped with it; sources 0 and 255
// leave the carried item alone. Nothing is reported here: callers that have to tell of the closing
// set the byte themselves.
void Interface::close_npc_window() {
    windows.npc_panel = 0;
    windows.npc_panel2 = 0;
    npc_window.reset();
    if (carried.source >= 1 && carried.source <= 254)
        carried.drop();
}

// Returns the byte to report, or 255 when there is nothing to report. A trade is only marked as
// closing and its window stays, so the first call gives the trade's byte and a second one 255.
// Other windows close at once.
std::uint8_t Interface::ask_close_npc() {
    if (!npc_window)
        return 255;
    // Read before the closing, which destroys the state the kind is taken from.
    const NpcKind kind = kind_of(*npc_window);
    if (auto* t = npc<trade::TradeBox>()) {
        if (t->closing)
            return 255;
        t->closing = true;
        return close_byte(NpcKind::Trade);
    }
    // The trainer keeps nothing in use on this client: it always closes.
    close_npc_window();
    return close_byte(kind);
}

void Interface::toggle_window(std::uint8_t code, Player& sound) {
    windows.flip(code);
    sound.play(clip::CLICK);
    sound.play(clip::WINDOW);
}

// The shared path of the letter keys and the on-screen buttons. Without an NPC window it flips the
// wanted window. The guild master's window is closed instead of flipping anything. Under any other
// NPC window only the inventory button works, and under a trade not even that. The result is the
// close byte to report, or 255 for none.
std::uint8_t Interface::window_button(std::uint8_t code, Player& sound) {
    if (npc_is(NpcKind::GuildMaster)) {
        close_npc_window();
        return close_byte(NpcKind::GuildMaster);
    }
    if (npc_window) {
        if (code != window::INVENTORY || npc_is(NpcKind::Trade))
            return 255;
        const std::uint8_t byte = ask_close_npc();
        if (byte == 255)
            return 255;
        const std::uint8_t was = windows.inventory;
        windows.inventory = was ? 0 : 1;
        // Opening the inventory here shuts the guild window, while closing the inventory leaves
        // the guild window as it was.
        windows.guild = windows.guild && was ? 1 : 0;
        sound.play(clip::CLICK);
        sound.play(clip::WINDOW);
        return byte;
    }
    toggle_window(code, sound);
    return 255;
}

// Runs the numbered steps in a fixed order and gathers what the caller has to carry out into one
// `Request`. A step that uses a press calls `take`, and later steps that test `taken` then leave
// the press alone, so moving a step changes which window wins where two overlap.
Request Interface::update(const input::FrameInput& input, const gfx::Frame& frame,
                          const HeroSummary& hero, const move_list::MoveFacts& facts,
                          const texts::Texts& texts, Player& sound) {
    Request req;
    if (!has_area(frame))
        return req;
    const auto& skills = hero.skills.skills;
    // 1. Skill re-find.
    if (!skills.empty() && refind) {
        // The wish is kept until the skill list has arrived, then used up even if the skill is not
        // in it, in which case the choice stays. `chosen` is a position, not a skill number: skill
        // 17 in the list 3, 9, 17 gives 2.
        refind = false;
        const auto it = std::find(skills.begin(), skills.end(), refind_skill);
        if (it != skills.end())
            skill_bar.chosen = static_cast<std::uint64_t>(it - skills.begin());
    }
    // 2.
    const bool party_was = windows.party != 0;
    // Remembered before any step can flip the window, so that step 18 can tell opening from
    // closing within this frame.
    const bool guild_was = windows.guild != 0;
    const glm::vec2 p = layout_point(frame, input.mouse);
    const auto under = skill_bar.under_mouse(hero.skills, skill_table, p.x, p.y);
    // The pointer value is 1 over the skill hand and becomes 2 as soon as a step takes the press.
    req.pointer = under.kind == skill_bar::Hit::Kind::Hand ? 1 : 0;
    bool taken = false;
    const auto take = [&] {
        taken = true;
        req.pointer = 2;
    };
    // 3. Text entry.
    const auto* trade_box = npc<trade::TradeBox>();
    auto* master = npc<guild_master::GuildMaster>();
    const bool trade_typing = trade_box && trade_box->entry.has_value();
    const bool master_typing = master && master->keyboard;
    // While the trade's money entry or the guild master's window has the keyboard, the chat line
    // gets no input.
    const bool owned = trade_typing || master_typing;
    // Taken before the chat line is updated. Step 4 wants it closed both before and after, so the
    // key that opens or closes the line does not act as a shortcut as well.
    const bool chat_was_open = chat_line.open;
    if (!owned) {
        chat::Request line = chat_line.update(input, sound);
        switch (line.kind) {
            case chat::Request::Kind::None: break;
            case chat::Request::Kind::Say:
                req.chat = {ChatRequest::Say, {}, std::move(line.text)};
                break;
            case chat::Request::Kind::Slash:
                req.chat = {ChatRequest::Line, {}, std::move(line.text)};
                break;
            case chat::Request::Kind::Whisper:
                if (chat_line.may_whisper(line.name, hero.skills.level)) {
                    // The text is copied here before the next line moves it into the request; the
                    // other order would queue an emptied string.
                    pending_whispers.push_back(line.text);
                    req.chat = {ChatRequest::Whisper, std::move(line.name), std::move(line.text)};
                } else {
                    pending_lines.emplace_back(std::string(ui::game_text(texts, 479)), 1);
                }
                break;
        }
    }
    // 4. Keys.
    if (!chat_was_open && !chat_line.open && (!owned || master_typing)) {
        // Escape also works while the guild master's window is typing, but letters and digits do
        // not. During the money entry this whole step is skipped.
        const bool escape = input.has(Key::named(Key::Kind::Escape));
        if (escape) {
            if (!question) {
                // Each Escape goes back a single level: from options page 1 or 2 to page 0, then
                // out of the options, then out of the menu, and then through `escape_cascade`. An
                // open question keeps the key for itself in step 13.
                sound.play(clip::CLICK);
                if (options_page == 1 || options_page == 2)
                    options_page = 0;
                else if (options_page == 0)
                    options_page = 255;
                else if (menu_open)
                    menu_open = false;
                else
                    escape_cascade();
            }
        }
        if (!master_typing) {
            // b. The first letter in priority order.
            static constexpr std::array<std::pair<char, std::uint8_t>, 6> LETTERS{
                {{'G', window::GUILD},
                 {'P', window::PARTY},
                 {'C', window::CHARACTER},
                 {'I', window::INVENTORY},
                 {'V', window::INVENTORY},
                 {'M', window::MOVE_LIST}}};
            if (!escape)
                for (const auto& [letter, code] : LETTERS)
                    if (input.has(Key::letter(letter))) {
                        // Only the first match in the order of the table counts, so G and C
                        // pressed together open the guild window alone.
                        req.close_npc = window_button(code, sound);
                        break;
                    }
            // c. N cycles the minimap.
            if (input.has(Key::letter('N'))) {
                // The side changes when the map is hidden, so it comes back on the other side.
                // Four presses run through the whole round: hidden, shown on the other side,
                // hidden, shown on the first side.
                if (minimap.shown)
                    minimap.left = !minimap.left;
                minimap.shown = !minimap.shown;
                req.minimap_changed = true;
            }
            // d. Digits.
            const auto digits = digit_keys(input.keys);
            // With shift and the raven keys on, digits 1 to 4 choose 120 to 123, so shift and 3
            // give 122. Otherwise the digits go to the skill bar, unless alt is held.
            const auto raven = std::find_if(digits.begin(), digits.end(),
                                            [](std::uint8_t d) { return d >= 1 && d <= 4; });
            if (input.shift && hero.raven_keys && raven != digits.end())
                skill_bar.chosen = 119u + *raven;
            else if (!input.alt)
                for (const std::uint8_t d : digits)
                    skill_bar.number_key(d, hero.skills);
        }
    }
    // 5. Game menu.
    if (menu_open && input.left_pressed && !carried.carrying()) {
        // Any row closes the menu. Rows 0 to 2 are passed on as a choice, but while the chaos
        // window is open they only queue text 592. Row 3 opens the options, and since the press is
        // taken by then, step 6 does not apply it to the page just opened.
        if (const auto row = game_menu::hovered(p.x, p.y)) {
            take();
            sound.play(clip::CLICK);
            menu_open = false;
            if (*row <= 2) {
                if (npc_is(NpcKind::Chaos))
                    pending_texts.push_back(592);
                else
                    req.menu_choice = static_cast<std::uint8_t>(*row);
            } else if (*row == 3) {
                options_page = 0;
            }
        }
    }
    // 6. Options window.
    if (options_page != 255 && input.left_pressed && !carried.carrying() && !taken) {
        // `options::press` works on a copy of the settings. A change is stored here and also put
        // into the request, so the two stay equal.
        const options::Values values{sound_settings, view_settings, auto_attack != 0};
        const options::Action a = options::press(options_page, values, p.x, p.y);
        if (!std::holds_alternative<options::Missed>(a)) {
            // `Nothing` is still a press on the window, so it is taken, but without the click
            // sound.
            take();
            if (!std::holds_alternative<options::Nothing>(a))
                sound.play(clip::CLICK);
            if (const auto* page = std::get_if<options::Page>(&a))
                options_page = page->page;
            else if (std::holds_alternative<options::Close>(a))
                options_page = 255;
            else if (const auto* s = std::get_if<options::Sound>(&a)) {
                sound_settings = s->values;
                req.sound = s->values;
            } else if (const auto* g = std::get_if<options::Game>(&a)) {
                auto_attack = g->auto_attack ? 1 : 0;
                req.auto_attack = auto_attack;
            } else if (const auto* v = std::get_if<options::Video>(&a)) {
                view_settings = v->values;
                req.view = v->values;
            }
        }
    }
    // 8. Guild master window.
    if (master) {
        auto outcome = master->update(guild_master_window.mark, guild_master_window.colour, input,
                                      !chat_line.open, guild_master_window.filter, texts, sound,
                                      p.x, p.y);
        if (!std::holds_alternative<guild_master::Ignored>(outcome))
            take();
        if (std::holds_alternative<guild_master::Begin>(outcome)) {
            req.guild.kind = GuildRequest::Begin;
        } else if (std::holds_alternative<guild_master::Close>(outcome)) {
            close_npc_window();
            req.guild.kind = GuildRequest::LeftMaster;
            req.close_npc = close_byte(NpcKind::GuildMaster);
        } else if (auto* made = std::get_if<guild_master::Make>(&outcome)) {
            // The name is moved out of `outcome`, a local value, and so does not depend on the
            // window closed on the next line.
            req.guild = {GuildRequest::Make, std::move(made->name), made->mark, false};
            close_npc_window();
            sound.play(clip::WINDOW);
        }
        if (req.close_npc == close_byte(NpcKind::GuildMaster))
            sound.play(clip::WINDOW);
    }
    // 9. Party request.
    if (input.left_pressed && party_request) {
        // While a party request waits, a press anywhere is taken, though only the two buttons
        // answer it.
        take();
        if (p.y >= 98 && p.y < 119 && ((p.x >= 234 && p.x < 304) || (p.x >= 334 && p.x < 404))) {
            // The outer test has already limited x to 234 to 304 and 334 to 404, so one comparison
            // tells yes from no.
            const bool accept = p.x < 304;
            // The request is moved to `party_answered` and cleared in one go, so it cannot be
            // answered twice.
            party_answered = std::exchange(party_request, std::nullopt);
            sound.play(clip::CLICK);
            req.party = {PartyRequest::Answer, {}, accept};
        }
    }
    // 10.
    if (!input.left_held)
        click_held = 0;
    // 11. Chat line buttons.
    if (input.left_pressed && !taken && chat_line.open && p.y >= 415 && p.y < 444 && p.x >= 186 &&
        p.x < 454) {
        take();
        // Three parts from left to right: x 186 to 376 focuses field 0, 376 to 434 focuses field
        // 1, and the rest switches the whisper mode.
        if (p.x < 376)
            chat_line.focus = 0;
        else if (p.x < 434)
            chat_line.focus = 1;
        else
            chat_line.whisper_mode = !chat_line.whisper_mode;
        sound.play(clip::CLICK);
    }
    // 12. Party window.
    if (windows.party && input.left_pressed && !taken) {
        const auto [kind, index] = party::press(party_members, own_name, p.x, p.y);
        if (kind == party::MEMBER) {
            // The window reports only listed members; any other index is ignored.
            if (index < party_members.size()) {
                take();
                sound.play(clip::CLICK);
                req.party = {PartyRequest::Member, party_members[index].name, false};
            }
        } else if (kind == party::CLOSE) {
            take();
            windows.party = 0;
            sound.play(clip::CLICK);
            sound.play(clip::WINDOW);
        }
    }
    // 13. Question box.
    if (question) {
        const float size = text_size(frame.base.x);
        // Each filled line takes the text size plus 2, and 63 units are added to them. With size
        // 12 and two lines the bottom lies 2 × 14 + 63 = 91 below the top.
        const float h = size + 2.0f;
        const std::size_t n = filled_lines(question->box.lines);
        const float top = question_top(h, n);
        const float bottom = top + h * static_cast<float>(n) + 63.0f;
        const std::uint8_t answer = question->box.update(input, sound, p, size);
        if (answer == Question::NOTHING) {
            // A press inside the box that answers nothing is still taken, so it does not reach the
            // windows behind.
            if (input.left_pressed && within(p, 214, top, 427, bottom))
                take();
        } else {
            if (question->kind == QuestionKind::GuildRequest) {
                guild_asker = question->asker;
                // A guild request is answered either way, with 0 as yes. A disband question sends
                // something only on 0.
                req.guild = {GuildRequest::Answer, {}, {}, answer == 0};
            } else if (question->kind == QuestionKind::Disband && answer == 0) {
                req.guild.kind = GuildRequest::Disband;
            }
            question.reset();
            // The click that answered must not also hit the guild window or the skill bar later in
            // this frame. An answer by key takes nothing.
            if (input.left_pressed || input.left_released)
                take();
        }
    }
    // 14.
    guild_win.left_held = input.left_held;
    // 15. Guild window.
    if (windows.guild && !taken) {
        // The guild window also runs without guild data and is given a null pointer then.
        const std::uint8_t g =
            guild_win.update(input, guild_data ? &*guild_data : nullptr, sound, p.x, p.y);
        if (g != guild::NOT_MINE)
            take();
        if (g == guild::CLOSE) {
            toggle_window(window::GUILD, sound);
        } else if (g == guild::LEAVE) {
            req.guild.kind = GuildRequest::Leave;
        } else if (g == guild::DISBAND && !question) {
            // Disbanding is asked about first, and not while another question is open, since that
            // one would be overwritten. Step 13 has already run, so the answer comes in a later
            // frame at the earliest.
            question = AskedQuestion{
                Question{Question::from_texts(1363, 1365, texts), {}, true, Question::NONE},
                QuestionKind::Disband,
                {}};
        }
    }
    // 16. Move list.
    if (windows.move_list && input.left_pressed && !taken) {
        const auto pressed = move_list.press(frame, facts, texts, p.x, p.y);
        if (!std::holds_alternative<move_list::NotOnList>(pressed)) {
            take();
            // A press on the list closes it whether or not it picked a command.
            windows.move_list = 0;
            if (const auto* c = std::get_if<move_list::Command>(&pressed))
                req.command = c->line;
            // Stays set until the button is let go, when step 10 clears it.
            click_held = input.left_held ? 1 : 0;
        }
    }
    // 17. Skill bar and bottom bar.
    if (input.left_pressed && !taken) {
        const auto hit = skill_bar.under_mouse(hero.skills, skill_table, p.x, p.y);
        // The first close byte of the frame wins, so one set by a letter key in step 4 is not
        // replaced by a press here.
        const auto keep_close = [&](std::uint8_t byte) {
            if (req.close_npc == 255)
                req.close_npc = byte;
        };
        if (hit.kind == skill_bar::Hit::Kind::Hand) {
            take();
            skill_bar.list_open = !skill_bar.list_open;
            sound.play(clip::CLICK);
        } else if (hit.kind == skill_bar::Hit::Kind::Slot ||
                   hit.kind == skill_bar::Hit::Kind::Command) {
            take();
            skill_bar.chosen = hit.value;
            skill_bar.list_open = false;
            sound.play(clip::CLICK);
        } else if (p.y >= 452 && p.y < 476 && p.x >= 348 && p.x < 372) {
            keep_close(window_button(window::PARTY, sound));
        } else if (p.y >= 452 && p.y < 476 && p.x >= 379 && p.x < 403) {
            keep_close(window_button(window::CHARACTER, sound));
        } else if (p.y >= 452 && p.y < 476 && p.x >= 410 && p.x < 434) {
            keep_close(window_button(window::INVENTORY, sound));
        } else if (p.y >= 459 && p.y < 477 && p.x >= 582 && p.x < 634) {
            keep_close(window_button(window::GUILD, sound));
        } else if (p.y >= 395 && p.y < 419) {
            // With the party or character window open the inventory's close button sits 190 units
            // further left. A press at x 290 then hits it, while with the inventory alone it would
            // have to be between 470 and 494.
            const float inv_x = (windows.party || windows.character) ? 280.0f : 470.0f;
            if (windows.inventory && !npc_is(NpcKind::Trade) && p.x >= inv_x &&
                p.x < inv_x + 24.0f) {
                take();
                keep_close(window_button(window::INVENTORY, sound));
            } else if (windows.character && p.x >= 475 && p.x < 499) {
                take();
                keep_close(window_button(window::CHARACTER, sound));
            }
        }
    }
    // 18.
    if (windows.party && req.party.kind == PartyRequest::None)
        req.party.kind = PartyRequest::Refresh;
    // The guild list is asked for once, in the frame the window opens, and gives way to another
    // guild request made in that frame. Closing the window resets its state and drops an
    // unanswered disband question, which belongs to it.
    if (windows.guild) {
        if (!guild_was && req.guild.kind == GuildRequest::None)
            req.guild.kind = GuildRequest::List;
    } else if (guild_was) {
        guild_win = guild::GuildWin{};
        if (question && question->kind == QuestionKind::Disband)
            question.reset();
    }
    (void)party_was;
    // Kept in a member, so the outcome can still be read after this call.
    took_pointer = taken;
    return req;
}

// Tells whether the NPC window has a box, a question or an entry of its own open. Kinds not tested
// here, the trainer among them, are never busy.
bool Interface::npc_busy() const {
    if (const auto* s = npc<shop::Shop>())
        return s->asking;
    if (const auto* c = npc<chaos::Chaos>())
        return c->choosing || c->confirming;
    if (const auto* g = npc<guild_master::GuildMaster>())
        return g->note != guild_master::NONE;
    if (const auto* t = npc<trade::TradeBox>())
        return t->message.has_value() || t->entry.has_value() || t->asking;
    return false;
}

// Closes one thing for each Escape, in the order of the tests. While a notice, an event result or
// a trade or party request is waiting, or the NPC window is busy, nothing is closed.
void Interface::escape_cascade() {
    if (npc_busy() || !std::holds_alternative<std::monostate>(notice_box) || event_result ||
        trade_request || party_request)
        return;
    if (windows.move_list) {
        windows.move_list = 0;
    } else if (windows.party) {
        windows.party = 0;
    } else if (windows.guild) {
        windows.guild = 0;
    } else if (npc_window) {
        // A trade is not ended by Escape, and the windows below it in the order stay open too.
        if (npc_is(NpcKind::Trade))
            return;
        // The inventory goes together with the NPC window, so one Escape clears both.
        if (ask_close_npc() != 255)
            windows.inventory = 0;
    } else if (windows.character) {
        windows.character = 0;
    } else if (windows.inventory) {
        windows.inventory = 0;
    } else {
        // Reached only when none of the windows above is open, so the menu does not open over
        // them.
        menu_open = true;
    }
}

}  // namespace vorn_3d::ui::interface
