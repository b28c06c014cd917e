/*
 * Decodes a received frame into one typed Msg. parse chooses a rule set by frame kind, that set
 * switches on the message code, and the rule checks the length before it reads fields at fixed
 * offsets. A payload that is too short or has an unlisted code yields an empty Maybe, which parse
 * turns into Unknown, so no input is reported as an error. Nothing is kept between calls.
 */
#include <vorn_client/proto/msg/parse.hpp>

#include <vorn_client/proto/msg/text.hpp>

#include <algorithm>
#include <optional>

#include "proto/bytes.hpp"

namespace vorn_client::proto::msg {

namespace {

using frame::FrameKind;
using Maybe = std::optional<Msg>;

// The payload being decoded. Every rule tests `n` against its least length before it reads;
// the readers below take offsets under that length (lists and texts stop at the end).
struct In {
    // A view of the frame's payload, valid only while that frame lives. `n` repeats its size, as
    // parse sets it.
    Bytes p;
    std::size_t n;

    std::uint8_t operator[](std::size_t k) const { return p[k]; }
    std::uint16_t u16be(std::size_t k) const { return bytes::u16be(p, k); }
    std::uint16_t u16le(std::size_t k) const { return bytes::u16le(p, k); }
    std::uint32_t u32le(std::size_t k) const { return bytes::u32le(p, k); }
    std::uint32_t u32be(std::size_t k) const { return bytes::u32be(p, k); }
    std::uint16_t id15(std::size_t k) const { return msg::id15(p.subspan(k)); }
    std::string text(std::size_t k, std::size_t width) const {
        // The whole width must lie inside the payload, so a rule's least length has to cover k +
        // width: a ten-byte name at 2 needs 12 bytes.
        return decode_text(p.subspan(k, width));
    }
    // The bytes from `k` to the payload's end as one text field.
    std::string text_from(std::size_t k) const {
        // The test allows a payload that ends exactly where the text would begin; that gives an
        // empty text.
        return k < n ? decode_text(p.subspan(k)) : std::string();
    }
    // An item takes seven bytes, so a rule reading one at `k` needs at least k + 7.
    items::Item item(std::size_t k) const { return items::Item::decode(p.subspan(k).first<7>()); }
    // Takes three separate offsets because the map byte stands before x and y in some messages and
    // after them in others.
    Pos pos(std::size_t map, std::size_t x, std::size_t y) const { return {p[map], p[x], p[y]}; }
    template <class Decode>
    auto list(std::size_t start, std::size_t count_at, std::size_t size, Decode decode) const {
        // The count byte is read without a check, so `count_at` must lie below the length the rule
        // has tested; in the rules here it stands before `start`.
        return read_list(p, start, p[count_at], size, decode);
    }
    std::optional<std::string> optional_text(std::size_t k, std::size_t width) const {
        std::string t = text(k, width);
        if (t.empty())
            return std::nullopt;
        return t;
    }
};

// A rule with no sub-code: the message when the payload has `least` bytes.
template <class Build>
Maybe at_least(const In& in, std::size_t least, Build build) {
    // `build` runs only after this test, so the lambdas given to it may index freely below
    // `least`.
    if (in.n < least)
        return {};
    return build();
}

// A rule that also needs byte 1 to be `sub`.
template <class Build>
Maybe sub_at_least(const In& in, std::uint8_t sub, std::size_t least, Build build) {
    // The separate test for two bytes protects the read of byte 1 should a rule pass a smaller
    // `least`.
    if (in.n < least || in.n < 2 || in[1] != sub)
        return {};
    return build();
}

// A message that is one list: its records from `start`, the count at `count_at`; it needs the
// payload to reach `start`.
template <class T, class Decode>
Maybe list_of(const In& in, std::size_t start, std::size_t count_at, std::size_t size,
              Decode decode) {
    // Only the fixed part is required. A list with a count of zero is a valid message and comes
    // out empty.
    if (in.n < start)
        return {};
    return T{in.list(start, count_at, size, decode)};
}

// ------------------------------------------------------------------ C1

Maybe f1(const In& in) {
    if (in.n < 2)
        return {};
    // Byte 2 is skipped: the id takes bytes 3 and 4, hence the least length of five.
    if (in[1] == 0x00 && in.n >= 5)
        return Msg::Greeting{in.u16be(3)};
    if (in[1] == 0x01 && in.n >= 3)
        return Msg::LoginResult{in[2]};
    return {};
}

Msg::CharacterCreated character_created(const In& in) {
    if (in[2] == 1 && in.n >= 17) {
        CharEntry e;
        e.name = in.text(3, name_field_size);
        e.slot = in[13];
        e.level = in.u16le(14);
        e.class_ = in[16];
        return {e};
    }
    // The refusal keeps the raw code beside the reason, since create_reason knows only two reasons
    // and gives nullopt otherwise.
    return {std::unexpected(Msg::CreateRefusal{in[2], create_reason(in.p)})};
}

Maybe skills(const In& in) {
    // Byte 2 has two uses: 0xFE and 0xFF announce a single change, whose skill is byte 5, while
    // other values are the record count of a full list. The single change has to be tested first,
    // or 0xFE would be taken as 254 records.
    if ((in[2] == 0xFE || in[2] == 0xFF) && in.n >= 6) {
        if (in[2] == 0xFE)
            return Msg::SkillAdded{in[5]};
        return Msg::SkillRemoved{in[5]};
    }
    return list_of<Msg::Skills>(in, 4, 2, skill_size, read_skill);
}

Maybe f3(const In& in) {
    if (in.n < 2)
        return {};
    switch (in[1]) {
        case 0x00:
            return list_of<Msg::CharacterList>(in, 5, 4, char_entry_size, read_char_entry);
        case 0x01:
            return at_least(in, 3, [&] { return character_created(in); });
        case 0x02:
            return at_least(in, 3, [&] { return Msg::CharacterDeleted{in[2]}; });
        case 0x05:
            return at_least(in, 10, [&] {
                return Msg::LevelUp{in.u16le(2), in.u16le(4), in.u16le(6), in.u16le(8)};
            });
        case 0x06:
            // The range test comes before the cast so that only five values become a Stat: 0x12
            // gives Stat 2, and 0x15 is rejected.
            if (in.n >= 6 && in[2] >= 0x10 && in[2] <= 0x14)
                return Msg::PointAdded{static_cast<Stat>(in[2] - 0x10), in.u16le(4)};
            return {};
        case 0x08:
            return at_least(in, 5, [&] { return Msg::PlayerMark{in.u16be(2), in[4]}; });
        case 0x11:
            return at_least(in, 3, [&] { return skills(in); });  // the skill list's count byte
        case 0x14:
            return at_least(in, 10, [&] { return Msg::ItemPut{in[2], in.item(3)}; });
        case 0x20:
            return at_least(in, 3, [&] { return Msg::Percent{in[2]}; });
        case 0x30:
            if (in.n >= 12) {
                Msg::SkillKeys keys;
                // Twelve bytes leave ten after the two codes, so the key array must not hold more
                // than that.
                std::copy_n(in.p.begin() + 2, keys.keys.size(), keys.keys.begin());
                return keys;
            }
            return {};
        case 0x40:
            return at_least(in, 4, [&] { return Msg::ServerCommand{in[2], in[3]}; });
        default:
            return {};
    }
}

// Life and mana: sub-code 0xFF the value, 0xFE the maximum.
template <class Value, class Max>
Maybe points(const In& in) {
    if (in.n < 4)
        return {};
    if (in[1] == 0xFF)
        return Value{in.u16be(2)};
    if (in[1] == 0xFE)
        return Max{in.u16be(2)};
    return {};
}

Msg::Damage damage(const In& in) {
    Msg::Damage d{in.id15(1), in.u16be(3)};
    if (in.n >= 6) {
        d.extra = in[5] & 0x0F;
        // The low half of byte 5 is kept as it came in `extra` and limited to 6 in `kind`: 9 gives
        // extra 9 and kind 6. Without byte 5 both keep their initial values.
        d.kind = std::min<std::uint8_t>(d.extra, 6);
    }
    return d;
}

Msg::Action action(const In& in) {
    Msg::Action a{in.u16be(1), Dir{static_cast<std::uint8_t>(in[3] & 7)}, in[4]};
    // The target is optional on the wire; a five- or six-byte payload leaves it unset.
    if (in.n >= 7)
        a.target = in.u16be(5);
    return a;
}

Msg::GearChanged gear_changed(const In& in) {
    Msg::GearChanged g;
    g.player = in.u16be(1);
    // One byte holds two values: 0x37 means slot 3 and level code 7, which level_of_code then
    // translates.
    g.slot = in[4] >> 4;
    g.level = level_of_code(in[4] & 0x0F);
    g.group = in[8] >> 4;
    g.index = in[3];
    // An empty slot is marked by index 0xFF and group 15 together; either value alone still counts
    // as an item.
    g.present = !(g.index == 0xFF && g.group == 15);
    g.excellent = (in[6] & 0x3F) != 0;
    return g;
}

Msg notice(const In& in) {
    // Two bytes must match before the extra fields are read; otherwise it is a plain notice. In
    // both forms the text starts at byte 11 and may be empty.
    if (in[1] == 0x0A && in[2] == 0x01)
        return Msg::BottomNotice{in.text_from(11), in.u16le(6), in[8], in[10]};
    return Msg::Notice{in[1], in.text_from(11)};
}

Msg::Moved moved(const In& in) {
    Msg::Moved m{in.u16be(1), in[3], in[4]};
    if (in.n >= 6)
        m.dir = Dir{static_cast<std::uint8_t>((in[5] >> 4) & 7)};
    return m;
}

Msg::TerrainChanged terrain_changed(const In& in) {
    Msg::TerrainChanged t;
    t.form = in[1] != 0;
    t.attribute = in[2];
    // The two forms read byte 3 differently: with a set form any nonzero value clears, otherwise
    // only 1 does.
    t.clear = t.form ? in[3] != 0 : in[3] == 1;
    if (t.form) {
        // The form also decides the record layout. The wrong size would put every record after the
        // first out of step.
        t.rects = in.list(5, 4, terrain_cell_size, read_terrain_cell);
    } else {
        t.rects = in.list(5, 4, terrain_rect_size, read_terrain_rect);
    }
    return t;
}

Msg::PetInfo pet_info(const In& in) {
    Msg::PetInfo p{in[1], in[2], in[3], in[4]};
    // Durability is read only from a payload long enough to hold byte 10; the shorter form leaves
    // it at its initial value.
    if (in.n >= 11)
        p.durability = in[10];
    return p;
}

Maybe raven_stance(const In& in) {
    if (in.n < 5 || in[1] != 0x00 || in[2] > 3)
        return {};
    // The target bytes must be present in every stance, but they are used only in stance 3,
    // matching how the client sends its own stance.
    Msg::RavenStance r{in[2]};
    if (r.stance == 3)
        r.target = in.u16be(3);
    return r;
}

Maybe summon(const In& in) {
    if (in.n < 2)
        return {};
    if (in[1] == 0x01 && in.n >= 16)
        return Msg::SummonOwner{in.u16be(2), in.text(6, name_field_size)};
    if (in[1] == 0x02 && in.n >= 7) {
        Msg::SummonState s{in.u16be(2), in.u16be(4), in[6]};
        if (in.n >= 10)
            s.life = std::uint32_t{in[7]} << 16 | std::uint32_t{in[8]} << 8 | in[9];
        return s;
    }
    return {};
}

Msg::Mixed mixed(const In& in) {
    Msg::Mixed m{in[1]};
    if (in.n >= 9) {
        // Seven 0xFF bytes mean that there is no item. They are tested before decoding so that the
        // filler is not taken for a real item.
        auto bytes = in.p.subspan(2, 7);
        bool none =
            std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
        if (!none)
            m.item = in.item(2);
    }
    return m;
}

Maybe bought(const In& in) {
    // Slot 0xFF means that nothing was bought and needs no item bytes, so it is tested before the
    // longer form.
    if (in.n >= 2 && in[1] == 0xFF)
        return Msg::Bought{};
    if (in.n >= 9)
        return Msg::Bought{SlotItem{in[1], in.item(2)}};
    return {};
}

Msg::Sold sold(const In& in) {
    // Anything but a full success message gives a default Sold rather than Unknown, so the caller
    // still gets an answer to its sale.
    if (in.n >= 6 && in[1] == 1)
        return {true, in.u32le(2)};
    return {};
}

Maybe trade_answer(const In& in) {
    if (in.n < 2)
        return {};
    if (in[1] == 0x01) {
        if (in.n >= 14)
            return Msg::TradeOpened{in.text(2, name_field_size), in.u16le(12)};
        // A cut-off acceptance is not passed on to the code below, which would report it as a
        // refusal.
        return {};
    }
    Msg::TradeDeclined d;
    // The name is optional in a refusal: it stays unset when the payload is short or the field is
    // empty.
    if (in.n >= 12)
        d.name = in.optional_text(2, name_field_size);
    return d;
}

Msg::GuildInfo guild_info(const In& in) {
    Msg::GuildInfo g{in.u32le(2), in.text(7, 8)};
    for (std::size_t k = 0; k < 32; ++k) {
        // Each of the 32 bytes holds two cells of the mark, the high half first: 0xA3 fills two
        // neighbouring cells with 10 and 3. The last byte read is 54, hence the least length of
        // 55.
        g.mark[2 * k] = in[23 + k] >> 4;
        g.mark[2 * k + 1] = in[23 + k] & 0x0F;
    }
    return g;
}

Msg::FriendAdded friend_added(const In& in) {
    // 0xFF in byte 12 makes the flag false, yet the byte itself is stored all the same.
    friends::Friend f{in.text(2, name_field_size), in[12] != 0xFF, in[12]};
    return {friend_answer(in[1]), in[1], std::move(f)};
}

Msg::LetterArrived letter_arrived(const In& in) {
    friends::Letter l;
    l.number = in.u16le(2);
    l.from = in.text(4, name_field_size);
    l.date = in.text(14, 10);
    l.time = in.text(25, 8);
    l.subject = in.text(44, 32);
    // One byte sets both flags: 1 means new, 2 means read, and any other value leaves both false.
    l.is_new = in[76] == 1;
    l.read = in[76] == 2;
    return {std::move(l)};
}

Msg::CastleState castle_state(const In& in) {
    Msg::CastleState c;
    c.code = in[1];
    // The state is limited to 5 while `code` keeps the raw byte, so code 12 gives state 5 and is
    // still recognisable.
    c.state = std::min<std::uint8_t>(c.code, 5);
    c.first = in.u16le(2);
    // Two little-endian halves with the high half first. Bytes 01 00 2C 01 give 0x0001012C, which
    // is 65836; a plain 32-bit read would mix the halves up.
    c.second = std::uint32_t{in.u16le(4)} << 16 | in.u16le(6);
    std::uint16_t id = in.u16le(8);
    // 0xFFFF means no id and has to be tested before the top bit is removed, because afterwards it
    // would look like id 0x7FFF.
    if (id != 0xFFFF)
        c.id = static_cast<std::uint16_t>(id & 0x7FFF);
    // 0 and 255 mean that there is no count, so the field stays unset.
    if (in[10] >= 1 && in[10] <= 254)
        c.count = in[10];
    return c;
}

Msg::ChaosState chaos_state(const In& in) {
    static constexpr std::array<std::uint8_t, 6> states{3, 4, 5, 0, 1, 2};  // codes 5 to 10
    // Code 5 gives state 3 and code 10 gives state 2. The index has no check of its own:
    // arena_state calls this only for codes 5 to 10.
    return {states[in[1] - 5], in.u32le(2), in[6], in[7]};
}

Maybe arena_state(const In& in) {
    if (in.n < 2)
        return {};
    // Two kinds of state share one message code and are told apart by byte 1. A short message in
    // this range is dropped and not tried as the castle form.
    if (in[1] >= 5 && in[1] <= 10) {
        if (in.n >= 8)
            return chaos_state(in);
        return {};
    }
    if (in.n >= 11)
        return castle_state(in);
    return {};
}

Maybe countdown(const In& in) {
    if (in.n < 2)
        return {};
    if (auto square = square_countdown_kind(in[1]))
        return Msg::SquareCountdown{*square};
    // The dereference depends on both functions splitting the codes at the same place: 0 to 2 were
    // taken above, and those are the codes that countdown_kind turns away itself.
    return Msg::Countdown{*countdown_kind(in[1]), in[1]};
}

Msg::SquareResult square_result(const In& in) {
    Msg::SquareResult s{in[1] != 0, in[1]};
    std::size_t c = in[2];
    // Counts the whole records that really arrived; the caller has made sure of the three header
    // bytes, so the subtraction cannot wrap.
    std::size_t records = (in.n - 3) / score_size;
    // Must come before the subtractions below, where a zero count would wrap to a huge number.
    if (c == 0 || records == 0)
        return s;
    s.own = read_score(in.p.subspan(3, score_size));
    // The first record is the player's own, and the table takes the rest, limited by both the
    // stated count and the bytes at hand. A count of 5 with three whole records gives one own
    // score and two table rows.
    s.table = read_list(in.p, 3 + score_size, std::min(c - 1, records - 1), score_size, read_score);
    return s;
}

Maybe result(const In& in) {
    if (in.n < 3)
        return {};
    // Byte 2 is a marker here and a record count in the square form. The markers need 27 bytes; a
    // shorter payload is read as a square result.
    if (in[2] == 0xFF && in.n >= 27)
        return Msg::CastleResult{in[1] == 1, in.text(3, name_field_size), in.u32le(15),
                                 in.u32le(19), in.u32le(23)};
    if (in[2] == 0xFE && in.n >= 27)
        return Msg::ChaosResult{in[1] == 1, in.u32le(15), in.u32le(19), in.u32le(23)};
    return square_result(in);
}

Maybe event_time(const In& in) {
    if (in.n >= 5 && in[1] == 4)
        return Msg::ChaosTime{static_cast<std::uint16_t>(in[2] << 8 | in[4]), in[3]};
    if (in.n >= 3)
        return Msg::EventTime{in[1], in[2]};
    return {};
}

Maybe c1(const In& in) {
    // Byte 0 can be read without a test because parse has already turned away an empty payload.
    switch (in[0]) {
        case 0x00:
            return at_least(in, 11, [&] {
                return Msg::Chat{in.text(1, name_field_size), in.text_from(11)};
            });
        case 0x02:
            return at_least(in, 11, [&] {
                return Msg::Whisper{in.text(1, name_field_size), in.text_from(11)};
            });
        case 0x0D:
            return at_least(in, 11, [&] { return notice(in); });
        case 0x0E:
            return at_least(in, 5, [&] { return Msg::PingEcho{in.u32le(1)}; });
        case 0x14:
            return list_of<Msg::Gone>(in, 2, 1, character_id_size, read_character_id);
        case 0x17:
            return at_least(in, 3, [&] { return Msg::Died{in.u16be(1)}; });
        case 0x18:
            return at_least(in, 5, [&] { return action(in); });
        case 0x1B:
            return at_least(in, 4, [&] { return Msg::EffectEnded{in[1], in.u16be(2)}; });
        case 0x25:
            return at_least(in, 10, [&] { return gear_changed(in); });
        case 0x26:
            return points<Msg::Life, Msg::MaxLife>(in);
        case 0x27:
            return points<Msg::Mana, Msg::MaxMana>(in);
        case 0x28:
            return at_least(in, 2, [&] { return Msg::ItemGone{in[1]}; });
        case 0x29:
            return at_least(in, 4, [&] { return Msg::Drink{in[1], in.u16le(2)}; });
        case 0x2A:
            return at_least(in, 3, [&] { return Msg::Durability{in[1], in[2]}; });
        case 0x32:
            return bought(in);
        case 0x33:
            return sold(in);
        case 0x34:
            return at_least(in, 6, [&] { return Msg::Repaired{in.u32le(2)}; });
        case 0x37:
            return trade_answer(in);
        case 0x38:
            return at_least(in, 2, [&] { return Msg::TheyTook{in[1]}; });
        case 0x39:
            return at_least(in, 9, [&] { return Msg::TheyPut{in[1], in.item(2)}; });
        case 0x3A:
            return sub_at_least(in, 0x01, 2, [] { return Msg::GoldTaken{}; });
        case 0x3B:
            // Little-endian, although offer_gold sends the client's own amount big-endian.
            return at_least(in, 6, [&] { return Msg::TheirGold{in.u32le(2)}; });
        case 0x3C:
            return at_least(in, 2, [&] { return Msg::TheirOk{in[1]}; });
        case 0x3D:
            return at_least(in, 2, [&] { return Msg::TradeClosed{in[1]}; });
        case 0x40:
            return at_least(in, 3, [&] { return Msg::PartyAsked{in.u16be(1)}; });
        case 0x41:
            return at_least(in, 2, [&] { return Msg::PartyAnswered{party_answer(in[1]), in[1]}; });
        case 0x42:
            return list_of<Msg::PartyList>(in, 3, 2, party_member_size, read_party_member);
        case 0x43:
            // A message without fields: its code alone is enough, so there is no length to test.
            return Msg::PartyDissolved{};
        case 0x44:
            return list_of<Msg::PartyLife>(in, 2, 1, party_life_size, read_party_life);
        case 0x46:
            return at_least(in, 5, [&] { return terrain_changed(in); });
        case 0x48:
            return at_least(in, 4, [&] { return Msg::Effect{in.u16be(1), in[3]}; });
        case 0x50:
            return at_least(in, 3, [&] { return Msg::GuildAsked{in.u16be(1)}; });
        case 0x51:
            return at_least(in, 2, [&] { return Msg::GuildAnswered{guild_answer(in[1]), in[1]}; });
        case 0x54:
            return Msg::GuildMasterAsks{};
        case 0x55:
            return Msg::GuildCreated{};
        case 0x56:
            return Msg::GuildCreateClosed{};
        case 0x5D:
            return at_least(in, 3, [&] { return Msg::GuildCleared{in.id15(1)}; });
        case 0x66:
            return at_least(in, 55, [&] { return guild_info(in); });
        case 0x81:
            return sub_at_least(in, 0x01, 10, [&] {
                return Msg::WarehouseGold{in.u32le(2), in.u32le(6)};
            });
        case 0x86:
            return at_least(in, 2, [&] { return mixed(in); });
        case 0x90:
            return at_least(in, 2, [&] { return Msg::SquareEntry{in[1]}; });
        case 0x91:
            return event_time(in);
        case 0x92:
            return countdown(in);
        case 0x93:
            return result(in);
        case 0x9A:
            return at_least(in, 2, [&] { return Msg::CastleEntry{in[1]}; });
        case 0x9B:
            return arena_state(in);
        case 0xA7:
            return raven_stance(in);
        case 0xA8:
            return sub_at_least(in, 0x00, 7, [&] {
                return Msg::RavenStrike{in[2] == 1, in.u16be(3), in.u16be(5)};
            });
        case 0xA9:
            // Only 0 and 1 are accepted in byte 1; another value makes the message Unknown.
            if (in.n >= 5 && in[1] <= 1)
                return pet_info(in);
            return {};
        case 0xAF:
            return sub_at_least(in, 0x01, 3, [&] { return Msg::ChaosEntry{in[2]}; });
        case 0xBA:
            return at_least(in, 5, [&] { return Msg::SkillCharge{in.u16be(1), in[3], in[4]}; });
        case 0xC1:
            return at_least(in, 13, [&] { return friend_added(in); });
        case 0xC2:
            return at_least(in, 11, [&] { return Msg::FriendAsked{in.text(1, name_field_size)}; });
        case 0xC3:
            return at_least(in, 12, [&] {
                return Msg::FriendRemoved{in[1] == 1, in.text(2, name_field_size)};
            });
        case 0xC4:
            return at_least(in, 12, [&] {
                return Msg::FriendOnline{in.text(1, name_field_size), in[11]};
            });
        case 0xC5:
            return at_least(in, 6, [&] { return Msg::LetterSent{in[1], in.u32le(2)}; });
        case 0xC6:
            return at_least(in, 77, [&] { return letter_arrived(in); });
        case 0xC8:
            return at_least(in, 4, [&] { return Msg::LetterDeleted{in[1] == 1, in.u16le(2)}; });
        case 0xD7:
            return at_least(in, 5, [&] { return moved(in); });
        case 0xD9:
            return at_least(in, 5, [&] { return damage(in); });
        case 0xF1:
            return f1(in);
        case 0xF3:
            return f3(in);
        case 0xFB:
            return summon(in);
        default:
            return {};
    }
}

// ------------------------------------------------------------------ C2

std::optional<update::UpdateCheck> update_check(const In& in) {
    // The version is read before the result code is known, so the caller must have checked for
    // nine bytes.
    update::Version v{in.u16be(3), in.u16be(5), in.u16be(7)};
    switch (in[2]) {
        case 0:
            return update::UpdateCheck::UpToDate{v};
        case 2:
            return update::UpdateCheck::NotOffered{};
        case 3:
            return update::UpdateCheck::Unsupported{v};
        case 1:
            // Only result 1 goes on to the long form; the others are finished with the version
            // alone or with nothing.
            break;
        default:
            return std::nullopt;
    }
    if (in.n < 151)
        return std::nullopt;
    // The number of bytes copied comes from the array's own size, so changing an array in the
    // header changes what is read. The first block has room for 32 bytes before the next field at
    // 49.
    auto block = [&]<std::size_t N>(std::array<std::uint8_t, N>& out, std::size_t at) {
        std::copy_n(in.p.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
    };
    update::UpdateCheck::Available a;
    a.version = v;
    // File numbers are little-endian and sizes big-endian, and update_chunk asks for chunks in the
    // same mixed form.
    a.file = in.u32le(9);
    a.size = in.u32be(13);
    block(a.first_block, 17);
    a.second_size = in.u32be(49);
    block(a.second_block, 53);
    a.number = in.u16be(85);
    a.second_file = in.u32le(87);
    block(a.third_block, 91);
    block(a.last_block, 123);
    return a;
}

Maybe update(const In& in) {
    if (in.n < 2)
        return {};
    if (in[1] == 0x01 && in.n >= 9) {
        if (auto check = update_check(in))
            return Msg::Update{std::move(*check)};
        return {};
    }
    if (in[1] == 0x02 && in.n >= 11) {
        // The chunk's data is whatever follows the header, with no length field of its own; eleven
        // bytes exactly give an empty chunk. The bytes are copied, so the message does not depend
        // on the frame.
        return Msg::UpdateChunk{in[2], in.u32le(3), in.u32be(7),
                                std::vector<std::uint8_t>(in.p.begin() + 11, in.p.end())};
    }
    return {};
}

Maybe item_box(const In& in) {
    if (in.n < 3)
        return {};
    // Read before byte 1 is examined, since all three messages share one layout and differ only in
    // their meaning.
    auto items = in.list(3, 2, slot_item_size, read_slot_item);
    if (in[1] == 3)
        return Msg::MixFailedBox{std::move(items)};
    if (in[1] == 5)
        return Msg::ReviveFailedBox{std::move(items)};
    return Msg::ItemList{std::move(items)};
}

Msg::GuildList guild_list(const In& in) {
    auto value = static_cast<std::int32_t>(in.u32le(5));
    // The value is read as signed and negative ones become 0: 0xFFFFFFFF is -1 and so gives 0, not
    // four billion.
    return {static_cast<std::uint32_t>(std::max(value, 0)), in.optional_text(10, 9),
            in.list(21, 2, guild_member_size, read_guild_member)};
}

Msg::Letter letter(const In& in) {
    // Uses the smaller of the stated length and what arrived: a claim of 500 in a 125-byte payload
    // yields 100 bytes. The caller's least length of 25 keeps the subtraction from wrapping.
    std::size_t length = std::min<std::size_t>(in.u16le(3), in.n - 25);
    return {in.u16le(1), decode_text(in.p.subspan(25, length))};
}

Maybe c2(const In& in) {
    switch (in[0]) {
        case 0x12:
            // The sight and ground lists share one shape: the count in byte 1 and the records from
            // byte 2. They differ only in record size and reader.
            return list_of<Msg::PlayersInSight>(in, 2, 1, player_size, read_player);
        case 0x13:
            return list_of<Msg::MonstersInSight>(in, 2, 1, monster_size, read_monster);
        case 0x1F:
            return list_of<Msg::SummonsInSight>(in, 2, 1, summon_size, read_summon);
        case 0x20:
            return list_of<Msg::GroundItems>(in, 2, 1, ground_size, read_ground);
        case 0x21:
            return list_of<Msg::GroundItemsGone>(in, 2, 1, ground_id_size, read_ground_id);
        case 0x31:
            return item_box(in);
        case 0x52:
            return at_least(in, 21, [&] { return guild_list(in); });
        case 0x65:
            return list_of<Msg::GuildAssign>(in, 2, 1, guild_assign_size, read_guild_assign);
        case 0xC0:
            return at_least(in, 4, [&] {
                return Msg::FriendList{in[1], in[2], in.list(4, 3, friend_size, read_friend)};
            });
        case 0xC7:
            return at_least(in, 25, [&] { return letter(in); });
        case 0xFA:
            return update(in);
        default:
            return {};
    }
}

// ------------------------------------------------------------------ C3 and C4 (byte 0 is the
// serial)

Maybe c3_f3(const In& in) {
    if (in.n < 3)
        return {};
    // Because of the serial byte, the sub-code stands at 2 here and not at 1 as in f3.
    if (in[2] == 0x03 && in.n >= 7) {
        Msg::EnterWorld e{in.pos(5, 3, 4), in[6]};
        // The stats are all or nothing: under 47 bytes only the position and byte 6 are given. The
        // last value came with a longer form and reads as 0 below 55 bytes.
        if (in.n >= 47) {
            e.stats = Msg::EnterStats{
                in.u32le(7),  in.u16le(15), in.u16le(17),
                in.u16le(19), in.u16le(21), in.u16le(23),
                in.u16le(25), in.u16le(27), in.u16le(29),
                in.u16le(31), in.u32le(43), in.n >= 55 ? in.u16le(53) : std::uint16_t{0}};
        }
        return e;
    }
    if (in[2] == 0x04 && in.n >= 6) {
        Msg::Respawned r{in.pos(5, 3, 4)};
        // A shorter respawn is still reported, with the position alone.
        if (in.n >= 23)
            r.stats = Msg::RespawnStats{in.u16le(7), in.u16le(9), in.u32le(15), in.u32le(19)};
        return r;
    }
    return {};
}

Maybe picked_up(const In& in) {
    if (in.n < 3)
        return {};
    // Byte 2 is a slot number unless it is one of two markers, so these are tested first; a
    // refusal has nothing after it.
    if (in[2] == 0xFF)
        return Msg::PickedUp{PickupRefused{}};
    if (in[2] == 0xFE) {
        if (in.n >= 7)
            return Msg::PickedUp{PickupGold{in.u32be(3)}};
        // Stops here so that a cut-off gold message is not read as an item in slot 0xFE.
        return {};
    }
    if (in.n >= 10)
        return Msg::PickedUp{PickupItem{in[2], in.item(3)}};
    return {};
}

Msg npc_opened(const In& in) {
    std::uint8_t kind = in[2];
    if (kind < 0x11 || kind > 0x13)
        return Msg::NpcOpened{kind};
    // Kinds 0x11 to 0x13 become 0 to 2.
    Msg::HarmonyOpened h{static_cast<std::uint8_t>(kind - 0x11)};
    // Copies as many bytes as arrived, up to the array's size; the remainder keeps its initial
    // values.
    for (std::size_t k = 0; k < h.bytes.size() && 3 + k < in.n; ++k)
        h.bytes[k] = in[3 + k];
    return h;
}

Maybe c3(const In& in) {
    switch (in[1]) {
        case 0x16:
            return at_least(in, 6, [&] { return Msg::Experience{in.u16be(2), in.u16be(4)}; });
        case 0x19:
            return at_least(in, 7, [&] {
                // Byte 5 serves twice: its top bit is a flag of its own, and the 15-bit id is read
                // from the same position.
                return Msg::Cast{in[2], in.u16be(3), in.id15(5), (in[5] & 0x80) != 0};
            });
        case 0x1C:
            return at_least(in, 6, [&] { return Msg::Teleported{in[2], in.pos(3, 4, 5)}; });
        case 0x1E:
            return at_least(in, 8, [&] {
                return Msg::AreaCast{in[2], in.u16be(3), in[5], in[6], in[7]};
            });
        case 0x22:
            return picked_up(in);
        case 0x24:
            return at_least(in, 4, [&] { return Msg::ItemMoved{in[2], in[3]}; });
        case 0x30:
            return at_least(in, 3, [&] { return npc_opened(in); });
        case 0x36:
            return at_least(in, 12, [&] { return Msg::TradeAsked{in.text(2, name_field_size)}; });
        case 0xF1:
            if (in.n >= 4 && in[2] == 0x02 && in[3] == 0x01)
                return Msg::BackToList{};
            return {};
        case 0xF3:
            return c3_f3(in);
        default:
            return {};
    }
}

Maybe c4(const In& in) {
    // The length is tested before byte 2 is read, because parse guarantees only two bytes in an
    // enciphered frame.
    if (in[1] == 0xF3 && in.n >= 3 && in[2] == 0x10)
        return list_of<Msg::Inventory>(in, 4, 3, slot_item_size, read_slot_item);
    return {};
}

}  // namespace

Msg parse(const frame::Frame& frame) {
    const In in{frame.payload, frame.payload.size()};
    bool enciphered = frame.kind == FrameKind::C3 || frame.kind == FrameKind::C4;
    // The message code is byte 1 in an enciphered frame and byte 0 otherwise. The test below
    // therefore guarantees that the rule sets can read their code.
    std::size_t at = enciphered ? 1 : 0;
    if (in.n <= at)
        return Msg::Unknown{frame.kind, 0};
    Maybe m;
    switch (frame.kind) {
        case FrameKind::C1:
            m = c1(in);
            break;
        case FrameKind::C2:
            m = c2(in);
            break;
        case FrameKind::C3:
            m = c3(in);
            break;
        case FrameKind::C4:
            m = c4(in);
            break;
    }
    if (m)
        return std::move(*m);
    // Keeps the frame kind and code, so that an undecoded message can still be identified by the
    // caller.
    return Msg::Unknown{frame.kind, in[at]};
}

}  // namespace vorn_client::proto::msg
