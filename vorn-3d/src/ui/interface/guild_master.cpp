/*
 * Runs the guild creation dialogue: an opening page, a page for the name and mark, and a
 * confirmation page. GuildMaster::update moves between pages 0, 1 and 2, edits the name, mark and
 * colour, and answers with an Outcome; the Make outcome carries the finished name and mark for the
 * caller to act on. Confirming page 1 goes through check, whose failure code is kept in note and
 * blocks the pages until dismissed. GuildMasterWindow draws the current page, and render_note is a
 * separate call that draws the message for a failure code.
 */
#include "ui/interface/guild_master.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"
#include "ui/interface/utf8.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::guild_master {

namespace {

constexpr float C = 1.0f / 255.0f;
constexpr glm::vec4 NO_BOX{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 PALE{230 * C, 230 * C, 230 * C, 1.0f};

using msg_box::within;

// Solid rectangles use the plain white texture tinted by colour, so the texture coordinates do not
// matter and can all be zero.
void opaque(gfx::Frame& frame, float x, float y, float w, float h, glm::vec4 colour) {
    frame.bitmap(gfx::WHITE, state::OPAQUE, {x, y, w, h}, {0.0f, 0.0f, 0.0f, 0.0f}, colour);
}

// A button that arms on a left press over it, fires on a left release while armed (idle again,
// clip 25) and disarms when the mouse leaves it.
bool fires(std::uint8_t& armed, std::uint8_t which, bool over, const input::FrameInput& input,
           Player& sound) {
    // Buttons share one armed value, so leaving this one clears it just when it is the armed one.
    // Clearing it regardless would let each button disarm the next one tested.
    if (!over) {
        if (armed == which)
            armed = NONE;
        return false;
    }
    if (input.left_pressed)
        armed = which;
    if (input.left_released && armed == which) {
        armed = NONE;
        sound.play(CLICK);
        return true;
    }
    return false;
}

// Counts UTF-8 characters, not bytes, by stepping over each whole sequence.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8::char_len(text, i))
        ++n;
    return n;
}

}  // namespace

// The first failed test decides the message, so the order matters: a short name with a bad
// character reports the character, and an empty mark is reported once the name has passed.
std::uint8_t check(std::string_view name, const Mark& cells, const filter::Filters& filter,
                   const texts::Texts& texts) {
    const auto gbk = filter::gbk_name(name);
    if (!gbk)
        return BAD_CHARACTER;
    if (filter.forbidden(*gbk, texts))
        return FORBIDDEN;
    if (gbk->empty())
        return TOO_SHORT;
    const std::vector<std::uint8_t>& b = *gbk;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const std::uint8_t c = b[i];
        // Single-byte characters must be visible ASCII, 33 to 126, so a space is refused along
        // with 127, 128 and 255.
        if (c <= 128 || c == 255) {
            if (c < 33 || c > 126)
                return BAD_CHARACTER;
            continue;
        }
        // The rest must be two-byte characters from the Chinese character rows of GB2312, with
        // lead bytes 176 to 247. A lead byte at the very end is refused before its partner is
        // read.
        if (c < 176 || c > 247 || i + 1 >= b.size())
            return BAD_CHARACTER;
        // The increment consumes the second byte, so the loop goes on at the next character. Lead
        // 215 stops at 249 because the standard assigns no characters after that.
        const std::uint8_t t = b[++i];
        if (t < 161 || t > 254 || (c == 215 && t >= 250))
            return BAD_CHARACTER;
    }
    // The minimum is in encoded bytes: four ASCII characters or two Chinese ones are enough, while
    // "abc" is too short.
    if (b.size() < 4)
        return TOO_SHORT;
    if (std::all_of(cells.begin(), cells.end(), [](std::uint8_t v) { return v == 0; }))
        return EMPTY_MARK;
    return PASSED;
}

// Adds characters one at a time and drops those that would pass the limit. A later, shorter one
// may still fit: with one byte left, a two-byte character is dropped but a letter after it is
// accepted.
void GuildMaster::type(std::string_view typed) {
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = utf8::char_len(typed, i);
        const std::uint32_t code = utf8::code_of(typed, i, n);
        const std::string_view ch = typed.substr(i, n);
        i += n;
        // Control characters, including Backspace and Enter, can arrive as text and are skipped.
        if (code < 32 || (code >= 127 && code <= 159))
            continue;
        const std::string longer = name + std::string(ch);
        const auto gbk = filter::gbk_name(longer);
        // A name that cannot be encoded is measured as two bytes per character. It can therefore
        // be typed, and check refuses it on confirmation.
        const std::size_t length = gbk ? gbk->size() : 2 * characters(longer);
        if (length <= NAME_BYTES)
            name = longer;
    }
}

Outcome GuildMaster::update(Mark& mark, std::uint8_t& colour, const input::FrameInput& input,
                            bool keyboard_free, const filter::Filters& filter,
                            const texts::Texts& texts, Player& sound, float mx, float my) {
    // An open note takes precedence over every page: typing, painting and buttons all wait. Each
    // press is claimed, but just one inside the box dismisses the note.
    if (note != NONE) {
        if (!input.left_pressed)
            return Ignored{};
        if (within(mx, my, 284, 98, 354, 119)) {
            note = NONE;
            sound.play(CLICK);
        }
        return Taken{};
    }
    if (page == 0) {
        // Begin is answered once, on the way to page 1, with the keyboard flag raised at the same
        // time. Closing is possible from this page alone and needs no release.
        if (fires(button, BEGIN_BUTTON, within(mx, my, 495, 90, 595, 110), input, sound)) {
            keyboard = true;
            page = 1;
            return Begin{};
        }
        if (input.left_pressed && within(mx, my, 475, 395, 499, 419)) {
            sound.play(CLICK);
            return Close{};
        }
        return Ignored{};
    }
    const bool on_confirm = within(mx, my, 547, 360, 597, 378);
    const bool on_back = within(mx, my, 495, 360, 545, 378);
    if (page == 1) {
        if (keyboard_free) {
            type(input.text);
            // Text from the same frame is added first, so Backspace removes the newest character.
            // The walk finds where the last UTF-8 sequence starts, since cutting a single byte
            // could leave a broken one.
            if (has_key(input, input::Key::Kind::Backspace) && !name.empty()) {
                std::size_t i = 0, last = 0;
                while (i < name.size()) {
                    last = i;
                    i += utf8::char_len(name, i);
                }
                name.erase(last);
            }
        }
        if (within(mx, my, 500, 100, 620, 220)) {
            // Cells are 15 units wide and stored row by row: mouse (531, 117) gives row 1 and
            // column 2, so cell 10.
            const auto cell = static_cast<std::size_t>((my - 100.0f) / 15.0f) * 8 +
                              static_cast<std::size_t>((mx - 500.0f) / 15.0f);
            // Uses held buttons so that dragging paints. The right button erases, also when both
            // are down.
            if (input.left_held)
                mark[cell] = input.right_held ? 0 : colour;
            else if (input.right_held)
                mark[cell] = 0;
        }
        bool swatch = false;
        // The half-open bounds keep k within 0 to 7. Mouse (510, 285) gives k = 2 in the lower
        // row, so colour 10. Colour 0 paints empty cells.
        if (input.left_pressed && 465.0f <= mx && mx < 625.0f && 260.0f <= my && my < 300.0f) {
            const auto k = static_cast<std::uint8_t>((mx - 465.0f) / 20.0f);
            colour = static_cast<std::uint8_t>(my < 280.0f ? k : 8 + k);
            sound.play(CLICK);
            // Remembered instead of returned at once, so that both buttons below still see this
            // frame and can disarm.
            swatch = true;
        }
        if (fires(button, CONFIRM_BUTTON, on_confirm, input, sound)) {
            const std::uint8_t code = check(name, mark, filter, texts);
            if (code == PASSED)
                page = 2;
            else
                note = code;
            return Taken{};
        }
        if (fires(button, BACK_BUTTON, on_back, input, sound)) {
            // Going back to the opening page discards the name, but the mark and colour stay.
            // Going back from page 2 keeps the name as well.
            name.clear();
            page = 0;
            return Taken{};
        }
        return swatch ? Outcome{Taken{}} : Outcome{Ignored{}};
    }
    // Make leaves the page at 2, so a further click on confirm answers Make again. Name and mark
    // were checked on leaving page 1, and nothing on this page edits them.
    if (fires(button, CONFIRM_BUTTON, on_confirm, input, sound))
        return Make{name, mark};
    if (fires(button, BACK_BUTTON, on_back, input, sound)) {
        page = 1;
        return Taken{};
    }
    return Ignored{};
}

GuildMasterWindow GuildMasterWindow::load(Ctx& ctx) {
    GuildMasterWindow w;
    w.filter = filter::Filters::load(ctx.data);
    // render looks these up by Pic value, so the order here has to follow that enum.
    w.pics = {gfx::Pic::load(ctx, "Interface\\Item_Back01.jpg"),
              gfx::Pic::load(ctx, "Interface\\Item_Back02.jpg"),
              gfx::Pic::load(ctx, "Interface\\Trading_line.jpg"),
              gfx::Pic::load(ctx, "Interface\\Item_Money.jpg"),
              gfx::Pic::load(ctx, "Interface\\InventoryBox2.jpg"),
              gfx::Pic::load(ctx, "Interface\\exit_01.jpg"),
              gfx::Pic::load(ctx, "Interface\\win_button.tga")};
    return w;
}

// The backdrop reaches 1 unit past the cell on each side, so a 13-unit cell fills the 15-unit
// pitch used by the hit test in update.
void GuildMasterWindow::render_cell(gfx::Frame& frame, std::uint8_t c, float x, float y,
                                    float s) const {
    if (pics[CELL].tex)
        frame.bitmap(*pics[CELL].tex, state::PICTURE_ALPHA, {x - 1.0f, y - 1.0f, s + 2.0f, s + 2.0f},
                     {0.0f, 0.0f, s / 32.0f, s / 30.0f}, WHITE);
    if (c != 0) {
        opaque(frame, x, y, s, s, guild::palette(c));
        return;
    }
    opaque(frame, x, y, s, s, {0.0f, 0.0f, 0.0f, 1.0f});
    // An empty cell is black with a grey cross: each of eight steps draws one square on either
    // diagonal, so an 18-unit cell uses squares of 2.25 units.
    const float step = s / 8.0f;
    const glm::vec4 grey{128 * C, 128 * C, 128 * C, 1.0f};
    for (int i = 0; i < 8; ++i) {
        const float fi = static_cast<float>(i);
        opaque(frame, x + fi * step, y + fi * step, step, step, grey);
        opaque(frame, x + (7.0f - fi) * step, y + fi * step, step, step, grey);
    }
}

void GuildMasterWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                               const GuildMaster& st, float mx, float my, float clock) const {
    const auto text_n = [&](std::size_t n) { return game_text(texts, n); };
    const auto tex = [&](Pic p) { return pics[p].tex; };
    layout_view(frame);
    guild::panel_back(frame, pics[BACK_UPPER], pics[BACK_LOWER]);
    static constexpr std::array<std::size_t, 3> titles{180, 1303, 228};
    // Clamped so that a page above 2 takes the last title, matching the final branch below, which
    // draws the confirmation page for such values.
    draw::centred_text(writer, frame, text_n(titles[std::min<std::size_t>(st.page, 2)]),
                       {220 * C, 220 * C, 220 * C, 1.0f}, {20 * C, 20 * C, 20 * C, 1.0f}, true,
                       485, 12, 120);
    const auto pressed = [&](std::uint8_t which) {
        return st.button == which ? draw::ButtonStyle::Pressed : draw::ButtonStyle::Normal;
    };
    if (st.page == 0) {
        draw::bold_text(writer, frame, text_n(181), PALE, NO_BOX, 475, 60);
        draw::label_button(frame, writer, tex(WIN_BUTTON), {495, 90, 100, 20}, text_n(1303),
                           pressed(BEGIN_BUTTON), mx, my);
        // Drawn as disabled, and update has no hit test for it.
        draw::label_button(frame, writer, tex(WIN_BUTTON), {495, 114, 100, 20}, text_n(1304),
                           draw::ButtonStyle::Disabled, mx, my);
        if (pics[EXIT].tex)
            frame.bitmap(*pics[EXIT].tex, state::PICTURE_ALPHA, {475, 395, 24, 24},
                         {0.0f, 0.0f, 0.75f, 0.75f}, WHITE);
        if (within(mx, my, 475, 395, 499, 419))
            draw::tip_text(writer, frame, text_n(1002), 475, 382);
        layout_view(frame);
        return;
    }
    if (st.page == 1) {
        draw::bold_text(writer, frame, text_n(182), PALE, NO_BOX, 475, 60);
        if (pics[NAME_BOX].tex)
            frame.bitmap(*pics[NAME_BOX].tex, state::PICTURE_ALPHA, {508, 56, 110, 18},
                         {0.0f, 0.0f, 0.859375f, 0.5625f}, WHITE);
        draw::text(writer, frame, st.name, WHITE, NO_BOX, 513, 60);
        // The caret shows during even half seconds, taking the clock in milliseconds: 1200 gives 2
        // and shows it, 1700 gives 3 and hides it. It is also hidden while a note is open.
        const double blink = std::floor(static_cast<double>(clock) / 500.0);
        if (st.note == NONE && std::isfinite(blink) && std::fmod(blink, 2.0) == 0.0 &&
            frame.base.y > 0.0f) {
            const float s = draw::small_size(frame.base.x);
            // The text width is in pixels, so the caret is placed in pixel view and the 640 × 480
            // position is scaled by hand: at a base width of 1280, 513 becomes 1026. The layout
            // view must return before the cells are drawn.
            const float left = 513.0f * frame.base.x / 640.0f + writer.width(st.name, s) + 1.0f;
            const float top = 60.0f * frame.base.y / 480.0f;
            pixel_view(frame);
            plain_box(frame, left, top, left + 1.0f, top + s, WHITE);
            layout_view(frame);
        }
        for (std::size_t i = 0; i < mark.size(); ++i)
            render_cell(frame, mark[i], 501.0f + 15.0f * static_cast<float>(i % 8),
                        101.0f + 15.0f * static_cast<float>(i / 8), 13.0f);
        // Colour 0 is drawn as a crossed empty cell, so the loop starts at 1. Swatch 9 lands at
        // (485, 280), where update reads the same number back.
        render_cell(frame, 0, 466, 261, 18);
        for (std::uint8_t k = 1; k < 16; ++k) {
            const float x = 465.0f + 20.0f * static_cast<float>(k % 8);
            const float y = 260.0f + 20.0f * static_cast<float>(k / 8);
            if (pics[CELL].tex)
                frame.bitmap(*pics[CELL].tex, state::PICTURE_ALPHA, {x, y, 20, 20},
                             {0.0f, 0.0f, 0.5625f, 0.6f}, WHITE);
            opaque(frame, x + 1.0f, y + 1.0f, 18, 18, guild::palette(k));
        }
        render_cell(frame, colour, 466, 231, 23);
        draw::text(writer, frame, text_n(183), PALE, NO_BOX, 500, 230);
        draw::text(writer, frame, text_n(184), PALE, NO_BOX, 500, 245);
    } else {
        guild_master::edges(frame, pics[LINE], pics[BACK_UPPER], 475, 65, 140, 20);
        draw::centred_text(writer, frame, std::string(text_n(182)) + " : " + st.name,
                           {220 * C, 220 * C, 220 * C, 1.0f}, NO_BOX, false, 475, 71, 140);
        // Same positions as in the guild window, so the preview shows the mark as it will appear
        // there.
        guild_master::edges(frame, pics[LINE], pics[BACK_UPPER], 519, 104, 53, 53);
        guild::render_mark(frame, mark, 522, 107);
    }
    draw::label_button(frame, writer, tex(WIN_BUTTON), {495, 360, 50, 18}, text_n(1306),
                       pressed(BACK_BUTTON), mx, my);
    draw::label_button(frame, writer, tex(WIN_BUTTON), {547, 360, 50, 18}, text_n(1305),
                       pressed(CONFIRM_BUTTON), mx, my);
    layout_view(frame);
}

void render_note(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                 const msg_box::MessageBox& boxes, std::uint8_t note, float mx, float my) {
    // The code from check serves as the index into these texts. A value outside the table draws
    // nothing.
    static constexpr std::array<std::size_t, 4> notes{392, 391, 390, 426};
    if (note >= notes.size())
        return;
    const std::array<msg_box::SmallLine, 1> line{
        msg_box::SmallLine{std::string(game_text(texts, notes[note])), note == 0 ? 69.0f : 75.0f,
                           false}};
    boxes.render_small(frame, writer, line, 1, mx, my);
}

}  // namespace vorn_3d::ui::interface::guild_master
