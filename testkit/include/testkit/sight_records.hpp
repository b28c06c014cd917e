#pragma once
// The game server's records of what comes into sight, as it lays them out in its list
// messages: players (44 bytes), monsters (16), summons (24), things on the ground (11), and the
// C2 list message that carries them (head byte, count, records).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testkit::sight {

using Bytes = std::vector<std::uint8_t>;

// A list message: the head byte, the count and the records one after another.
inline Bytes list(std::uint8_t head, const std::vector<Bytes>& records) {
    std::size_t size = 2;
    for (const auto& r : records)
        size += r.size();
    // Reserved whole first: growing from the two head bytes draws g++ 12's false
    // -Warray-bounds once the call is inlined.
    Bytes out;
    out.reserve(size);
    out.push_back(head);
    out.push_back(static_cast<std::uint8_t>(records.size()));
    for (const auto& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

namespace detail {
inline void id_at(Bytes& r, std::size_t at, std::uint16_t id, bool fresh = false) {
    r[at] = static_cast<std::uint8_t>(((id >> 8) & 0x7F) | (fresh ? 0x80 : 0));
    r[at + 1] = static_cast<std::uint8_t>(id);
}
inline void name_at(Bytes& r, std::size_t at, std::string_view name) {
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 10), r.begin() + at);
}
}  // namespace detail

// A player standing at (x, y) facing `dir`, with nothing worn.
inline Bytes player(std::uint16_t id, std::string_view name, std::uint8_t x, std::uint8_t y,
                    std::uint8_t dir = 0, std::uint8_t mark = 0) {
    Bytes r(44, 0);
    detail::id_at(r, 0, id);
    r[2] = x;
    r[3] = y;
    std::fill(r.begin() + 5, r.begin() + 23, std::uint8_t{0xFF});  // the gear: empty
    detail::name_at(r, 28, name);
    r[38] = x;
    r[39] = y;
    r[40] = static_cast<std::uint8_t>((dir & 7) << 4 | (mark & 0x0F));
    return r;
}

inline Bytes monster(std::uint16_t id, std::uint16_t kind, std::uint8_t x, std::uint8_t y) {
    Bytes r(16, 0);
    detail::id_at(r, 0, id);
    r[2] = static_cast<std::uint8_t>(kind >> 8);
    r[3] = static_cast<std::uint8_t>(kind);
    r[10] = x;
    r[11] = y;
    return r;
}

// A creature summoned by `owner`; `fresh` is the record's new-flag.
inline Bytes summon(std::uint16_t id, bool fresh, std::uint16_t kind, std::uint8_t x,
                    std::uint8_t y, std::string_view owner) {
    Bytes r(24, 0);
    detail::id_at(r, 0, id, fresh);
    r[2] = static_cast<std::uint8_t>(kind >> 8);
    r[3] = static_cast<std::uint8_t>(kind);
    r[10] = x;
    r[11] = y;
    detail::name_at(r, 13, owner);
    return r;
}

// An item on the ground, in its 7-byte wire form.
inline Bytes ground_item(std::uint16_t id, bool fresh, std::uint8_t x, std::uint8_t y,
                         const std::array<std::uint8_t, 7>& item) {
    Bytes r(11, 0);
    detail::id_at(r, 0, id, fresh);
    r[2] = x;
    r[3] = y;
    std::copy(item.begin(), item.end(), r.begin() + 4);
    return r;
}

// Money on the ground: a 24-bit amount.
inline Bytes ground_money(std::uint16_t id, bool fresh, std::uint8_t x, std::uint8_t y,
                          std::uint32_t amount) {
    return ground_item(id, fresh, x, y,
                       {15, static_cast<std::uint8_t>(amount >> 16),
                        static_cast<std::uint8_t>(amount >> 8), 0, static_cast<std::uint8_t>(amount),
                        0xE0, 0});
}

}  // namespace testkit::sight
