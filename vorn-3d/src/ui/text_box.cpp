/*
 * Edits and draws a line of UTF-8 text that grows and shrinks only at its end. Typed input is
 * decoded one code point at a time, so a character is added whole or not at all. Deletion and
 * masking tell characters apart by their first byte, the one that is not of the form 10xxxxxx.
 */
#include "ui/text_box.hpp"

#include <cmath>

namespace vorn_3d::ui {

namespace {

// The next code point of `s` at `i` and its length; a stray or cut byte reads as one byte
// that is never typed.
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80           ? 1
                    : (b >> 5) == 0x6  ? 2
                    : (b >> 4) == 0xE  ? 3
                    : (b >> 3) == 0x1E ? 4
                                       : 0;
    // Code point 0 falls under the caller's test for controls, and the length of 1 keeps its loop
    // moving.
    if (n == 0 || i + n > s.size())
        return {0, 1};
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80)
            return {0, 1};
        c = (c << 6) | (cb & 0x3F);
    }
    return {c, n};
}

}  // namespace

void TextBox::type_in(const input::FrameInput& input) {
    const std::string_view typed = input.text;
    for (std::size_t i = 0; i < typed.size();) {
        const auto [c, n] = next_char(typed, i);
        const std::string_view bytes = typed.substr(i, n);
        i += n;
        if (c < 32 || (c >= 127 && c <= 159))
            continue;
        // The limit counts bytes. With 3 of 5 used, a 3-byte character is dropped, yet a later
        // ASCII one still fits. The wide case tests `n` first because `max_bytes - n` is unsigned
        // and would wrap.
        if (c < 128) {
            if (text.size() < max_bytes)
                text += bytes;
        } else if (n <= max_bytes && text.size() <= max_bytes - n) {
            text += bytes;
        }
    }
    for (const auto& k : input.keys)
        if (k.kind == input::Key::Kind::Backspace)
            pop();
}

void TextBox::pop() {
    // Drops continuation bytes until a first byte has gone too: E4 BD A0 takes three rounds.
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((b & 0xC0) != 0x80)
            break;
    }
}

std::string TextBox::shown() const {
    if (!masked)
        return text;
    std::string stars;
    for (unsigned char b : text)
        if ((b & 0xC0) != 0x80)
            stars += '*';
    return stars;
}

void TextBox::draw(Writer& writer, gfx::Frame& frame, bool focused, float size, float time) const {
    const float width = writer.draw(frame, shown(), WHITE, false, x, y, size);
    // Converting a negative, huge or NaN float to an integer is undefined, so such a time counts
    // as 0. At 1200 ms the quotient is 2 and the caret shows; at 1700 it is 3 and the caret is
    // hidden.
    const std::uint64_t ms = time >= 0.0f && time < 1.8e19f ? static_cast<std::uint64_t>(time) : 0;
    if (focused && (ms / 500) % 2 == 0)
        plain_box(frame, x + width + 1.0f, y, x + width + 2.0f, y + size, WHITE);
}

}  // namespace vorn_3d::ui
