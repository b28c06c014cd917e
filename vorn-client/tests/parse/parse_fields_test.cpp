// Inbound messages with long layouts, lists cut to the payload, the derived fields the
// dispatch reads, and payloads of every shape.

#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include "../msg/hex.hpp"

#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace vorn_client;
using namespace vorn_client::proto;
using frame::FrameKind;
using msg::Msg;
using msg_test::hex;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The payload starts after the frame header: C1 and C2 begin with the opcode, C3 and C4 with a
// serial byte and then the opcode.
Msg parse(FrameKind kind, Bytes p) {
    return msg::parse(frame::Frame{kind, std::move(p)});
}

// A wrong variant records a failure with the index it got and hands back a default T, so the test
// runs on instead of reading through a null pointer. The value is returned as a copy because v
// points into the local m.
template <class T>
T parse_as(FrameKind kind, Bytes p) {
    Msg m = parse(kind, std::move(p));
    const T* v = std::get_if<T>(&m);
    EXPECT_NE(v, nullptr) << "got variant " << m.index();
    return v ? *v : T{};
}

// Overwrites bytes in place and does not grow the buffer, so p must already hold at + 2 bytes.
void put_u16le(Bytes& p, std::size_t at, std::uint16_t v) {
    p[at] = v & 0xFF;
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32le(Bytes& p, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        p[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
// Writes no terminator: the text ends at the zeros already in the buffer, or at the field's full
// width.
void put_text(Bytes& p, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// Each byte after the first three equals its own offset, so an expected value names the place it
// was read from: 0x0304 is bytes 3 and 4, and last_block runs from 123 to 150.
TEST(ParseFields, UpdateOffered) {
    Bytes p(151);
    std::iota(p.begin(), p.end(), std::uint8_t{0});
    p[0] = 0xFA;
    p[1] = 0x01;
    p[2] = 1;
    auto update = parse_as<Msg::Update>(FrameKind::C2, p);
    auto a = update.check.get_if<update::UpdateCheck::Available>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->version, (update::Version{0x0304, 0x0506, 0x0708}));
    EXPECT_EQ(a->file, 0x0C0B0A09u);  // little-endian
    EXPECT_EQ(a->size, 0x0D0E0F10u);  // big-endian
    EXPECT_EQ(a->first_block[0], 17);
    EXPECT_EQ(a->first_block[31], 48);
    EXPECT_EQ(a->second_size, 0x31323334u);
    EXPECT_EQ(a->second_block[0], 53);
    EXPECT_EQ(a->number, 0x5556);
    EXPECT_EQ(a->second_file, 0x5A595857u);
    EXPECT_EQ(a->third_block[31], 122);
    EXPECT_EQ(a->last_block[0], 123);
    EXPECT_EQ(a->last_block[27], 150);

    // Byte 150 is the last one of last_block, so 150 bytes are too few and the whole offer is
    // refused rather than partly filled.
    p.pop_back();
    EXPECT_TRUE((parse(FrameKind::C2, p) == Msg{Msg::Unknown{FrameKind::C2, 0xFA}}));
    EXPECT_EQ(debug::form(update::UpdateCheck{update::UpdateCheck::UpToDate{{1, 2, 3}}}),
              "UpToDate { version: [1, 2, 3] }");
    EXPECT_EQ(debug::form(update::UpdateCheck{update::UpdateCheck::NotOffered{}}), "NotOffered");
}

// The stats need the whole 47 bytes; the money, A0 86 01 00 or 100000, takes the last four.
TEST(ParseFields, EnterWorldStats) {
    Bytes p =
        hex("00 F3 03 82 2D 00 03 40 E2 01 00 00 00 00 00 05 00 10 00 11 00 12 00 13 00"
            "64 00 C8 00 32 00 64 00" +
            msg_test::zeros(10) + "A0 86 01 00");
    ASSERT_EQ(p.size(), 47u);
    const Msg::EnterStats want{123456, 5, 16, 17, 18, 19, 100, 200, 50, 100, 100000, 0};
    EXPECT_EQ(parse_as<Msg::EnterWorld>(FrameKind::C3, p).stats, want);

    p.resize(55, 0);
    p[53] = 7;  // present from 55 bytes on
    auto with_command = want;
    with_command.command = 7;
    EXPECT_EQ(parse_as<Msg::EnterWorld>(FrameKind::C3, p).stats, with_command);
    // Byte 53 still holds 7 here. The command reads as 0 because its second byte is gone, so the
    // length decides and not the content.
    p.pop_back();
    EXPECT_EQ(parse_as<Msg::EnterWorld>(FrameKind::C3, p).stats, want);
}

TEST(ParseFields, ListsHoldTheRecordsPresent) {
    // The filler 0x11 stays after the zero at entry[2], which shows that the name stops at the
    // first zero and not at the end of its field.
    Bytes entry(msg::char_entry_size, 0x11);
    entry[1] = 'a';
    entry[2] = 0;
    Bytes p = hex("F3 00 00 00 03");  // a count of 3 over one whole record and half another
    p.insert(p.end(), entry.begin(), entry.end());
    p.insert(p.end(), entry.begin(), entry.begin() + 17);
    auto list = parse_as<Msg::CharacterList>(FrameKind::C1, p).characters;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], msg::read_char_entry(entry));
    EXPECT_EQ(list[0].name, "a");

    // The id is big-endian with its top bit masked off: 0x81 0x23 gives 0x0123.
    Bytes player(msg::player_size, 0);
    player[0] = 0x81;
    player[1] = 0x23;
    player[4] = 0x82;
    p = hex("12 01");
    p.insert(p.end(), player.begin(), player.end());
    auto players = parse_as<Msg::PlayersInSight>(FrameKind::C2, p).players;
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0], msg::read_player(player));
    EXPECT_EQ(players[0].id, 0x0123);

    // The seven bytes from 0x0F on lie where an item's would, yet they give Money: the amount
    // 0x112244 comes from the second, third and fifth of them.
    Bytes ground = hex("81 23 0A 0B 0F 11 22 00 44 E0 00");
    p = hex("20 07");
    p.insert(p.end(), ground.begin(), ground.end());
    auto items = parse_as<Msg::GroundItems>(FrameKind::C2, p).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].what, (std::variant<msg::Money, items::Item>{msg::Money{0x112244}}));
    EXPECT_TRUE(items[0].is_new);
}

TEST(ParseFields, LetterTextIsCutToThePayload) {
    Bytes p = hex("C7 07 00 F4 01");  // states 500 bytes
    p.resize(25, 0);
    for (char c = 'a'; c < 'a' + 15; ++c)
        p.push_back(static_cast<std::uint8_t>(c));
    ASSERT_EQ(p.size(), 40u);
    auto letter = parse_as<Msg::Letter>(FrameKind::C2, p);
    EXPECT_EQ(letter.number, 7);
    EXPECT_EQ(letter.text, "abcdefghijklmno");

    // The shorter of the stated length and the bytes present wins: 500 over 15 bytes gave 15
    // letters, and 2 over the same bytes gives "ab".
    put_u16le(p, 3, 2);
    EXPECT_EQ(parse_as<Msg::Letter>(FrameKind::C2, p).text, "ab");
}

TEST(ParseFields, LetterHeader) {
    Bytes p(77, 0);
    p[0] = 0xC6;
    put_u16le(p, 2, 0x0102);
    put_text(p, 4, "sender");
    // Ten characters fill bytes 14 to 23 with no zero after them, so the date has to end by its
    // width.
    put_text(p, 14, "2024-01-02");
    p[24] = '!';  // ignored
    put_text(p, 25, "12:30:00");
    put_text(p, 44, "about the castle");
    // State 1 sets the first flag and state 2 the second; 0 and 3 set neither.
    for (std::uint8_t state : {0, 1, 2, 3}) {
        p[76] = state;
        auto l = parse_as<Msg::LetterArrived>(FrameKind::C1, p).letter;
        EXPECT_EQ(l, (friends::Letter{"sender", "2024-01-02", "12:30:00", "about the castle",
                                      0x0102, state == 1, state == 2}));
    }
}

// Bytes 23 to 54 are 32 bytes for 64 cells, high half first: 0x1F gives cells 0 and 1 the values 1
// and 15.
TEST(ParseFields, GuildMarkTwoCellsAByte) {
    Bytes p(55, 0);
    p[0] = 0x66;
    put_u32le(p, 2, 77);
    put_text(p, 7, "guild");
    p[23] = 0x1F;
    p[54] = 0xA5;
    auto info = parse_as<Msg::GuildInfo>(FrameKind::C1, p);
    EXPECT_EQ(info.guild, 77u);
    EXPECT_EQ(info.name, "guild");
    guild::Badge want{};
    want[0] = 1;
    want[1] = 15;
    want[62] = 10;
    want[63] = 5;
    EXPECT_EQ(info.mark, want);
}

// The attack's strike kind and the mix's success flag are read from what the messages carry.
TEST(ParseFields, StrikeKindAndSuccessFlag) {
    auto untargeted = parse_as<Msg::Action>(FrameKind::C1, hex("18 12 34 03 78"));
    auto targeted = parse_as<Msg::Action>(FrameKind::C1, hex("18 12 34 03 78 00 07"));
    EXPECT_EQ(untargeted.first(), 0);
    EXPECT_EQ(targeted.first(), 1);

    // The flag is 1 for a whole item, and 0 for seven 0xFF bytes or an item cut short.
    EXPECT_EQ(parse_as<Msg::Mixed>(FrameKind::C1, hex("86 01 05 18 1E 00 00 30 00")).flag(), 1);
    EXPECT_EQ(parse_as<Msg::Mixed>(FrameKind::C1, hex("86 01 FF FF FF FF FF FF FF")).flag(), 0);
    EXPECT_EQ(parse_as<Msg::Mixed>(FrameKind::C1, hex("86 64 05 18 1E 00 00")).flag(), 0);
}

TEST(ParseFields, RoutesByVisit) {
    Msg m = parse(FrameKind::C1, hex("F1 00 07 12 34"));
    auto id = std::visit(
        [](const auto& v) -> int {
            // The test must be if constexpr: the lambda is compiled for each variant, and v.id
            // would not compile for one without that field.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Msg::Greeting>)
                return v.id;
            return -1;
        },
        m);
    EXPECT_EQ(id, 0x1234);
}

// Every head byte at every length up to past the longest rule, filled with bytes that make
// counts and lengths as large as they go: each payload sits in a buffer of its exact size, so
// a read past its end is caught by the sanitizer builds; decoding is the same every time.
TEST(ParseFields, AnyPayloadDecodes) {
    // A fixed seed makes a failing payload come back on the next run.
    std::mt19937 rng(7);
    std::size_t frames = 0;
    for (auto kind : {FrameKind::C1, FrameKind::C2, FrameKind::C3, FrameKind::C4}) {
        std::size_t at = kind == FrameKind::C3 || kind == FrameKind::C4 ? 1 : 0;
        for (int opcode = 0; opcode < 256; ++opcode) {
            // Lengths go 0 to 90 by one, then 97 to 160 by seven: 101 lengths, and 4 * 256 * 101 *
            // 4 = 413696 frames in all.
            for (std::size_t n = 0; n <= 160; n += (n < 90 ? 1 : 7)) {
                for (int fill : {0x00, 0x01, 0xFF, -1}) {
                    Bytes p(n);
                    for (auto& b : p)
                        b = static_cast<std::uint8_t>(fill < 0 ? rng() : fill);
                    if (n > at)
                        p[at] = static_cast<std::uint8_t>(opcode);
                    Msg first = parse(kind, p);
                    ASSERT_TRUE(first == parse(kind, p));
                    ++frames;
                }
            }
        }
    }
    EXPECT_GT(frames, 100000u);

    // The largest C2 body: every list count at its largest.
    Bytes big(65532, 0xFF);
    for (std::uint8_t opcode : {0x12, 0x13, 0x1F, 0x20, 0x21, 0x31, 0x52, 0x65, 0xC0, 0xC7}) {
        big[0] = opcode;
        Msg m = parse(FrameKind::C2, big);
        // Just the variant is checked; the point is that counts and lengths of 0xFF bytes neither
        // overrun the buffer nor get the message refused.
        EXPECT_NE(m.index(), Msg{Msg::Unknown{}}.index()) << int{opcode};
    }
}
