/*
 * Draws message boxes out of a few stretched pictures and prepares the text that goes in them. The
 * render methods put down the frame first, then the buttons, then the lines, and finish in the
 * layout view. They only draw: the mouse position chooses between the plain and lit button and
 * nothing else. Text is prepared beforehand, with wrap cutting it into pieces and lines giving
 * each row the colour and place that render_question uses.
 */
#include "ui/interface/msg_box.hpp"

#include "ui/interface/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vorn_3d::ui::interface::msg_box {

namespace {

constexpr float LEFT = 213.0f;
constexpr float BODY = 213.0f;  // 213 .. 426
// The parts of the frame and button pictures that are drawn, as fractions of the whole picture.
constexpr glm::vec4 BODY_UV{0.0f, 0.0f, 0.832f, 0.625f};
constexpr glm::vec4 BUTTON_UV{0.0f, 0.0f, 0.546875f, 0.65625f};
constexpr float BUTTON_W = 70.0f;
constexpr float BUTTON_H = 21.0f;

// A picture that is absent is skipped, so the box's texts still appear without it.
void quad(gfx::Frame& frame, const gfx::Pic& pic, glm::vec4 rect, glm::vec4 uv) {
    if (pic.tex)
        frame.bitmap(*pic.tex, state::PICTURE_ALPHA, rect, uv, WHITE);
}

// Edges included: the big boxes light their buttons on the right and bottom edge too.
bool on_closed(float x, float y, float mx, float my) {
    return x <= mx && mx <= x + BUTTON_W && y <= my && my <= y + BUTTON_H;
}
// Right and bottom edges excluded: for a button at x = 234 the pointer at 304 lights it in
// on_closed but not here.
bool on_open(float x, float y, float mx, float my) {
    return x <= mx && mx < x + BUTTON_W && y <= my && my < y + BUTTON_H;
}

void button(gfx::Frame& frame, const gfx::Pic& normal, const gfx::Pic& lit, float x, float y,
            bool pointed) {
    quad(frame, pointed ? lit : normal, {x, y, BUTTON_W, BUTTON_H}, BUTTON_UV);
}

// A text centred on layout x `cx` with its top at y; the layout view is current afterwards.
void centred(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour, float cx,
             float y, bool bold, bool large) {
    const float s = large ? draw::big_size(frame.base.x) : draw::small_size(frame.base.x);
    // The width divides below, so a frame without area has to stop here.
    if (!(frame.base.x > 0.0f) || !(frame.base.y > 0.0f))
        return;
    // Measured in pixels, then scaled to layout units: at frame width 1280 a text of 101 pixels is
    // 50.5 units, floored to 50, and starts 25 left of cx.
    const float layout_width = std::floor(writer.width(text, s)) * 640.0f / frame.base.x;
    const float left = cx - std::floor(std::floor(layout_width) / 2.0f);
    constexpr glm::vec4 none{0.0f, 0.0f, 0.0f, 0.0f};
    // Large wins over bold when both are asked for.
    if (large)
        draw::big_text(writer, frame, text, colour, none, left, y);
    else if (bold)
        draw::bold_text(writer, frame, text, colour, none, left, y);
    else
        draw::text(writer, frame, text, colour, none, left, y);
}

// Characters beyond ASCII count as two columns, which lets wrap measure mixed text without a font.
std::size_t columns_of(std::string_view text, std::size_t i, std::size_t n) {
    return utf8::code_of(text, i, n) <= 0x7F ? 1 : 2;
}

}  // namespace

MessageBox MessageBox::load(Ctx& ctx) {
    // The position in this list is the index into pics, so the order has to agree with the
    // constants such as EDGE, MIDDLE and OK.
    static constexpr std::array<std::string_view, 7> names{
        "Message_box", "Message_box1", "Message_box2", "ok", "ok2", "cancel", "cancel2"};
    MessageBox box;
    for (std::size_t i = 0; i < names.size(); ++i)
        box.pics[i] = gfx::Pic::load(ctx, "Interface\\" + std::string(names[i]) + ".jpg");
    return box;
}

// How many middle pieces a notice needs, from 4 to 9. Six lines give 6 * 18 + 49 = 157, which is
// under 160 and so takes 4; nine lines give 211 / 40 = 5. Limiting the count first keeps the
// product from overflowing, and from 18 lines on the answer is 9 anyway.
std::uint64_t notice_pieces(std::size_t count) {
    const std::uint64_t tall = static_cast<std::uint64_t>(std::min<std::size_t>(count, 1'000'000)) * 18 + 49;
    return tall < 160 ? 4 : std::min<std::uint64_t>(tall / 40, 9);
}

void MessageBox::render_frame(gfx::Frame& frame, std::uint64_t pieces, float ok_x, float ok_y,
                              float mouse_x, float mouse_y) const {
    layout_view(frame);
    quad(frame, pics[EDGE], {LEFT, 60.0f, BODY, 5.0f}, BODY_UV);
    for (std::uint64_t i = 0; i < pieces; ++i)
        quad(frame, pics[MIDDLE], {LEFT, 65.0f + 40.0f * static_cast<float>(i), BODY, 40.0f},
             BODY_UV);
    // The lower edge sits right under the last middle piece: with 4 pieces it starts at 225 and
    // the box ends at 230.
    quad(frame, pics[EDGE], {LEFT, 65.0f + 40.0f * static_cast<float>(pieces), BODY, 5.0f}, BODY_UV);
    button(frame, pics[OK], pics[OK_LIT], ok_x, ok_y, on_closed(ok_x, ok_y, mouse_x, mouse_y));
}

void MessageBox::render_notice(gfx::Frame& frame, Writer& writer,
                               std::span<const std::string_view> lines, float mouse_x,
                               float mouse_y) const {
    render_frame(frame, notice_pieces(lines.size()), 284.0f, 200.0f, mouse_x, mouse_y);
    // Centres the block on y = 139 with 18 units to a line: two lines start at 121 and 139 and end
    // at 157.
    const float top = 139.0f - 9.0f * static_cast<float>(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        centred(writer, frame, lines[k], WHITE, 320.0f, top + 18.0f * static_cast<float>(k), false,
                false);
    layout_view(frame);
}

void MessageBox::render_question(gfx::Frame& frame, Writer& writer, std::span<const Line> lines,
                                 std::uint8_t rows, float mouse_x, float mouse_y,
                                 float offset) const {
    // Other row counts are pulled to 3 or 4, so the box ends at 230 or 270; mouse_on_window relies
    // on these bottoms.
    const std::uint8_t r = std::clamp<std::uint8_t>(rows, 3, 4);
    layout_view(frame);
    quad(frame, pics[EDGE], {LEFT, 100.0f, BODY, 5.0f}, BODY_UV);
    for (std::uint8_t i = 0; i < r; ++i)
        quad(frame, pics[MIDDLE], {LEFT, 105.0f + 40.0f * i, BODY, 40.0f}, BODY_UV);
    quad(frame, pics[EDGE], {LEFT, 105.0f + 40.0f * r, BODY, 5.0f}, BODY_UV);
    // The offset counts from the box's upper edge at 100, not from the top of the screen.
    const float top = offset + 100.0f;
    button(frame, pics[OK], pics[OK_LIT], 234.0f, top, on_closed(234.0f, top, mouse_x, mouse_y));
    button(frame, pics[CANCEL], pics[CANCEL_LIT], 333.0f, top,
           on_closed(333.0f, top, mouse_x, mouse_y));
    for (const Line& l : lines)
        centred(writer, frame, l.text, l.colour, l.x, l.y, true, false);
    layout_view(frame);
}

void MessageBox::render_result(gfx::Frame& frame, Writer& writer, ResultKind kind,
                               std::span<const ResultLine> lines, float mouse_x,
                               float mouse_y) const {
    // The piece counts fix the heights that mouse_on_window tests, so they have to change
    // together.
    render_frame(frame, kind == ResultKind::Chaos ? 4 : 7, 284.0f,
                 kind == ResultKind::Square ? 320.0f : 190.0f, mouse_x, mouse_y);
    constexpr glm::vec4 none{0.0f, 0.0f, 0.0f, 0.0f};
    for (const ResultLine& l : lines) {
        // Without has_x the line's own x is ignored and the text is centred on 320.
        if (!l.has_x)
            centred(writer, frame, l.text, l.colour, 320.0f, l.y, l.bold, false);
        else if (l.bold)
            draw::bold_text(writer, frame, l.text, l.colour, none, l.x, l.y);
        else
            draw::text(writer, frame, l.text, l.colour, none, l.x, l.y);
    }
    layout_view(frame);
}

void MessageBox::render_small(gfx::Frame& frame, Writer& writer, std::span<const SmallLine> lines,
                              std::uint8_t buttons, float mouse_x, float mouse_y) const {
    layout_view(frame);
    quad(frame, pics[SMALL], {LEFT, 60.0f, BODY, 64.0f}, {0.0f, 0.0f, 0.832f, 1.0f});
    constexpr float top = 98.0f;
    // Any count other than 1 or 2 draws the box without buttons.
    if (buttons == 1) {
        button(frame, pics[OK], pics[OK_LIT], 284.0f, top, on_open(284.0f, top, mouse_x, mouse_y));
    } else if (buttons == 2) {
        button(frame, pics[OK], pics[OK_LIT], 234.0f, top, on_open(234.0f, top, mouse_x, mouse_y));
        button(frame, pics[CANCEL], pics[CANCEL_LIT], 334.0f, top,
               on_open(334.0f, top, mouse_x, mouse_y));
    }
    for (const SmallLine& l : lines)
        centred(writer, frame, l.text, WHITE, 320.0f, l.y, false, l.large);
    layout_view(frame);
}

// Cuts text into lines of fewer than `width` columns, preferring a recent space. "hello big world"
// at width 12 gives "hello big " and "world"; the space stays on the upper line. The pieces are
// views into `text`, which has to outlive them.
std::vector<std::string_view> wrap(std::string_view text, std::uint64_t most_lines,
                                   std::uint64_t width) {
    std::vector<std::string_view> out;
    // How far back a space may lie and still be used; if it is further away, the word itself is
    // cut.
    const std::uint64_t look = std::min<std::uint64_t>(width / 2, 10);
    std::size_t start = 0;   // where the current line starts
    std::uint64_t cols = 0;  // columns from `start` up to character i
    std::optional<std::size_t> space;  // the byte of the last space in this line
    std::uint64_t space_cols = 0;      // the columns before it
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8::char_len(text, i);
        const std::uint64_t cw = columns_of(text, i, n);
        // A line always takes its first character, however narrow the width: no empty lines
        // and no standing still.
        if (cols + cw >= width && i > start) {
            std::size_t end = i;
            if (space && cols - space_cols < look)
                end = *space + 1;
            out.push_back(text.substr(start, end - start));
            // The rest of the text is dropped here. A limit of 0 is never met, because a line has
            // already been added, so it means no limit.
            if (out.size() == most_lines)
                return out;
            // After going back to a space, the characters between it and i already belong to the
            // new line. In the example 11 - 9 - 1 = 1 column, the "w", is carried over.
            cols = end == i ? 0 : cols - space_cols - 1;
            start = end;
            space.reset();
            // Character i has not been taken yet, so it is tested again against the new line.
            continue;
        }
        if (text[i] == ' ') {
            space = i;
            space_cols = cols;
        }
        cols += cw;
        i += n;
    }
    // For empty text this adds one empty line, so the result always has at least one entry.
    out.push_back(text.substr(start));
    return out;
}

// The x of each line is a centre, as render_question centres on it. Rows are 18 apart, so in the
// last layout the fourth one, in its own red, is at 115 + 54 = 169.
std::vector<Line> lines(std::uint8_t layout, std::span<const std::string> texts,
                        const std::optional<std::string>& title) {
    constexpr glm::vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
    constexpr glm::vec4 orange{1.0f, 0.7f, 0.0f, 1.0f};
    constexpr glm::vec4 yellow{1.0f, 1.0f, 0.0f, 1.0f};
    constexpr glm::vec4 pale_blue{0.9f, 0.9f, 1.0f, 1.0f};
    constexpr glm::vec4 trade_red{1.0f, 0.1f, 0.1f, 1.0f};
    std::vector<Line> out;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const float row = 18.0f * static_cast<float>(k);
        if (layout == 0)
            out.push_back({texts[k], k == 0 ? red : orange, 350.0f, 130.0f + row});
        else if (layout == 1)
            out.push_back({texts[k], pale_blue, 320.0f, 159.0f + row});
        else
            out.push_back({texts[k], k == 3 ? trade_red : orange, 320.0f, 115.0f + row});
    }
    // Only layout 1 shows a title; it goes first in the list and 34 units above the first row.
    // Other layouts ignore it.
    if (layout == 1 && title)
        out.insert(out.begin(), Line{*title, yellow, 320.0f, 125.0f});
    return out;
}

}  // namespace vorn_3d::ui::interface::msg_box
