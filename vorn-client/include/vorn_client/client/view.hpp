#pragma once
// What the own character can see: other players, creatures and things on the ground, each
// keyed by the object id the server gave it.

#include <vorn_client/client/snapshot_piece.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::items {
class ItemNames;
}
namespace vorn_client::monsters {
class MonsterBook;
}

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

enum class Put { Same, Replaced, Inserted };

// Entries of one kind keyed by their `id`, in ascending id, held as one shared piece: a
// snapshot takes the piece as it is (see `Piece`). Changes copy the piece only when they
// really change an entry.
template <class T>
class ById {
public:
    using Items = std::vector<T>;

    const Items& items() const { return *piece_; }
    const Piece<Items>& piece() const { return piece_; }
    typename Items::const_iterator begin() const { return piece_->begin(); }
    typename Items::const_iterator end() const { return piece_->end(); }
    std::size_t size() const { return piece_->size(); }
    bool empty() const { return piece_->empty(); }

    const T* find(std::uint16_t id) const {
        auto it = lower(id);
        return it != piece_->end() && it->id == id ? &*it : nullptr;
    }
    bool contains(std::uint16_t id) const { return find(id) != nullptr; }
    const T& at(std::uint16_t id) const {
        if (const T* e = find(id))
            return *e;
        throw std::out_of_range("no entry with this id");
    }

    // Stores `entry` under its id unless an equal one is there already.
    Put put(T entry) {
        const auto at = index(entry.id);
        const auto& items = *piece_;
        if (at < items.size() && items[at].id == entry.id) {
            if (items[at] == entry)
                return Put::Same;
            piece_.edit_at(at) = std::move(entry);
            return Put::Replaced;
        }
        auto& edited = piece_.edit();
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return Put::Inserted;
    }
    // Applies `change` to a copy of the entry and stores it when it differs; whether it did.
    template <class F>
    bool update(std::uint16_t id, F&& change) {
        const T* old = find(id);
        if (!old)
            return false;
        T entry = *old;
        change(entry);
        if (entry == *old)
            return false;
        piece_.edit_at(index(id)) = std::move(entry);
        return true;
    }
    // Takes the entry out; none when there is none.
    std::optional<T> take(std::uint16_t id) {
        if (!contains(id))
            return std::nullopt;
        auto& edited = piece_.edit();
        auto it = edited.begin() + static_cast<std::ptrdiff_t>(index(id));
        std::optional<T> out(std::move(*it));
        edited.erase(it);
        return out;
    }
    bool erase(std::uint16_t id) { return take(id).has_value(); }
    void clear() {
        if (!empty())
            piece_ = {};
    }

    bool operator==(const ById& other) const { return piece_ == other.piece_; }

private:
    typename Items::const_iterator lower(std::uint16_t id) const {
        return std::lower_bound(piece_->begin(), piece_->end(), id,
                                [](const T& e, std::uint16_t key) { return e.id < key; });
    }
    std::size_t index(std::uint16_t id) const {
        return static_cast<std::size_t>(lower(id) - piece_->begin());
    }

    Piece<Items> piece_;
};

// The lists iterate in ascending id order.
struct View {
    static constexpr std::size_t recent_dead_max = 16;

    std::deque<std::pair<std::uint16_t, std::string>> recent_dead;  // oldest first
    ById<Player> players;
    ById<Monster> monsters;
    ById<Ground> ground;
    std::map<std::uint16_t, guild::Membership> guilds;  // kept while out of sight too

    bool has_player(std::uint16_t id) const { return players.contains(id); }
    const Player* player(std::uint16_t id) const;
    const Monster* monster(std::uint16_t id) const;
    const Ground* ground_item(std::uint16_t id) const;
    // The name of a creature in sight, else of one of the recent dead (newest first), else null.
    // Experience and damage messages come just after a death, when only the latter knows it.
    const std::string* creature_name(std::uint16_t id) const;

    // Every operation below returns whether anything changed; the caller publishes only then.
    // The meet operations compare before they replace: an announcement repeated unchanged
    // changes nothing and logs nothing, a changed one replaces quietly, a new id is logged.

    // Players coming into sight; a record of our own id is skipped.
    bool meet_players(std::uint16_t our_id, std::uint8_t map,
                      std::span<const proto::msg::PlayerEntry> records);
    // Monsters and NPCs coming into sight. A creature named as someone's pet keeps its owner
    // while it is announced again as the same kind.
    bool meet_monsters(std::uint8_t map, std::span<const proto::msg::MonsterEntry> records,
                       const monsters::MonsterBook& book);
    // Summoned creatures coming into sight, owned by the record's name.
    bool meet_summons(std::uint8_t map, std::span<const proto::msg::SummonEntry> records,
                      const monsters::MonsterBook& book);
    bool meet_creature(std::uint8_t map, const proto::msg::MonsterEntry& record,
                       const monsters::MonsterBook& book, std::optional<std::string> owner,
                       bool summon);
    bool meet_ground(std::uint8_t map, std::span<const proto::msg::GroundEntry> records,
                     const items::ItemNames& names);

    // A player or creature moved to (x, y). A moving player leaves its pose; a creature's
    // direction is not kept.
    bool moved(std::uint16_t id, std::uint8_t x, std::uint8_t y, std::optional<std::uint8_t> dir);
    // A player's action other than an attack: 0x80..0x82 take the pose sit, lean or heal, any
    // other action leaves the pose; the player faces `dir`.
    bool acted(std::uint16_t id, std::uint8_t dir, std::uint8_t action);
    // One gear piece of a player: slots 0 and 1 the hands, 2 to 6 helm to boots, 7 wings, 8 pet.
    // `item` absent: the slot is empty.
    bool gear_changed(std::uint16_t id, std::uint8_t slot, std::optional<ItemId> item,
                      std::uint8_t level, bool excellent);
    bool set_mark(std::uint16_t id, std::uint8_t mark);
    // Removes a dead player or creature; a creature joins the recent dead. Whether it was there.
    bool died(std::uint16_t id);
    // Removes players and creatures that left sight, and forgets their guilds; a creature does
    // not join the recent dead. Whether any player or creature was removed.
    bool gone(std::span<const std::uint16_t> ids);
    bool ground_gone(std::span<const std::uint16_t> ids);
    // Names a creature's owner; a creature not in sight changes nothing.
    bool pet_owner(std::uint16_t id, std::string owner);
    // Records or forgets a player's guild; whether a player in sight changed.
    bool set_guild(std::uint16_t id, std::optional<guild::Membership> guild);

    // Empties players, guilds, creatures and ground; keeps the recent dead.
    void clear();
};

// The name a creature takes when the monster book lacks its kind.
std::string fallback_name(std::uint16_t kind);

}  // namespace vorn_client::client::view
