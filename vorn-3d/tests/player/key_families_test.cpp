// The key families of keys.toml: built-in values, replaced key by key, refused by name.
#include "config/key_families.hpp"

#include <testkit/keys.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace vk = vorn_client::vorndec::keys;

TEST(KeyFamilies, PackKeyReplacesTheBuiltInValuesKeyByKey) {
    const auto builtin = vorn_3d::data::default_pack_key();
    // An empty Keys is what a missing file amounts to, so the built-in key must come back
    // unchanged.
    EXPECT_EQ(vorn_3d::keys::pack_key(vorn_3d::keys::Keys{}), builtin);

    // The 64 hex digits spell the bytes 0 to 31, so byte i of the result has to equal i and a
    // swapped or shifted byte would show.
    const auto keys = vorn_3d::keys::Keys::parse(
        "[pack]\n"
        "key = \"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\"\n"
        "stream_id = \"0x0123456789abcdef\"\n");
    ASSERT_TRUE(keys.has_value()) << keys.error();
    const auto key = vorn_3d::keys::pack_key(*keys);
    ASSERT_TRUE(key.has_value()) << key.error();
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(key->key[i], i);
    // The 64-bit id is split into two words: 0x0123456789abcdef gives 0x89abcdef as the low half
    // and 0x01234567 as the high one.
    EXPECT_EQ(key->stream_low, 0x89abcdefu);
    EXPECT_EQ(key->stream_high, 0x01234567u);

    for (const char* bad : {"[pack]\nkey = \"0011\"\n", "[pack]\nstream = 1\n"}) {
        // Parsing succeeds for both texts because it looks at the shape of the file only. The
        // length of a key and the names allowed in a family are checked when pack_key asks for
        // them.
        const auto parsed = vorn_3d::keys::Keys::parse(bad);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        const auto refused = vorn_3d::keys::pack_key(*parsed);
        ASSERT_FALSE(refused.has_value()) << bad;
        EXPECT_NE(refused.error().find("pack."), std::string::npos) << refused.error();
        // The message names the key but must not repeat its value, which would put key material
        // into whatever shows the error.
        EXPECT_EQ(refused.error().find("0011"), std::string::npos) << refused.error();
    }
}

TEST(KeyFamilies, ModelCipherFromTheFile) {
    EXPECT_EQ(vorn_3d::keys::file_cipher(vorn_3d::keys::Keys{}), vorn_3d::data::default_file_cipher());
    auto keys = vorn_3d::keys::Keys::parse("[model]\nstart = 7\naddend = 0x3d\n");
    ASSERT_TRUE(keys) << keys.error();
    auto cipher = vorn_3d::keys::file_cipher(*keys);
    ASSERT_TRUE(cipher) << cipher.error();
    // The file gives no table, so the built-in one stays while start and addend are replaced.
    EXPECT_EQ(cipher->table, vorn_3d::data::default_file_cipher().table);
    EXPECT_EQ(cipher->start, 7);
    EXPECT_EQ(cipher->addend, 0x3d);
    // 256 is one more than a byte holds. It is a valid TOML integer, so parse lets it through and
    // file_cipher refuses it.
    auto bad = vorn_3d::keys::Keys::parse("[model]\nstart = 256\n");
    ASSERT_TRUE(bad) << bad.error();
    auto refused = vorn_3d::keys::file_cipher(*bad);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("model.start"), std::string::npos) << refused.error();
}

TEST(KeyFamilies, TableKeyFromTheFile) {
    EXPECT_EQ(vorn_3d::keys::table_key(vorn_3d::keys::Keys{}), vorn_3d::data::default_table_key());
    auto keys = vorn_3d::keys::Keys::parse("[table]\nkey = [1, 2, 3]\n");
    ASSERT_TRUE(keys) << keys.error();
    EXPECT_EQ(vorn_3d::keys::table_key(*keys)->key, (std::array<std::uint8_t, 3>{1, 2, 3}));
    // The key takes exactly three numbers; a shorter list is refused, not filled up from the
    // built-in one.
    auto bad = vorn_3d::keys::Keys::parse("[table]\nkey = [1, 2]\n");
    ASSERT_TRUE(bad) << bad.error();
    EXPECT_NE(vorn_3d::keys::table_key(*bad).error().find("table.key"), std::string::npos);
}

TEST(KeyFamilies, PacketTablesAreCheckedAfterReplacement) {
    EXPECT_EQ(vorn_3d::keys::packet_tables(vorn_3d::keys::Keys{}).value(), vk::default_tables());

    // A generated pair of the cipher's form replaces the outbound set.
    auto pair = testkit::generate_key_pair(3);
    // Writes four words as a TOML array of integers.
    auto list = [](const std::array<std::uint32_t, 4>& v) { return fmt::format("[{}, {}, {}, {}]", v[0], v[1], v[2], v[3]); };
    // The three arrays come from the same generated pair, so they belong together when the
    // finished tables are checked. The serial has 16 characters.
    auto text = fmt::format("[packet]\noutbound_modulus = {}\noutbound_multiplier = {}\noutbound_xor = {}\nserial = \"ABCDEFGHIJKLMNOP\"\n",
                            list(pair.encrypt.modulus), list(pair.encrypt.multiplier), list(pair.encrypt.xor_word));
    auto keys = vorn_3d::keys::Keys::parse(text);
    ASSERT_TRUE(keys) << keys.error();
    auto tables = vorn_3d::keys::packet_tables(*keys);
    ASSERT_TRUE(tables) << tables.error();
    EXPECT_EQ(tables->outbound, pair.encrypt);
    // Replacing the outbound set leaves the inbound one at its built-in values.
    EXPECT_EQ(tables->inbound, vk::default_tables().inbound);
    EXPECT_EQ(tables->serial, "ABCDEFGHIJKLMNOP");

    // Values of the right size but the wrong form are refused by the cipher's own check.
    for (const char* bad : {"[packet]\ninbound_modulus = [1, 2, 3, 4]\n", "[packet]\nlogin = 1\n",
                            "[packet]\nserial = \"short\"\n"}) {
        // Again the texts parse, and the refusal comes from packet_tables: for the form of the
        // modulus, for an unknown key, and for a serial of 5 characters.
        auto parsed = vorn_3d::keys::Keys::parse(bad);
        ASSERT_TRUE(parsed) << parsed.error();
        auto refused = vorn_3d::keys::packet_tables(*parsed);
        ASSERT_FALSE(refused) << bad;
        EXPECT_NE(refused.error().find("packet"), std::string::npos) << refused.error();
    }
}
