/*
 * Keeps the chat log and runs the input line that feeds it. ChatLine::update turns a frame's keys
 * and typed text into at most one Request and leaves sending it to the caller; nothing here adds
 * the message to the log. ChatLog stores lines oldest first and colours them by kind when drawn.
 * The name box, the history and `history_index` are linked: the slot at the index is the one being
 * edited, and recall saves the box there before moving.
 */
#include "ui/interface/chat.hpp"

#include "ui/interface/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn_3d::ui::interface::chat {

namespace {

using input::Key;

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(space);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

}  // namespace

std::optional<std::pair<std::string_view, Kind>> marked(std::string_view text) {
    if (text.starts_with('#'))
        return std::nullopt;
    if (text.starts_with('~'))
        return std::pair{text.substr(1), Kind{4}};
    // "@@" has to be tested before "@", or its lines would come out as kind 5 with one "@" left.
    // The returned view points into `text`, which must outlive it.
    if (text.starts_with("@@"))
        return std::pair{text.substr(2), Kind{6}};
    if (text.starts_with('@'))
        return std::pair{text.substr(1), Kind{5}};
    return std::pair{text, Kind{3}};
}

KindColours colours(Kind kind) {
    constexpr float c = 1.0f / 255.0f;
    constexpr glm::vec4 black{0.0f, 0.0f, 0.0f, 1.0f};
    constexpr float low = 150.0f * c, high = 200.0f * c;
    switch (kind) {
    case 0: return {black, {255 * c, 200 * c, 50 * c, low}};
    case 1: return {{100 * c, 150 * c, 255 * c, 1.0f}, {0, 0, 0, low}};
    case 2: return {{255 * c, 30 * c, 0, 1.0f}, {0, 0, 0, low}};
    case 4: return {black, {0, 200 * c, 255 * c, low}};
    case 5: return {black, {0, 255 * c, 150 * c, high}};
    case 6: return {black, {200 * c, 200 * c, 0, high}};
    default: return {{205 * c, 220 * c, 239 * c, 1.0f}, {0, 0, 0, low}};
    }
}

void ChatLog::push(std::string name, std::string text, Kind kind) {
    // Dropping the oldest line before adding keeps the log from ever passing MAX_LINES through
    // this method.
    if (lines.size() >= MAX_LINES)
        lines.pop_front();
    lines.push_back({std::move(name), std::move(text), kind});
}

void ChatLog::render(Writer& writer, gfx::Frame& frame) const {
    layout_view(frame);
    const std::size_t n = std::min(lines.size(), SHOWN);
    for (std::size_t i = 0; i < n; ++i) {
        // Counts back from the newest line, which sits at y 370. Each older one is 13 units
        // higher, so the sixth is at 305.
        const Line& l = lines[lines.size() - 1 - i];
        const std::string shown = l.name.empty() ? l.text : l.name + ": " + l.text;
        const KindColours k = colours(l.kind);
        draw::text(writer, frame, shown, k.text, k.background, 6.0f,
                   370.0f - 13.0f * static_cast<float>(i));
    }
}

void ChatLog::push_wrapped(std::string_view name, std::string_view text, Kind kind,
                           const Writer& writer, float size, float frame_width, float limit) {
    if (name.empty() && text.empty())
        return;
    // Short lines, under 20 columns with the name counted, go in whole without being measured.
    if (text.empty() || columns(name) + columns(text) < 20) {
        push(std::string(name), std::string(text), kind);
        return;
    }
    // The writer's widths are in frame units and `limit` is in layout units: on a 1280 wide frame
    // the factor is 0.5, so a text 600 wide counts as 300. A frame width of zero leaves the width
    // unscaled.
    const float to_layout = frame_width > 0.0f ? 640.0f / frame_width : 1.0f;
    // Starting after the first character ensures the first line takes some text even when `limit`
    // is tiny. The loop moves on by whole characters, so the cut never splits a UTF-8 sequence.
    // Only the text is measured, not the name before it.
    std::size_t cut = utf8::char_len(text, 0);
    for (std::size_t i = cut; i < text.size();) {
        const std::size_t n = utf8::char_len(text, i);
        if (writer.width(text.substr(0, i + n), size) * to_layout > limit)
            break;
        i += n;
        cut = i;
    }
    push(std::string(name), std::string(text.substr(0, cut)), kind);
    if (cut < text.size())
        push({}, std::string(text.substr(cut)), kind);
}

ChatLine ChatLine::load(Ctx& ctx) {
    ChatLine line;
    line.pics = {gfx::Pic::load(ctx, "Interface\\dialogue1.jpg"),
                 gfx::Pic::load(ctx, "Interface\\dialogue2.jpg"),
                 gfx::Pic::load(ctx, "Interface\\dialogue2_1.jpg")};
    return line;
}

void ChatLine::type(std::string_view typed) {
    std::string& box = focus == 0 ? text : name;
    const std::size_t limit = focus == 0 ? MESSAGE_COLUMNS : NAME_COLUMNS;
    std::size_t cols = columns(box);
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = utf8::char_len(typed, i);
        const std::uint32_t code = utf8::code_of(typed, i, n);
        const std::size_t cw = utf8::char_columns(typed, i);
        // Control characters (0 to 31 and 127 to 159) and characters that would pass the column
        // limit are skipped one at a time. With 58 of 59 columns used, a two-column character is
        // dropped but a later one-column character still fits.
        if (code >= 32 && !(code >= 127 && code <= 159) && cols + cw <= limit) {
            box.append(typed.substr(i, n));
            cols += cw;
        }
        i += n;
    }
}

Request ChatLine::update(const input::FrameInput& input, Player& sound) {
    // The whisper toggle and the history keys are handled before the `open` test, so they work
    // while the line is closed too.
    for (const Key& k : input.keys) {
        if (k.kind == Key::Kind::F3 && !input.shift) {
            whisper_mode = !whisper_mode;
            sound.play(CLICK);
        } else if (k.kind == Key::Kind::Up && history_index > 0) {
            recall(history_index - 1, sound);
        } else if (k.kind == Key::Kind::Down && history_index + 1 < history.size()) {
            recall(history_index + 1, sound);
        }
    }
    if (!open) {
        // Returning here uses up the opening Enter: the key loop below does not see it and close
        // the line again, and text typed in that frame is dropped. The draft left by an earlier
        // Escape is still in the box.
        if (input.has(Key::named(Key::Kind::Enter))) {
            open = true;
            focus = 0;
        }
        return {};
    }
    // Typed text goes in before the keys are handled, so letters arriving in the same frame as
    // Enter are part of the message.
    type(input.text);
    Request out;
    for (const Key& k : input.keys) {
        std::string& box = focus == 0 ? text : name;
        switch (k.kind) {
        case Key::Kind::Enter:
            // Enter tests the focused box but sends the message box. With the name box focused and
            // empty, the line closes and the draft stays. Otherwise the draft is taken out; a
            // blank one yields no request, a leading "/" wins over a whisper, and a whisper needs
            // both a name and whisper mode. Trimming serves just the blank test, so the message
            // keeps its spaces.
            if (!box.empty()) {
                focus = 0;
                const std::string message = std::exchange(text, {});
                const std::string_view to = trimmed(name);
                if (trimmed(message).empty())
                    out = {};
                else if (message.front() == '/')
                    out = {Request::Kind::Slash, {}, message};
                else if (!to.empty() && whisper_mode)
                    out = {Request::Kind::Whisper, std::string(to), message};
                else
                    out = {Request::Kind::Say, {}, message};
            }
            open = false;
            break;
        case Key::Kind::Tab:
            focus = focus == 0 ? 1 : 0;
            sound.play(CLICK);
            break;
        case Key::Kind::Backspace:
            if (!box.empty()) {
                // Walks from the start to find where the last character begins, since one
                // character may take several bytes and must be erased whole.
                std::size_t i = 0, last = 0;
                while (i < box.size()) {
                    last = i;
                    i += utf8::char_len(box, i);
                }
                box.erase(last);
            }
            break;
        case Key::Kind::Escape:
            open = false;
            break;
        default:
            break;
        }
        // Once Enter or Escape has closed the line, the frame's remaining keys are ignored.
        if (!open)
            break;
    }
    return out;
}

void ChatLine::recall(std::uint64_t slot, Player& sound) {
    if (slot >= history.size())
        return;
    // The box has to be stored under the old index before the index moves, or edits to the current
    // name would be lost.
    history[history_index] = name;
    history_index = slot;
    name = history[slot];
    sound.play(CLICK);
}

bool ChatLine::whisper_to(std::string_view to, Player& sound) {
    if (!open)
        return false;
    name = std::string(to);
    history[history_index] = name;
    sound.play(CLICK);
    return true;
}

bool ChatLine::may_whisper(std::string_view to, std::uint16_t level) const {
    return level >= 6 || std::find(whisperers.begin(), whisperers.end(), to) != whisperers.end();
}

void ChatLine::whispered_by(std::string_view from, std::uint16_t level) {
    // A name already in the ring is not added again and does not move. A new one overwrites the
    // slot at `ring_index`, so the eleventh distinct name replaces the first.
    if (level > 9 || std::find(whisperers.begin(), whisperers.end(), from) != whisperers.end())
        return;
    whisperers[ring_index] = std::string(from);
    ring_index = (ring_index + 1) % whisperers.size();
}

void ChatLine::render(Writer& writer, gfx::Frame& frame, float time) const {
    if (!open)
        return;
    layout_view(frame);
    constexpr glm::vec4 box_uv{0.0f, 0.0f, 0.51953125f, 0.90625f};
    if (pics[0].tex)
        frame.bitmap(*pics[0].tex, state::OPAQUE, {186, 415, 134, 29}, box_uv, WHITE);
    if (pics[1].tex)
        frame.bitmap(*pics[1].tex, state::OPAQUE, {320, 415, 134, 29}, box_uv, WHITE);
    constexpr glm::vec4 none{0.0f, 0.0f, 0.0f, 0.0f};
    draw::text(writer, frame, text, WHITE, none, 191, 422);
    draw::text(writer, frame, name, WHITE, none, 376, 422);
    // The caret shows in even half seconds: 1250 ms gives 2 and draws it, 1750 gives 3 and hides
    // it. It is placed in pixels, because the text width is measured in them; on a 1280 wide
    // frame, layout x 191 becomes 382. The layout view must be restored for the drawing that
    // follows.
    if (static_cast<std::int64_t>(std::trunc(time)) / 500 % 2 == 0) {
        const float s = draw::small_size(frame.base.x);
        const float box_x = (focus == 0 ? 191.0f : 376.0f) * frame.base.x / 640.0f;
        const float left = box_x + writer.width(focus == 0 ? text : name, s) + 1.0f;
        const float top = 422.0f * frame.base.y / 480.0f;
        pixel_view(frame);
        plain_box(frame, left, top, left + 1.0f, top + s, WHITE);
        layout_view(frame);
    }
    // The list slides so that the current slot falls on the name box, which already shows it. With
    // index 2, slot 0 is drawn at 422 - 30 = 392.
    for (std::size_t i = 0; i < history.size(); ++i)
        if (!history[i].empty() && i != history_index)
            draw::text(writer, frame, history[i], {0.784f, 0.784f, 0.784f, 1.0f},
                       {0.0f, 0.0f, 0.0f, 0.392f}, 376,
                       422.0f + (static_cast<float>(i) - static_cast<float>(history_index)) * 15.0f);
    if (whisper_mode && pics[2].tex)
        frame.bitmap(*pics[2].tex, state::PICTURE_ALPHA, {432, 420, 15, 16},
                     {0.0f, 0.0f, 0.9375f, 1.0f}, WHITE);
}

}  // namespace vorn_3d::ui::interface::chat
