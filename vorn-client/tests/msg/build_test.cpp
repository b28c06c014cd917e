/*
 * Calls the payload builders with fixed arguments and compares the bytes they return with known
 * answers written as hexadecimal text. Most go through check(), which turns the text into bytes
 * with hex(), while zeros() fills in the padding of fixed-width fields. The two big tables are
 * split by frame type, C1 and C3. The remaining tests give oversized, empty or unencodable input,
 * because later fields keep their offsets only if earlier ones are cut or padded to size. Apart
 * from one constant item the tests share no state, so their order does not matter.
 */
#include <vorn_client/guild.hpp>
#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include "hex.hpp"

#include <string>
#include <vector>

namespace msg = vorn_client::proto::msg;
using msg_test::hex;
using msg_test::zeros;

namespace {

// The builder has already run by the time a row exists, since `got` holds its result. `what`
// serves only to name the row in a failure message.
struct Case {
    const char* what;
    msg::Payload got;
    std::string want;
};

// EXPECT_EQ rather than ASSERT_EQ lets the remaining rows run after a mismatch, so one run lists
// every wrong builder in the table.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, hex(c.want)) << c.what;
    }
}

// Copies the characters unchanged, with no GBK encoding. That is enough for the ASCII text used
// here, and it suits builders that take ready bytes.
std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// Decoded from seven raw bytes. The move_from row expects the same seven back inside its payload,
// so it also checks that decoding and encoding an item loses nothing.
const vorn_client::items::Item kItem =
    vorn_client::items::Item::decode(std::array<std::uint8_t, 7>{0x0D, 0x18, 0x1E, 0, 0, 0xE0, 0});

}  // namespace

TEST(Builders, C1) {
    const std::vector<std::uint8_t> d123{1, 2, 3};
    // Only the first and last bytes are set, so a mark that is shifted or cut short shows up at
    // once in the create_guild row.
    std::array<std::uint8_t, 32> mark{};
    mark[0] = 0x12;
    mark[31] = 0xEF;
    // Byte order differs between packets: guild_info and warehouse_gold put the low byte first,
    // attack and offer_gold the high byte. Directions are cut to three bits, so attack sends 11 as
    // 3. A walk packs its steps two to a byte, after a byte with the step count in the low half:
    // steps 9 and 15 become 1 and 7, giving 12 17. The enter_ builders send their last argument
    // raised by 12, so 3 goes out as 0F. A raven target is sent only with stance 3; otherwise FF
    // FF fills its place.
    check({
        {"char_list", msg::char_list(), "F3 00"},
        {"create_char", msg::create_char("ab", 2), "F3 01 61 62" + zeros(8) + " 20"},
        {"delete_char", msg::delete_char("ab"), "F3 02 61 62" + zeros(8) + zeros(10)},
        {"enter", msg::enter("ab"), "F3 03 61 62" + zeros(8)},
        {"add_point", msg::add_point(msg::Stat::Energy), "F3 06 03"},
        {"walk", msg::walk(130, 120, d123), "D7 82 78 13 12 30"},
        {"walk none", msg::walk(130, 120, {}), "D7 82 78 00"},
        {"walk masks", msg::walk(1, 2, std::vector<std::uint8_t>{9, 15}), "D7 01 02 12 17"},
        {"stand_at", msg::stand_at(130, 120, 9), "D7 82 78 10"},
        {"attack", msg::attack(0x1234, 11), "D9 12 34 78 03"},
        {"turn", msg::turn(5), "18 05 7A"},
        {"pose", msg::pose(2, 3), "18 02 83"},
        {"chat", msg::chat("ab", bytes_of("hi")), "00 61 62" + zeros(8) + " 68 69 00"},
        {"whisper", msg::whisper("ab", bytes_of("hi")), "02 61 62" + zeros(8) + " 68 69 00"},
        {"ask_guild", msg::ask_guild(0x0102), "50 01 02"},
        {"guild_master", msg::guild_master(1), "54 01"},
        {"create_guild", msg::create_guild("ab", mark),
         "55 00 61 62" + zeros(6) + " 12" + zeros(30) + " EF"},
        {"create_guild long", msg::create_guild("abcdefghij", {}),
         "55 00 61 62 63 64 65 66 67 68" + zeros(32)},
        {"create_guild unencodable", msg::create_guild("a\u00F1", {}), "55 00" + zeros(40)},
        {"guild_info", msg::guild_info(0x01020304), "66 00 04 03 02 01"},
        {"warehouse_gold", msg::warehouse_gold(0, 1000), "81 01 E8 03 00 00"},
        {"warehouse_gold out", msg::warehouse_gold(1, 1000), "81 00 E8 03 00 00"},
        {"offer_gold", msg::offer_gold(1000), "3A 00 00 00 03 E8"},
        {"chaos_mix", msg::chaos_mix(7), "86 07"},
        {"enter_square", msg::enter_square(1, 3), "90 00 0F"},
        {"enter_castle", msg::enter_castle(2, 3), "9A 02 0F"},
        {"enter_chaos", msg::enter_chaos(4, 3), "AF 01 04 0F"},
        {"raven_stance target", msg::raven_stance(3, 0x1234), "A7 00 03 12 34"},
        {"raven_stance other", msg::raven_stance(2, 0x1234), "A7 00 02 FF FF"},
        {"raven_stance no target", msg::raven_stance(3, std::nullopt), "A7 00 03 FF FF"},
        {"friend_list", msg::friend_list(), "C0"},
        {"add_friend", msg::add_friend("ab"), "C1 61 62" + zeros(8)},
        {"answer_friend yes", msg::answer_friend(true, "ab"), "C2 01 61 62" + zeros(8)},
        {"answer_friend no", msg::answer_friend(false, "ab"), "C2 00 61 62" + zeros(8)},
        {"delete_friend", msg::delete_friend("ab"), "C3 61 62" + zeros(8)},
        {"inbox", msg::inbox(), "C9"},
        {"update_check", msg::update_check(1, 2, 0x0304, bytes_of("ab")),
         "FA 01 00 01 00 02 03 04 02 61 62"},
        {"update_chunk", msg::update_chunk(1, 2), "FA 02 01 00 00 00 00 00 00 02"},
    });
}

TEST(Builders, C3) {
    const std::vector<std::uint16_t> ids{0x0102, 0x0304};
    // Each of these payloads has a 00 ahead of its code byte. multi_hit writes a count and then
    // three bytes per id, the id high byte first and a zero, so an empty list still sends the
    // count 00. use_item and apply_jewel share code 26 and differ in the last byte, which is 00 or
    // the second slot.
    check({
        {"ping", msg::ping(0x01020304), "00 0E 00 04 03 02 01 FF FF FF FF"},
        {"cast", msg::cast(0x11, 0x1234), "00 19 11 12 34"},
        {"gate_move", msg::gate_move(5), "00 1C 05 00 00"},
        {"multi_hit", msg::multi_hit(9, 10, 20, ids), "00 1D 09 0A 14 00 02 01 02 00 03 04 00"},
        {"multi_hit none", msg::multi_hit(9, 10, 20, {}), "00 1D 09 0A 14 00 00"},
        {"area_cast", msg::area_cast(9, 10, 20, 64, std::nullopt),
         "00 1E 09 0A 14 40 00 00 FF FF 00"},
        {"area_cast target", msg::area_cast(9, 10, 20, 64, 0x1234),
         "00 1E 09 0A 14 40 00 00 12 34 00"},
        {"pickup", msg::pickup(0x0123), "00 22 01 23"},
        {"move_from", msg::move_from(0, 12, kItem, 2, 5), "00 24 00 0C 0D 18 1E 00 00 E0 00 02 05"},
        {"use_item", msg::use_item(12), "00 26 0C 00"},
        {"apply_jewel", msg::apply_jewel(12, 13), "00 26 0C 0D"},
        {"buy", msg::buy(3), "00 32 03"},
        {"sell", msg::sell(4), "00 33 04"},
        {"repair", msg::repair(0xFF, 1), "00 34 FF 01"},
        {"ask_trade", msg::ask_trade(0x0102), "00 36 01 02"},
        {"trade_ok", msg::trade_ok(1), "00 3C 01"},
    });
}

TEST(Builders, Letter) {
    check(
        {{"letter", msg::letter(7, "ab", "hi", 1, 2, "text"),
          "C5 07 00 00 00 61 62" + zeros(8) + " 68 69" + zeros(30) + " 01 02 04 00 74 65 78 74"}});
    // Fields are cut to their limits; a text GBK cannot encode is sent empty.
    auto long_letter = msg::letter(1, "ab", std::string(40, 's'), 0, 0, std::string(1005, 't'));
    // The part before the text is 51 bytes: code 1, number 4, name 10, title 32, two single bytes
    // and a two-byte text length. Of the 1005 characters, 1000 are kept.
    ASSERT_EQ(long_letter.size(), 51u + 1000u);
    // The 32nd title byte is still a letter, so a full title carries no ending zero.
    EXPECT_EQ(long_letter[15 + 31], 's');
    EXPECT_EQ(long_letter[49], 0xE8);  // n = 1000, little-endian
    EXPECT_EQ(long_letter[50], 0x03);
    auto unencodable = msg::letter(1, "ab", "\u00F1", 0, 0, "\u00F1");
    // Both the title and the text are unencodable here. The title field stays as zeros and the
    // text length is 0, so the letter ends right after its fixed part.
    ASSERT_EQ(unencodable.size(), 51u);
    EXPECT_EQ(unencodable[15], 0);
    EXPECT_EQ(unencodable[49], 0);
}

TEST(Builders, LongInputsStayInTheirFields) {
    // 16 directions: 15 are sent, in 8 packed bytes.
    std::vector<std::uint8_t> dirs(16, 1);
    // The count has only four bits, which limits a walk to 15 steps. Four leading bytes and eight
    // packed ones make 12, and the odd fifteenth step sits in the high half of the last byte:
    // 0x10.
    auto w = msg::walk(130, 120, dirs);
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w[3], 0x1F);
    EXPECT_EQ(w[10], 0x11);
    EXPECT_EQ(w[11], 0x10);

    std::vector<std::uint8_t> name(70, 'n');
    // The name is cut to 64 bytes, and the length byte in front of it gives the cut length, not
    // the original 70.
    auto check = msg::update_check(0, 0, 0, name);
    EXPECT_EQ(check.size(), 9u + 64u);
    EXPECT_EQ(check[8], 64);

    std::vector<std::uint16_t> ids(300, 0x0101);
    // The count is a single byte, so 300 ids are cut to 255. Count and list are cut together, or a
    // reader would run off the end: 7 + 3 * 255 = 772 bytes.
    auto hit = msg::multi_hit(1, 2, 3, ids);
    EXPECT_EQ(hit[6], 255);
    EXPECT_EQ(hit.size(), 7u + 3u * 255u);
}

TEST(Builders, NameField) {
    struct NameCase {
        std::string name;
        std::string field;
    };
    // The field is always ten bytes, padded with zeros when short and without an ending zero when
    // full. The cut is made on bytes after encoding: two references of six bytes each make 12, so
    // the second loses its last two.
    const std::vector<NameCase> cases = {
        {"abc", "61 62 63" + zeros(7)},
        {"abcdefghij", "61 62 63 64 65 66 67 68 69 6A"},
        {"abcdefghijkl", "61 62 63 64 65 66 67 68 69 6A"},
        // Six two-byte characters are 12 bytes: cut to the first 10.
        {"\u5E10\u5E10\u5E10\u5E10\u5E10\u5E10", "D5 CA D5 CA D5 CA D5 CA D5 CA"},
        // A character GBK cannot encode goes as a numeric character reference.
        {"a\u00F1", "61 26 23 32 34 31 3B 00 00 00"},
        {"\u00F1\u00F1", "26 23 32 34 31 3B 26 23 32 34"},
        {"", zeros(10)},
    };
    for (const auto& c : cases) {
        auto field = msg::name_field(c.name);
        EXPECT_EQ(std::vector<std::uint8_t>(field.begin(), field.end()), hex(c.field)) << c.name;
    }
}

// A badge has 64 cells packed two to a byte, the earlier cell in the high half, so 1 and 2 give
// 0x12. Masking matters for cell 62: 0x1F becomes F, which joins E as 0xFE.
TEST(Builders, PackMark) {
    vorn_client::guild::Badge badge{};
    badge[0] = 1;
    badge[1] = 2;
    badge[62] = 0x1F;  // colour indexes are four bits
    badge[63] = 0x0E;
    auto packed = vorn_client::guild::pack_mark(badge);
    EXPECT_EQ(packed[0], 0x12);
    EXPECT_EQ(packed[1], 0x00);
    EXPECT_EQ(packed[31], 0xFE);
}
