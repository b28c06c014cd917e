/*
 * Decodes, checks, cuts and trims UTF-8, and turns damaged UTF-8 or UTF-16 bytes into well-formed
 * UTF-8. utf8_step is the shared decoder: the scanning loops call it at a position and advance by
 * the length it returns, which is at least 1 even for malformed input, so they always finish.
 * append_utf8 is the encoder behind both lossy conversions. No state is kept, and the functions
 * that return a string_view hand back a slice of the caller's own bytes.
 */
#include <vorn_client/text/unicode.hpp>

namespace vorn_client::text {

bool is_white_space(char32_t c) {
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Everything from 0x21 to 0x84 leaves here, so ordinary ASCII letters never reach the switch.
    if (c < 0x85)
        return false;
    switch (c) {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Requires at < text.size(), because the lead byte is read without a bounds check.
Utf8Step utf8_step(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t b0 = byte(at);
    if (b0 < 0x80)
        return {b0, 1, true};
    std::size_t need;
    // These bounds apply to the first continuation byte only. Leads E0 and F0 raise the lower one
    // to refuse overlong forms, ED cuts the upper one to refuse surrogates, and F4 cuts it to stay
    // within 0x10FFFF.
    std::uint8_t lower = 0x80, upper = 0xBF;
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lower = 0xA0;
        if (b0 == 0xED)
            upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lower = 0x90;
        if (b0 == 0xF4)
            upper = 0x8F;
    } else {
        return {replacement_character, 1, false};
    }
    std::size_t i = at + 1;
    for (std::size_t k = 0; k < need; ++k, ++i) {
        if (i >= text.size() || byte(i) < lower || byte(i) > upper) {
            // The length covers just the bytes accepted so far, so the offending byte is decoded
            // afresh next time. For E2 82 41 it is 2, and 41 still comes out as a letter.
            return {replacement_character, i - at, false};
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
        lower = 0x80;
        upper = 0xBF;
    }
    return {cp, need + 1, true};
}

bool has_control_or_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Utf8Step s = utf8_step(text, i);
        if (s.valid && (is_control(s.code_point) || is_white_space(s.code_point)))
            return true;
        i += s.length;
    }
    return false;
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Utf8Step s = utf8_step(text, i);
        if (!s.valid)
            return false;
        i += s.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past 0x10FFFF have no UTF-8 form, so they are swapped before a length
    // is chosen.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacement_character;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For U+20AC the three bytes are E2, 82 and AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < view.size();) {
        Utf8Step s = utf8_step(view, i);
        if (s.valid) {
            out.append(view.substr(i, s.length));
        } else {
            append_utf8(out, replacement_character);
        }
        i += s.length;
    }
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    return utf8_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A malformed run counts as one character, the same unit that utf8_lossy replaces with one mark.
std::string_view utf8_head(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < chars; ++count) pos += utf8_step(text, pos).length;
    return text.substr(0, pos);
}

bool is_char_boundary(std::string_view text, std::size_t pos) {
    // The end of the text is a boundary; anything beyond it is not.
    if (pos >= text.size()) return pos == text.size();
    return (static_cast<std::uint8_t>(text[pos]) & 0xC0) != 0x80;
}

std::string utf16_lossy(std::span<const std::uint8_t> bytes, bool big_endian) {
    std::string out;
    // One two-byte unit needs at most three UTF-8 bytes, hence half as much again.
    out.reserve(bytes.size() + bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        return big_endian ? (bytes[i] << 8) | bytes[i + 1] : (bytes[i + 1] << 8) | bytes[i];
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        // The size test keeps unit(i + 2) inside the buffer when a high surrogate is the last
        // unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2
                // skips the low half.
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes U+FFFD through append_utf8.
        append_utf8(out, u);
    }
    // An odd byte count leaves one byte that forms no unit.
    if (i < bytes.size())
        append_utf8(out, replacement_character);
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        Utf8Step s = utf8_step(text, begin);
        if (!s.valid || !is_white_space(s.code_point))
            break;
        begin += s.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence: at most four bytes back.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        Utf8Step s = utf8_step(text, start);
        // The sequence must end exactly at end. With a space followed by a stray 80, the walk back
        // lands on the space, whose length 1 falls short, so trimming stops and keeps both bytes.
        if (!s.valid || start + s.length != end || !is_white_space(s.code_point))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace vorn_client::text
