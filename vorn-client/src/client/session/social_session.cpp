// The social commands and messages in the session loop: chat, trade, party, guild, friends and
// letters. The rules (social.hpp, social_inbound.hpp) check and change the in-world state and
// give plans; this file runs them against the world of the current phase and carries them out.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/session/social_inbound.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/client/social.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

#include <utility>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

namespace {

// Outside the world every social command is refused with its first refusal, `NotInWorld`.
template <class C>
bool refused_outside(const World* w, C& c) {
    // A null pointer means the session is in some phase other than `InWorld`. When this returns
    // true the reply has been used, so the caller must return at once and must not send on it
    // again.
    if (w)
        return false;
    // The error is value-initialised, so it names the right refusal only while `NotInWorld` stays
    // the first one in the error type of every command.
    c.reply.send(std::unexpected(typename C::Error{}));
    return true;
}

// Completes at once with no flow, for handlers that have nothing to wait for. The handlers here
// are plain functions that return an awaitable, so their checks run when they are called, not when
// the result is awaited.
asio::awaitable<Flow> done() {
    co_return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------------ chat

asio::awaitable<Flow> Session::on_command(commands::Say& c) {
    // Looked up anew for every command, because the pointer leads into the current phase and is
    // good only as long as that phase lasts.
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto said = social::say(*w, c.line);
    // Counted when the rules accept the line, before the plan is carried out. A refused line
    // leaves the count alone.
    if (said)
        ++shared_.stats.chat_lines;
    // Takes either outcome of the rule, plan or refusal, together with the reply, so the handler
    // needs no branch of its own for a refusal.
    return run_checked(std::move(said), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Whisper& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto said = social::whisper(*w, c.name, c.line);
    // Whispers go into the same count as lines said aloud.
    if (said)
        ++shared_.stats.chat_lines;
    return run_checked(std::move(said), std::move(c.reply));
}

// ------------------------------------------------------------------ trade

asio::awaitable<Flow> Session::on_command(commands::AskTrade& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // No reply slot is passed here, unlike for the trade moves and gold offers below, which wait
    // for a matching answer.
    return run_checked(social::ask_trade(*w, c.player), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::AnswerTrade& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::answer_trade(*w, c.accept), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::TradeMove& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // The rule cannot see the slot itself, so it is told whether an item move is still waiting for
    // its reply. The slot is shared, so that may be a move outside the trade.
    auto rule = social::trade_move(*w, c.from, c.to, c.into_trade, w->replies.move.occupied());
    // A refusal is answered here because only a plan can be rebuilt with the other key type below.
    // The reply is still unused at this point, so it is sent exactly once on either path.
    if (!rule) {
        c.reply.send(std::unexpected(rule.error()));
        return done();
    }
    // The move slot, shared by every item move, keys its replies by boxes and slots.
    plan::Plan<MoveKey> moving{std::nullopt, std::move(rule->actions)};
    // Moving the actions out above left `rule->wait` untouched. A move from box 0, slot 12 to box
    // 1, slot 3 gives the key {0, 12, 1, 3}; source and target must keep this order for the reply
    // to match. Without a wait the plan has no key.
    if (const auto& k = rule->wait)
        moving.wait = MoveKey{k->from_place, k->from_slot, k->to_place, k->to_slot};
    // The plan can no longer be a refusal, but it is wrapped in an `expected` to give
    // `run_checked` the same shape as the other rules do.
    return run_checked(std::expected<plan::Plan<MoveKey>, MoveError>(std::move(moving)),
                       std::move(c.reply), w->replies.move);
}

asio::awaitable<Flow> Session::on_command(commands::OfferGold& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // One slot serves both steps: the rule learns whether an offer is already waiting, and the new
    // offer is then registered there. The `GoldTaken` handler reads the key of that offer from the
    // same slot.
    auto& slot = w->replies.offer_gold;
    return run_checked(social::offer_gold(*w, c.amount, slot.occupied()), std::move(c.reply), slot);
}

asio::awaitable<Flow> Session::on_command(commands::ConfirmTrade& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::confirm_trade(*w, c.flag), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::CancelTrade& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::cancel_trade(*w), std::move(c.reply));
}

// ------------------------------------------------------------------ guild

asio::awaitable<Flow> Session::on_command(commands::GuildMaster& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto& r = w->replies;
    // Choosing at the guild master and creating a guild count as one exchange: a reply awaited in
    // either slot is reported as pending to both rules. This test and the one in `CreateGuild`
    // must stay the same, or one command could start while the other waits.
    const bool pending = r.guild_master.occupied() || r.create_guild.occupied();
    return run_checked(social::guild_master(c.choice, pending), std::move(c.reply), r.guild_master);
}

asio::awaitable<Flow> Session::on_command(commands::CreateGuild& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto& r = w->replies;
    // Both slots are tested, but the reply will wait in `create_guild` alone, the slot whose state
    // the `GuildCreated` message also looks at.
    const bool pending = r.guild_master.occupied() || r.create_guild.occupied();
    return run_checked(social::create_guild(*w, c.name, c.mark, pending), std::move(c.reply),
                       r.create_guild);
}

asio::awaitable<Flow> Session::on_command(commands::AskGuild& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // `guild_target` is handed to `on_guild_answered` too, when the other player's answer comes
    // in, so the question and its answer work on the same field.
    return run_checked(social::ask_guild(*w, c.player, w->guild_target), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::AnswerGuild& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::answer_guild(*w, c.accept), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::GuildList& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // Listing has no refusal of its own once we are in the world, so the bare plan is wrapped with
    // the error type that the reply carries.
    return run_checked(std::expected<plan::Plan<>, GuildError>(social::guild_list()),
                       std::move(c.reply));
}

// ------------------------------------------------------------------ party

asio::awaitable<Flow> Session::on_command(commands::AskParty& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // Works like the guild question, with `party_target` linking it to the later `PartyAnswered`
    // message, but this rule gives a plan without a refusal, hence the wrapping.
    return run_checked(
        std::expected<plan::Plan<>, PartyError>(social::ask_party(*w, c.player, w->party_target)),
        std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::AnswerParty& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::answer_party(*w, c.accept), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::PartyList& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(std::expected<plan::Plan<>, PartyError>(social::party_list()),
                       std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::LeaveParty& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // Leaving and kicking share one rule: no name means ourselves, a name means that member.
    return run_checked(social::leave_party(*w, std::nullopt), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::KickFromParty& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::leave_party(*w, c.name), std::move(c.reply));
}

// ------------------------------------------------------------------ friends and letters

asio::awaitable<Flow> Session::on_command(commands::FriendList& c) {
    // This rule needs nothing from the world, yet the phase is still checked so that the command
    // is refused outside it like the others.
    if (refused_outside(world(), c))
        return done();
    return run_checked(std::expected<plan::Plan<>, FriendError>(social::friend_list()),
                       std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::AddFriend& c) {
    if (refused_outside(world(), c))
        return done();
    return run_checked(std::expected<plan::Plan<>, FriendError>(social::add_friend(c.name)),
                       std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::AnswerFriend& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    return run_checked(social::answer_friend(*w, c.accept), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::DeleteFriend& c) {
    if (refused_outside(world(), c))
        return done();
    return run_checked(std::expected<plan::Plan<>, FriendError>(social::delete_friend(c.name)),
                       std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Inbox& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    // The rule reads the world but cannot refuse, so its plan is wrapped.
    return run_checked(std::expected<plan::Plan<>, FriendError>(social::inbox(*w)),
                       std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::ReadLetter& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto& slot = w->replies.read_letter;
    // Reading, deleting and sending letters each have their own slot, so one of them waiting does
    // not count as pending for the other two.
    return run_checked(social::read_letter(*w, c.letter, slot.occupied()), std::move(c.reply),
                       slot);
}

asio::awaitable<Flow> Session::on_command(commands::DeleteLetter& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto& slot = w->replies.delete_letter;
    return run_checked(social::delete_letter(*w, c.letter, slot.occupied()), std::move(c.reply),
                       slot);
}

asio::awaitable<Flow> Session::on_command(commands::SendLetter& c) {
    auto* w = world();
    if (refused_outside(w, c))
        return done();
    auto& slot = w->replies.send_letter;
    // The argument list reads the slot's state for the rule before `run_checked` is entered with
    // that slot, so the new letter never counts itself as pending.
    return run_checked(social::send_letter(*w, c.recipient, c.subject, c.text, slot.occupied()),
                       std::move(c.reply), slot);
}

// ------------------------------------------------------------------ messages
// Each acts only in the world; in any other phase the message is dropped.

#define VORN_SOCIAL_MSG(Type, call)                                       \
    asio::awaitable<Flow> Session::on_msg([[maybe_unused]] in::Type& m) { \
        auto* w = world();                                                \
        if (!w)                                                           \
            return done();                                                \
        return carry_out(call);                                           \
    }

// The call is pasted into the handler's body, so it may use `w`, `m` and session members such as
// `oid_`, and it is evaluated only after the null check. Messages passed with `std::move` give up
// their contents to the rule and must not be read afterwards. Some calls, such as the one for
// `GuildCreated`, never look at `m`, which is why the parameter may be unused.
VORN_SOCIAL_MSG(PartyList, on_party_list(*w, std::move(m)))
VORN_SOCIAL_MSG(PartyLife, on_party_life(*w, m))
VORN_SOCIAL_MSG(TradeAsked, on_trade_asked(*w, m))
VORN_SOCIAL_MSG(TradeOpened, on_trade_opened(*w, m))
VORN_SOCIAL_MSG(TheyPut, on_they_put(*w, m))
VORN_SOCIAL_MSG(TheyTook, on_they_took(*w, m))
VORN_SOCIAL_MSG(TheirGold, on_their_gold(*w, m))
VORN_SOCIAL_MSG(TheirOk, on_their_ok(*w, m))
VORN_SOCIAL_MSG(TradeDeclined, on_trade_declined(*w, m))
VORN_SOCIAL_MSG(TradeClosed, on_trade_closed(*w, m))
VORN_SOCIAL_MSG(GuildAssign, on_guild_assign(*w, oid_, m))
VORN_SOCIAL_MSG(GuildInfo, on_guild_info(*w, std::move(m)))
VORN_SOCIAL_MSG(GuildCleared, on_guild_cleared(*w, oid_, m))
VORN_SOCIAL_MSG(GuildList, on_guild_list(*w, std::move(m)))
VORN_SOCIAL_MSG(GuildCreated, on_guild_created(w->replies.create_guild.occupied()))
VORN_SOCIAL_MSG(GuildCreateClosed, on_guild_create_closed(*w))
VORN_SOCIAL_MSG(GuildAsked, on_guild_asked(*w, m))
VORN_SOCIAL_MSG(GuildAnswered, on_guild_answered(m, w->guild_target))
VORN_SOCIAL_MSG(PartyAsked, on_party_asked(*w, m))
VORN_SOCIAL_MSG(PartyAnswered, on_party_answered(m, w->party_target))
VORN_SOCIAL_MSG(FriendList, on_friend_list(*w, std::move(m)))
VORN_SOCIAL_MSG(FriendAdded, on_friend_added(*w, m))
VORN_SOCIAL_MSG(FriendAsked, on_friend_asked(*w, m))
VORN_SOCIAL_MSG(FriendRemoved, on_friend_removed(*w, m))
VORN_SOCIAL_MSG(FriendOnline, on_friend_online(*w, m))
VORN_SOCIAL_MSG(LetterSent, on_letter_sent(m))
VORN_SOCIAL_MSG(LetterArrived, on_letter_arrived(*w, m))
VORN_SOCIAL_MSG(Letter, on_letter(*w, std::move(m)))
VORN_SOCIAL_MSG(LetterDeleted, on_letter_deleted(*w, m))

#undef VORN_SOCIAL_MSG

asio::awaitable<Flow> Session::on_msg(in::PartyDissolved&) {
    auto* w = world();
    if (!w)
        return done();
    return carry_out(on_party_dissolved(*w));
}

asio::awaitable<Flow> Session::on_msg(in::GoldTaken&) {
    auto* w = world();
    if (!w)
        return done();
    // The key is null when no offer is waiting. It is copied into an optional, so the rule holds
    // no pointer into the slot and gets `nullopt` when gold is taken without a known offer.
    const auto* offered = w->replies.offer_gold.key();
    return carry_out(on_gold_taken(*w, offered ? std::optional(*offered) : std::nullopt));
}

asio::awaitable<Flow> Session::on_msg(in::GuildMasterAsks&) {
    // The rule takes no world, so this test alone is what drops the message in other phases.
    if (!world())
        return done();
    return carry_out(on_guild_master_asks());
}

}  // namespace vorn_client::client::session
