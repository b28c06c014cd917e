#include <vorn_client/text/gbk.hpp>
#include <vorn_client/text/unicode.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace gbk = vorn_client::text::gbk;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string dec(const Bytes& b) {
    return gbk::decode(b);
}

}  // namespace

// Characters both ways: the decoded text and the bytes its encoding gives back.
TEST(Gbk, KnownCharactersBothWays) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{0x41, 0x62, 0x20, 0x7E}, "Ab ~"},
        {{0xD5, 0xCA}, "\u5E10"},
        {{0xBF, 0xAD, 0xB6, 0xFB, 0xCE, 0xD6}, "\u51EF\u5C14\u6C83"},
        {{0x80}, "\u20AC"},        // the euro sign is the one byte 0x80
        {{0xA1, 0xA1}, "\u3000"},  // ideographic space
        {{0xA1, 0xAA}, "\u2014"},  // em dash
        {{0xA8, 0xBC}, "\u1E3F"},  // m with acute
        {{0xAA, 0xA1}, "\uE000"},  // user-defined area
        {{0xA6, 0xD9}, "\uFE10"},  // vertical comma
        {{0xFE, 0x59}, "\u9FB4"},
        {{0xFE, 0x51}, "\uE816"},  // private use, not a plane-2 character
        {{0xFE, 0x91}, "\uE855"},
        {{0x41, 0x80, 0xD5, 0xCA, 0x42}, "A\u20AC\u5E10B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.bytes), c.text) << testing::PrintToString(c.bytes);
        auto back = gbk::encode(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, c.bytes) << c.text;
    }
}

// Decoding only: sequences whose text encodes to other bytes, and the four-byte forms.
TEST(Gbk, DecodesWhatEncodesElsewhere) {
    EXPECT_EQ(dec({0xA3, 0xA0}), "\u3000");  // not U+E5E5
    EXPECT_EQ(dec({0xA2, 0xE3}), "\u20AC");  // the euro's two-byte code
    EXPECT_EQ(dec({0x81, 0x30, 0x81, 0x30}), "\u0080");
    EXPECT_EQ(dec({0x81, 0x35, 0xF4, 0x37}), "\uE7C7");
    EXPECT_EQ(dec({0x84, 0x31, 0xA4, 0x39}), "\uFFFF");
    EXPECT_EQ(dec({0x90, 0x30, 0x81, 0x30}), "\U00010000");
    EXPECT_EQ(dec({0xE3, 0x32, 0x9A, 0x35}), "\U0010FFFF");
    EXPECT_EQ(dec({0x82, 0x35, 0x90, 0x37}), "\u9FB4");  // refused by glibc
    EXPECT_EQ(dec({0x84, 0x31, 0x82, 0x36}), "\uFE10");
    EXPECT_EQ(dec({0x84, 0x31, 0x83, 0x35}), "\uFE19");
}

TEST(Gbk, MalformedBecomesReplacement) {
    const std::string r = "\uFFFD";
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{0xFF}, r},
        {{0xFF, 0x41}, r + "A"},
        {{0xD5}, r},  // a lead byte at the end
        {{0x41, 0xD5}, "A" + r},
        {{0x81, 0x20}, r + " "},  // an ASCII trail byte is read again
        {{0x81, 0x7F}, r + "\x7F"},
        {{0x81, 0xFF}, r},  // a non-ASCII bad trail is taken with it
        {{0x81, 0x30}, r},  // four-byte form cut short
        {{0x81, 0x30, 0x81}, r},
        {{0x81, 0x30, 0x20, 0x41}, r + "0 A"},      // only the lead is dropped
        {{0x81, 0x30, 0x81, 0x41}, r + "0\u4E04"},  // 0x81 0x41 is read again as a pair
        {{0x84, 0x31, 0xA5, 0x30}, r},              // pointer past the BMP ranges
        {{0xE3, 0x32, 0x9A, 0x36}, r},              // past U+10FFFF
        {{0xD5, 0xCA, 0xFF, 0xD5, 0xCA}, "\u5E10" + r + "\u5E10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(Gbk, UnencodableCharacters) {
    struct Case {
        std::string text;
        char32_t code_point;
        std::size_t offset;
    };
    const std::vector<Case> cases = {
        {"a\u00F1", 0xF1, 1},              // n with tilde has no GBK form (e acute has)
        {"\u5E10\U0001F600", 0x1F600, 3},  // only a four-byte form
        {"\uE5E5", 0xE5E5, 0},             // glibc gives it 0xA3A0
        {"x\U00020087", 0x20087, 1},       // glibc gives it 0xFE51
        {"\uE7C7", 0xE7C7, 0},
        {"ab\xFF", 0xFFFD, 2},  // malformed UTF-8
    };
    for (const auto& c : cases) {
        auto r = gbk::encode(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), (gbk::Unencodable{c.code_point, c.offset})) << c.text;
    }
    EXPECT_EQ(gbk::describe({0xF1, 1}), "U+00F1 at byte 1 has no GBK form");
}

TEST(Gbk, NumericCharacterReferences) {
    auto as_text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    EXPECT_EQ(as_text(gbk::encode_with_references("ab")), "ab");
    EXPECT_EQ(as_text(gbk::encode_with_references("ma\u00F1ana")), "ma&#241;ana");
    EXPECT_EQ(gbk::encode_with_references("\u5E10\U0001F600\u20AC"),
              (Bytes{0xD5, 0xCA, '&', '#', '1', '2', '8', '5', '1', '2', ';', 0x80}));
    EXPECT_EQ(as_text(gbk::encode_with_references("\uE5E5")), "&#58853;");
}

TEST(Gbk, ByteOrderMarks) {
    struct Case {
        Bytes bytes;
        gbk::Bom bom;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{0xEF, 0xBB, 0xBF, 0x41, 0xE4, 0xB8, 0xAD}, gbk::Bom::Utf8, "A\u4E2D"},
        {{0xEF, 0xBB, 0xBF, 0x41, 0xC3}, gbk::Bom::Utf8, "A\uFFFD"},
        {{0xFF, 0xFE, 0x41, 0x00, 0x2D, 0x4E}, gbk::Bom::Utf16Le, "A\u4E2D"},
        {{0xFE, 0xFF, 0x00, 0x41, 0x4E, 0x2D}, gbk::Bom::Utf16Be, "A\u4E2D"},
        {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, gbk::Bom::Utf16Be, "\U0001F600"},
        {{0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}, gbk::Bom::Utf16Le, "\uFFFDA"},  // lone surrogate
        {{0xFF, 0xFE, 0x41}, gbk::Bom::Utf16Le, "\uFFFD"},                     // odd byte
        {{0xEF, 0xBB}, gbk::Bom::None, "\u9518"},  // too short for the UTF-8 mark: GBK
        {{0xD5, 0xCA}, gbk::Bom::None, "\u5E10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbk::sniff(c.bytes).bom, c.bom) << testing::PrintToString(c.bytes);
        EXPECT_EQ(gbk::decode_sniffed(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }
}

// Every two-byte code decodes to one character, and every character comes back as its code,
// except the two characters whose GBK form is another one.
TEST(Gbk, EveryTwoByteCode) {
    int round_trips = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            Bytes code{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
            std::string text = dec(code);
            ASSERT_NE(text, "\uFFFD") << testing::PrintToString(code);
            auto back = gbk::encode(text);
            if (back && *back == code)
                ++round_trips;
        }
    }
    // 0xA3A0 is U+3000, which encodes as 0xA1A1; 0xA2E3 is the euro sign, which encodes as 0x80.
    EXPECT_EQ(round_trips, 23940 - 2);
}

// Whatever the bytes, decoding gives well-formed UTF-8, and what it gives encodes back to
// text that decodes the same.
TEST(Gbk, AnyBytesDecodeToText) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    for (int round = 0; round < 3000; ++round) {
        Bytes b(static_cast<std::size_t>(length(rng)));
        for (auto& x : b)
            x = static_cast<std::uint8_t>(byte(rng));
        std::string text = dec(b);
        ASSERT_TRUE(vorn_client::text::is_utf8(text)) << testing::PrintToString(b);
        Bytes again = gbk::encode_with_references(text);
        std::string redecoded = dec(again);
        if (gbk::encode(text)) {
            EXPECT_EQ(redecoded, text) << testing::PrintToString(b);
        }
    }
}
