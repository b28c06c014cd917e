/*
 * Pins the rules a configuration must keep and the exact texts of their refusals. The cases sit in
 * tables: for the whole configuration each one starts from good(), applies one change and compares
 * the outcome as text. Names are also tested on their own, by error kind and, where given, by
 * text. The rest guards the debug form against leaking secrets and checks the default keys.
 */
#include <vorn_client/client/config.hpp>

#include <gtest/gtest.h>

using namespace vorn_client::client::config;

namespace {

// Passes validation, so an error in a case stems from that case's change. The character stays
// unset, which is allowed.
ClientConfig good() {
    ClientConfig c;
    c.server = "127.0.0.1:1";
    c.account = "acct";
    c.password = "s3cr3t-pass";
    c.pause_ms = {500, 1500};
    c.step_ms = 400;
    c.swing_ms = 600;
    c.packet_steps = 4;
    return c;
}

// Turns success into the text "ok", so that good and bad cases fit the same string comparison.
std::string error_of(const ClientConfig& c) {
    auto r = c.validate();
    return r ? std::string("ok") : r.error();
}

}  // namespace

// Limits are tried from both sides: 0 and 1, 15 and 16 steps, 199 and 200 ms, 49 and 50 ms. Cases
// that break several rules at once fix which one is reported: name, then packet_steps, swing,
// pause and step. The last case shows that quotes and tabs in a name are escaped in the message.
TEST(Validate, RulesAndTheirTexts) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(ClientConfig&);
        std::string error;
    };
    const std::vector<Case> cases = {
        {"good", [](ClientConfig&) {}, "ok"},
        {"steps 0", [](ClientConfig& c) { c.packet_steps = 0; },
         "packet_steps 0 is outside 1..=15"},
        {"steps 16", [](ClientConfig& c) { c.packet_steps = 16; },
         "packet_steps 16 is outside 1..=15"},
        {"steps 1", [](ClientConfig& c) { c.packet_steps = 1; }, "ok"},
        {"steps 15", [](ClientConfig& c) { c.packet_steps = 15; }, "ok"},
        {"swing 199", [](ClientConfig& c) { c.swing_ms = 199; },
         "swing_ms 199 is faster than any client"},
        {"swing 200", [](ClientConfig& c) { c.swing_ms = 200; }, "ok"},
        {"pause",
         [](ClientConfig& c) {
             c.pause_ms = {1500, 500};
         },
         "pause_ms 1500..=500 is empty"},
        {"pause equal",
         [](ClientConfig& c) {
             // The range includes both ends, so equal ends still hold one value, 500.
             c.pause_ms = {500, 500};
         },
         "ok"},
        {"step 49", [](ClientConfig& c) { c.step_ms = 49; },
         "step_ms 49 is faster than any client"},
        {"step 50", [](ClientConfig& c) { c.step_ms = 50; }, "ok"},
        {"name with space", [](ClientConfig& c) { c.character = "a b"; },
         "character name \"a b\": has whitespace"},
        {"name and steps both bad",
         [](ClientConfig& c) {
             // Two rules are broken, and the name is reported first.
             c.character = "12345";
             c.packet_steps = 0;
         },
         "character name \"12345\": is all digits"},
        {"steps before swing",
         [](ClientConfig& c) {
             c.packet_steps = 99;
             c.swing_ms = 1;
             c.step_ms = 1;
         },
         "packet_steps 99 is outside 1..=15"},
        {"swing before pause",
         [](ClientConfig& c) {
             c.swing_ms = 1;
             c.pause_ms = {2, 1};
         },
         "swing_ms 1 is faster than any client"},
        {"pause before step",
         [](ClientConfig& c) {
             c.pause_ms = {2, 1};
             c.step_ms = 1;
         },
         "pause_ms 2..=1 is empty"},
        {"quote escaped", [](ClientConfig& c) { c.character = "a\"\tb"; },
         "character name \"a\\\"\\tb\": has whitespace"},
    };
    for (const auto& k : cases) {
        auto c = good();
        k.change(c);
        EXPECT_EQ(error_of(c), k.error) << k.what;
    }
}

TEST(ValidateCharName, RulesInOrder) {
    using Kind = NameError::Kind;
    struct Case {
        std::string name;
        // No value means the name is valid.
        std::optional<NameError> error;
        std::string text;
    };
    // U+3000 is a wide space outside ASCII, and it counts as whitespace too. Length is counted in
    // GBK: five Chinese characters take 15 bytes in UTF-8 but 10 in GBK and pass, six take 12 and
    // fail. Eleven letters that GBK lacks give Unencodable rather than TooLong, since there is no
    // GBK length to measure.
    const std::vector<Case> cases = {
        {"", NameError{Kind::Empty}, "empty"},
        {"a b", NameError{Kind::Whitespace}, "has whitespace"},
        {"a\tb", NameError{Kind::Whitespace}, ""},
        {"a\nb", NameError{Kind::Whitespace}, ""},
        {"a\u3000b", NameError{Kind::Whitespace}, ""},
        {"12345", NameError{Kind::AllDigits}, "is all digits"},
        {"\u4e2d\u6587\u5b57\u7b26\u540d", std::nullopt, ""},  // five 2-byte characters: 10 bytes
        {"\u4e2d\u6587\u5b57\u7b26\u540d\u5b57", NameError{Kind::TooLong, 12},
         "12 GBK bytes, at most 10"},
        {"\u0151\u0151\u0151\u0151\u0151\u0151\u0151\u0151\u0151\u0151\u0151",
         NameError{Kind::Unencodable}, "has characters GBK cannot encode"},
        {"Hero01", std::nullopt, ""},
    };
    for (const auto& k : cases) {
        auto r = validate_char_name(k.name);
        if (!k.error) {
            EXPECT_TRUE(r) << k.name;
            continue;
        }
        ASSERT_FALSE(r) << k.name;
        EXPECT_EQ(r.error(), *k.error) << k.name;
        // An empty text in the table means that just the error kind is compared, not that the
        // description is empty.
        if (!k.text.empty()) {
            EXPECT_EQ(describe(r.error()), k.text);
        }
    }
}

TEST(ClientConfigDebug, NeverShowsThePasswordOrKeys) {
    auto c = good();
    c.character = "Hero";
    const auto text = debug_form(c);
    EXPECT_EQ(text.find("s3cr3t-pass"), std::string::npos) << text;
    EXPECT_NE(text.find("password: <hidden>"), std::string::npos) << text;
    EXPECT_NE(text.find("character: Some(\"Hero\")"), std::string::npos) << text;
    // The password field is shown with a placeholder, but the keys are left out altogether, even
    // by name.
    EXPECT_EQ(text.find("keys"), std::string::npos) << text;
}

TEST(ClientConfig, CarriesTheBuiltInKeysByDefault) {
    EXPECT_EQ(ClientConfig{}.keys, vorn_client::vorndec::keys::default_tables());
}
