/*
 * Checks, repairs, trims and cuts UTF-8 text on top of one strict decoder. The decoder returns 0
 * for an ill-formed sequence, and its callers give that their own meaning: failure, a replacement
 * mark, the end of trimming, or one character. `trim` and `head` return views into the caller's
 * text, which must outlive them.
 */
#include "utf8_text.hpp"

#include <cstdint>

namespace vorn_3d::utf8_text {

namespace {

// Length of the well-formed sequence at `pos` and its code point, or 0 when ill-formed.
std::size_t decode_at(std::string_view s, std::size_t pos, char32_t& cp) {
    // `pos` must lie inside `s`, as the callers' loops ensure. When 0 is returned, `cp` may hold a
    // partial value and must not be used.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    // The lowest code point that needs this many bytes; anything below it is an overlong form. C0
    // AF gives 0x2F, under 0x80, and is refused.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool valid(std::string_view text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decode_at(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    char32_t cp = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = decode_at(bytes, i, cp);
        if (n == 0) {
            // One U+FFFD for each bad byte, since the scan then moves on by one: E4 BD, a
            // character cut short, gives two marks. The result can thus outgrow the reserved size.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string_view trim(std::string_view text) {
    // Leading side: decode forwards.
    std::size_t begin = 0;
    char32_t cp = 0;
    while (begin < text.size()) {
        const std::size_t n = decode_at(text, begin, cp);
        if (n == 0 || !is_space(cp))
            break;
        begin += n;
    }
    // Trailing side: step back to the start of each character.
    std::size_t end = text.size();
    while (end > begin) {
        // Steps back over three continuation bytes at most, as the longest character has four
        // bytes.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
               end - start < 4)
            --start;
        // The character must end exactly at `end`. In 20 80 the space decodes to length 1 but the
        // span is 2, so trimming stops and the stray byte stays.
        const std::size_t n = decode_at(text, start, cp);
        if (n != end - start || !is_space(cp))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view head(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    char32_t cp = 0;
    for (std::size_t count = 0; pos < text.size() && count < chars; ++count) {
        const std::size_t n = decode_at(text, pos, cp);
        // The decoder never reports a length past the end, so `pos` stays within the text.
        pos += n == 0 ? 1 : n;
    }
    return text.substr(0, pos);
}

bool is_boundary(std::string_view text, std::size_t pos) {
    // The end itself is a boundary, also in an empty text; a position beyond it is not.
    if (pos >= text.size())
        return pos == text.size();
    return (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

}  // namespace vorn_3d::utf8_text
