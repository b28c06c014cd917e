/*
 * Checks code-point classes, trimming and lossy UTF-8 decoding against literal tables. Trimming is
 * tried on strings that mix ASCII, wider white space and malformed bytes, and the expected output
 * of the decoder also serves as the answer for the validity check.
 */
#include <vorn_client/text/unicode.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text = vorn_client::text;

TEST(Unicode, WhiteSpaceAndControl) {
    for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A,
                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(text::is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    // Neighbours of accepted ranges, such as 0x08 and 0x0E around 0x09 to 0x0D, catch a bound that
    // is off by one.
    for (char32_t c : {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x7F, 0x84, 0x180E, 0x200B, 0x2060, 0xFEFF}) {
        EXPECT_FALSE(text::is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    for (char32_t c : {0x00, 0x09, 0x1F, 0x7F, 0x85, 0x9F})
        EXPECT_TRUE(text::is_control(c));
    for (char32_t c : {0x20, 0x7E, 0xA0, 0x3000})
        EXPECT_FALSE(text::is_control(c));
}

TEST(Unicode, Trim) {
    EXPECT_EQ(text::trim_white_space("  a b\t\n"), "a b");
    EXPECT_EQ(text::trim_white_space("\u3000\u00A0x\u2028"), "x");
    EXPECT_EQ(text::trim_white_space("   "), "");
    EXPECT_EQ(text::trim_white_space(""), "");
    EXPECT_EQ(text::trim_white_space(" \xFF "), "\xFF");  // malformed bytes are text
    EXPECT_EQ(text::trim_white_space("\x80\x80 "), "\x80\x80");
    EXPECT_EQ(text::trim_white_space("\u4E2D\u3000"), "\u4E2D");
}

TEST(Unicode, Utf8Lossy) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::string r = "\uFFFD";
    // Overlong forms, surrogates and values past U+10FFFF give one replacement per byte: F4 90 80
    // 80 yields four.
    const std::vector<Case> cases = {
        {"a\u00E9\u4E2D\U0001F600", "a\u00E9\u4E2D\U0001F600"},
        {"\xC0\x80", r + r},          // overlong
        {"\xED\xA0\x80", r + r + r},  // surrogate
        {"\xE4\xB8", r},              // cut short: one replacement for the prefix
        {"\xE4\xB8x", r + "x"},
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"\xFF", r},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(text::utf8_lossy(b), c.text) << c.bytes;
        // Malformed input never equals its decoded text, because a replacement is itself valid
        // UTF-8, so equality means validity.
        EXPECT_EQ(text::is_utf8(c.bytes), c.bytes == c.text) << c.bytes;
    }
}
