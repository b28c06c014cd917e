/*
 * Pins the error, refusal and answer types of the client: their variant order, their debug text,
 * their defaults and the functions that map numeric codes to them. Most checks turn a value into
 * text with form and compare it with a literal, so plain enumerations and variant-backed types
 * share one kind of table. Order is checked on its own because a default value and ordinal() both
 * depend on it. The last tests go from raw codes or answer bytes to the typed value, including
 * codes that have no variant of their own.
 */
#include <vorn_client/client/errors.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/proto/answers.hpp>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace vorn_client::proto::msg;
using debug::form;

namespace {

// The variant names of an enumeration in declaration order, joined by ", ".
template <class E>
std::string names_of() {
    std::string out;
    auto add = [&](std::string text) {
        // A variant with fields prints "Name { .. }" or "Name(..)": keep the name.
        text = text.substr(0, text.find_first_of(" ("));
        out += (out.empty() ? "" : ", ") + text;
    };
    // A plain enumeration is walked by casting each index, a variant-backed type by asking
    // tagged::at for a value of alternative i. Both branches must be compile-time, since a plain
    // enumeration has no nested Variant to count.
    if constexpr (std::is_enum_v<E>) {
        for (std::size_t i = 0; i < enum_size(E{}); ++i)
            add(form(static_cast<E>(i)));
    } else {
        for (std::size_t i = 0; i < std::variant_size_v<typename E::Variant>; ++i) {
            add(form(tagged::at<E>(i)));
        }
    }
    return out;
}

}  // namespace

// The lists are spelled out by hand, so adding, renaming or moving a variant fails until the list
// is changed as well. Look for uses of the ordinals before accepting a new order.
TEST(Enumerations, VariantsInDeclarationOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {names_of<AttackError>(),
         "NotInWorld, Dead, Walking, Gone, Npc, TooFar, NoSkill, NoMana, NoReply, Superseded, "
         "Stopped"},
        {names_of<PartyError>(), "NotInWorld, NoParty, NotLeader, NoSuchMember, NotAsked, Stopped"},
        {names_of<RavenError>(), "NotInWorld, NoRaven, NoTarget, Stopped"},
        {names_of<PickupError>(),
         "NotInWorld, Dead, Walking, Gone, TooFar, Busy, Refused, NoReply, Stopped"},
        {names_of<WalkError>(),
         "NotInWorld, Empty, NoTerrain, Blocked, Interrupted, Superseded, Dead, Held, TooSlow, "
         "Stopped"},
        {names_of<ShopError>(),
         "NotInWorld, Dead, Gone, NotNpc, TooFar, Busy, NotOpen, NoSuchItem, Refused, NoReply, "
         "Stopped"},
        {names_of<ChaosError>(), "NotInWorld, Dead, Busy, NoArmor, Refused, NoReply, Stopped"},
        {names_of<TimeError>(), "NotInWorld, Busy, Unknown, NoReply, Stopped"},
        {names_of<CastleError>(), "NotInWorld, Dead, Busy, NoCloak, Refused, NoReply, Stopped"},
        {names_of<SquareError>(), "NotInWorld, Dead, Busy, NoTicket, Refused, NoReply, Stopped"},
        {names_of<TradeError>(),
         "NotInWorld, Dead, Gone, Busy, NotOpen, Refused, NoReply, Stopped"},
        {names_of<UseError>(), "NotInWorld, Dead, Empty, Busy, NoReply, Refused, Stopped"},
        {names_of<GateError>(), "NotInWorld, Dead, Walking, Busy, NoReply, Stopped"},
        {names_of<PointError>(), "NotInWorld, NoPoints, Busy, NoReply, Stopped"},
        {names_of<GuildError>(),
         "NotInWorld, Gone, NotMaster, InGuild, NotAsked, BadName, Busy, Refused, NoReply, "
         "Stopped"},
        {names_of<TeleportError>(),
         "NotInWorld, Dead, NotHeld, Mana, SafeZone, TooFar, Blocked, Busy, NoReply, Stopped"},
        {names_of<ChooseError>(), "NotChoosing, NoSuchCharacter, Stopped"},
        {names_of<LeaveError>(), "NotInWorld, Stopped"},
        {names_of<TurnError>(), "NotInWorld, Walking, Stopped"},
        {names_of<FriendError>(),
         "NotInWorld, NotAsked, BadText, Gold, NoLetter, Busy, Unsent, Failed, NoReply, Stopped"},
        {names_of<InterruptCause>(), "Relocated, Disconnected"},
        {names_of<TextError>(), "Empty, TooLong, Unencodable, Whitespace"},
        {names_of<LetterRefusal>(),
         "Failed, InboxFull, NoSuchCharacter, ToSelf, TooLow, Gold, Other"},
        {names_of<CastleRefusal>(), "NoCloak, NotOpen, TooHigh, TooLow, Full, Outlaw, Other"},
        {names_of<SquareRefusal>(), "NoTicket, NotOpen, TooHigh, TooLow, Full, Outlaw, Other"},
        {names_of<ChaosRefusal>(),
         "NoArmor, NotOpen, TooHigh, TooLow, Full, DailyLimit, NoGold, Other"},
        {names_of<PartyAnswer>(), "Failed, Declined, Full, Gone, InOtherParty, LevelGap, Other"},
        {names_of<GuildAnswer>(), "Yes, No, Full, Level, NotMaster, InGuild, Other"},
        {names_of<FriendAnswer>(),
         "Yes, NoSuchCharacter, Silent, ListFull, Already, Myself, TooLow, Other"},
        {names_of<CountdownKind>(), "EntryCloses, Starts, Ends, Closes, Other"},
        {names_of<SquareCountdownKind>(), "EntryCloses, Starts, Ends"},
        {names_of<CreateReason>(), "ClassLocked, ClassClosed"},
        {names_of<trade::TradeOutcome>(), "Done, Cancelled, Declined"},
        {names_of<harmony::WindowKind>(), "Refine, Evolve, Restore"},
        {names_of<NpcWindow>(), "Shop, Warehouse, Chaos, Trainer, Quiet, Trade, GuildMaster"},
    };
    // Neither string says which type it belongs to, so a failure prints the index of the case.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].first, cases[i].second) << i;
}

// The shape of a variant decides its text: a unit prints its bare name, named fields go in braces
// with their labels, and a single unnamed field goes in parentheses. An optional adds Some(..)
// around the value. Nesting applies the same rules from the inside out, so a castle refusal with
// code 9 is Other(9) and the error around it Refused(Other(9)).
TEST(Enumerations, DebugTextOfEveryShape) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // unit
        {form(AttackError::NoMana), "NoMana"},
        {form(WalkError(WalkError::Held{})), "Held"},
        {form(square_countdown_kind(2)), "Some(Ends)"},
        // named fields
        {form(WalkError(WalkError::Blocked{2, 130, 45})), "Blocked { step: 2, x: 130, y: 45 }"},
        {form(WalkError(WalkError::NoTerrain{7})), "NoTerrain { map: 7 }"},
        {form(TextError(TextError::TooLong{70, 60})), "TooLong { bytes: 70, max: 60 }"},
        {form(CreateReason(CreateReason::ClassLocked{220})), "ClassLocked { level: 220 }"},
        // one unnamed field
        {form(WalkError(WalkError::Interrupted{InterruptCause::Relocated})),
         "Interrupted(Relocated)"},
        {form(CastleRefusal(CastleRefusal::Other{9})), "Other(9)"},
        {form(PartyAnswer(PartyAnswer::Other{255})), "Other(255)"},
        // nested
        {form(CastleError(CastleError::Refused{CastleRefusal::Other{9}})), "Refused(Other(9))"},
        {form(ChaosError(ChaosError::Refused{ChaosRefusal::NoGold{}})), "Refused(NoGold)"},
        {form(GuildError(GuildError::BadName{guild::GuildNameError{guild::GuildNameError::Kind::TooLong, 10}})),
         "BadName(TooLong { bytes: 10 })"},
        {form(FriendError(FriendError::Unsent{LetterRefusal::Other{5}})), "Unsent(Other(5))"},
        {form(FriendError(FriendError::BadText{TextError::Whitespace{}})), "BadText(Whitespace)"},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
}

// Empty braces select the first variant, ordinal 0, so putting another variant at the front of one
// of these types also changes what its default value means.
TEST(Enumerations, LostReplyReadsAsTheFirstVariant) {
    EXPECT_EQ(form(WalkError{}), "NotInWorld");
    EXPECT_EQ(form(FriendError{}), "NotInWorld");
    EXPECT_EQ(form(CastleError{}), "NotInWorld");
    EXPECT_EQ(form(AttackError{}), "NotInWorld");
    EXPECT_EQ(form(ChooseError{}), "NotChoosing");
    EXPECT_EQ(WalkError{}.ordinal(), 0u);
}

TEST(Enumerations, ValuesCompareAndExposeTheirFields) {
    WalkError e = WalkError::Blocked{2, 130, 45};
    EXPECT_EQ(e, WalkError(WalkError::Blocked{2, 130, 45}));
    // Equality covers the fields as well as the variant: only y differs here, 46 against 45.
    EXPECT_NE(e, WalkError(WalkError::Blocked{2, 130, 46}));
    // A bare alternative can be compared without wrapping it in WalkError first.
    EXPECT_TRUE(e != WalkError::Held{});
    // Blocked comes fourth, after NotInWorld, Empty and NoTerrain, so its ordinal is 3.
    EXPECT_EQ(e.ordinal(), 3u);
    ASSERT_TRUE(e.is<WalkError::Blocked>());
    // The assertion above guards this dereference, because get_if gives a null pointer when
    // another alternative is held.
    EXPECT_EQ(e.get_if<WalkError::Blocked>()->x, 130);
    EXPECT_EQ(e.get_if<WalkError::Held>(), nullptr);
    // Other is the seventh variant of PartyAnswer, so its ordinal is 6. That it equals the code
    // passed in is particular to this value: code 255 also becomes Other.
    EXPECT_EQ(party_answer(6).ordinal(), 6u);
}

TEST(CodeMaps, EventEntries) {
    // Reduces a result to text: "ok" on success, otherwise the debug form of its error.
    auto err = [](const auto& r) { return r ? std::string("ok") : form(r.error()); };
    // Success is not the same code everywhere: 0 admits to the castle, square and chaos events,
    // but a letter is sent with 1 and failed with 0. A code without a variant keeps its number in
    // Other, even inside the known range: letter code 5 lies between ToSelf at 4 and TooLow at 6
    // and reads Other(5).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {err(castle_entry(0)), "ok"},      {err(castle_entry(1)), "NoCloak"},
        {err(castle_entry(6)), "Outlaw"},  {err(castle_entry(9)), "Other(9)"},
        {err(square_entry(0)), "ok"},      {err(square_entry(1)), "NoTicket"},
        {err(square_entry(5)), "Full"},    {err(square_entry(7)), "Other(7)"},
        {err(chaos_entry(0)), "ok"},       {err(chaos_entry(6)), "DailyLimit"},
        {err(chaos_entry(7)), "NoGold"},   {err(chaos_entry(8)), "Other(8)"},
        {err(letter_sent(1)), "ok"},       {err(letter_sent(0)), "Failed"},
        {err(letter_sent(4)), "ToSelf"},   {err(letter_sent(5)), "Other(5)"},
        {err(letter_sent(6)), "TooLow"},   {err(letter_sent(7)), "Gold"},
        {err(letter_sent(8)), "Other(8)"},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
    // The refusal as the entry command answers it.
    CastleError answered = CastleError::Refused{castle_entry(9).error()};
    // The unknown code survives both layers: 9 becomes Other(9) as the refusal, and the error
    // wraps that unchanged.
    EXPECT_EQ(form(answered), "Refused(Other(9))");
    EXPECT_EQ(form(CastleError(CastleError::Refused{castle_entry(6).error()})), "Refused(Outlaw)");
}

TEST(CodeMaps, Answers) {
    // Guild and friend codes do not follow the declaration order, and the guild codes have gaps at
    // 3 and 6 that read as Other. The optional maps treat unlisted codes differently:
    // countdown_kind gives None for 2 but Other(7) for 7, while square_countdown_kind gives None
    // for 3. For window_kind, 0x10 and 0x14 check both sides of the range from 0x11 to 0x13.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {form(party_answer(0)), "Failed"},
        {form(party_answer(1)), "Declined"},
        {form(party_answer(5)), "LevelGap"},
        {form(party_answer(6)), "Other(6)"},
        {form(party_answer(255)), "Other(255)"},
        {form(guild_answer(0)), "No"},
        {form(guild_answer(1)), "Yes"},
        {form(guild_answer(2)), "Full"},
        {form(guild_answer(3)), "Other(3)"},
        {form(guild_answer(4)), "NotMaster"},
        {form(guild_answer(5)), "InGuild"},
        {form(guild_answer(6)), "Other(6)"},
        {form(guild_answer(7)), "Level"},
        {form(guild_answer(200)), "Other(200)"},
        {form(friend_answer(0)), "NoSuchCharacter"},
        {form(friend_answer(1)), "Yes"},
        {form(friend_answer(6)), "TooLow"},
        {form(friend_answer(7)), "Other(7)"},
        {form(friend_answer(200)), "Other(200)"},
        {form(countdown_kind(2)), "None"},
        {form(countdown_kind(3)), "Some(EntryCloses)"},
        {form(countdown_kind(6)), "Some(Closes)"},
        {form(countdown_kind(7)), "Some(Other(7))"},
        {form(square_countdown_kind(0)), "Some(EntryCloses)"},
        {form(square_countdown_kind(2)), "Some(Ends)"},
        {form(square_countdown_kind(3)), "None"},
        {form(harmony::window_kind(0x10)), "None"},
        {form(harmony::window_kind(0x11)), "Some(Refine)"},
        {form(harmony::window_kind(0x13)), "Some(Restore)"},
        {form(harmony::window_kind(0x14)), "None"},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
    // The ordinals the decoder stores for the guild and friend answers.
    EXPECT_EQ(guild_answer(7).ordinal(), 3u);
    // Code and ordinal must not be mixed up: No has code 0 but is declared second, after Yes, so
    // its ordinal is 1.
    EXPECT_EQ(guild_answer(0).ordinal(), 1u);
    EXPECT_EQ(friend_answer(1).ordinal(), 0u);
}

TEST(CodeMaps, CreateReasonFromTheRefusedAnswer) {
    using Bytes = std::vector<std::uint8_t>;
    // Takes the whole answer, header bytes included. The fourth byte selects the reason: 1 is
    // ClassLocked and needs a two-byte level after it, 2 is ClassClosed and needs nothing more.
    auto reason = [](Bytes b) { return form(create_reason(b)); };
    EXPECT_EQ(reason({0xF3, 0x01, 0x00, 0x01, 0xDC, 0x00}), "Some(ClassLocked { level: 220 })");
    // The level is read low byte first: 0x34, 0x12 is 0x1234, or 4660. The extra 0xFF at the end
    // is ignored.
    EXPECT_EQ(reason({0xF3, 0x01, 0x00, 0x01, 0x34, 0x12, 0xFF}),
              "Some(ClassLocked { level: 4660 })");
    EXPECT_EQ(reason({0xF3, 0x01, 0x00, 0x01, 0xDC}), "None");  // level cut off
    EXPECT_EQ(reason({0xF3, 0x01, 0x00, 0x02}), "Some(ClassClosed)");
    // An answer that ends before the reason byte, an unknown reason such as 3 and an empty answer
    // all give None, so a caller must be ready for a refusal without a reason.
    EXPECT_EQ(reason({0xF3, 0x01, 0x00}), "None");
    EXPECT_EQ(reason({0xF3, 0x01, 0x00, 0x03, 0, 0}), "None");
    EXPECT_EQ(reason({}), "None");
}
