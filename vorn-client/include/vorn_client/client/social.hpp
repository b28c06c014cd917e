#pragma once
// The social commands: chat and whispers, trading, the party, the guild, friends and letters.
// Each function runs a command's checks in their order against the in-world state and gives the
// first refusal, or changes the state as the command does and gives the `Plan` of what the
// session carries out (see plan.hpp). A refusal changes nothing.
//
// They are called in phase InWorld only: outside it every one of these commands is refused
// `NotInWorld`, its first check. Where a check asks whether one of the command's own pending
// replies is waiting, the caller passes that as `pending`. The names of the players we asked
// into our party and into their guild are passed by reference where a command remembers them.

#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/say.hpp>
#include <vorn_client/client/session/world.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn_client::client::social {

using plan::MoveKey;
using plan::Plan;
using session::World;

// The name of a player in view, else "#" and the id.
std::string player_name(const World& world, std::uint16_t id);

// ------------------------------------------------------------------ chat
// The line as `encode_say` gave it; a line longer than `max_say_bytes` would not fit the frame
// the server reads and is refused `TooLong`. The caller counts one chat line sent.
std::expected<Plan<>, SayError> say(const World& world, std::span<const std::uint8_t> line);
std::expected<Plan<>, SayError> whisper(const World& world, std::string_view name,
                                        std::span<const std::uint8_t> line);

// ------------------------------------------------------------------ trade
// `Dead`, `Busy` (a trade is open), `Gone` (not a player in view). Remembers whom we asked.
std::expected<Plan<>, TradeError> ask_trade(World& world, std::uint16_t player);
// `NotOpen` (nobody asked us). Takes the request and publishes.
std::expected<Plan<>, TradeError> answer_trade(World& world, bool accept);
// An item between the inventory (place 0) and our side of the trade (place 1): `Dead`, `Busy`
// (a move is pending), `NotOpen` (no trade), `Empty`, `Refused` (into the trade, level 10 or
// more). Waits under the move.
std::expected<Plan<MoveKey>, MoveError> trade_move(const World& world, std::uint8_t from,
                                                   std::uint8_t to, bool into_trade, bool pending);
// `NotOpen`, `Busy` (an offer is pending), `Refused` (raising the offer by more than our
// money). The amount already offered succeeds at once and sends nothing; otherwise it waits
// under the amount.
std::expected<Plan<std::uint32_t>, TradeError> offer_gold(const World& world, std::uint32_t amount,
                                                          bool pending);
// `NotOpen`. Our confirmation becomes the flag; publishes.
std::expected<Plan<>, TradeError> confirm_trade(World& world, std::uint8_t flag);
// `NotOpen`.
std::expected<Plan<>, TradeError> cancel_trade(const World& world);

// ------------------------------------------------------------------ party
// Never refused in the world; remembers the name as the player we asked.
Plan<> ask_party(const World& world, std::uint16_t player,
                 std::optional<std::string>& party_target);
// `NotAsked`. Takes the request and publishes.
std::expected<Plan<>, PartyError> answer_party(World& world, bool accept);
Plan<> party_list();
// Leaving (no name): `NoParty`. Removing a member: `NoParty`, `NotLeader`, `NoSuchMember`.
std::expected<Plan<>, PartyError> leave_party(const World& world,
                                              const std::optional<std::string>& member);

// ------------------------------------------------------------------ guild
// Bit 0 of the choice begins a guild: `Busy` while a guild-master answer or a creation is
// pending, else waits under the choice. Otherwise leaves the window without waiting.
std::expected<Plan<std::uint8_t>, GuildError> guild_master(std::uint8_t choice, bool pending);
// `InGuild`, `Busy` (a guild-master answer or a creation pending), `BadName` (the name fails
// `guild::check_name`). Waits under the name.
std::expected<Plan<std::string>, GuildError> create_guild(const World& world,
                                                          const std::string& name,
                                                          const std::array<std::uint8_t, 32>& mark,
                                                          bool pending);
// `InGuild`, `Gone`, `NotMaster`. Remembers the master's name.
std::expected<Plan<>, GuildError> ask_guild(const World& world, std::uint16_t player,
                                            std::optional<std::string>& guild_target);
// `NotAsked`. Takes the request and publishes.
std::expected<Plan<>, GuildError> answer_guild(World& world, bool accept);
Plan<> guild_list();

// ------------------------------------------------------------------ friends and letters
Plan<> friend_list();
Plan<> add_friend(std::string_view name);
Plan<> delete_friend(std::string_view name);
// A letter list not yet known becomes a known empty one (and is published) before the request.
Plan<> inbox(World& world);
// `NotAsked`. Takes the request and publishes.
std::expected<Plan<>, FriendError> answer_friend(World& world, bool accept);
// `Busy`, `NoLetter` (only when the letter list is known). Wait under the letter's number.
std::expected<Plan<std::uint16_t>, FriendError> read_letter(const World& world,
                                                            std::uint16_t letter, bool pending);
std::expected<Plan<std::uint16_t>, FriendError> delete_letter(const World& world,
                                                              std::uint16_t letter, bool pending);

// The money a letter costs at least.
inline constexpr std::uint32_t letter_price = 1000;
// `Busy`, `Gold` (less than 1000 money), `BadText` (a subject or text GBK cannot encode, which
// would go out empty). Counts the letter and waits under its number; the letter is written as
// a C4 frame.
std::expected<Plan<std::uint32_t>, FriendError> send_letter(World& world,
                                                            std::string_view recipient,
                                                            std::string_view subject,
                                                            std::string_view text, bool pending);

}  // namespace vorn_client::client::social
