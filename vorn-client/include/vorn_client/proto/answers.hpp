#pragma once
// Outcomes that the server's answers carry as code bytes, and the maps from code to outcome.
// Codes beyond the named ones keep their number in `Other`.

#include <vorn_client/tagged.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorn_client::proto::msg {

namespace answer_cases {
using Other = tagged::Wrap<"Other", std::uint8_t>;

struct ClassLocked {
    std::uint16_t level;  // the level needed
    friend bool operator==(const ClassLocked&, const ClassLocked&) = default;
    friend std::string debug_form(const ClassLocked& v) {
        return debug::record("ClassLocked", {{"level", debug::form(v.level)}});
    }
};
}  // namespace answer_cases

// The answer to our party request.
struct PartyAnswer
    : tagged::Of<tagged::Unit<"Failed">, tagged::Unit<"Declined">, tagged::Unit<"Full">,
                 tagged::Unit<"Gone">, tagged::Unit<"InOtherParty">, tagged::Unit<"LevelGap">,
                 answer_cases::Other> {
    using Of::Of;
    using Failed = tagged::Unit<"Failed">;
    using Declined = tagged::Unit<"Declined">;
    using Full = tagged::Unit<"Full">;
    using Gone = tagged::Unit<"Gone">;
    using InOtherParty = tagged::Unit<"InOtherParty">;
    using LevelGap = tagged::Unit<"LevelGap">;
    using Other = answer_cases::Other;
};

// The answer to our request to join a guild.
struct GuildAnswer : tagged::Of<tagged::Unit<"Yes">, tagged::Unit<"No">, tagged::Unit<"Full">,
                                tagged::Unit<"Level">, tagged::Unit<"NotMaster">,
                                tagged::Unit<"InGuild">, answer_cases::Other> {
    using Of::Of;
    using Yes = tagged::Unit<"Yes">;
    using No = tagged::Unit<"No">;
    using Full = tagged::Unit<"Full">;
    using Level = tagged::Unit<"Level">;
    using NotMaster = tagged::Unit<"NotMaster">;
    using InGuild = tagged::Unit<"InGuild">;
    using Other = answer_cases::Other;
};

// The outcome of adding a friend.
struct FriendAnswer
    : tagged::Of<tagged::Unit<"Yes">, tagged::Unit<"NoSuchCharacter">, tagged::Unit<"Silent">,
                 tagged::Unit<"ListFull">, tagged::Unit<"Already">, tagged::Unit<"Myself">,
                 tagged::Unit<"TooLow">, answer_cases::Other> {
    using Of::Of;
    using Yes = tagged::Unit<"Yes">;
    using NoSuchCharacter = tagged::Unit<"NoSuchCharacter">;
    using Silent = tagged::Unit<"Silent">;
    using ListFull = tagged::Unit<"ListFull">;
    using Already = tagged::Unit<"Already">;
    using Myself = tagged::Unit<"Myself">;
    using TooLow = tagged::Unit<"TooLow">;
    using Other = answer_cases::Other;
};

// An event countdown.
struct CountdownKind
    : tagged::Of<tagged::Unit<"EntryCloses">, tagged::Unit<"Starts">, tagged::Unit<"Ends">,
                 tagged::Unit<"Closes">, answer_cases::Other> {
    using Of::Of;
    using EntryCloses = tagged::Unit<"EntryCloses">;
    using Starts = tagged::Unit<"Starts">;
    using Ends = tagged::Unit<"Ends">;
    using Closes = tagged::Unit<"Closes">;
    using Other = answer_cases::Other;
};

// A countdown of the square event.
VORN_NAMED_ENUM(SquareCountdownKind, EntryCloses, Starts, Ends)

// Why the server refused to create a character.
struct CreateReason : tagged::Of<answer_cases::ClassLocked, tagged::Unit<"ClassClosed">> {
    using Of::Of;
    using ClassLocked = answer_cases::ClassLocked;
    using ClassClosed = tagged::Unit<"ClassClosed">;
};

// The answer byte of the party answer: ordinal min(code, 6).
PartyAnswer party_answer(std::uint8_t code);
// The answer byte of the guild answer (0 is No, 1 is Yes; 3 and 6 are unnamed).
GuildAnswer guild_answer(std::uint8_t code);
// The answer byte of the friend answer (0 is NoSuchCharacter, 1 is Yes).
FriendAnswer friend_answer(std::uint8_t code);
// The countdown byte: 3 and above are event countdowns, 0 to 2 square countdowns; each map
// gives none for the other's range.
std::optional<CountdownKind> countdown_kind(std::uint8_t code);
std::optional<SquareCountdownKind> square_countdown_kind(std::uint8_t code);
// The reason of a refused character creation, from the answer's whole payload (opcode first):
// byte 3 = 1 with at least 6 bytes gives ClassLocked with the level u16 little-endian at byte 4;
// byte 3 = 2 with at least 4 bytes gives ClassClosed; anything else no reason.
std::optional<CreateReason> create_reason(std::span<const std::uint8_t> payload);

}  // namespace vorn_client::proto::msg
