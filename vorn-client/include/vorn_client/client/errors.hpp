#pragma once
// The refusals of the client's commands, the types they carry, and the small outcome
// enumerations of the session's own state.
//
// Variant order is behaviour: a reply lost while the client still runs reads as its
// enumeration's first variant, and an outcome stored or sent as a number is its ordinal.
// Every value prints in the debug form (`debug::form`): NotInWorld, Blocked { step: 2, x: 130,
// y: 45 }, Refused(Other(9)).

#include <vorn_client/client/names.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/tagged.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

// ------------------------------------------------------------------ carried inside refusals

namespace vorn_client::client {

// Shared variant names; each means the same in every enumeration that has it.
namespace cases {
using NotInWorld = tagged::Unit<"NotInWorld">;
using Dead = tagged::Unit<"Dead">;
using Busy = tagged::Unit<"Busy">;
using NoReply = tagged::Unit<"NoReply">;
using Superseded = tagged::Unit<"Superseded">;
using Stopped = tagged::Unit<"Stopped">;
using Failed = tagged::Unit<"Failed">;
using Empty = tagged::Unit<"Empty">;
using NotOpen = tagged::Unit<"NotOpen">;
using TooHigh = tagged::Unit<"TooHigh">;
using TooLow = tagged::Unit<"TooLow">;
using Full = tagged::Unit<"Full">;
using Gold = tagged::Unit<"Gold">;
using Other = tagged::Wrap<"Other", std::uint8_t>;  // the server's code as it came

struct NoTerrain {
    std::uint8_t map;
    friend bool operator==(const NoTerrain&, const NoTerrain&) = default;
    friend std::string debug_form(const NoTerrain& v) {
        return debug::record("NoTerrain", {{"map", debug::form(v.map)}});
    }
};

struct Blocked {
    std::size_t step;  // index of the refused step
    std::uint8_t x;    // the refused cell
    std::uint8_t y;
    friend bool operator==(const Blocked&, const Blocked&) = default;
    friend std::string debug_form(const Blocked& v) {
        return debug::record(
            "Blocked",
            {{"step", debug::form(v.step)}, {"x", debug::form(v.x)}, {"y", debug::form(v.y)}});
    }
};

struct TextTooLong {
    std::size_t bytes;
    std::size_t max;
    friend bool operator==(const TextTooLong&, const TextTooLong&) = default;
    friend std::string debug_form(const TextTooLong& v) {
        return debug::record("TooLong",
                             {{"bytes", debug::form(v.bytes)}, {"max", debug::form(v.max)}});
    }
};
}  // namespace cases

VORN_NAMED_ENUM(InterruptCause, Relocated, Disconnected)

// Why a text (a letter's) was refused.
struct TextError : tagged::Of<cases::Empty, cases::TextTooLong, tagged::Unit<"Unencodable">,
                              tagged::Unit<"Whitespace">> {
    using Of::Of;
    using Empty = cases::Empty;
    using TooLong = cases::TextTooLong;
    using Unencodable = tagged::Unit<"Unencodable">;
    using Whitespace = tagged::Unit<"Whitespace">;
};

// Why the server did not deliver a letter.
struct LetterRefusal
    : tagged::Of<cases::Failed, tagged::Unit<"InboxFull">, tagged::Unit<"NoSuchCharacter">,
                 tagged::Unit<"ToSelf">, cases::TooLow, cases::Gold, cases::Other> {
    using Of::Of;
    using Failed = cases::Failed;
    using InboxFull = tagged::Unit<"InboxFull">;
    using NoSuchCharacter = tagged::Unit<"NoSuchCharacter">;
    using ToSelf = tagged::Unit<"ToSelf">;
    using TooLow = cases::TooLow;
    using Gold = cases::Gold;
    using Other = cases::Other;
};

// Why the server refused an entry into a castle event.
struct CastleRefusal
    : tagged::Of<tagged::Unit<"NoCloak">, cases::NotOpen, cases::TooHigh, cases::TooLow,
                 cases::Full, tagged::Unit<"Outlaw">, cases::Other> {
    using Of::Of;
    using NoCloak = tagged::Unit<"NoCloak">;
    using NotOpen = cases::NotOpen;
    using TooHigh = cases::TooHigh;
    using TooLow = cases::TooLow;
    using Full = cases::Full;
    using Outlaw = tagged::Unit<"Outlaw">;
    using Other = cases::Other;
};

// Why the server refused an entry into a square event.
struct SquareRefusal
    : tagged::Of<tagged::Unit<"NoTicket">, cases::NotOpen, cases::TooHigh, cases::TooLow,
                 cases::Full, tagged::Unit<"Outlaw">, cases::Other> {
    using Of::Of;
    using NoTicket = tagged::Unit<"NoTicket">;
    using NotOpen = cases::NotOpen;
    using TooHigh = cases::TooHigh;
    using TooLow = cases::TooLow;
    using Full = cases::Full;
    using Outlaw = tagged::Unit<"Outlaw">;
    using Other = cases::Other;
};

// Why the server refused an entry into the chaos event.
struct ChaosRefusal
    : tagged::Of<tagged::Unit<"NoArmor">, cases::NotOpen, cases::TooHigh, cases::TooLow,
                 cases::Full, tagged::Unit<"DailyLimit">, tagged::Unit<"NoGold">, cases::Other> {
    using Of::Of;
    using NoArmor = tagged::Unit<"NoArmor">;
    using NotOpen = cases::NotOpen;
    using TooHigh = cases::TooHigh;
    using TooLow = cases::TooLow;
    using Full = cases::Full;
    using DailyLimit = tagged::Unit<"DailyLimit">;
    using NoGold = tagged::Unit<"NoGold">;
    using Other = cases::Other;
};

// Event entry codes: 0 is success, any other code a refusal (codes past the named ones keep
// their number in `Other`).
std::expected<void, CastleRefusal> castle_entry(std::uint8_t code);
std::expected<void, SquareRefusal> square_entry(std::uint8_t code);
std::expected<void, ChaosRefusal> chaos_entry(std::uint8_t code);
// The letter-sent code: 1 is success.
std::expected<void, LetterRefusal> letter_sent(std::uint8_t code);

// ------------------------------------------------------------------ command refusals

VORN_NAMED_ENUM(AttackError, NotInWorld, Dead, Walking, Gone, Npc, TooFar, NoSkill, NoMana, NoReply,
                Superseded, Stopped)
VORN_NAMED_ENUM(PartyError, NotInWorld, NoParty, NotLeader, NoSuchMember, NotAsked, Stopped)
VORN_NAMED_ENUM(RavenError, NotInWorld, NoRaven, NoTarget, Stopped)
VORN_NAMED_ENUM(PickupError, NotInWorld, Dead, Walking, Gone, TooFar, Busy, Refused, NoReply,
                Stopped)
VORN_NAMED_ENUM(ShopError, NotInWorld, Dead, Gone, NotNpc, TooFar, Busy, NotOpen, NoSuchItem,
                Refused, NoReply, Stopped)
VORN_NAMED_ENUM(TimeError, NotInWorld, Busy, Unknown, NoReply, Stopped)
VORN_NAMED_ENUM(TradeError, NotInWorld, Dead, Gone, Busy, NotOpen, Refused, NoReply, Stopped)
VORN_NAMED_ENUM(UseError, NotInWorld, Dead, Empty, Busy, NoReply, Refused, Stopped)
VORN_NAMED_ENUM(GateError, NotInWorld, Dead, Walking, Busy, NoReply, Stopped)
VORN_NAMED_ENUM(PointError, NotInWorld, NoPoints, Busy, NoReply, Stopped)
VORN_NAMED_ENUM(TeleportError, NotInWorld, Dead, NotHeld, Mana, SafeZone, TooFar, Blocked, Busy,
                NoReply, Stopped)
VORN_NAMED_ENUM(ChooseError, NotChoosing, NoSuchCharacter, Stopped)
VORN_NAMED_ENUM(LeaveError, NotInWorld, Stopped)
VORN_NAMED_ENUM(TurnError, NotInWorld, Walking, Stopped)
VORN_NAMED_ENUM(MoveError, NotInWorld, Dead, Empty, Occupied, NotOpen, Busy, Refused, NoReply,
                Stopped)

namespace cases {
// The last server notice, given as the reason of a refused character edit.
struct EditRefused {
    std::optional<std::string> reason;
    friend bool operator==(const EditRefused&, const EditRefused&) = default;
    friend std::string debug_form(const EditRefused& v) {
        return debug::record("Refused", {{"reason", debug::form(v.reason)}});
    }
};

struct ClassLocked {
    std::uint8_t class_;
    std::uint16_t level;  // the level needed
    friend bool operator==(const ClassLocked&, const ClassLocked&) = default;
    friend std::string debug_form(const ClassLocked& v) {
        return debug::record("ClassLocked",
                             {{"class", debug::form(v.class_)}, {"level", debug::form(v.level)}});
    }
};

struct ClassClosed {
    std::uint8_t class_;
    friend bool operator==(const ClassClosed&, const ClassClosed&) = default;
    friend std::string debug_form(const ClassClosed& v) {
        return debug::record("ClassClosed", {{"class", debug::form(v.class_)}});
    }
};
}  // namespace cases

struct CreateError
    : tagged::Of<tagged::Unit<"NotChoosing">, tagged::Wrap<"BadName", config::NameError>,
                 cases::Full, tagged::Unit<"NameTaken">, cases::ClassLocked, cases::ClassClosed,
                 cases::EditRefused, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotChoosing = tagged::Unit<"NotChoosing">;
    using BadName = tagged::Wrap<"BadName", config::NameError>;
    using Full = cases::Full;
    using NameTaken = tagged::Unit<"NameTaken">;
    using ClassLocked = cases::ClassLocked;
    using ClassClosed = cases::ClassClosed;
    using Refused = cases::EditRefused;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct DeleteError : tagged::Of<tagged::Unit<"NotChoosing">, tagged::Unit<"NoSuchCharacter">,
                                cases::EditRefused, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotChoosing = tagged::Unit<"NotChoosing">;
    using NoSuchCharacter = tagged::Unit<"NoSuchCharacter">;
    using Refused = cases::EditRefused;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct WalkError
    : tagged::Of<cases::NotInWorld, cases::Empty, cases::NoTerrain, cases::Blocked,
                 tagged::Wrap<"Interrupted", InterruptCause>, cases::Superseded, cases::Dead,
                 tagged::Unit<"Held">, tagged::Unit<"TooSlow">, cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using Empty = cases::Empty;  // no steps
    using NoTerrain = cases::NoTerrain;
    using Blocked = cases::Blocked;
    using Interrupted = tagged::Wrap<"Interrupted", InterruptCause>;
    using Superseded = cases::Superseded;
    using Dead = cases::Dead;
    using Held = tagged::Unit<"Held">;
    // The walk's pace (or the configured pause) is so slow that its times leave the clock's range.
    using TooSlow = tagged::Unit<"TooSlow">;
    using Stopped = cases::Stopped;
};

struct ChaosError
    : tagged::Of<cases::NotInWorld, cases::Dead, cases::Busy, tagged::Unit<"NoArmor">,
                 tagged::Wrap<"Refused", ChaosRefusal>, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using Dead = cases::Dead;
    using Busy = cases::Busy;
    using NoArmor = tagged::Unit<"NoArmor">;
    using Refused = tagged::Wrap<"Refused", ChaosRefusal>;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct CastleError
    : tagged::Of<cases::NotInWorld, cases::Dead, cases::Busy, tagged::Unit<"NoCloak">,
                 tagged::Wrap<"Refused", CastleRefusal>, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using Dead = cases::Dead;
    using Busy = cases::Busy;
    using NoCloak = tagged::Unit<"NoCloak">;
    using Refused = tagged::Wrap<"Refused", CastleRefusal>;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct SquareError
    : tagged::Of<cases::NotInWorld, cases::Dead, cases::Busy, tagged::Unit<"NoTicket">,
                 tagged::Wrap<"Refused", SquareRefusal>, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using Dead = cases::Dead;
    using Busy = cases::Busy;
    using NoTicket = tagged::Unit<"NoTicket">;
    using Refused = tagged::Wrap<"Refused", SquareRefusal>;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct GuildError : tagged::Of<cases::NotInWorld, tagged::Unit<"Gone">, tagged::Unit<"NotMaster">,
                               tagged::Unit<"InGuild">, tagged::Unit<"NotAsked">,
                               tagged::Wrap<"BadName", guild::GuildNameError>, cases::Busy,
                               tagged::Unit<"Refused">, cases::NoReply, cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using Gone = tagged::Unit<"Gone">;
    using NotMaster = tagged::Unit<"NotMaster">;
    using InGuild = tagged::Unit<"InGuild">;
    using NotAsked = tagged::Unit<"NotAsked">;
    using BadName = tagged::Wrap<"BadName", guild::GuildNameError>;
    using Busy = cases::Busy;
    using Refused = tagged::Unit<"Refused">;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

struct FriendError
    : tagged::Of<cases::NotInWorld, tagged::Unit<"NotAsked">, tagged::Wrap<"BadText", TextError>,
                 cases::Gold, tagged::Unit<"NoLetter">, cases::Busy,
                 tagged::Wrap<"Unsent", LetterRefusal>, cases::Failed, cases::NoReply,
                 cases::Stopped> {
    using Of::Of;
    using NotInWorld = cases::NotInWorld;
    using NotAsked = tagged::Unit<"NotAsked">;
    using BadText = tagged::Wrap<"BadText", TextError>;
    using Gold = cases::Gold;  // not enough money for a letter
    using NoLetter = tagged::Unit<"NoLetter">;
    using Busy = cases::Busy;
    using Unsent = tagged::Wrap<"Unsent", LetterRefusal>;
    using Failed = cases::Failed;
    using NoReply = cases::NoReply;
    using Stopped = cases::Stopped;
};

// ------------------------------------------------------------------ names the application uses

// The NPC window that the application asks to close.
VORN_NAMED_ENUM(NpcWindow, Shop, Warehouse, Chaos, Trainer, Quiet, Trade, GuildMaster)

}  // namespace vorn_client::client

namespace vorn_client::trade {
// How a trade ended.
VORN_NAMED_ENUM(TradeOutcome, Done, Cancelled, Declined)
}  // namespace vorn_client::trade

namespace vorn_client::harmony {
// The three harmony windows an NPC opens.
VORN_NAMED_ENUM(WindowKind, Refine, Evolve, Restore)

// The window kind from byte 2 of the NPC-window message: 0x11, 0x12 or 0x13; none otherwise.
std::optional<WindowKind> window_kind(std::uint8_t byte);
}  // namespace vorn_client::harmony
