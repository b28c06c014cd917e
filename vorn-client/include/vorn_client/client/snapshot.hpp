#pragma once
// The published state of the session: one value, replaced whole on every change, copied by
// the application once a frame. Outside the world every field but `state` is empty.
//
// The large collections are shared pieces (`pieces`): a copy of a snapshot, and the next
// snapshot where a collection did not change, share them instead of copying them. Readers see
// them through the accessors (`players()`, `guilds()`, ...); a reader that keeps what it made
// of a collection can ask `pieces.players.same_as(old.pieces.players)` whether it changed.

#include <vorn_client/client/end.hpp>
#include <vorn_client/client/leg.hpp>
#include <vorn_client/client/snapshot_guilds.hpp>
#include <vorn_client/client/snapshot_piece.hpp>
#include <vorn_client/client/view.hpp>
#include <vorn_client/friends.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/items/inventory.hpp>
#include <vorn_client/proto/msg/event_records.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/speed.hpp>
#include <vorn_client/tagged.hpp>
#include <vorn_client/trade.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn_client::client {

namespace session {
struct World;
}
namespace runner {
class Shared;
}

// The client's state as the application sees it.
struct ClientState
    : tagged::Of<tagged::Unit<"Connecting">, tagged::Unit<"Connected">,
                 tagged::Wrap<"Choosing", std::vector<proto::msg::CharEntry>>,
                 tagged::Unit<"InWorld">, tagged::Wrap<"Reconnecting", end::EndReason>,
                 tagged::Wrap<"Stopped", std::optional<end::EndReason>>> {
    using Of::Of;
    using Connecting = tagged::Unit<"Connecting">;
    using Connected = tagged::Unit<"Connected">;
    using Choosing = tagged::Wrap<"Choosing", std::vector<proto::msg::CharEntry>>;  // the list
    using InWorld = tagged::Unit<"InWorld">;
    using Reconnecting = tagged::Wrap<"Reconnecting", end::EndReason>;
    using Stopped = tagged::Wrap<"Stopped", std::optional<end::EndReason>>;  // none: asked to
};

// One of the own summoned creatures.
struct OurSummon {
    std::uint32_t life = 0;
    std::uint32_t max_life = 0;
    std::uint16_t id = 0;
    std::uint16_t kind = 0;    // monster number
    std::uint8_t percent = 0;  // 0 to 100
    bool operator==(const OurSummon&) const = default;
};

// The warehouse's contents while its window is open.
struct Warehouse {
    items::WindowList items;
    std::uint32_t money = 0;
    bool operator==(const Warehouse&) const = default;
};

// The fortress run's status; state 255 means none.
struct FortressStatus {
    std::array<std::uint16_t, 3> values{};
    std::uint8_t state = 255;
    bool operator==(const FortressStatus&) const = default;
};

// The square the character entered (index 0: none) and the ticket it used.
struct SquareEntry {
    std::uint8_t index = 0;
    std::uint8_t ticket_slot = 0;
    bool operator==(const SquareEntry&) const = default;
};

// The own character.
struct Me {
    std::string name;
    std::vector<std::uint8_t> skills;
    std::optional<leg::Leg> walk;  // the leg sent last of the walk in progress
    std::optional<runtime::Instant> drink_until;
    std::uint32_t exp = 0;
    std::uint32_t gold = 0;
    std::optional<speed::Speeds> speeds;  // none without an item speed table
    std::uint16_t level = 0;
    std::uint16_t points = 0;
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
    std::uint16_t command = 0;
    std::uint16_t life = 0;
    std::uint16_t max_life = 0;
    std::uint16_t mana = 0;
    std::uint16_t max_mana = 0;
    std::uint8_t class_ = 0;
    std::uint64_t placements = 0;  // grows at each entry into the world and each relocation
    std::uint16_t id = 0;
    std::array<std::uint8_t, 10> skill_keys{};
    bool walking = false;  // a walk is in progress, whether or not it sent a leg
    bool alive = true;
    proto::msg::Pos pos;
    std::uint8_t dir = 0;

    // The own character as the in-world state holds it; speeds read `shared`'s clock.
    static Me of(const session::World& world, const runner::Shared& shared, std::uint16_t id);

    // The cell from which a new walk must start at `now`: the target of the step under way,
    // else where the leg ends, else the recorded cell.
    proto::msg::Pos walk_start(runtime::Instant now) const;

    bool operator==(const Me&) const = default;
};

struct Snapshot {
    // The collections shared with the session and other snapshots; never changed once
    // published.
    struct Pieces {
        Piece<std::vector<view::Player>> players;  // ascending id
        Piece<std::vector<Monster>> monsters;      // ascending id
        Piece<std::vector<view::Ground>> ground;   // ascending id
        Guilds guilds;
        Piece<friends::Friends> friends;
        Piece<items::Inventory> inventory;
    };

    ClientState state;
    Pieces pieces;
    std::vector<proto::msg::PartyMember> party;
    std::vector<OurSummon> summons;
    std::optional<Me> me;
    std::optional<Warehouse> warehouse;
    std::optional<items::WindowList> chaos_box;
    std::optional<items::WindowList> pet_box;
    std::optional<trade::Trade> trade;
    std::optional<std::string> trade_asked_by;
    std::optional<proto::msg::GuildList> guild_members;
    std::optional<std::string> guild_asked_by;
    std::optional<guild::Membership> our_guild;
    std::optional<std::string> party_asked_by;
    std::optional<std::string> friend_asked_by;
    items::Ravens ravens;
    std::optional<std::uint16_t> raven_target;
    std::uint8_t raven_stance = 0;
    FortressStatus fortress;
    items::PetLevels pets;
    std::optional<proto::msg::CastleState> castle;
    SquareEntry square;
    std::optional<std::uint8_t> percent;

    const std::vector<view::Player>& players() const { return *pieces.players; }
    const std::vector<Monster>& monsters() const { return *pieces.monsters; }
    const std::vector<view::Ground>& ground() const { return *pieces.ground; }
    const Guilds& guilds() const { return pieces.guilds; }
    const friends::Friends& friends() const { return *pieces.friends; }
    const items::Inventory& inventory() const { return *pieces.inventory; }

    // A snapshot in `state` with every other field empty.
    static Snapshot empty(ClientState state);
};

}  // namespace vorn_client::client
