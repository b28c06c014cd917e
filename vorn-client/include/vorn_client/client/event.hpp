/*
 * Declares what the session can tell the application, one plain data struct for each kind of
 * happening, and joins them in the closed variant `Event`. A receiver finds out what happened from
 * the alternative held, then reads its members. The structs have no behaviour beyond
 * member-by-member equality, so two events are equal when they hold the same alternative with
 * equal contents. Many members default to 0 or false, which is often a meaningful value, so
 * whoever builds an event must fill in each one. A new event needs its struct, its place in
 * `Event` and a new count in the assertion below the variant.
 */
#pragma once
// Notifications from the session to the application: what happened once. What lasts is in the
// snapshot; a handler that changes shown state publishes before it emits, so the snapshot
// already shows what an event announces.

#include <vorn_client/client/end.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/client/view.hpp>
#include <vorn_client/proto/msg/event_records.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/tagged.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn_client::client {

// Why the character was moved.
VORN_NAMED_ENUM(RelocateKind, Respawn, Teleport)

// The aim of a skill cast: a target, or a cell on the ground with a facing.
struct CastAim {
    struct Target {
        std::uint16_t id = 0;
        bool operator==(const Target&) const = default;
    };
    // Only an aim at the ground carries a facing; with a `Target` the receiver has just the id to
    // go by.
    struct Ground {
        std::uint8_t x = 0;
        std::uint8_t y = 0;
        std::uint8_t dir = 0;
        bool operator==(const Ground&) const = default;
    };
    // `Target` comes first, so a default-built aim is a target with id 0, not an empty aim.
    // Equality looks at the alternative before the values: a target with id 5 never equals a cell
    // with x 5.
    std::variant<Target, Ground> at;
    bool operator==(const CastAim&) const = default;
};

namespace events {

// Connection and the own character.
struct EnteredWorld {
    Me me;
    bool operator==(const EnteredWorld&) const = default;
};
struct Relocated {
    std::uint64_t placements = 0;
    proto::msg::Pos pos;
    // The default reads as a respawn, so a teleport must set this explicitly.
    RelocateKind kind = RelocateKind::Respawn;
    bool operator==(const Relocated&) const = default;
};
struct Disconnected {
    end::EndReason reason;
    bool operator==(const Disconnected&) const = default;
};
struct Stopped {
    // Empty means that no reason was given, as with `SessionEnd::Stop`, which carries none. That
    // differs from a reason whose detail is an empty text, so test the optional and not the text.
    std::optional<end::EndReason> reason;
    bool operator==(const Stopped&) const = default;
};
struct ExpGained {
    std::uint16_t from = 0;  // the creature the experience came from
    // Sixteen bits wide, so one event carries at most 65535; the `exp` of `VesperSpireResult` has
    // 32 bits.
    std::uint16_t exp = 0;
    bool operator==(const ExpGained&) const = default;
};
struct LevelUp {
    std::uint16_t level = 0;
    std::uint16_t points = 0;
    bool operator==(const LevelUp&) const = default;
};
// Has no members, so any two are equal and the alternative itself is the whole message. The same
// holds for the other empty events below.
struct Died {
    bool operator==(const Died&) const = default;
};
struct DamageDealt {
    std::uint8_t kind = 0;
    std::uint8_t extra = 0;
    std::uint16_t target = 0;
    std::uint16_t damage = 0;
    bool operator==(const DamageDealt&) const = default;
};
struct DamageTaken {
    // An unknown attacker is the empty optional and not id 0; the two compare unequal.
    std::optional<std::uint16_t> attacker;  // present when the attacker is known
    std::uint8_t kind = 0;
    std::uint8_t extra = 0;
    std::uint16_t damage = 0;
    bool operator==(const DamageTaken&) const = default;
};
struct OwnAttack {
    std::uint16_t target = 0;
    bool operator==(const OwnAttack&) const = default;
};
struct PickedUp {
    proto::msg::Pickup pickup;
    bool operator==(const PickedUp&) const = default;
};

// Lines of text.
struct Notice {
    std::string text;
    bool operator==(const Notice&) const = default;
};
// Same shape as `Notice` but a type of its own, so the variant keeps them apart: equal texts in
// the two do not make equal events.
struct Announcement {
    std::string text;
    bool operator==(const Announcement&) const = default;
};
struct BottomNotice {
    std::string text;
    std::uint16_t word = 0;
    std::uint8_t first_byte = 0;
    std::uint8_t second_byte = 0;
    bool operator==(const BottomNotice&) const = default;
};
// Both members are strings, so an initialiser with name and text swapped still compiles. The order
// is name, then text, as in `Whisper`.
struct Chat {
    std::string name;
    std::string text;
    bool operator==(const Chat&) const = default;
};
struct Whisper {
    std::string name;
    std::string text;
    bool operator==(const Whisper&) const = default;
};
struct ServerCommand {
    std::uint8_t kind = 0;
    std::uint8_t arg = 0;
    bool operator==(const ServerCommand&) const = default;
};

// Others in sight: actions, skills and effects.
struct MonsterStrike {
    // Read this before `arg`, whose meaning depends on it: with kind 2 an `arg` of 5 is skill 5,
    // with another kind it is facing 5.
    std::uint16_t kind = 0;  // 2 for a skill, else the action's first field
    std::uint16_t target = 0;
    std::uint8_t arg = 0;  // the skill, or the facing of an action
    std::uint16_t monster = 0;
    std::uint16_t class_ = 0;  // its monster number
    bool operator==(const MonsterStrike&) const = default;
};
struct PlayerStrike {
    std::uint16_t id = 0;
    std::uint8_t dir = 0;
    bool operator==(const PlayerStrike&) const = default;
};
struct PlayerAction {
    std::uint16_t id = 0;
    std::uint8_t dir = 0;
    std::uint8_t action = 0;
    bool operator==(const PlayerAction&) const = default;
};
struct PlayerEffect {
    std::uint16_t id = 0;
    bool operator==(const PlayerEffect&) const = default;
};
struct SkillCast {
    // Check which alternative the aim holds before using it, since a cast at the ground has no
    // target id to look up.
    CastAim aim;
    std::uint16_t caster = 0;
    std::uint8_t skill = 0;
    bool operator==(const SkillCast&) const = default;
};
struct SkillCharge {
    std::uint16_t caster = 0;
    std::uint8_t value = 0;
    bool operator==(const SkillCharge&) const = default;
};
struct SkillHit {
    std::uint16_t caster = 0;
    std::uint16_t target = 0;
    std::uint8_t skill = 0;
    bool operator==(const SkillHit&) const = default;
};
// Unlike `SkillHit` it carries no target id.
struct SkillOnUs {
    std::uint16_t caster = 0;
    std::uint8_t skill = 0;
    bool operator==(const SkillOnUs&) const = default;
};
struct RavenStrike {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    bool special = false;
    bool operator==(const RavenStrike&) const = default;
};
// Carries no id, where `EffectEnded` does; the alternative that arrives tells whether the effect
// was the own character's.
struct OwnEffectEnded {
    std::uint8_t skill = 0;
    bool operator==(const OwnEffectEnded&) const = default;
};
struct EffectEnded {
    std::uint16_t id = 0;
    std::uint8_t skill = 0;
    bool operator==(const EffectEnded&) const = default;
};

// Coming into sight and dying.
struct PlayersAppeared {
    // The type does not enforce this: a default-built event has an empty list, so the sender must
    // leave the event out when there is nobody to report. Order counts in equality: 3, 5 differs
    // from 5, 3.
    std::vector<std::uint16_t> ids;  // never empty
    bool operator==(const PlayersAppeared&) const = default;
};
struct SummonAppeared {
    std::uint16_t id = 0;
    bool operator==(const SummonAppeared&) const = default;
};
struct ItemDropped {
    // This is the `Ground` of the view, unrelated to the cell in `CastAim`.
    view::Ground ground;
    bool operator==(const ItemDropped&) const = default;
};
struct MonsterDied {
    std::uint16_t id = 0;
    // Given here so that a handler need not look the id up in the snapshot, which is already
    // published and may no longer hold the creature.
    std::uint16_t class_ = 0;  // its monster number
    bool operator==(const MonsterDied&) const = default;
};
struct PlayerDied {
    std::string name;
    std::uint16_t id = 0;
    bool operator==(const PlayerDied&) const = default;
};
struct TerrainChanged {
    std::vector<proto::msg::Rect> rects;
    // One flag for the whole list of rectangles. Compare it with 0 and not with 1, since any other
    // value also means cleared.
    std::uint8_t clear = 0;  // not 0: the bits were cleared; 0: set
    std::uint8_t form = 0;
    std::uint8_t map = 0;
    std::uint8_t attr = 0;
    bool operator==(const TerrainChanged&) const = default;
};

// Event arenas.
struct VesperSpireBegins {
    bool operator==(const VesperSpireBegins&) const = default;
};
struct VesperSpireBridge {
    bool operator==(const VesperSpireBridge&) const = default;
};
struct VesperSpireOver {
    bool operator==(const VesperSpireOver&) const = default;
};
struct VesperSpireResult {
    std::string name;
    std::uint32_t score = 0;
    std::uint32_t exp = 0;
    std::uint32_t gold = 0;
    std::uint8_t won = 0;
    bool operator==(const VesperSpireResult&) const = default;
};
struct RivenCragBegins {
    bool operator==(const RivenCragBegins&) const = default;
};
struct RivenCragRing {
    // The default 0 is a real ring, the outer one, and not a sign of a missing value.
    std::uint8_t ring = 0;  // 0 outer, 1 middle, 2 inner
    bool operator==(const RivenCragRing&) const = default;
};
struct RivenCragOver {
    bool operator==(const RivenCragOver&) const = default;
};
struct RivenCragResult {
    proto::msg::ChaosResult result;
    bool operator==(const RivenCragResult&) const = default;
};
struct Countdown {
    std::uint8_t kind = 0;
    std::uint8_t value = 0;
    bool operator==(const Countdown&) const = default;
};
// Has only the kind, with no value beside it as in `Countdown`.
struct GloamCourtCountdown {
    std::uint8_t kind = 0;
    bool operator==(const GloamCourtCountdown&) const = default;
};
struct GloamCourtResult {
    proto::msg::SquareResult result;
    bool operator==(const GloamCourtResult&) const = default;
};

// Trade, guild, party and friends.
struct TradeAsked {
    std::string name;
    bool operator==(const TradeAsked&) const = default;
};
struct TradeOpened {
    std::string name;
    bool operator==(const TradeOpened&) const = default;
};
struct TradeEnded {
    std::string name;
    // By the enumeration's order 0 is Done, 1 Cancelled and 2 Declined. A value left at its
    // default therefore reads as a completed trade, and reordering the enumeration changes what
    // receivers understand.
    std::uint8_t outcome = 0;  // `trade::TradeOutcome`'s ordinal
    bool operator==(const TradeEnded&) const = default;
};
struct GuildAsked {
    std::string name;
    bool operator==(const GuildAsked&) const = default;
};
struct GuildAnswered {
    std::string name;
    // Left at 0 it reads as the enumeration's first variant. The server's byte travels beside it,
    // so a receiver can still show the exact code behind the answer.
    std::uint8_t answer = 0;  // `proto::msg::GuildAnswer`'s ordinal
    std::uint8_t code = 0;    // the server's byte
    bool operator==(const GuildAnswered&) const = default;
};
struct PartyAsked {
    std::string name;
    bool operator==(const PartyAsked&) const = default;
};
struct PartyAnswered {
    std::string name;
    std::uint8_t answer = 0;  // `proto::msg::PartyAnswer`'s ordinal
    std::uint8_t code = 0;
    bool operator==(const PartyAnswered&) const = default;
};
struct FriendAsked {
    std::string name;
    bool operator==(const FriendAsked&) const = default;
};
struct FriendAdded {
    std::string name;
    std::uint8_t outcome = 0;  // `proto::msg::FriendAnswer`'s ordinal
    std::uint8_t code = 0;
    bool operator==(const FriendAdded&) const = default;
};
struct FriendRemoved {
    std::string name;
    // Must be read: the arrival of the event alone does not say that the removal succeeded.
    bool ok = false;
    bool operator==(const FriendRemoved&) const = default;
};
struct FriendOnline {
    std::string name;
    // One event serves both directions, true for coming online and false for going offline.
    bool online = false;
    bool operator==(const FriendOnline&) const = default;
};
// Announces the letter by sender and subject only; its body is not part of the event.
struct LetterArrived {
    std::string from;
    std::string subject;
    bool operator==(const LetterArrived&) const = default;
};

}  // namespace events

using Event = std::variant<
    events::EnteredWorld, events::Relocated, events::Disconnected, events::Stopped,
    events::ExpGained, events::LevelUp, events::Died, events::DamageDealt, events::DamageTaken,
    events::OwnAttack, events::PickedUp, events::Notice, events::Announcement, events::BottomNotice,
    events::Chat, events::Whisper, events::ServerCommand, events::MonsterStrike,
    events::PlayerStrike, events::PlayerAction, events::PlayerEffect, events::SkillCast,
    events::SkillCharge, events::SkillHit, events::SkillOnUs, events::RavenStrike,
    events::OwnEffectEnded, events::EffectEnded, events::PlayersAppeared, events::SummonAppeared,
    events::ItemDropped, events::MonsterDied, events::PlayerDied, events::TerrainChanged,
    events::VesperSpireBegins, events::VesperSpireBridge, events::VesperSpireOver,
    events::VesperSpireResult, events::RivenCragBegins, events::RivenCragRing,
    events::RivenCragOver, events::RivenCragResult, events::Countdown, events::GloamCourtCountdown,
    events::GloamCourtResult, events::TradeAsked, events::TradeOpened, events::TradeEnded,
    events::GuildAsked, events::GuildAnswered, events::PartyAsked, events::PartyAnswered,
    events::FriendAsked, events::FriendAdded, events::FriendRemoved, events::FriendOnline,
    events::LetterArrived>;

// Stops the build when an alternative is added or dropped without updating the count. It cannot
// notice a new struct that was never listed in `Event`, as the count then stays at 57.
static_assert(std::variant_size_v<Event> == 57);

}  // namespace vorn_client::client

// "Respawn", "Teleport"
template <>
struct fmt::formatter<vorn_client::client::RelocateKind> : fmt::formatter<std::string_view> {
    // Parsing is inherited from the string view formatter and the name is written through it too,
    // so width and alignment work: "{:>10}" puts three spaces before the seven letters of Respawn.
    template <class Ctx>
    auto format(vorn_client::client::RelocateKind k, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(debug_name(k), ctx);
    }
};
