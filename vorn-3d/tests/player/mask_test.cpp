/*
 * Checks the unmasking of the line that carries a server's address. mask::decode strips the frame,
 * reads hex pairs and applies the stream made from key and multiplier; server_ip::unmask_ip then
 * accepts the bytes only if they spell an IPv4 address. The lines come from testkit::mask_line,
 * the writing counterpart, except where a broken or hand-made one is needed. first_line is tested
 * on its own, with no mask involved.
 */
#include "servers/mask.hpp"
#include "servers/server_ip.hpp"

#include <gtest/gtest.h>
#include <testkit/mask_writer.hpp>

namespace server_ip = vorn_3d::server_ip;
using vorn_3d::mask::Mask;

namespace {
// Six bytes, unlike the lengths the keys file accepts, so the decoder cannot depend on one key
// size.
const Mask test_mask{{0x11, 0x82, 0x4f, 0xe0, 0x09, 0x7c}, 0x35};
}

TEST(Mask, LineMadeByThePublishingSideUnmasks) {
    const std::string line = testkit::mask_line(test_mask.key, test_mask.multiplier, "10.1.2.3");
    // The frame is 8 characters on either side, and each masked byte takes two hex digits: 8
    // characters of address give 16 + 16 = 32.
    EXPECT_EQ(line.size(), 16u + 2 * 8);
    EXPECT_EQ(server_ip::unmask_ip(line, test_mask), "10.1.2.3");
    const auto& builtin = server_ip::builtin_mask();
    EXPECT_EQ(server_ip::unmask_ip(testkit::mask_line(builtin.key, builtin.multiplier, "127.0.0.1"),
                                   builtin),
              "127.0.0.1");
    // Another key or multiplier gives other bytes.
    EXPECT_EQ(server_ip::unmask_ip(line, Mask{test_mask.key, 0x36}), std::nullopt);
    // With an empty key the stream is the multiplier term alone.
    const Mask empty{{}, 3};
    EXPECT_EQ(vorn_3d::mask::decode(empty, testkit::mask_line({}, 3, "AB")),
              (std::vector<std::uint8_t>{'A', 'B'}));
    EXPECT_EQ(vorn_3d::mask::decode(empty, "........4142....."), std::nullopt);  // odd length
    // The pair \"+1\" is read as 1. The first byte stays 0x41, and the second becomes 1 xor 3 = 2,
    // the stream there being the multiplier times position 1.
    EXPECT_EQ(vorn_3d::mask::decode(empty, "........41+1........"),
              (std::vector<std::uint8_t>{0x41, 0x02}));
}

TEST(Mask, FramingAndPairsAreChecked) {
    // With no key and multiplier 0 the stream is zero, so the expected bytes are simply the hex
    // pairs.
    const Mask none{{}, 0};
    // Sixteen characters are a frame around nothing and give no bytes, which is still a success;
    // one more leaves half a pair. The two samples with an accented letter hold it as two UTF-8
    // bytes, once across the end of the leading 8 bytes and once as the pair itself. Their
    // literals are split because a hex escape would otherwise swallow the digits after it.
    struct Case {
        std::string text;
        std::optional<std::vector<std::uint8_t>> bytes;
    } cases[] = {
        {"0123456789abcdef", std::vector<std::uint8_t>{}},
        {"0123456789abcdefg", std::nullopt},
        {"01234567", std::nullopt},
        {"01234567zz89abcdef", std::nullopt},
        {"01234567-189abcdef", std::nullopt},
        {"01234567++89abcdef", std::nullopt},
        {"01234567aB89abcdef", std::vector<std::uint8_t>{0xab}},
        {"0123456\xC3\xA9"
         "89abcde",
         std::nullopt},  // byte 8 inside a character
        {"01234567\xC3\xA9"
         "89abcdef",
         std::nullopt},  // a pair that is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn_3d::mask::decode(none, c.text), c.bytes) << c.text;
}

TEST(Mask, OnlyADottedQuadUnmasksToAnAddress) {
    const auto masked = [](std::string_view plain) {
        return testkit::mask_line(test_mask.key, test_mask.multiplier, plain);
    };
    // These are masked correctly, so decoding works and it is the address check that refuses them:
    // wrong number of parts, a part above 255, a leading zero, a trailing space, a name, nothing
    // at all, and a byte that is not ASCII.
    const char* bad[] = {"10.1.2",    "10.1.2.3.4", "10.1.2.256", "10.01.2.3",
                         "10.1.2.3 ", "host",       "",           "\xFF.1.2.3"};
    for (const char* plain : bad)
        EXPECT_EQ(server_ip::unmask_ip(masked(plain), test_mask), std::nullopt) << plain;
    // The lowest and highest addresses pass. A single 0 is a valid part, though \"01\" above is
    // not.
    EXPECT_EQ(server_ip::unmask_ip(masked("0.0.0.0"), test_mask), "0.0.0.0");
    EXPECT_EQ(server_ip::unmask_ip(masked("255.255.255.255"), test_mask), "255.255.255.255");
}

TEST(FirstLine, UpToTheFirstLineFeedTrimmed) {
    EXPECT_EQ(server_ip::first_line("abc\r\nsecond"), "abc");
    EXPECT_EQ(server_ip::first_line("  abc \n"), "abc");
    EXPECT_EQ(server_ip::first_line("abc"), "abc");
    EXPECT_EQ(server_ip::first_line(""), "");
    // The text is cut at the line feed before it is trimmed. Trimming first would remove the line
    // feed and wrongly give \"abc\".
    EXPECT_EQ(server_ip::first_line("\nabc"), "");
    EXPECT_EQ(server_ip::first_line("\xE3\x80\x80"
                                    "abc\xC2\xA0\n"),
              "abc");  // Unicode spaces
}
