/*
 * Lays out, draws and answers the question box, and holds small helpers for entry lines and quick
 * slot counts. The geometry of the box is not stored: top and buttons work it out from the lines
 * and the text size, and both render and update call buttons. Pass update the same text size that
 * render derives from the frame, or the clickable areas drift from the drawn ones. The one state
 * kept between frames is the pressed button.
 */
#include "ui/interface/question.hpp"
#include "ui/interface/utf8.hpp"

#include "tables/texts.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface {

std::vector<std::string> break_lines(std::string_view text, std::size_t max_lines,
                                     std::size_t max_units) {
    // A line takes characters while it stays within `max_units` (1 unit below U+0080, else 2);
    // a character wider than a whole line still takes a line of its own, so this always moves.
    std::vector<std::string> lines;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8::char_len(text, i);
        const std::size_t w = utf8::char_columns(text, i);
        // The test for units above 0 lets a too wide character settle on a fresh line instead of
        // opening lines without end. An empty text gives no lines at all.
        if (lines.empty() || (units > 0 && units + w > max_units)) {
            if (lines.size() >= max_lines)
                break;
            lines.emplace_back();
            units = 0;
        }
        lines.back().append(text.substr(i, n));
        units += w;
        i += n;
    }
    return lines;
}

BoxPics BoxPics::load(Ctx& ctx) {
    // The order must match the fields of BoxPics: body, edge, button.
    return {gfx::Pic::load(ctx, "Interface\\Message_box1.jpg"),
            gfx::Pic::load(ctx, "Interface\\Message_box2.jpg"),
            gfx::Pic::load(ctx, "Interface\\win_button.tga")};
}

namespace {

constexpr float BOX_X = 214.0f;
constexpr float BOX_W = 213.0f;
constexpr float BOX_U = 0.83203125f;
constexpr float BOX_V = 0.625f;

// Empty rows do not make the box taller, though they still take a row of text and push the buttons
// down.
std::size_t filled(std::span<const std::string> lines) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));
}

}  // namespace

// Moves the box up by half its height as it grows, but no higher than 40. For size 10 and two
// filled lines, (24 + 63) / 2 is cut to 43, so the top is 87.
float Question::top(float s) const {
    const float k = static_cast<float>(filled(lines));
    return std::max(130.0f - std::trunc(((s + 2.0f) * k + 63.0f) / 2.0f), 40.0f);
}

std::vector<QuestionButton> Question::buttons(float s) const {
    // Counts every row, empty ones included, as the text does: two rows with the top at 87 put the
    // buttons at 146.
    const float y = std::trunc(static_cast<float>(lines.size()) * 15.0f + top(s) + 20.0f + 9.0f);
    if (two_buttons)
        return {{0, 260.0f, y, 50.0f, 18.0f}, {1, 330.0f, y, 50.0f, 18.0f}};
    return {{0, 295.0f, y, 50.0f, 18.0f}};
}

void Question::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                      const BoxPics& pics, glm::vec2 mouse) const {
    const float s = draw::small_size(frame.base.x);
    const float y0 = top(s);
    const float body = std::trunc((s + 2.0f) * static_cast<float>(filled(lines)) + 53.0f);
    layout_view(frame);
    const auto piece = [&](const gfx::Pic& pic, float y, float h, float dv) {
        if (pic.tex)
            frame.bitmap(*pic.tex, state::FLAT, {BOX_X, y, BOX_W, h}, {0.0f, 0.0f, BOX_U, dv},
                         WHITE);
    };
    piece(pics.edge, y0, 5.0f, BOX_V);
    float y = y0 + 5.0f;
    // The body is built from tiles of 40 and a cut remainder: a body of 77 takes one tile and a
    // rest of 37, whose texture height shrinks in step so the picture is not squeezed.
    const int tiles = static_cast<int>(body / 40.0f);
    for (int t = 0; t < tiles; ++t, y += 40.0f)
        piece(pics.body, y, 40.0f, BOX_V);
    const float rest = body - 40.0f * static_cast<float>(tiles);
    if (rest > 0.0f) {
        piece(pics.body, y, rest, BOX_V * rest / 40.0f);
        y += rest;
    }
    piece(pics.edge, y, 5.0f, BOX_V);

    // Text is measured in window pixels and placed in layout units: at a window width of 1280, a
    // line of 200 pixels counts as 100 and starts at 270. A width of 0 skips the division.
    const float to_layout = frame.base.x > 0.0f ? 640.0f / frame.base.x : 1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float w = std::trunc(writer.width(lines[i], s) * to_layout);
        draw::text(writer, frame, lines[i], WHITE, {0.0f, 0.0f, 0.0f, 0.0f},
                   320.0f - std::trunc(w / 2.0f),
                   std::trunc(y0 + 20.0f + 15.0f * static_cast<float>(i)));
    }
    for (const QuestionButton& b : buttons(s)) {
        const std::size_t label = !two_buttons ? 228 : b.id == 0 ? 1037 : 1038;
        draw::label_button(frame, writer, pics.button.tex, {b.x, b.y, b.w, b.h},
                           game_text(texts, label),
                           pressed == b.id ? draw::ButtonStyle::Pressed : draw::ButtonStyle::Normal,
                           mouse.x, mouse.y);
    }
}

// Escape wins over the buttons and plays no sound. An answer needs press and release on the same
// button; both may come in one frame, because the press is noted before the release is tested.
std::uint8_t Question::update(const input::FrameInput& input, Player& sound, glm::vec2 mouse,
                              float s) {
    if (has_key(input, input::Key::Kind::Escape))
        return ESCAPE;
    const auto answer = [&](const QuestionButton& b) {
        pressed = NONE;
        sound.play(CLICK);
        // The single button has id 0, so it is turned into OK to keep it apart from the first of
        // two.
        return two_buttons ? b.id : OK;
    };
    for (const QuestionButton& b : buttons(s)) {
        const bool hit = b.hit(mouse);
        if (!hit) {
            // A button the mouse has left loses its press.
            if (pressed == b.id)
                pressed = NONE;
            continue;
        }
        if (input.left_pressed && pressed == NONE)
            pressed = b.id;
        if (input.left_released && pressed == b.id)
            return answer(b);
    }
    return NOTHING;
}

std::vector<std::string> Question::from_texts(std::size_t a, std::size_t b,
                                              const texts::Texts& texts) {
    std::vector<std::string> out;
    for (std::size_t n = a; n <= b; ++n) {
        out.emplace_back(game_text(texts, n));
        if (n == b)  // b may be the largest number
            break;
    }
    return out;
}

std::vector<EntryLine> entry_lines(std::span<const std::string> paragraphs) {
    std::vector<EntryLine> out;
    for (const std::string& p : paragraphs)
        for (std::string& line : break_lines(p, 7, 50)) {
            EntryLine e;
            e.text = std::move(line);
            // Uses the count over all paragraphs, so a new paragraph continues the column: the
            // eighth line lies at 241.
            e.y = 115.0f + 18.0f * static_cast<float>(out.size());
            out.push_back(std::move(e));
        }
    return out;
}

std::vector<std::uint8_t> digit_keys(std::span<const input::Key> keys) {
    std::vector<std::uint8_t> out;
    for (const input::Key& k : keys)
        if (k.kind == input::Key::Kind::Digit)
            out.push_back(k.value);
    return out;
}

std::array<std::uint32_t, 3> quick_counts(const std::array<QuickSlot, 3>& slots,
                                          const MatchItems& matching) {
    std::array<std::uint32_t, 3> out{};
    // Each slot asks for its items separately, so two slots naming the same kind do not share or
    // split a count.
    for (std::size_t i = 0; i < slots.size(); ++i)
        for (const auto& item : matching(slots[i].code, slots[i].level))
            out[i] += item.durability;
    return out;
}

}  // namespace vorn_3d::ui::interface
