/*
 * Checks how keys.toml is found, parsed and read. Keys::parse settles the shape of the file, that
 * is tables holding texts, integers or arrays of integers. The typed getters then check range and
 * length, and return the built-in value handed to them when the key is absent. check_keys
 * separately refuses names a family does not know. The last test follows one family through to
 * server_ip::Config, where these steps come together.
 */
#include "config/keys.hpp"
#include "servers/server_ip.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

using vorn_3d::keys::Keys;

namespace {

// A failed parse is recorded and an empty Keys returned, so the caller runs on with built-in
// values. ASSERT_TRUE cannot be used here, since it needs a function returning void.
Keys parse(std::string_view text) {
    auto keys = Keys::parse(text);
    EXPECT_TRUE(keys) << keys.error();
    return keys ? *keys : Keys{};
}

// The length of the built-in array also sets the length asked of the file: four bytes here mean 8
// hex digits or 4 integers.
const std::array<std::uint8_t, 4> builtin_bytes{1, 2, 3, 4};
const std::array<std::uint32_t, 3> builtin_list{7, 8, 9};

}  // namespace

TEST(Keys, PresentValuesReplaceBuiltInsAndAbsentOnesKeepThem) {
    // The large id is written as a 0x text because it exceeds the signed 64-bit range of TOML
    // integers. The [empty] table has no keys but still counts as a family.
    const Keys keys = parse(
        "[cipher]\n"
        "hex = \"a0B1c2D3\"\n"
        "list = [0, 255, 16, 1]\n"
        "table = [1, 4294967295, 0]\n"
        "id = 1234\n"
        "big = \"0xFEDCBA9876543210\"\n"
        "name = \"other\"\n"
        "[empty]\n");
    EXPECT_TRUE(keys.has_family("cipher"));
    EXPECT_TRUE(keys.has_family("empty"));
    // Hex digits may mix upper and lower case; each pair makes one byte, so \"a0B1c2D3\" gives a0,
    // b1, c2, d3.
    EXPECT_EQ(keys.bytes("cipher", "hex", builtin_bytes),
              (std::array<std::uint8_t, 4>{0xa0, 0xb1, 0xc2, 0xd3}));
    EXPECT_EQ(keys.bytes("cipher", "list", builtin_bytes),
              (std::array<std::uint8_t, 4>{0, 255, 16, 1}));
    // 4294967295 is the largest value a 32-bit word holds and must come through whole.
    EXPECT_EQ(keys.u32_list("cipher", "table", builtin_list),
              (std::array<std::uint32_t, 3>{1, 4294967295u, 0}));
    EXPECT_EQ(keys.u64("cipher", "id", 5), 1234u);
    EXPECT_EQ(keys.u64("cipher", "big", 5), 0xFEDCBA9876543210ull);
    EXPECT_EQ(keys.text("cipher", "name", "builtin"), "other");
    // absent key, absent table, no file at all
    EXPECT_EQ(keys.bytes("cipher", "other", builtin_bytes), builtin_bytes);
    EXPECT_EQ(keys.u64("empty", "id", 5), 5u);
    EXPECT_EQ(Keys{}.u32_list("cipher", "table", builtin_list), builtin_list);
    EXPECT_EQ(Keys{}.text("cipher", "name", "builtin"), "builtin");
    // Passes because the list names the keys that the family holds; a name in the file but not in
    // the list would be refused.
    EXPECT_TRUE(keys.check_keys("cipher", {"hex", "list", "table", "id", "big", "name"}));
}

TEST(Keys, BadValuesAreRejectedNamingTheKeyButNotTheValue) {
    // Pairs a TOML value with the getter that must refuse it. Against the four built-in bytes, 6
    // hex digits are one byte short and 10 one too many. For u64 the last argument is the largest
    // value allowed, so 256 fails against 255, and a text needs 0x with digits after it and a
    // value below 2^64. For text it is the greatest length: 9 characters fail against 8, as do an
    // empty text and a tab.
    struct Case {
        const char* value;
        std::function<bool(const Keys&)> get;
    } cases[] = {
        {"\"a0b1c2\"", [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"\"a0b1c2d3e4\"",
         [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"\"a0b1c2zz\"",
         [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"[1, 2, 3, 256]",
         [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"[1, 2, 3, -1]",
         [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"1234", [](const Keys& k) { return k.bytes("f", "k", builtin_bytes).has_value(); }},
        {"[1, 2]", [](const Keys& k) { return k.u32_list("f", "k", builtin_list).has_value(); }},
        {"[1, 2, 4294967296]",
         [](const Keys& k) { return k.u32_list("f", "k", builtin_list).has_value(); }},
        {"\"1, 2, 3\"",
         [](const Keys& k) { return k.u32_list("f", "k", builtin_list).has_value(); }},
        {"-5", [](const Keys& k) { return k.u64("f", "k", 1).has_value(); }},
        {"256", [](const Keys& k) { return k.u64("f", "k", 1, 255).has_value(); }},
        {"\"0x\"", [](const Keys& k) { return k.u64("f", "k", 1).has_value(); }},
        {"\"0x10000000000000000\"", [](const Keys& k) { return k.u64("f", "k", 1).has_value(); }},
        {"\"12\"", [](const Keys& k) { return k.u64("f", "k", 1).has_value(); }},
        {"\"\"", [](const Keys& k) { return k.text("f", "k", "x", 8).has_value(); }},
        {"\"123456789\"", [](const Keys& k) { return k.text("f", "k", "x", 8).has_value(); }},
        {"\"a\\tb\"", [](const Keys& k) { return k.text("f", "k", "x", 8).has_value(); }},
        {"7", [](const Keys& k) { return k.text("f", "k", "x", 8).has_value(); }},
    };
    for (const auto& c : cases) {
        // The helper reports a parse failure of its own, so these values must get through parsing
        // and be refused by the getter.
        const Keys keys = parse(fmt::format("[f]\nk = {}\n", c.value));
        EXPECT_FALSE(c.get(keys)) << c.value;
    }
    const Keys keys = parse("[f]\nk = \"a0b1c2d3e4\"\n");
    const auto bad = keys.bytes("f", "k", builtin_bytes);
    ASSERT_FALSE(bad);
    // The 4 and the 8 in the message follow from the size of the built-in array, not from the 10
    // digits in the file.
    EXPECT_EQ(
        bad.error(),
        "keys.toml: `f.k`: expected 4 bytes: 8 hex digits or an array of 4 integers 0 to 255");
    EXPECT_EQ(bad.error().find("a0b1"), std::string::npos);
}

TEST(Keys, FileOfWrongShapeIsRejected) {
    // These files fail in parse, before a getter is called. A null message marks the syntax error,
    // whose wording comes from the TOML reader, so only the start with the line number is
    // compared.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"k = 1\n", "keys.toml: `k` is not a table"},
        {"[f]\nk = 1.5\n", "keys.toml: `f.k`: not a text, an integer or an array of integers"},
        {"[f]\nk = true\n", "keys.toml: `f.k`: not a text, an integer or an array of integers"},
        {"[f]\nk = [1, \"2\"]\n",
         "keys.toml: `f.k`: not a text, an integer or an array of integers"},
        {"[f.sub]\nk = 1\n", "keys.toml: `f.sub`: not a text, an integer or an array of integers"},
        {"[f]\nk = \n", nullptr},
    };
    for (const auto& c : cases) {
        const auto keys = Keys::parse(c.text);
        ASSERT_FALSE(keys) << c.text;
        if (c.message) {
            EXPECT_EQ(keys.error(), c.message);
        } else {
            EXPECT_TRUE(keys.error().starts_with("keys.toml: line 2: ")) << keys.error();
        }
    }
    // Parsing knows no key names, so `kk` is found only by check_keys. Sharing its first letter
    // with the allowed `k` does not help it.
    const Keys keys = parse("[f]\nk = 1\nkk = 2\n");
    const auto unknown = keys.check_keys("f", {"k"});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "keys.toml: `f.kk`: unknown key, expected one of `k`");
}

TEST(Keys, FoundLikeTheSettingsFile) {
    testkit::TempDir tmp;
    const vorn_3d::paths::Places places{std::nullopt, tmp / "work", tmp / "exe"};
    // Finding no file is a success with no families, which leaves the built-in keys in force.
    auto none = Keys::load_found(places);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_family("f"));
    // The working folder has no keys.toml yet, so the one beside the executable is used.
    tmp.write("exe/keys.toml", "[f]\nk = 3\n");
    testkit::LogCapture cap;
    auto found = Keys::load_found(places);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->u64("f", "k", 0), 3u);
    EXPECT_TRUE(cap.contains("keys from " + (tmp / "exe/keys.toml").string()));
    // The working folder is searched first, and a bad file there is an error. The good one in the
    // other folder does not stand in for it.
    tmp.write("work/keys.toml", "[f]\nk = 3.5\n");
    EXPECT_FALSE(Keys::load_found(places));
    // A path given outright must exist, unlike the search above, where a missing file is fine.
    const auto unreadable = Keys::load(tmp / "missing.toml");
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(),
              "keys.toml: " + (tmp / "missing.toml").string() + ": No such file or directory");
}

TEST(Keys, ServerAddressFamilyReplacesTheMaskAndTheUrl) {
    const vorn_3d::paths::Places places{};
    auto builtin = vorn_3d::server_ip::Config::make(Keys{}, places);
    ASSERT_TRUE(builtin);
    EXPECT_EQ(builtin->url, vorn_3d::server_ip::builtin_url());
    EXPECT_EQ(builtin->mask.key, vorn_3d::server_ip::builtin_mask().key);
    // With no folders known the cache path is the bare file name, relative to the current folder.
    EXPECT_EQ(builtin->cache_path, std::filesystem::path("kelvor-metainfo.txt"));

    // This key is 32 hex digits for 16 bytes with the values 0 to 15, so key[15] must be 15.
    auto config = vorn_3d::server_ip::Config::make(
        parse("[server_ip]\nmask_key = \"000102030405060708090a0b0c0d0e0f\"\nmask_multiplier = 7\n"
              "url = \"https://127.0.0.1:8443/media/server-ip.txt\"\n"),
        places);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->url, "https://127.0.0.1:8443/media/server-ip.txt");
    EXPECT_EQ(config->mask.multiplier, 7);
    EXPECT_EQ(config->mask.key[15], 15);
    EXPECT_EQ(config->mask.key.size(), 16u);  // the form of earlier files still reads

    // The key in the publishing service's form: 25 printable ASCII characters, as the built-in.
    EXPECT_EQ(builtin->mask.key.size(), 25u);
    for (const std::uint8_t c : builtin->mask.key)
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << int{c};
    const std::string text = "The service's own key, 25";
    ASSERT_EQ(text.size(), 25u);
    // The 25 characters are used as key bytes just as they stand, without hex decoding. The
    // multiplier is not in the file and stays built-in.
    auto service = vorn_3d::server_ip::Config::make(
        parse(fmt::format("[server_ip]\nmask_key = \"{}\"\n", text)), places);
    ASSERT_TRUE(service) << service.error();
    EXPECT_EQ(service->mask.key, std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(service->mask.multiplier, builtin->mask.multiplier);

    // Each line is tried alone in the family. \"0001\" is neither 25 characters nor 32 digits, and
    // the next key is one character short. 256 does not fit the one-byte multiplier, and `mask` is
    // refused for its name although its value is a plain integer.
    const char* bad[][2] = {
        {"url = \"http://plain.example.net/x\"",
         "keys.toml: `server_ip.url`: expected an https:// URL"},
        {"mask_key = \"0001\"",
         "keys.toml: `server_ip.mask_key`: expected 25 printable ASCII characters, or 16 bytes as "
         "32 hex digits or an array of 16 integers 0 to 255"},
        {"mask_key = \"twenty-four characters..\"",
         "keys.toml: `server_ip.mask_key`: expected 25 printable ASCII characters, or 16 bytes as "
         "32 hex digits or an array of 16 integers 0 to 255"},
        {"mask_key = \"twenty-five characters \u00e9\"",  // 25 bytes, not ASCII
         "keys.toml: `server_ip.mask_key`: expected 25 printable ASCII characters, or 16 bytes as "
         "32 hex digits or an array of 16 integers 0 to 255"},
        {"mask_multiplier = 256",
         "keys.toml: `server_ip.mask_multiplier`: expected an integer 0 to 255"},
        {"mask = 1",
         "keys.toml: `server_ip.mask`: unknown key, expected one of `mask_key`, `mask_multiplier`, "
         "`url`"},
    };
    for (const auto& [line, message] : bad) {
        const auto r =
            vorn_3d::server_ip::Config::make(parse(fmt::format("[server_ip]\n{}\n", line)), places);
        ASSERT_FALSE(r) << line;
        EXPECT_EQ(r.error(), message);
    }
}
