#pragma once
// What the server's trade, party, guild, friend and letter messages do to the in-world state.
// Each function applies one message and gives the steps its handling asks of the session, in
// order: publish, emit, complete a pending reply, write an answer (see plan.hpp). They are
// called in phase InWorld only; outside it these messages are dropped.
//
// Two handlings write to the server: withdrawing our trade confirmation when the partner
// changes the offer, and asking about guilds not known yet.

#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorn_client::client::session {

namespace inbound = proto::msg::inbound;
using plan::Actions;

// Our money after a trade is capped here.
inline constexpr std::uint32_t max_money = 2'120'000'000;

// ------------------------------------------------------------------ trade

Actions on_trade_asked(World& world, const inbound::TradeAsked& m);
Actions on_trade_opened(World& world, const inbound::TradeOpened& m);
// The partner's side changed: both confirmations are cleared, and when ours had been given the
// withdrawal is written after the snapshot. Nothing while no trade is open.
Actions on_they_put(World& world, const inbound::TheyPut& m);
Actions on_they_took(World& world, const inbound::TheyTook& m);
Actions on_their_gold(World& world, const inbound::TheirGold& m);
Actions on_their_ok(World& world, const inbound::TheirOk& m);
// The server took our pending money offer of `offered` (the pending offer's key; none when no
// offer waits): the offered money is held back from our own money, the offer completes.
Actions on_gold_taken(World& world, std::optional<std::uint32_t> offered);
// A declined request: without a name it is the player we asked. Emits the trade's end.
Actions on_trade_declined(World& world, const inbound::TradeDeclined& m);
// The trade ends (outcome byte 1: done, else cancelled): the partner's money, or our own offer
// back, joins our money; a pending offer fails `NotOpen`. Nothing without an open trade.
Actions on_trade_closed(World& world, const inbound::TradeClosed& m);

// ------------------------------------------------------------------ party

Actions on_party_list(World& world, inbound::PartyList m);
Actions on_party_dissolved(World& world);
Actions on_party_life(World& world, const inbound::PartyLife& m);
Actions on_party_asked(World& world, const inbound::PartyAsked& m);
// Takes the name of the player we asked into our party (`party_target`).
Actions on_party_answered(const inbound::PartyAnswered& m,
                          std::optional<std::string>& party_target);

// ------------------------------------------------------------------ guild

// Records the guilds of the listed players (ours among them, as `our_id`) and asks once per
// stay in the world about each guild not known yet, in list order.
Actions on_guild_assign(World& world, std::uint16_t our_id, const inbound::GuildAssign& m);
Actions on_guild_info(World& world, inbound::GuildInfo m);
// A player left their guild; for ourselves our guild, its member list and a join request go.
Actions on_guild_cleared(World& world, std::uint16_t our_id, const inbound::GuildCleared& m);
Actions on_guild_list(World& world, inbound::GuildList m);
// The guild master's window answers the pending speak request.
Actions on_guild_master_asks();
// `create_pending`: a guild creation waits. It failed; otherwise the guild-master answer
// succeeds.
Actions on_guild_created(bool create_pending);
// The creation window closed: a pending creation succeeds when we are now in a guild, a
// pending guild-master answer fails.
Actions on_guild_create_closed(const World& world);
Actions on_guild_asked(World& world, const inbound::GuildAsked& m);
// Takes the name of the guild master we asked (`guild_target`).
Actions on_guild_answered(const inbound::GuildAnswered& m,
                          std::optional<std::string>& guild_target);

// ------------------------------------------------------------------ friends and letters

Actions on_friend_list(World& world, inbound::FriendList m);
Actions on_friend_added(World& world, const inbound::FriendAdded& m);
Actions on_friend_asked(World& world, const inbound::FriendAsked& m);
Actions on_friend_removed(World& world, const inbound::FriendRemoved& m);
Actions on_friend_online(World& world, const inbound::FriendOnline& m);
Actions on_letter_sent(const inbound::LetterSent& m);
Actions on_letter_arrived(World& world, const inbound::LetterArrived& m);
Actions on_letter(World& world, inbound::Letter m);
Actions on_letter_deleted(World& world, const inbound::LetterDeleted& m);

}  // namespace vorn_client::client::session
