#include "client/session/lobby_decode.hpp"

#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/text.hpp>

#include <span>

namespace vorn_client::client::session::lobby_decode {

namespace {

using proto::frame::FrameKind;
using Bytes = std::span<const std::uint8_t>;

std::uint16_t u16be(Bytes p, std::size_t at) {
    return static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]);
}
std::uint16_t u16le(Bytes p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
std::uint32_t u32le(Bytes p, std::size_t at) {
    return static_cast<std::uint32_t>(p[at]) | (static_cast<std::uint32_t>(p[at + 1]) << 8) |
           (static_cast<std::uint32_t>(p[at + 2]) << 16) |
           (static_cast<std::uint32_t>(p[at + 3]) << 24);
}

Msg c1(Bytes p) {
    const auto n = p.size();
    if (n >= 1 && p[0] == 0x0D && n >= 11 && !(p[1] == 0x0A && p[2] == 0x01))
        return Notice{p[1], proto::msg::decode_text(p.subspan(11))};
    if (n >= 5 && p[0] == 0x0E)
        return PingEcho{u32le(p, 1)};
    if (n >= 3 && p[0] == 0xF1) {
        if (p[1] == 0x00 && n >= 5)
            return Greeting{u16be(p, 3)};
        if (p[1] == 0x01)
            return LoginResult{p[2]};
    }
    if (n >= 3 && p[0] == 0xF3) {
        switch (p[1]) {
            case 0x00:
                if (n >= 5) {
                    return CharacterList{proto::msg::read_list(
                        p, 5, p[4], proto::msg::char_entry_size, proto::msg::read_char_entry)};
                }
                break;
            case 0x01:
                if (p[2] == 1 && n >= 17) {
                    proto::msg::CharEntry e;
                    e.name = proto::msg::decode_text(p.subspan(3, 10));
                    e.slot = p[13];
                    e.level = u16le(p, 14);
                    e.class_ = p[16];
                    return CharacterCreated{std::move(e)};
                }
                return CharacterCreated{CreateRefused{p[2], proto::msg::create_reason(p)}};
            case 0x02:
                return CharacterDeleted{p[2]};
            default:
                break;
        }
    }
    return Other{};
}

Msg c3(Bytes p) {
    const auto n = p.size();
    if (n >= 7 && p[1] == 0xF3 && p[2] == 0x03) {
        EnterWorld m;
        m.pos = proto::msg::Pos{p[5], p[3], p[4]};
        m.dir = p[6];
        if (n >= 47) {
            EnterStats s;
            s.exp = u32le(p, 7);
            s.points = u16le(p, 15);
            s.strength = u16le(p, 17);
            s.agility = u16le(p, 19);
            s.vitality = u16le(p, 21);
            s.energy = u16le(p, 23);
            s.life = u16le(p, 25);
            s.max_life = u16le(p, 27);
            s.mana = u16le(p, 29);
            s.max_mana = u16le(p, 31);
            s.money = u32le(p, 43);
            s.command = n >= 55 ? u16le(p, 53) : 0;
            m.stats = s;
        }
        return m;
    }
    if (n >= 4 && p[1] == 0xF1 && p[2] == 0x02 && p[3] == 0x01)
        return BackToList{};
    return Other{};
}

}  // namespace

Msg parse(const proto::frame::Frame& frame) {
    Bytes p(frame.payload);
    switch (frame.kind) {
        case FrameKind::C1:
            return c1(p);
        case FrameKind::C3:
            return c3(p);
        default:
            return Other{};
    }
}

}  // namespace vorn_client::client::session::lobby_decode
