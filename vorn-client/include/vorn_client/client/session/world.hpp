#pragma once
// The in-world state: everything the session keeps while the character is in the world. It
// lives inside the phase InWorld and is dropped with it.
//
// This holds the members the snapshot shows, the walk, the attack and the pending replies. The
// handlers below change the state only: they tell their caller what to publish, emit and
// answer, in that order.

#include <vorn_client/client/aim.hpp>
#include <vorn_client/client/command.hpp>
#include <vorn_client/client/event.hpp>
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
#include <vorn_client/skills.hpp>
#include <vorn_client/trade.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::client::runner {
class Shared;
}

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

// The attack in progress.
struct Attacking {
    runtime::Instant due{};  // when the attack timer fires next
    ReplyTo<std::uint16_t, AttackError> reply;
    Aim aim;
    bool sent = false;  // the step went out and waits for its answer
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

// What an inbound handler asks of its caller once it has changed the world: publish a
// snapshot when `publish`, then emit `event` when there is one, so that the snapshot already
// shows what the event announces.
struct Report {
    bool publish = false;
    std::optional<Event> event;
    bool operator==(const Report&) const = default;
};

// A handler that ends what the character was doing (a death, a relocation). The caller first
// ends the attack in progress (death: `AttackError::Dead`, relocation: `AttackError::Gone`),
// then publishes and emits as `report` says, and last answers the walk that was taken out of the
// world (death: `WalkError::Dead`, relocation: interrupted, cause Relocated).
struct Interrupt {
    Report report;
    std::optional<Walking> walk;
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
    Guilds guilds;                         // at most `guilds_max`
    std::set<std::uint32_t> guilds_asked;  // at most `guilds_max`
    Piece<friends::Friends> friends;  // at most `friends_max` friends and as many letters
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

    Piece<items::Inventory> inventory;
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

    // Combat state (the attack in progress and its pacing).
    std::optional<Attacking> attack;
    runtime::Instant ready{};  // no new attack step starts before this; the entering instant
    bool charging = false;     // skill 40 was charged and not let off yet

    // Item and window state.

    // Social state.
    std::optional<std::string> party_target;  // whom we asked into our party
    std::optional<std::string> guild_target;  // the guild master we asked to let us in

    // Event, pet and update state.

    // What a server can make us keep, far above any real game; the first message beyond it
    // logs one warning, later ones are dropped quietly.
    static constexpr std::size_t guilds_max = 4096;
    static constexpr std::size_t friends_max = 4096;
    bool guilds_full_told = false;
    bool friends_full_told = false;

    // A creature attacking us is remembered this long, to name it when the damage arrives.
    static constexpr auto attacker_window = std::chrono::milliseconds(500);

    // Experience from a creature (saturating); the creature is named from the view or the
    // recent dead.
    Report on_exp(std::uint16_t creature, std::uint16_t amount);
    // The stats of a level; a level above the old one refills life and mana and is announced.
    Report on_level_stats(std::uint16_t level, std::uint16_t points, std::uint16_t max_life,
                          std::uint16_t max_mana);
    // The server's answer to a stat point. The caller completes a stat-point reply pending for
    // this same stat with `value`, then publishes.
    void on_point_added(proto::msg::Stat stat, std::uint16_t value);
    // Damage to `target`. Damage to us lowers life (not below 0) and names the attacker when
    // it struck within the window before `now`; it publishes. Damage we dealt publishes
    // nothing; the caller first completes an attack waiting for it (one whose aim's target is
    // `target`).
    Report on_damage(std::uint16_t our_id, std::uint16_t target, std::uint16_t damage,
                     std::uint8_t kind, std::uint8_t extra, runtime::Instant now);
    // What the server tells of a pet item: its level at (place, slot), and its durability when
    // it lies in the inventory (place 0). `pet` 0 is the raven, any other the ashen steed.
    // Whether anything changed; the caller logs and publishes only then.
    bool on_pet_info(std::uint8_t pet, std::uint8_t place, std::uint8_t slot, std::uint8_t level,
                     std::optional<std::uint8_t> durability);
    // The own character died: none when it was already dead.
    std::optional<Interrupt> on_died();
    // Moves the character (respawn, teleport, gate). Another map clears the view, the arena
    // state and the map's terrain changes; the shared placement count and last place follow.
    Interrupt relocate(proto::msg::Pos pos, RelocateKind kind, runner::Shared& shared);
};

// The server's state of one of our summons. Percent 0 removes it; otherwise its maximum life
// is estimated from life and percent, and kept while life stays below it. Whether the list
// changed.
bool track_summon(std::vector<OurSummon>& summons, std::uint16_t id, std::uint16_t kind,
                  std::uint8_t percent, std::uint32_t life);

// Which further creatures in view a cast reports as hit (see `skills::reported_hits`): the
// view's creatures, with those that have an owner counted as summons.
std::optional<std::vector<std::uint16_t>> reported_hits(const World& world,
                                                        const skills::Skill& skill, bool has_target,
                                                        std::uint16_t target,
                                                        std::optional<proto::msg::Pos> position,
                                                        std::uint8_t angle);

// The server's echo of an area cast by the own character, facing `angle`. None when the echo
// answers a cast we sent (its hits went out with it) or the skill is not an area skill;
// otherwise the creatures the server's cast for us hits.
std::optional<std::vector<std::uint16_t>> cast_for_us_hits(World& world, std::uint8_t skill,
                                                           std::uint8_t angle,
                                                           runtime::Instant now);

// A drink's effect in ticks: 24 for each unit of its value. Computed in 32 bits, since values
// above 2,730 would wrap in 16.
constexpr std::uint32_t drink_ticks(std::uint16_t value) {
    return std::uint32_t{value} * 24;
}
// How long a drink's effect lasts: its ticks of 40 ms.
constexpr runtime::Duration drink_time(std::uint16_t value) {
    return std::chrono::milliseconds(std::int64_t{drink_ticks(value)} * 40);
}

}  // namespace vorn_client::client::session
