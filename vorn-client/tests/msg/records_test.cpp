/*
 * Feeds hand-written byte records to the payload readers and compares the decoded fields. Lists
 * are tested first: read_list steps through a payload in fixed-size records and hands them to a
 * reader function. The later tests call the single-record readers directly, each with one record.
 * Many bytes a reader should skip are set to FF, so reading from a wrong offset gives a visibly
 * wrong value.
 */
#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include "hex.hpp"

#include <vector>

namespace msg = vorn_client::proto::msg;
using msg_test::hex;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A payload of `header` bytes followed by `records` monster records, each carrying its index
// as id, and `tail` stray bytes.
Bytes monster_payload(std::size_t header, std::size_t records, std::size_t tail) {
    // Header and tail get different filler values, neither of them zero, so a list read from the
    // wrong start does not pass as a valid record.
    Bytes p(header, 0xAA);
    for (std::size_t k = 0; k < records; ++k) {
        Bytes r(msg::monster_size, 0);
        // Only the low id byte is written, which keeps ids distinct for up to 256 records. The
        // largest case uses 255, with ids 0 to 254.
        r[1] = static_cast<std::uint8_t>(k);
        p.insert(p.end(), r.begin(), r.end());
    }
    p.resize(p.size() + tail, 0xEE);
    return p;
}

}  // namespace

// The result holds as many records as both the count and the payload allow. Three records and half
// a fourth with count 5 give 3; three records with count 2 give 2.
TEST(ListRule, TakesTheRecordsPresent) {
    struct Case {
        std::size_t records, tail, count, want;
    };
    const std::vector<Case> cases = {
        {3, 8, 5, 3},                                    // half a fourth record is ignored
        {3, 0, 2, 2},       {3, 0, 0, 0}, {0, 0, 9, 0},  // payload ends at the start
        {255, 0, 255, 255},
    };
    for (const auto& c : cases) {
        Bytes p = monster_payload(4, c.records, c.tail);
        auto list = msg::read_list(p, 4, c.count, msg::monster_size, msg::read_monster);
        // ASSERT_EQ ends the test on a wrong length, before the loop compares ids that would mean
        // little.
        ASSERT_EQ(list.size(), c.want) << c.records << " records, count " << c.count;
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(list[k].id, k);
    }
    // A payload shorter than the start yields nothing.
    EXPECT_TRUE(msg::read_list(Bytes(3), 4, 5, 2, msg::read_skill).empty());
    // A record size of zero yields a length of 0, where a plain division by the size would be
    // undefined.
    EXPECT_EQ(msg::list_length(Bytes(10), 2, 9, 0), 0u);
}

TEST(Records, Ids) {
    // The top bit is not part of the id: 0x8123 is read as 0x0123. Both the id and the number
    // after it are high byte first.
    auto monster = msg::read_monster(hex("81 23 01 02 00 00 00 00 00 00 0A 0B 00 00 00 00"));
    EXPECT_EQ(monster, (msg::MonsterEntry{0x0123, 0x0102, 10, 11}));

    // For a summon the same top bit is kept as a flag. Clearing it below changes only is_new, from
    // true to false.
    Bytes summon = hex("81 23 00 07 00 00 00 00 00 00 0A 0B 00 61 62 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(msg::read_summon(summon), (msg::SummonEntry{"ab", 0x0123, true, 7, 10, 11}));
    summon[0] = 0x01;
    EXPECT_FALSE(msg::read_summon(summon).is_new);

    EXPECT_EQ(msg::read_character_id(hex("81 23")), 0x8123);  // all 16 bits
    EXPECT_EQ(msg::read_ground_id(hex("81 23")), 0x0123);
}

TEST(Records, Ground) {
    // b0 = 15 and group 14 is money: (b1 << 16) | (b2 << 8) | b4.
    auto money = msg::read_ground(hex("81 23 0A 0B 0F 11 22 33 44 E0 00"));
    // With 0x11, 0x22 and 0x44 the sum is 1114112 + 8704 + 68 = 1122884. The 0x33 between them
    // takes no part.
    EXPECT_EQ(money.id, 0x0123);
    EXPECT_TRUE(money.is_new);
    EXPECT_EQ(money.x, 10);
    EXPECT_EQ(money.y, 11);
    ASSERT_TRUE(std::holds_alternative<msg::Money>(money.what));
    EXPECT_EQ(std::get<msg::Money>(money.what).amount, 1122884u);

    // The group is the high half of the sixth item byte: E0 is group 14. The group is the same as
    // for money, but index 13 makes it an item.
    auto item = msg::read_ground(hex("00 05 0A 0B 0D 18 1E 00 00 E0 00"));
    EXPECT_FALSE(item.is_new);
    ASSERT_TRUE(std::holds_alternative<vorn_client::items::Item>(item.what));
    EXPECT_EQ(fmt::format("{}", std::get<vorn_client::items::Item>(item.what)), "E-0D");
    // Index 15 of another group is an item.
    EXPECT_TRUE(std::holds_alternative<vorn_client::items::Item>(
        msg::read_ground(hex("00 05 0A 0B 0F 11 22 33 44 D0 00")).what));

    // A slot number comes first and the seven item bytes follow; 0x1E in the third of these is the
    // durability of 30.
    auto slot = msg::read_slot_item(hex("0C 0D 18 1E 00 00 E0 00"));
    EXPECT_EQ(slot.slot, 12);
    EXPECT_EQ(slot.item.durability, 30);
}

TEST(Records, CharEntry) {
    // The level is low byte first: 90 01 is 0x0190, or 400. The FF bytes on both sides of it
    // belong to no field checked here.
    Bytes r = hex("02 61 62 63 00 00 00 00 00 00 00 FF 90 01 FF 40");
    // The 18 bytes all differ, so a block copied from one position too early or too late cannot
    // compare equal.
    Bytes wear(18);
    for (std::size_t k = 0; k < wear.size(); ++k)
        wear[k] = static_cast<std::uint8_t>(k);
    r.insert(r.end(), wear.begin(), wear.end());
    auto e = msg::read_char_entry(r);
    EXPECT_EQ(e.slot, 2);
    EXPECT_EQ(e.name, "abc");
    EXPECT_EQ(e.level, 400);
    EXPECT_EQ(e.class_, 0x40);
    ASSERT_TRUE(e.wear.has_value());
    EXPECT_EQ(Bytes(e.wear->begin(), e.wear->end()), wear);
}

TEST(Records, Player) {
    Bytes r(msg::player_size, 0);
    r[0] = 0x81;
    r[1] = 0x23;
    r[2] = 100;
    r[3] = 101;
    // The low half of this byte gives the pose. The upper bits decide whether left-hand group 5 is
    // reported as 13.
    r[4] = 0x82;       // class byte: pose Sit, and the raven rule applies
    r[5 + 1] = 5;      // w1: left-hand index 5
    r[5 + 12] = 0xA0;  // w12: left-hand group 5
    r[24] = 0x78;      // state word, little-endian
    r[25] = 0x56;
    r[26] = 0x34;
    r[27] = 0x12;
    r[28] = 'h';
    r[29] = 'i';
    r[38] = 102;
    r[39] = 103;
    // 0xD9 splits into mark 9 in the low half and 0xD above it; dropping the top bit of 0xD leaves
    // direction 5.
    r[40] = 0xD9;  // mark 9, dir 5 (bit 7 is not part of it)
    auto p = msg::read_player(r);
    EXPECT_EQ(p.id, 0x0123);
    EXPECT_EQ(p.from_x, 100);
    EXPECT_EQ(p.from_y, 101);
    EXPECT_EQ(p.state, 0x12345678u);
    EXPECT_EQ(p.name, "hi");
    EXPECT_EQ(p.x, 102);
    EXPECT_EQ(p.y, 103);
    EXPECT_EQ(p.mark, 9);
    EXPECT_EQ(p.dir.value, 5);
    EXPECT_EQ(p.pose, msg::Pose::Sit);
    EXPECT_EQ(p.left_hand, (msg::ItemId{13, 5}));
    EXPECT_EQ(p.look.left_hand->group, 13);
    // Zero equipment bytes decode to item {0, 0}, which is a real id and not an empty hand.
    EXPECT_EQ(p.right_hand, (msg::ItemId{0, 0}));

    // Only the class byte changes, yet the left hand goes from {13, 5} back to {5, 5}. The pose
    // stays Sit because the low half is still 2.
    r[4] = 0xA2;
    p = msg::read_player(r);
    EXPECT_EQ(p.left_hand, (msg::ItemId{5, 5}));
    EXPECT_EQ(p.pose, msg::Pose::Sit);
}

TEST(Records, PlayerWingsAndPet) {
    struct Case {
        std::uint8_t w4, w8, w9, w11, w15;
        std::optional<msg::ItemId> wings, pet;
    };
    using Id = msg::ItemId;
    // In w4 the low two bits choose the pet and the next two the wings. Wing value 3 (0x0C) defers
    // to other bytes: w8 of 1 or 4 gives index 3 or 6, 5 gives {13, 30}, and w15 of 0x04 or 0x10
    // gives 36 or 39, the latter even with w8 at 6. Pet value 3 likewise needs a bit in w9 or w11,
    // or there is no pet. All zeros still mean wings {12, 0} and pet {13, 0}.
    const std::vector<Case> cases = {
        {0x00, 0, 0, 0, 0, Id{12, 0}, Id{13, 0}},
        {0x08, 0, 0, 0, 0, Id{12, 2}, Id{13, 0}},
        {0x0C, 1, 0, 0, 0, Id{12, 3}, Id{13, 0}},
        {0x0C, 4, 0, 0, 0, Id{12, 6}, Id{13, 0}},
        {0x0C, 5, 0, 0, 0, Id{13, 30}, Id{13, 0}},
        {0x0C, 0, 0, 0, 0x04, Id{12, 36}, Id{13, 0}},
        {0x0C, 6, 0, 0, 0x10, Id{12, 39}, Id{13, 0}},
        {0x0C, 0, 0, 0, 0x14, std::nullopt, Id{13, 0}},
        {0x02, 0, 0, 0, 0, Id{12, 0}, Id{13, 2}},
        {0x03, 0, 0, 0, 0, Id{12, 0}, std::nullopt},  // pet 3 needs bit 0 of w9
        {0x03, 0, 1, 0, 0, Id{12, 0}, Id{13, 3}},
        {0x03, 0, 0, 0x01, 0, Id{12, 0}, Id{13, 4}},  // bit 0 of w11: the steed
    };
    for (const auto& c : cases) {
        Bytes r(msg::player_size, 0);
        r[5 + 4] = c.w4;
        r[5 + 8] = c.w8;
        r[5 + 9] = c.w9;
        r[5 + 11] = c.w11;
        r[5 + 15] = c.w15;
        auto p = msg::read_player(r);
        // int{} makes the stream print numbers; a std::uint8_t would be written as a character.
        EXPECT_EQ(p.wings, c.wings) << int{c.w4} << " " << int{c.w8} << " " << int{c.w15};
        EXPECT_EQ(p.pet, c.pet) << int{c.w4} << " " << int{c.w9} << " " << int{c.w11};
    }
}

TEST(Records, PartyGuildFriendScore) {
    // Builds a party record whose life and maximum are appended low byte first, so each call below
    // varies only those two numbers.
    auto member = [](std::uint32_t life, std::uint32_t max) {
        Bytes r = hex("61 00 00 00 00 00 00 00 00 00 FF 03 0A 0B FF FF");
        for (std::uint32_t v : {life, max}) {
            for (int k = 0; k < 4; ++k)
                r.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        }
        return msg::read_party_member(r);
    };
    // Tenths are rounded down, so 55 of 100 gives 5. A maximum of 0 gives 0 instead of a division
    // by zero, and life above the maximum is held at 10.
    EXPECT_EQ(member(55, 100), (msg::PartyMember{"a", 55, 100, 3, 10, 11, 5}));
    EXPECT_EQ(member(0, 0).tenths, 0);
    EXPECT_EQ(member(150, 100).tenths, 10);
    EXPECT_EQ(member(0xFFFFFFFF, 0xFFFFFFFE).tenths, 10);  // no overflow
    // One byte carries both values: 0x37 is 3 in the high half and 7 in the low half.
    EXPECT_EQ(msg::read_party_life(hex("37 FF")), (msg::PartyLife{3, 7}));
    EXPECT_EQ(msg::read_skill(hex("FF 2A FF")), 0x2A);

    // In 0x85 the top bit is the true flag and the rest is the number 5; 0x05 below has the same
    // number with the flag off. The last flag follows the final byte, true for 0x80 and false for
    // 0x40.
    EXPECT_EQ(msg::read_guild_member(hex("61 62 00 00 00 00 00 00 00 00 FF 85 80")),
              (msg::GuildMember{"ab", true, 5, 0x80, true}));
    EXPECT_EQ(msg::read_guild_member(hex("61 62 00 00 00 00 00 00 00 00 FF 05 40")),
              (msg::GuildMember{"ab", false, 5, 0x40, false}));
    EXPECT_EQ(msg::read_guild_assign(hex("04 03 02 01 80 FF FF 81 23 FF FF FF")),
              (msg::GuildAssign{0x0123, 0x01020304, true}));
    // 0xFF in the last byte means offline, while 0 is a valid value and counts as online.
    EXPECT_EQ(msg::read_friend(hex("61 00 00 00 00 00 00 00 00 00 FF")),
              (vorn_client::friends::Friend{"a", false, 0xFF}));
    EXPECT_EQ(msg::read_friend(hex("61 00 00 00 00 00 00 00 00 00 00")).online, true);
    EXPECT_EQ(msg::read_score(
                  hex("61 00 00 00 00 00 00 00 00 00 FF FF 01 00 00 00 02 00 00 00 03 00 00 00")),
              (msg::ScoreEntry{"a", 1, 2, 3}));

    // A single cell becomes a rectangle whose two corners are equal, so cells and areas share one
    // type.
    EXPECT_EQ(msg::read_terrain_cell(hex("0A 0B")), (msg::Rect{10, 11, 10, 11}));
    EXPECT_EQ(msg::read_terrain_rect(hex("01 02 03 04")), (msg::Rect{1, 2, 3, 4}));
}
