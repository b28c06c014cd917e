/*
 * Checks how text crosses between UTF-8 strings and GBK bytes, and which lines and names are
 * accepted before sending. Decoding and encoding come first, since the limits on chat lines and on
 * character and guild names are counted in encoded bytes, not characters. The later tables pair an
 * input with the expected error kind, and inputs that break two rules show which check wins. The
 * wording of the errors is compared as well, both the readable text and the debug form. The tests
 * are independent of each other.
 */
#include <vorn_client/client/names.hpp>
#include <vorn_client/client/say.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include "hex.hpp"

#include <string>
#include <vector>

namespace msg = vorn_client::proto::msg;
namespace client = vorn_client::client;
namespace guild = vorn_client::guild;
using msg_test::hex;

namespace {

const std::string kZh = "\u5E10";  // two GBK bytes: D5 CA

// The count is in characters, so with kZh the encoded length is twice n: 30 repeats are 60 GBK
// bytes.
std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k)
        out += s;
    return out;
}

}  // namespace

TEST(Text, DecodeText) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The text is first cut at a zero byte, then a leading byte-order mark selects the encoding
    // and is dropped, and white space is trimmed from both ends. FE FF 41 00 42 is cut to FE FF
    // 41, which leaves half a UTF-16 unit and so one replacement character. A lone D5 is likewise
    // half a GBK character.
    const std::vector<Case> cases = {
        {"41 42 00 43", "AB"},
        {"EF BB BF 41 42", "AB"},
        {"20 20", ""},
        {"20 D5 CA 09", kZh},
        {"A1 A1 41 A1 A1", "A"},       // the ideographic space is white space too
        {"FE FF 41 00 42", "\uFFFD"},  // the zero byte ends the text before it is decoded
        {"FF FE 41", "\uFFFD"},
        {"FE FF", ""},
        {"EF BB", "\u9518"},  // too short for the UTF-8 mark: GBK
        {"D5", "\uFFFD"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msg::decode_text(hex(c.bytes)), c.text) << c.bytes;
}

TEST(Text, EncodeText) {
    EXPECT_EQ(msg::encode_text("a" + kZh), hex("61 D5 CA"));
    // Empty text encodes to an empty vector, which differs from the nullopt for text that cannot
    // be encoded. Callers must test for a value, not for length.
    EXPECT_EQ(msg::encode_text(""), std::vector<std::uint8_t>{});
    EXPECT_EQ(msg::encode_text("a\u00F1"), std::nullopt);
}

TEST(Say, EncodeSay) {
    using K = client::SayError::Kind;
    struct Case {
        std::string line;
        bool command;
        std::optional<K> error;
        std::size_t bytes = 0;
    };
    // The limit is 59 encoded bytes: one letter and 29 two-byte characters fit exactly, while 30
    // such characters make 60. The slash is looked for in the first position without trimming,
    // which is why a space in front turns a command into chat.
    const std::vector<Case> cases = {
        {"", false, K::Empty},
        {" \t\u3000", true, K::Empty},  // emptiness is checked first
        {"/help", false, K::IsCommand},
        {" /help", false, std::nullopt, 6},  // chat, sent with its leading space
        {"hello", true, K::NotCommand},
        {"/help", true, std::nullopt, 5},
        {"hi \u00F1", false, K::Unencodable},
        {std::string(59, 'a'), false, std::nullopt, 59},
        {std::string(60, 'a'), false, K::TooLong, 60},
        {repeat(kZh, 30), false, K::TooLong, 60},
        {"a" + repeat(kZh, 29), false, std::nullopt, 59},
    };
    for (const auto& c : cases) {
        auto r = client::encode_say(c.line, c.command);
        if (c.error) {
            // The test must stop here if a value came back, since reading the error of a result
            // that holds a value is undefined.
            ASSERT_FALSE(r.has_value()) << c.line;
            // Comparing the whole error also checks the byte count, which is 60 for TooLong and
            // stays 0 for the other kinds.
            EXPECT_EQ(r.error(), (client::SayError{*c.error, c.bytes})) << c.line;
        } else {
            ASSERT_TRUE(r.has_value()) << c.line;
            EXPECT_EQ(r->size(), c.bytes) << c.line;
        }
    }
    EXPECT_EQ(*client::encode_say(" /x", false), hex("20 2F 78"));
    EXPECT_EQ(fmt::format("{}", client::encode_say(std::string(60, 'a'), false).error()),
              "line is 60 bytes, at most 59");
}

TEST(Say, DisplayAndDebugTexts) {
    using K = client::SayError::Kind;
    struct Case {
        client::SayError error;
        std::string display;
        std::string debug;
    };
    // The byte count shows up only in the two TooLong texts. The other kinds are built without
    // one, and neither of their texts mentions it.
    const std::vector<Case> cases = {
        {{K::NotInWorld}, "not in the world", "NotInWorld"},
        {{K::Empty}, "nothing to say", "Empty"},
        {{K::TooLong, 64}, "line is 64 bytes, at most 59", "TooLong { bytes: 64 }"},
        {{K::IsCommand}, "line starts with '/', a server command", "IsCommand"},
        {{K::NotCommand}, "a command starts with '/'", "NotCommand"},
        {{K::Unencodable}, "line has characters GBK cannot encode", "Unencodable"},
        {{K::BadName}, "not a character name to whisper to", "BadName"},
        {{K::Stopped}, "client stopped", "Stopped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client::describe(c.error), c.display);
        EXPECT_EQ(vorn_client::debug::form(c.error), c.debug);
    }
}

TEST(Say, CheckNameTo) {
    // The result is the trimmed name, so callers should use what is returned and not their own
    // input.
    EXPECT_EQ(client::check_name_to("  abc\t"), "abc");
    EXPECT_EQ(client::check_name_to(kZh), kZh);
    // Empty, inner space, all digits, 11 bytes and unencodable are all reported as the same
    // BadName, so the caller learns no finer reason.
    for (std::string bad : {"", "   ", "a b", "12345", "abcdefghijk", "\u00F1"}) {
        auto r = client::check_name_to(bad);
        ASSERT_FALSE(r.has_value()) << bad;
        EXPECT_EQ(r.error().kind, client::SayError::Kind::BadName) << bad;
    }
}

TEST(Names, ValidateCharName) {
    using K = client::config::NameError::Kind;
    struct Case {
        std::string name;
        std::optional<K> error;
        std::size_t bytes = 0;
    };
    // Ten GBK bytes is the limit, so five two-byte characters pass and six are TooLong with 12.
    // The Whitespace kind also covers the control character 0x7F. The no-break space reports
    // Unencodable instead, so encoding is checked before white space too.
    const std::vector<Case> cases = {
        {"abc", std::nullopt},
        {repeat(kZh, 5), std::nullopt},
        {"a1", std::nullopt},
        {"", K::Empty},
        {repeat(kZh, 6), K::TooLong, 12},
        {"abcdefghijk", K::TooLong, 11},
        {repeat("\u00F1", 11), K::Unencodable},  // encoding is checked before length
        {"a b", K::Whitespace},
        {"a\tb", K::Whitespace},
        {"a\nb", K::Whitespace},
        {"a\u3000b", K::Whitespace},
        {"a\u00A0b", K::Unencodable},  // white space without a GBK form
        {"a\x7F", K::Whitespace},
        {"12345", K::AllDigits},
    };
    for (const auto& c : cases) {
        auto r = client::config::validate_char_name(c.name);
        if (!c.error) {
            EXPECT_TRUE(r.has_value()) << c.name;
            // An accepted name has no error to read, so the checks below are skipped.
            continue;
        }
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), (client::config::NameError{*c.error, c.bytes})) << c.name;
    }
    client::config::NameError long_name{K::TooLong, 12};
    EXPECT_EQ(fmt::format("{}", long_name), "12 GBK bytes, at most 10");
    EXPECT_EQ(vorn_client::debug::form(long_name), "TooLong { bytes: 12 }");
    EXPECT_EQ(client::config::describe({K::Empty}), "empty");
    EXPECT_EQ(client::config::describe({K::Unencodable}), "has characters GBK cannot encode");
    EXPECT_EQ(client::config::describe({K::Whitespace}), "has whitespace");
    EXPECT_EQ(client::config::describe({K::AllDigits}), "is all digits");
}

// Guild names follow similar rules with a limit of 8 bytes: four two-byte characters fit and five
// report 10. White space at the end is refused, not trimmed, as the name ending in U+3000 shows.
// Nine unencodable characters report Unencodable, not TooLong.
TEST(Names, GuildName) {
    using K = guild::GuildNameError::Kind;
    EXPECT_TRUE(guild::check_name(repeat(kZh, 4)).has_value());
    EXPECT_TRUE(guild::check_name("1234").has_value());  // digits only are fine here
    EXPECT_EQ(guild::check_name(repeat(kZh, 5)).error(), (guild::GuildNameError{K::TooLong, 10}));
    EXPECT_EQ(guild::check_name("a\tb").error().kind, K::Whitespace);
    EXPECT_EQ(guild::check_name("a\u3000").error().kind, K::Whitespace);
    EXPECT_EQ(guild::check_name("").error().kind, K::Empty);
    EXPECT_EQ(guild::check_name(repeat("\u00F1", 9)).error().kind, K::Unencodable);
    EXPECT_EQ(vorn_client::debug::form(guild::GuildNameError{K::TooLong, 10}),
              "TooLong { bytes: 10 }");
    EXPECT_EQ(fmt::format("{}", guild::GuildNameError{K::TooLong, 10}), "10 GBK bytes, at most 8");
}
