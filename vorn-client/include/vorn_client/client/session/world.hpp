#pragma once
// The in-world state: everything the session keeps while the character is in the world. It
// lives inside the phase InWorld and is dropped with it.
//
// This holds the members the snapshot shows, the walk and the pending replies; the attack in
// progress joins it with attacking.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/leg.hpp>
#include <vorn_client/client/replies.hpp>
#include <vorn_client/client/session/pending.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/client/view.hpp>
#include <vorn_client/friends.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/items/inventory.hpp>
#include <vorn_client/proto/msg/event_records.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/oneshot.hpp>
#include <vorn_client/trade.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::client::session {

// The walk in progress.
struct Walking {
    std::deque<std::vector<proto::msg::Dir>> legs;  // not yet sent, in walking order
    std::vector<runtime::OneShot<std::monostate>::Sender> waiters;  // halts waiting for the end
    std::optional<leg::Leg> leg;                                    // the leg sent last
    runtime::Instant next_due{};
    runtime::Duration pause{};  // the random pause after the leg sent last
    runtime::Duration carry{};  // time spent on the first step before the walk was accepted
    ReplyTo<proto::msg::Pos, WalkError> reply;
    std::uint64_t step_ms = 0;
    bool held = false;  // a halt dropped legs not yet sent
};

// The own character's stats (all saturating or floored at 0 by their handlers).
struct Stats {
    std::uint32_t exp = 0;
    std::uint32_t money = 0;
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
    bool operator==(const Stats&) const = default;
};

struct World {
    std::string name;
    view::View view;
    std::vector<OurSummon> summons;
    std::deque<std::pair<std::uint8_t, runtime::Instant>> recent_casts;  // (skill, until)
    std::optional<Walking> walk;

    // Open windows.
    std::optional<std::vector<ShopItem>> shop;
    std::optional<items::WindowList> warehouse;
    std::uint32_t warehouse_money = 0;
    std::optional<items::WindowList> chaos_box;
    std::uint8_t mix_kind = 255;  // 255 the fusion kiln, else the harmony window's kind
    std::optional<items::WindowList> pet_box;

    // Trade, party, guild and friends.
    std::optional<trade::Trade> trade;
    std::optional<std::string> trade_target;  // whom we asked
    std::optional<std::string> trade_asker;   // who asked us
    std::vector<proto::msg::PartyMember> party;
    std::optional<std::string> party_asker;
    std::optional<guild::Membership> our_guild;
    std::optional<proto::msg::GuildList> guild_members;
    std::optional<std::uint16_t> guild_asker_id;
    std::optional<std::string> guild_asker;
    std::map<std::uint32_t, guild::GuildInfo> guilds;
    std::set<std::uint32_t> guilds_asked;
    friends::Friends friends;
    std::optional<std::string> friend_asker;
    std::uint32_t letters_sent = 0;

    std::optional<std::pair<std::uint16_t, runtime::Instant>> last_attacker;
    Stats stats;

    // Event arenas.
    std::optional<proto::msg::CastleState> castle;
    FortressStatus fortress;
    std::array<bool, 3> fallen_rings{};
    SquareEntry square_entry;  // the entry request in progress
    SquareEntry square;        // the square the character is in

    items::Inventory inventory;
    items::PetLevels pets;
    items::Ravens ravens;
    bool alive = true;
    proto::msg::Pos pos;
    std::uint8_t dir = 0;
    std::uint8_t class_ = 0;
    std::vector<std::uint8_t> skills;
    std::array<std::uint8_t, 10> skill_keys{};
    std::uint8_t raven_stance = 0;
    std::optional<std::uint16_t> raven_target;
    std::optional<std::uint8_t> percent;
    std::optional<runtime::Instant> drink_until;

    Replies replies;                                // the answers awaited from the server
    std::optional<runtime::Instant> publish_again;  // publish once more at this instant
};

}  // namespace vorn_client::client::session
