#pragma once
// What the own character can see: other players, creatures and things on the ground, each
// keyed by the object id the server gave it.

#include <vorn_client/guild.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vorn_client::client {

// A creature in sight: a monster, an NPC or a summoned creature.
struct Monster {
    std::string name;
    std::optional<std::string> owner;    // the player whose pet or summon it is
    std::optional<std::uint16_t> level;  // present when the monster book knows the kind
    std::uint16_t id = 0;
    std::uint16_t kind = 0;  // the monster number
    bool npc = false;
    bool summon = false;  // it came in a summons record
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool operator==(const Monster&) const = default;
};

}  // namespace vorn_client::client

namespace vorn_client::client::view {

using proto::msg::ItemId;

struct Player {
    std::string name;
    std::optional<guild::Membership> guild;
    proto::msg::Look look;
    std::uint32_t state = 0;  // as received
    std::optional<ItemId> right_hand;
    std::optional<ItemId> left_hand;
    std::uint16_t id = 0;
    std::uint8_t from_x = 0;  // the cell the record gives as the current one
    std::uint8_t from_y = 0;
    std::optional<ItemId> wings;
    std::optional<ItemId> pet;
    std::uint8_t pose = 255;  // 0 sit, 1 lean, 2 heal, 255 none
    std::uint8_t map = 0;     // the own map when the player was met
    std::uint8_t x = 0;       // the cell the player stands on or walks to
    std::uint8_t y = 0;
    std::uint8_t mark = 0;
    std::uint8_t class_ = 0;  // as received
    std::uint8_t dir = 0;
    bool operator==(const Player&) const = default;
};

// Money or an item lying on the ground.
struct Ground {
    std::variant<proto::msg::Money, items::Item> what;
    std::uint16_t id = 0;
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool operator==(const Ground&) const = default;
};

// The maps iterate in ascending id order.
struct View {
    static constexpr std::size_t recent_dead_max = 16;

    std::deque<std::pair<std::uint16_t, std::string>> recent_dead;  // oldest first
    std::map<std::uint16_t, Player> players;
    std::map<std::uint16_t, Monster> monsters;
    std::map<std::uint16_t, Ground> ground;
    std::map<std::uint16_t, guild::Membership> guilds;  // kept while out of sight too

    bool has_player(std::uint16_t id) const { return players.contains(id); }
    const Player* player(std::uint16_t id) const;
    const Monster* monster(std::uint16_t id) const;
    const Ground* ground_item(std::uint16_t id) const;
    // Empties players, guilds, creatures and ground; keeps the recent dead.
    void clear();
};

}  // namespace vorn_client::client::view
