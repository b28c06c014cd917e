#pragma once
// The fixed-size records that inbound message lists are made of, and the one rule by which
// every list is read.
//
// Each `read_*` function decodes one record from a span holding at least the record's size
// (`*_size`); `read_list` guarantees that.

#include <vorn_client/friends.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::proto::msg {

using Bytes = std::span<const std::uint8_t>;

// The list rule: min(count, whole records between `start` and the payload's end).
std::size_t list_length(Bytes payload, std::size_t start, std::size_t count,
                        std::size_t record_size);

// Reads min(count, available) consecutive records from `start`, in wire order. Never reads
// past the payload; bytes after the last whole record are ignored.
template <class Decode>
auto read_list(Bytes payload, std::size_t start, std::size_t count, std::size_t record_size,
               Decode&& decode) {
    using T = std::invoke_result_t<Decode&, Bytes>;
    std::size_t n = list_length(payload, start, count, record_size);
    std::vector<T> out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        out.push_back(decode(payload.subspan(start + k * record_size, record_size)));
    }
    return out;
}

// A 15-bit id: the top bit of the big-endian u16 is not part of it.
std::uint16_t id15(Bytes at);
// The top bit of a 15-bit id's first byte (the "new" flag of summons and ground items).
bool new_flag(Bytes at);

inline constexpr std::size_t char_entry_size = 34;
CharEntry read_char_entry(Bytes r);

struct PlayerEntry {
    std::uint16_t id = 0;
    std::uint8_t from_x = 0;  // the cell the player is on
    std::uint8_t from_y = 0;
    std::uint8_t class_ = 0;  // as received: the pose, and the left-hand rule
    Wear wear{};
    std::uint32_t state = 0;  // as received
    std::string name;
    std::uint8_t x = 0;  // the cell the player stands on or walks to
    std::uint8_t y = 0;
    std::uint8_t mark = 0;
    Dir dir;
    Look look;
    std::optional<Pose> pose;
    std::optional<ItemId> right_hand;
    std::optional<ItemId> left_hand;
    std::optional<ItemId> wings;
    std::optional<ItemId> pet;

    bool operator==(const PlayerEntry&) const = default;
};
inline constexpr std::size_t player_size = 44;
PlayerEntry read_player(Bytes r);

struct MonsterEntry {
    std::uint16_t id = 0;
    std::uint16_t kind = 0;  // the monster number
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    bool operator==(const MonsterEntry&) const = default;
};
inline constexpr std::size_t monster_size = 16;
MonsterEntry read_monster(Bytes r);

struct SummonEntry {
    std::string name;  // the owner's name
    std::uint16_t id = 0;
    bool is_new = false;
    std::uint16_t kind = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    bool operator==(const SummonEntry&) const = default;
};
inline constexpr std::size_t summon_size = 24;
SummonEntry read_summon(Bytes r);

// Money lying on the ground.
struct Money {
    std::uint32_t amount = 0;
    bool operator==(const Money&) const = default;
};

struct GroundEntry {
    std::variant<Money, items::Item> what;
    std::uint16_t id = 0;
    bool is_new = false;
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    bool operator==(const GroundEntry&) const = default;
};
inline constexpr std::size_t ground_size = 11;
GroundEntry read_ground(Bytes r);

struct SlotItem {
    std::uint8_t slot = 0;
    items::Item item;

    bool operator==(const SlotItem&) const = default;
};
inline constexpr std::size_t slot_item_size = 8;
SlotItem read_slot_item(Bytes r);

struct PartyMember {
    std::string name;
    std::uint32_t life = 0;
    std::uint32_t max_life = 0;
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t tenths = 0;  // life in tenths of max life, 0..10

    bool operator==(const PartyMember&) const = default;
};
inline constexpr std::size_t party_member_size = 24;
PartyMember read_party_member(Bytes r);

struct PartyLife {
    std::uint8_t index = 0;
    std::uint8_t life = 0;  // tenths

    bool operator==(const PartyLife&) const = default;
};
inline constexpr std::size_t party_life_size = 2;
PartyLife read_party_life(Bytes r);

inline constexpr std::size_t skill_size = 3;
std::uint8_t read_skill(Bytes r);

// The character id of the gone list: all 16 bits.
inline constexpr std::size_t character_id_size = 2;
std::uint16_t read_character_id(Bytes r);

// The ground id of the ground-gone list: 15 bits.
inline constexpr std::size_t ground_id_size = 2;
std::uint16_t read_ground_id(Bytes r);

struct GuildMember {
    std::string name;
    bool online = false;
    std::uint8_t server = 0;
    std::uint8_t rank = 0;  // the rank byte as received
    bool master = false;

    bool operator==(const GuildMember&) const = default;
};
inline constexpr std::size_t guild_member_size = 13;
GuildMember read_guild_member(Bytes r);

struct GuildAssign {
    std::uint16_t player_id = 0;
    std::uint32_t guild = 0;
    bool master = false;

    bool operator==(const GuildAssign&) const = default;
};
inline constexpr std::size_t guild_assign_size = 12;
GuildAssign read_guild_assign(Bytes r);

inline constexpr std::size_t friend_size = 11;
friends::Friend read_friend(Bytes r);

struct ScoreEntry {
    std::string name;
    std::uint32_t score = 0;
    std::uint32_t experience = 0;
    std::uint32_t money = 0;

    bool operator==(const ScoreEntry&) const = default;
};
inline constexpr std::size_t score_size = 24;
ScoreEntry read_score(Bytes r);

// A rectangle of cells, both corners included.
struct Rect {
    std::uint8_t x1 = 0;
    std::uint8_t y1 = 0;
    std::uint8_t x2 = 0;
    std::uint8_t y2 = 0;

    bool operator==(const Rect&) const = default;
};

std::string debug_form(const Rect& rect);

inline constexpr std::size_t terrain_cell_size = 2;
Rect read_terrain_cell(Bytes r);  // one cell: (x, y, x, y)
inline constexpr std::size_t terrain_rect_size = 4;
Rect read_terrain_rect(Bytes r);

}  // namespace vorn_client::proto::msg
