#pragma once
// The packed answer of an item window's press: byte 0 the tag, byte 1 argument a (its low bit
// doubles as the flag), byte 2 argument b, bit 24 a second flag, bits 32 to 63 an amount of
// money. The world scene turns it into a session request.

#include <cstdint>

namespace vorn_3d::ui::interface {

using ItemAction = std::uint64_t;

namespace action {

inline constexpr std::uint8_t NONE = 255;    // handled, nothing to ask
inline constexpr std::uint8_t NOT_ON = 254;  // the press was not on this window

inline constexpr std::uint8_t MOVE = 0;
inline constexpr std::uint8_t APPLY_JEWEL = 1;
inline constexpr std::uint8_t BUY = 4;
inline constexpr std::uint8_t SELL = 5;
inline constexpr std::uint8_t KILN_PUT = 9;
inline constexpr std::uint8_t KILN_TAKE = 10;
inline constexpr std::uint8_t KILN_SHIFT = 11;
inline constexpr std::uint8_t MIX = 12;
inline constexpr std::uint8_t REPAIR = 18;
inline constexpr std::uint8_t CLOSE = 19;
inline constexpr std::uint8_t TRADE_PUT = 25;
inline constexpr std::uint8_t TRADE_TAKE = 26;
inline constexpr std::uint8_t TRADE_MONEY = 27;
inline constexpr std::uint8_t TRADE_CONFIRM = 28;

constexpr ItemAction pack(std::uint8_t tag, std::uint8_t a = 0, std::uint8_t b = 0,
                          bool flag2 = false, std::uint32_t money = 0) {
    return ItemAction{tag} | ItemAction{a} << 8 | ItemAction{b} << 16 |
           (flag2 ? ItemAction{1} << 24 : 0) | ItemAction{money} << 32;
}

// The mix request of the kiln and the harmony window: the code in bits 16 to 23.
constexpr ItemAction mix(std::uint8_t code) {
    return pack(MIX, 0, code);
}

constexpr std::uint8_t tag(ItemAction v) {
    return static_cast<std::uint8_t>(v);
}
constexpr std::uint8_t a(ItemAction v) {
    return static_cast<std::uint8_t>(v >> 8);
}
constexpr std::uint8_t b(ItemAction v) {
    return static_cast<std::uint8_t>(v >> 16);
}
constexpr bool flag(ItemAction v) {
    return ((v >> 8) & 1) != 0;
}
constexpr bool flag2(ItemAction v) {
    return ((v >> 24) & 1) != 0;
}
constexpr std::uint32_t money(ItemAction v) {
    return static_cast<std::uint32_t>(v >> 32);
}

}  // namespace action

}  // namespace vorn_3d::ui::interface
