/*
 * Builds the payload of each outbound client message, without a frame header or encryption. Short
 * messages are plain byte lists; longer ones go through Writer, which appends fields in the order
 * of its calls, so the order of the chain is the wire format. The caller picks the frame kind, and
 * some payloads start with a 0x00 serial byte before the message code while others start with the
 * code itself. Byte order differs from field to field and has to be kept as written.
 */
#include <vorn_client/proto/msg/build.hpp>

#include <vorn_client/proto/msg/text.hpp>

#include <algorithm>
#include <initializer_list>

namespace vorn_client::proto::msg {

namespace {

// Appends fields to a payload in wire order.
class Writer {
public:
    // `reserve` only saves reallocations; a wrong figure costs speed and does not change the
    // bytes.
    Writer(std::initializer_list<std::uint8_t> head, std::size_t reserve = 0) : out_(head) {
        out_.reserve(head.size() + reserve);
    }
    Writer& u8(std::uint8_t v) {
        out_.push_back(v);
        return *this;
    }
    // Object ids travel high byte first, unlike many of the other numbers.
    Writer& id(std::uint16_t v) { return u16be(v); }
    Writer& u16be(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(v & 0xFF); }
    Writer& u16le(std::uint16_t v) { return u8(v & 0xFF).u8(static_cast<std::uint8_t>(v >> 8)); }
    Writer& u32le(std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            u8(static_cast<std::uint8_t>(v >> (8 * k)));
        return *this;
    }
    Writer& u32be(std::uint32_t v) {
        for (int k = 3; k >= 0; --k)
            u8(static_cast<std::uint8_t>(v >> (8 * k)));
        return *this;
    }
    Writer& bytes(std::span<const std::uint8_t> b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    // `b` cut or zero-padded to `size` bytes.
    Writer& fixed(std::span<const std::uint8_t> b, std::size_t size) {
        bytes(b.first(std::min(b.size(), size)));
        // Computes the padding from the same minimum as the copy: 5 bytes in a field of 8 add
        // three zeros, and a longer text adds none.
        out_.resize(out_.size() + (size - std::min(b.size(), size)), 0);
        return *this;
    }
    Writer& name(std::string_view text) { return bytes(name_field(text)); }
    // Moves the buffer out, so it has to be the last call on a Writer.
    Payload done() { return std::move(out_); }

private:
    Payload out_;
};

std::uint8_t dir7(std::uint8_t dir) {
    // Keeps directions within 0 to 7, so a stray high bit cannot spill into a neighbouring field:
    // 9 becomes 1.
    return dir & 7;
}

std::vector<std::uint8_t> encoded_or_empty(std::string_view text) {
    // Text that cannot be encoded counts as empty, so the message is still built, with a blank
    // field.
    return encode_text(text).value_or(std::vector<std::uint8_t>{});
}

}  // namespace

Payload char_list() {
    return {0xF3, 0x00};
}

Payload create_char(std::string_view name, std::uint8_t class_number) {
    return Writer({0xF3, 0x01}, 11)
        .name(name)
        .u8(static_cast<std::uint8_t>(class_number << 4))
        .done();
}

Payload delete_char(std::string_view name) {
    // The name is followed by a ten-byte field that is sent as zeros.
    return Writer({0xF3, 0x02}, 20).name(name).fixed({}, 10).done();
}

Payload enter(std::string_view name) {
    return Writer({0xF3, 0x03}, 10).name(name).done();
}

Payload add_point(Stat stat) {
    return {0xF3, 0x06, static_cast<std::uint8_t>(stat)};
}

Payload walk(std::uint8_t x, std::uint8_t y, std::span<const std::uint8_t> dirs) {
    std::size_t n = std::min(dirs.size(), max_walk_steps);
    Writer w({0xD7, x, y}, 1 + (n + 1) / 2);
    // The high half holds the first direction and the low half the step count, so max_walk_steps
    // must not exceed 15. With no steps dirs[0] is not read.
    w.u8(n == 0 ? 0 : static_cast<std::uint8_t>(dir7(dirs[0]) << 4 | n));
    // Packs two directions per byte, the first in the high half, and fills an odd end with 0.
    // Directions 1, 2, 3 give the count byte 0x13, then 0x12 and 0x30.
    for (std::size_t k = 0; k < n; k += 2) {
        std::uint8_t low = k + 1 < n ? dir7(dirs[k + 1]) : 0;
        w.u8(static_cast<std::uint8_t>(dir7(dirs[k]) << 4 | low));
    }
    return w.done();
}

Payload stand_at(std::uint8_t x, std::uint8_t y, std::uint8_t dir) {
    // A walk of zero steps: the high half carries the facing and the count below it is 0.
    return {0xD7, x, y, static_cast<std::uint8_t>(dir7(dir) << 4)};
}

Payload attack(std::uint16_t target, std::uint8_t dir) {
    return Writer({0xD9}, 4).id(target).u8(0x78).u8(dir7(dir)).done();
}

Payload turn(std::uint8_t dir) {
    return {0x18, dir7(dir), 0x7A};
}

Payload pose(std::uint8_t dir, std::uint8_t action) {
    // Bit 0x80 is set on top of the action, so an action that already has it goes out unchanged.
    return {0x18, dir7(dir), static_cast<std::uint8_t>(action | 0x80)};
}

Payload chat(std::string_view speaker, std::span<const std::uint8_t> text) {
    // `text` is already encoded; the name field in front has a fixed width, and a zero byte ends
    // the text.
    return Writer({0x00}, 11 + text.size()).name(speaker).bytes(text).u8(0).done();
}

Payload whisper(std::string_view target, std::span<const std::uint8_t> text) {
    return Writer({0x02}, 11 + text.size()).name(target).bytes(text).u8(0).done();
}

Payload ask_guild(std::uint16_t master) {
    return Writer({0x50}, 2).id(master).done();
}

Payload guild_master(std::uint8_t choice) {
    return {0x54, choice};
}

Payload create_guild(std::string_view name, const std::array<std::uint8_t, 32>& mark) {
    // The name gets exactly 8 bytes and the mark its 32, so the mark starts at the same offset
    // whatever the name's length.
    return Writer({0x55, 0x00}, 40).fixed(encoded_or_empty(name), 8).bytes(mark).done();
}

Payload guild_info(std::uint32_t guild) {
    return Writer({0x66, 0x00}, 4).u32le(guild).done();
}

Payload warehouse_gold(std::uint8_t direction, std::uint32_t amount) {
    // The lowest bit of the direction is flipped on the wire: 0 is sent as 1 and 1 as 0.
    return Writer({0x81}, 5).u8(direction ^ 1).u32le(amount).done();
}

Payload offer_gold(std::uint32_t amount) {
    // Big-endian, while warehouse_gold sends its amount little-endian.
    return Writer({0x3A, 0x00}, 4).u32be(amount).done();
}

Payload chaos_mix(std::uint8_t code) {
    return {0x86, code};
}

Payload enter_square(std::uint8_t square, std::uint8_t ticket_slot) {
    // Squares are counted from one by the caller and from zero on the wire. Ticket slots are
    // shifted by 12, so slot 0 is sent as 12; enter_castle and enter_chaos shift the slot too but
    // send their number unchanged.
    return {0x90, static_cast<std::uint8_t>(square - 1),
            static_cast<std::uint8_t>(ticket_slot + 12)};
}

Payload enter_castle(std::uint8_t castle, std::uint8_t ticket_slot) {
    return {0x9A, castle, static_cast<std::uint8_t>(ticket_slot + 12)};
}

Payload enter_chaos(std::uint8_t index, std::uint8_t ticket_slot) {
    return {0xAF, 0x01, index, static_cast<std::uint8_t>(ticket_slot + 12)};
}

Payload raven_stance(std::uint8_t stance, std::optional<std::uint16_t> target) {
    // A target is sent only in stance 3. In the other stances, or without a target, the id is
    // 0xFFFF.
    std::uint16_t id = stance == 3 && target ? *target : 0xFFFF;
    return Writer({0xA7, 0x00}, 3).u8(stance).id(id).done();
}

Payload friend_list() {
    return {0xC0};
}

Payload add_friend(std::string_view name) {
    return Writer({0xC1}, 10).name(name).done();
}

Payload answer_friend(bool yes, std::string_view name) {
    return Writer({0xC2}, 11).u8(yes ? 1 : 0).name(name).done();
}

Payload delete_friend(std::string_view name) {
    return Writer({0xC3}, 10).name(name).done();
}

Payload inbox() {
    return {0xC9};
}

Payload update_check(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                     std::span<const std::uint8_t> text) {
    // Cut before its size is written, so the count always matches the bytes that follow. The count
    // is one byte, so max_update_name_bytes must stay within 255.
    auto cut = text.first(std::min(text.size(), max_update_name_bytes));
    return Writer({0xFA, 0x01}, 7 + cut.size())
        .u16be(a)
        .u16be(b)
        .u16be(c)
        .u8(static_cast<std::uint8_t>(cut.size()))
        .bytes(cut)
        .done();
}

Payload update_chunk(std::uint32_t file, std::uint32_t offset) {
    // The two numbers use opposite byte orders, as do the same fields in the chunk that msg_parse
    // reads.
    return Writer({0xFA, 0x02}, 8).u32le(file).u32be(offset).done();
}

Payload ping(std::uint32_t tick_ms) {
    return Writer({0x00, 0x0E, 0x00}, 8).u32le(tick_ms).u32le(0xFFFFFFFF).done();
}

Payload cast(std::uint8_t skill, std::uint16_t target) {
    return Writer({0x00, 0x19, skill}, 2).id(target).done();
}

Payload gate_move(std::uint8_t gate) {
    return {0x00, 0x1C, gate, 0x00, 0x00};
}

Payload multi_hit(std::uint8_t skill, std::uint8_t x, std::uint8_t y,
                  std::span<const std::uint16_t> targets) {
    // The count is a single byte, so targets beyond 255 are dropped before it is computed.
    auto ids = targets.first(std::min<std::size_t>(targets.size(), 255));
    Writer w({0x00, 0x1D, skill, x, y, 0x00, static_cast<std::uint8_t>(ids.size())},
             3 * ids.size());
    for (std::uint16_t id : ids)
        w.id(id).u8(0);
    return w.done();
}

Payload area_cast(std::uint8_t skill, std::uint8_t x, std::uint8_t y, std::uint8_t heading,
                  std::optional<std::uint16_t> target) {
    return Writer({0x00, 0x1E, skill, x, y, heading, 0x00, 0x00}, 3)
        .id(target.value_or(0xFFFF))
        .u8(0)
        .done();
}

Payload pickup(std::uint16_t ground_id) {
    return Writer({0x00, 0x22}, 2).id(ground_id).done();
}

Payload move_from(std::uint8_t from_box, std::uint8_t from_slot, const items::Item& item,
                  std::uint8_t to_box, std::uint8_t to_slot) {
    return Writer({0x00, 0x24, from_box, from_slot}, 9)
        .bytes(item.wire)
        .u8(to_box)
        .u8(to_slot)
        .done();
}

Payload use_item(std::uint8_t slot) {
    return {0x00, 0x26, slot, 0x00};
}

Payload apply_jewel(std::uint8_t jewel_slot, std::uint8_t target_slot) {
    // Shares its code with use_item, which sends 0 in the place of the target slot.
    return {0x00, 0x26, jewel_slot, target_slot};
}

Payload buy(std::uint8_t shop_slot) {
    return {0x00, 0x32, shop_slot};
}

Payload sell(std::uint8_t slot) {
    return {0x00, 0x33, slot};
}

Payload repair(std::uint8_t slot, std::uint8_t flag) {
    return {0x00, 0x34, slot, flag};
}

Payload ask_trade(std::uint16_t player) {
    return Writer({0x00, 0x36}, 2).id(player).done();
}

Payload trade_ok(std::uint8_t flag) {
    return {0x00, 0x3C, flag};
}

Payload letter(std::uint32_t number, std::string_view recipient, std::string_view subject,
               std::uint8_t b1, std::uint8_t b2, std::string_view text) {
    std::vector<std::uint8_t> body = encoded_or_empty(text);
    // Cut after encoding, because the limit is in bytes and not in characters. The length field
    // below is taken from the cut body and has 16 bits, so the limit must fit them.
    body.resize(std::min(body.size(), max_letter_bytes));
    return Writer({0xC5}, 50 + body.size())
        .u32le(number)
        .name(recipient)
        .fixed(encoded_or_empty(subject), 32)
        .u8(b1)
        .u8(b2)
        .u16le(static_cast<std::uint16_t>(body.size()))
        .bytes(body)
        .done();
}

}  // namespace vorn_client::proto::msg
