/*
 * Turns fixed-layout byte records into the structs of the message layer. The readers use constant
 * offsets without checking length, so a span must already cover its whole record; list_length
 * tells how many whole records a payload holds. Ids go through id15, which drops the flag bit that
 * new_flag reads from the same byte. For players, the copied wear bytes feed the look, hands,
 * wings and pet.
 */
#include <vorn_client/proto/msg/records.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg/text.hpp>

#include <algorithm>

#include "proto/bytes.hpp"

namespace vorn_client::proto::msg {

namespace {

using bytes::u16be;
using bytes::u16le;
using bytes::u32le;

std::string text_field(Bytes r, std::size_t at, std::size_t size) {
    return decode_text(r.subspan(at, size));
}
items::Item item_at(Bytes r, std::size_t at) {
    return items::Item::decode(r.subspan(at).first<7>());
}
Wear wear_at(Bytes r, std::size_t at) {
    Wear w;
    std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(at), w.size(), w.begin());
    return w;
}

// Tries three bit fields in turn: value 3 in bits 2 and 3 of w4 passes the choice on to w8, and 0,
// 6 or 7 there passes it on to w15. With w4 = 0x0C and w8 = 2 the result is group 12, index 4.
std::optional<ItemId> wings_of(const Wear& w) {
    std::uint8_t k = (w[4] >> 2) & 3;
    if (k < 3)
        return ItemId{12, k};
    std::uint8_t m = w[8] & 7;
    if (m >= 1 && m <= 4)
        return ItemId{12, static_cast<std::uint8_t>(m + 2)};
    if (m == 5)
        return ItemId{13, 30};
    std::uint8_t r = (w[15] >> 2) & 7;
    if (r >= 1 && r <= 4)
        return ItemId{12, static_cast<std::uint8_t>(r + 35)};
    return std::nullopt;
}

// Bit 0 of w11 outranks the rest. Otherwise the low two bits of w4 are the index, except that 3
// means no pet unless bit 0 of w9 is set.
std::optional<ItemId> pet_of(const Wear& w) {
    if (w[11] & 1)
        return ItemId{13, 4};
    std::uint8_t kind = w[4] & 3;
    if (kind == 3 && !(w[9] & 1))
        return std::nullopt;
    return ItemId{13, kind};
}

}  // namespace

// Caps a count larger than the data: 50 bytes, start 5 and record size 12 leave 3 whole records,
// so a count of 4 gives 3. The early return also keeps the unsigned subtraction from wrapping.
std::size_t list_length(Bytes payload, std::size_t start, std::size_t count,
                        std::size_t record_size) {
    if (record_size == 0 || payload.size() <= start)
        return 0;
    return std::min(count, (payload.size() - start) / record_size);
}

std::uint16_t id15(Bytes at) {
    return static_cast<std::uint16_t>((at[0] & 0x7F) << 8 | at[1]);
}

bool new_flag(Bytes at) {
    return (at[0] & 0x80) != 0;
}

CharEntry read_char_entry(Bytes r) {
    CharEntry e;
    e.slot = r[0];
    e.name = text_field(r, 1, 10);
    e.level = u16le(r, 12);
    e.class_ = r[15];
    e.wear = wear_at(r, 16);
    return e;
}

PlayerEntry read_player(Bytes r) {
    PlayerEntry p;
    p.id = id15(r);
    p.from_x = r[2];
    p.from_y = r[3];
    p.class_ = r[4];
    p.wear = wear_at(r, 5);
    p.state = u32le(r, 24);
    p.name = text_field(r, 28, 10);
    p.x = r[38];
    p.y = r[39];
    p.mark = r[40] & 0x0F;
    // Byte 40 is shared: 0x35 gives mark 5 and direction 3.
    p.dir = Dir{static_cast<std::uint8_t>((r[40] >> 4) & 7)};
    p.look = Look::from_wear(p.class_, p.wear);
    p.pose = pose_of_class(p.class_);
    const Wear& w = p.wear;
    // From 0xF0 up the byte means an empty hand.
    if (w[11] < 0xF0)
        p.right_hand = ItemId{static_cast<std::uint8_t>(w[11] >> 5), w[0]};
    if (w[12] < 0xF0)
        p.left_hand = ItemId{left_hand_group(p.class_, w), w[1]};
    p.wings = wings_of(w);
    p.pet = pet_of(w);
    return p;
}

MonsterEntry read_monster(Bytes r) {
    return {id15(r), u16be(r, 2), r[10], r[11]};
}

SummonEntry read_summon(Bytes r) {
    return {text_field(r, 13, 10), id15(r), new_flag(r), u16be(r, 2), r[10], r[11]};
}

GroundEntry read_ground(Bytes r) {
    GroundEntry g;
    g.id = id15(r);
    g.is_new = new_flag(r);
    g.x = r[2];
    g.y = r[3];
    Bytes b = r.subspan(4, 7);
    // This pair of values marks money instead of an item. The amount skips b[3]: bytes 0, 1 and 44
    // give 300.
    if (b[0] == 15 && (b[5] >> 4) == 14) {
        g.what = Money{std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[4]};
    } else {
        g.what = item_at(r, 4);
    }
    return g;
}

SlotItem read_slot_item(Bytes r) {
    return {r[0], item_at(r, 1)};
}

PartyMember read_party_member(Bytes r) {
    PartyMember m;
    m.name = text_field(r, 0, 10);
    m.map = r[11];
    m.x = r[12];
    m.y = r[13];
    m.life = u32le(r, 16);
    m.max_life = u32le(r, 20);
    if (m.max_life != 0) {
        // Widened to 64 bits because life * 10 can overflow 32. Life 50 of 120 gives 4.
        std::uint64_t tenths = std::uint64_t{m.life} * 10 / m.max_life;
        m.tenths = static_cast<std::uint8_t>(std::min<std::uint64_t>(tenths, 10));
    }
    return m;
}

PartyLife read_party_life(Bytes r) {
    return {static_cast<std::uint8_t>(r[0] >> 4), static_cast<std::uint8_t>(r[0] & 0x0F)};
}

std::uint8_t read_skill(Bytes r) {
    return r[1];
}

std::uint16_t read_character_id(Bytes r) {
    return u16be(r, 0);
}

// Drops the top bit, so the id compares equal to the one from read_ground.
std::uint16_t read_ground_id(Bytes r) {
    return id15(r);
}

GuildMember read_guild_member(Bytes r) {
    return {text_field(r, 0, 10), (r[11] & 0x80) != 0, static_cast<std::uint8_t>(r[11] & 0x7F),
            r[12], r[12] == 0x80};
}

GuildAssign read_guild_assign(Bytes r) {
    return {id15(r.subspan(7)), u32le(r, 0), r[4] == 0x80};
}

friends::Friend read_friend(Bytes r) {
    return {text_field(r, 0, 10), r[10] != 0xFF, r[10]};
}

ScoreEntry read_score(Bytes r) {
    return {text_field(r, 0, 10), u32le(r, 12), u32le(r, 16), u32le(r, 20)};
}

std::string debug_form(const Rect& rect) {
    return debug::record("Rect", {{"x1", debug::form(rect.x1)},
                                  {"y1", debug::form(rect.y1)},
                                  {"x2", debug::form(rect.x2)},
                                  {"y2", debug::form(rect.y2)}});
}

Rect read_terrain_cell(Bytes r) {
    return {r[0], r[1], r[0], r[1]};
}

Rect read_terrain_rect(Bytes r) {
    return {r[0], r[1], r[2], r[3]};
}

}  // namespace vorn_client::proto::msg
