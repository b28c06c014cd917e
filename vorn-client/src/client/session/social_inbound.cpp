/*
 * Turns inbound trade, party, guild, friend and letter messages into changes of the world and a
 * list of actions for the session to carry out. The handlers send nothing themselves: they return
 * writes, completions, events and Publish, which take effect in list order. An empty list means
 * that there is nothing to pass on. The caps on guilds, friends and letters go through room_for,
 * and the shared friend list is opened with edit(), in most handlers after a check that something
 * will change.
 */
#include <vorn_client/client/session/social_inbound.hpp>

#include <vorn_client/client/social.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>

#include <algorithm>
#include <limits>

namespace vorn_client::client::session {

namespace msg = proto::msg;
using plan::Publish;
using social::player_name;
namespace complete = plan::complete;

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// The test comes before the addition because an unsigned sum would wrap. With a = 4294967290 and b
// = 10 the limit is 4294967285, so the result is the maximum instead of 4.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b
               ? std::numeric_limits<std::uint32_t>::max()
               : a + b;
}

// Whether one more of `what` fits under `max`. The first refusal of a stay in the world logs
// one warning; the rest are dropped quietly.
bool room_for(std::size_t size, std::size_t max, bool& told, std::string_view what) {
    if (size < max)
        return true;
    // The exchange sets the flag and yields its old value in one step. Friends and letters pass
    // the same flag, so a refusal of either uses up the warning for both.
    if (!std::exchange(told, true))
        log().warn("the server sent more than {} {}; further ones are dropped", max, what);
    return false;
}

template <class E>
std::string result_form(const std::expected<void, E>& r) {
    return r ? std::string("Ok(())") : debug::tuple("Err", {debug::form(r.error())});
}

std::string party_form(const std::vector<msg::PartyMember>& members) {
    std::string out = "[";
    for (const auto& m : members) {
        // The text starts with the bracket, so a size above 1 means a member is already there and
        // a separator is due.
        if (out.size() > 1)
            out += ", ";
        out += debug::record("PartyMember", {{"name", debug::form(m.name)},
                                             {"life", debug::form(m.life)},
                                             {"max_life", debug::form(m.max_life)},
                                             {"map", debug::form(m.map)},
                                             {"x", debug::form(m.x)},
                                             {"y", debug::form(m.y)},
                                             {"tenths", debug::form(m.tenths)}});
    }
    return out + "]";
}

// The partner's side changed. Both confirmations must be given again; ours is taken back on
// the wire when it had been given.
template <class Change>
Actions their_change(World& world, Change&& change) {
    // Without an open trade the change is never run, so the callers need no check of their own.
    if (!world.trade)
        return {};
    auto& trade = *world.trade;
    // Must be read before the flags are cleared: it decides whether a withdrawal goes out on the
    // wire.
    const bool given = trade.our_ok;
    change(trade);
    trade.our_ok = false;
    trade.their_ok = false;
    Actions out{Publish{}};
    if (given) {
        log().info("the partner changed their offer: taking our 确认 back");
        out.emplace_back(plan::c3(msg::trade_ok(0)));
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ trade

Actions on_trade_asked(World& world, const inbound::TradeAsked& m) {
    log().info("{} asks to trade", m.name);
    // Only the latest asker is kept; a second request replaces the first.
    world.trade_asker = m.name;
    return {Publish{}, events::TradeAsked{m.name}};
}

Actions on_trade_opened(World& world, const inbound::TradeOpened& m) {
    log().info("trading with {} (level {})", m.name, m.level);
    // Starts from a fresh trade, so no items, money or confirmations of an earlier one carry over.
    // Requests in both directions are dropped below, since a trade is now open.
    world.trade = trade::Trade{};
    world.trade->partner = m.name;
    world.trade->partner_level = m.level;
    world.trade_asker.reset();
    world.trade_target.reset();
    return {Publish{}, events::TradeOpened{m.name}};
}

Actions on_they_put(World& world, const inbound::TheyPut& m) {
    return their_change(world, [&](trade::Trade& t) { t.they_put(m.slot, m.item); });
}

Actions on_they_took(World& world, const inbound::TheyTook& m) {
    return their_change(world, [&](trade::Trade& t) { t.they_took(m.slot); });
}

Actions on_their_gold(World& world, const inbound::TheirGold& m) {
    return their_change(world, [&](trade::Trade& t) { t.their_money = m.money; });
}

Actions on_their_ok(World& world, const inbound::TheirOk& m) {
    if (!world.trade)
        return {};
    // Any nonzero value counts as confirmed, and zero takes the confirmation back.
    world.trade->their_ok = m.confirmation != 0;
    return {Publish{}};
}

// Settles our gold offer. Without an open trade or an offered amount the money stays as it is and
// only a Publish goes out.
Actions on_gold_taken(World& world, std::optional<std::uint32_t> offered) {
    Actions out;
    if (world.trade && offered) {
        auto& trade = *world.trade;
        const std::uint32_t before = trade.our_money;
        trade.our_money = *offered;
        // Our confirmation was given for the old amount and does not outlive it.
        trade.our_ok = false;
        // Offered money is held back from our own money while it is offered.
        const std::uint32_t held = add_saturating(world.stats.money, before);
        // The earlier offer is first returned, then the new one taken off: with 1000 in hand and
        // 200 offered before, an offer of 500 leaves 1200 - 500 = 700. The comparison keeps the
        // unsigned subtraction from wrapping below zero.
        world.stats.money = held > *offered ? held - *offered : 0;
        log().info("offered {} gold in the trade", *offered);
        out.emplace_back(plan::Complete{complete::OfferGold{{}}});
    }
    out.emplace_back(Publish{});
    return out;
}

Actions on_trade_declined(World& world, const inbound::TradeDeclined& m) {
    std::optional<std::string> name;
    // A message without a name is about the player we asked, so that request is used up. With a
    // name, our request is dropped only if it went to that same player; a refusal from someone
    // else leaves it waiting.
    if (!m.name) {
        name = std::exchange(world.trade_target, std::nullopt);
    } else {
        if (world.trade_target == m.name)
            world.trade_target.reset();
        name = m.name;
    }
    // No name given and no request of ours waiting: there is nobody to report.
    if (!name)
        return {};
    log().info("{} declined to trade", *name);
    return {events::TradeEnded{*name, static_cast<std::uint8_t>(trade::TradeOutcome::Declined)}};
}

Actions on_trade_closed(World& world, const inbound::TradeClosed& m) {
    if (!world.trade)
        return {};
    // Moved out before the reset, because the partner's name and both sums are still needed below.
    trade::Trade trade = std::move(*world.trade);
    world.trade.reset();
    const bool done = m.outcome == 1;
    // Our offered gold has already left our money. With 700 left after offering 500 against their
    // 300, a finished trade gives 1000 and a cancelled one 1200.
    const std::uint32_t back = done ? trade.their_money : trade.our_money;
    // Two limits apply: the saturating sum cannot wrap, and the minimum then keeps the result
    // within max_money.
    world.stats.money = std::min(add_saturating(world.stats.money, back), max_money);
    const auto outcome = done ? trade::TradeOutcome::Done : trade::TradeOutcome::Cancelled;
    log().info("trade with {}: {}", trade.partner, debug_name(outcome));
    // An offer of gold still waiting for its answer fails with NotOpen; if none is waiting, the
    // completion is dropped.
    return {plan::Complete{complete::OfferGold{std::unexpected(TradeError::NotOpen)}}, Publish{},
            events::TradeEnded{trade.partner, static_cast<std::uint8_t>(outcome)}};
}

// ------------------------------------------------------------------ party

Actions on_party_list(World& world, inbound::PartyList m) {
    log().debug("party: {}", party_form(m.members));
    // The members are moved away here, so the log line has to come first.
    world.party = std::move(m.members);
    return {Publish{}};
}

Actions on_party_dissolved(World& world) {
    // Clearing an empty party changes nothing, so no snapshot is spent on it.
    if (world.party.empty())
        return {};
    world.party.clear();
    return {Publish{}};
}

Actions on_party_life(World& world, const inbound::PartyLife& m) {
    bool changed = false;
    for (const auto& [index, life] : m.lives) {
        // Lives name members by their position in the last party list, so a position past its end
        // is skipped.
        if (index >= world.party.size())
            continue;
        auto& member = world.party[index];
        // Compared before it is overwritten; the `|=` keeps an earlier member's change when a
        // later one is the same.
        changed |= member.tenths != life;
        member.tenths = life;
    }
    if (!changed)
        return {};
    return {Publish{}};
}

Actions on_party_asked(World& world, const inbound::PartyAsked& m) {
    std::string name = player_name(world, m.player);
    log().info("{} asks us into their party", name);
    // Copied here, since the event below takes the name by move.
    world.party_asker = name;
    return {Publish{}, events::PartyAsked{std::move(name)}};
}

Actions on_party_answered(const inbound::PartyAnswered& m,
                          std::optional<std::string>& party_target) {
    // The stored name is used up by this answer. A further answer with no new request in between
    // reports an empty name.
    std::string name = std::exchange(party_target, std::nullopt).value_or("");
    log().info("asking {} into our party: {}", name, debug::form(m.answer));
    return {events::PartyAnswered{std::move(name), static_cast<std::uint8_t>(m.answer.ordinal()),
                                  m.code}};
}

// ------------------------------------------------------------------ guild

Actions on_guild_assign(World& world, std::uint16_t our_id, const inbound::GuildAssign& m) {
    bool changed = false;
    std::vector<std::uint32_t> to_ask;
    for (const auto& a : m.assignments) {
        const guild::Membership membership{a.guild, a.master};
        if (a.player_id == our_id) {
            if (world.our_guild != membership) {
                log().info("in guild {} (master: {})", a.guild, a.master);
                // The member list belongs to one guild: it is dropped when the number changes and
                // kept when only the master flag does.
                if (!world.our_guild || world.our_guild->number != a.guild)
                    world.guild_members.reset();
                world.our_guild = membership;
                changed = true;
            }
        } else {
            changed |= world.view.set_guild(a.player_id, membership);
        }
        // A guild is asked about once: not if its details are known, nor if a request went out
        // before. Ten players of guild 7 in one message lead to one request, because the number is
        // inserted at once. room_for comes last so that known guilds never trigger its warning.
        if (!world.guilds.contains(a.guild) && !world.guilds_asked.contains(a.guild) &&
            room_for(world.guilds_asked.size(), World::guilds_max, world.guilds_full_told,
                     "guilds")) {
            world.guilds_asked.insert(a.guild);
            to_ask.push_back(a.guild);
        }
    }
    Actions out;
    if (changed)
        out.emplace_back(Publish{});
    // The requests follow the Publish, so the new memberships are published without waiting for
    // these writes.
    for (std::uint32_t number : to_ask) {
        log().debug("asking about guild {}", number);
        out.emplace_back(plan::c1(msg::guild_info(number)));
    }
    return out;
}

Actions on_guild_info(World& world, inbound::GuildInfo m) {
    log().debug("guild {} is {}", m.guild, debug::form(m.name));
    // The cap holds for new guilds only; one already stored can still be updated when the table is
    // full.
    if (!world.guilds.contains(m.guild) &&
        !room_for(world.guilds.size(), World::guilds_max, world.guilds_full_told, "guilds"))
        return {};
    if (!world.guilds.put(m.guild, guild::GuildInfo{std::move(m.name), m.mark}))
        return {};
    return {Publish{}};
}

Actions on_guild_cleared(World& world, std::uint16_t our_id, const inbound::GuildCleared& m) {
    bool changed = false;
    if (m.player != our_id) {
        // Another player leaving a guild touches only the view, not our own guild state.
        changed = world.view.set_guild(m.player, std::nullopt);
    } else if (world.our_guild) {
        log().info("in no guild");
        world.our_guild.reset();
        // The member list and a waiting request to join make sense only within the guild, so they
        // go along with it.
        world.guild_members.reset();
        world.guild_asker_id.reset();
        world.guild_asker.reset();
        changed = true;
    }
    if (!changed)
        return {};
    return {Publish{}};
}

Actions on_guild_list(World& world, inbound::GuildList m) {
    log().debug("guild list: {} member(s)", m.members.size());
    world.guild_members = std::move(m);
    return {Publish{}};
}

Actions on_guild_master_asks() {
    log().debug("the guild master asks");
    // Being addressed by the guild master is itself the answer to our pending speak.
    return {plan::Complete{complete::Speak{Answer{Answer::GuildMaster{}}}}};
}

// The same message has two meanings. While a creation is pending it reports a refusal; otherwise
// it completes the pending guild master step with success.
Actions on_guild_created(bool create_pending) {
    if (create_pending) {
        log().info("the guild was not made");
        return {plan::Complete{complete::CreateGuild{std::unexpected(GuildError::Refused{})}}};
    }
    return {plan::Complete{complete::GuildMaster{{}}}};
}

Actions on_guild_create_closed(const World& world) {
    std::expected<void, GuildError> created;
    // The message carries no result, so our membership decides: without a guild the creation has
    // failed. This relies on the guild assignment having been handled earlier. Left untouched,
    // `created` stands for success.
    if (!world.our_guild)
        created = std::unexpected(GuildError::Refused{});
    // Both replies are completed because either may be waiting; the one that is not is dropped.
    return {plan::Complete{complete::CreateGuild{created}},
            plan::Complete{complete::GuildMaster{std::unexpected(GuildError::Refused{})}}};
}

Actions on_guild_asked(World& world, const inbound::GuildAsked& m) {
    std::string name = player_name(world, m.player);
    log().info("{} asks to join our guild", name);
    // The id and the name describe the same player and are set together, just as on_guild_cleared
    // resets them together.
    world.guild_asker_id = m.player;
    world.guild_asker = name;
    return {Publish{}, events::GuildAsked{std::move(name)}};
}

Actions on_guild_answered(const inbound::GuildAnswered& m,
                          std::optional<std::string>& guild_target) {
    std::string name = std::exchange(guild_target, std::nullopt).value_or("");
    log().info("asking {} to join their guild: {}", name, debug::form(m.answer));
    return {events::GuildAnswered{std::move(name), static_cast<std::uint8_t>(m.answer.ordinal()),
                                  m.code}};
}

// ------------------------------------------------------------------ friends and letters

Actions on_friend_list(World& world, inbound::FriendList m) {
    log().debug("friend list: {} name(s), {} letter(s)", m.friends.size(), m.letters);
    // Called with the size equal to the cap so that it must refuse; only its one-time warning is
    // wanted. The names beyond the cap are then cut from the end.
    if (m.friends.size() > World::friends_max) {
        (void)room_for(World::friends_max, World::friends_max, world.friends_full_told, "friends");
        m.friends.resize(World::friends_max);
    }
    auto& friends = world.friends.edit();
    friends.set_friends(std::move(m.friends));
    friends.unread = m.letters;
    friends.following = m.next;
    return {Publish{}};
}

Actions on_friend_added(World& world, const inbound::FriendAdded& m) {
    const auto& name = m.friend_.name;
    log().info("adding friend {}: {}", name, debug::form(m.outcome));
    Actions out;
    // There may be no list yet, which counts as size zero below.
    const auto& list = world.friends->friends();
    const bool known = world.friends->get(name) != nullptr;
    // A friend already listed is updated even when the list is full. The cap is checked only for a
    // yes to a new name, so a refusal by the player never logs the warning.
    if (m.outcome.is<msg::FriendAnswer::Yes>() &&
        (known || room_for(list ? list->size() : 0, World::friends_max, world.friends_full_told,
                           "friends"))) {
        world.friends.edit().put(m.friend_);
        out.emplace_back(Publish{});
    }
    // The event goes out whatever the outcome, even if the friend was not stored.
    out.emplace_back(
        events::FriendAdded{name, static_cast<std::uint8_t>(m.outcome.ordinal()), m.code});
    return out;
}

Actions on_friend_asked(World& world, const inbound::FriendAsked& m) {
    log().info("{} asks to be our friend", m.name);
    world.friend_asker = m.name;
    return {Publish{}, events::FriendAsked{m.name}};
}

Actions on_friend_removed(World& world, const inbound::FriendRemoved& m) {
    log().info("friend {} off the list: {}", m.name, m.ok);
    Actions out;
    // The lookup comes first so that an unknown name does not open the shared list for editing.
    // The event below reports the server's answer either way.
    if (m.ok && world.friends->get(m.name) && world.friends.edit().remove(m.name))
        out.emplace_back(Publish{});
    out.emplace_back(events::FriendRemoved{m.name, m.ok});
    return out;
}

Actions on_friend_online(World& world, const inbound::FriendOnline& m) {
    // Server 0xFF stands for offline. A friend already online on server 3 who is reported on
    // server 3 again causes no snapshot and no event.
    const auto* known = world.friends->get(m.name);
    // Nothing stored changes: the list is left shared.
    if (!known || (known->server == m.server && known->online == (m.server != 0xFF)))
        return {};
    if (!world.friends.edit().set_state(m.name, m.server))
        return {};
    // Looked up again after the edit, as `known` may point into the list as it was before.
    const auto* f = world.friends->get(m.name);
    const bool online = f && f->online;
    log().debug("friend {} online: {}", m.name, online);
    return {Publish{}, events::FriendOnline{m.name, online}};
}

Actions on_letter_sent(const inbound::LetterSent& m) {
    std::expected<void, FriendError> result;
    // A failure code is wrapped as Unsent. The completion carries the letter's number, so it can
    // only answer the send parked under that number.
    if (auto sent = letter_sent(m.code); !sent)
        result = std::unexpected(FriendError::Unsent{sent.error()});
    log().info("letter {}: {}", m.number, result_form(result));
    return {plan::Complete{complete::SendLetter{m.number, result}}};
}

Actions on_letter_arrived(World& world, const inbound::LetterArrived& m) {
    const auto& letter = m.letter;
    const auto& letters = world.friends->letters;
    // With no letter list yet, a new letter is only counted. The sum is an int, so 255 + 1 gives
    // 256 and is held at 255 instead of wrapping to zero.
    if (letter.is_new && !letters) {
        auto& friends = world.friends.edit();
        friends.unread = static_cast<std::uint8_t>(std::min(friends.unread + 1, 255));
    } else if (!letters ||
               std::ranges::find(*letters, letter.number, &friends::Letter::number) !=
                   letters->end() ||
               room_for(letters->size(), World::friends_max, world.friends_full_told, "letters")) {
        // Reached for an old letter when there is no list, for a number already listed, or while
        // there is room. A full list thus still accepts an update of a letter it holds.
        world.friends.edit().put_letter(letter);
    } else {
        // A new letter that finds the list full is dropped without an event.
        return {};
    }
    Actions out{Publish{}};
    if (letter.is_new) {
        log().info("a letter from {}: {}", letter.from, debug::form(letter.subject));
        out.emplace_back(events::LetterArrived{letter.from, letter.subject});
    }
    return out;
}

Actions on_letter(World& world, inbound::Letter m) {
    if (const auto& letters = world.friends->letters) {
        auto it = std::ranges::find(*letters, m.number, &friends::Letter::number);
        // Only an unread letter opens the list for editing; reading it again leaves the list
        // shared.
        if (it != letters->end() && !it->read) {
            // Kept as a position because the iterator belongs to the list before edit(), which may
            // hand out another one.
            const auto at = static_cast<std::size_t>(it - letters->begin());
            (*world.friends.edit().letters)[at].read = true;
        }
    }
    // The text answers the pending read even if the letter is not in our list.
    return {plan::Complete{complete::ReadLetter{m.number, std::move(m.text)}}, Publish{}};
}

Actions on_letter_deleted(World& world, const inbound::LetterDeleted& m) {
    bool removed = false;
    std::expected<void, FriendError> result;
    if (!m.ok) {
        result = std::unexpected(FriendError::Failed{});
    } else if (const auto& letters = world.friends->letters;
               letters &&
               std::ranges::find(*letters, m.number, &friends::Letter::number) != letters->end()) {
        // A confirmed deletion of a letter we do not list still counts as success; there is just
        // nothing to remove and no snapshot to publish.
        removed = world.friends.edit().remove_letter(m.number);
    }
    // The reply is given on success and failure alike, matched by the letter's number.
    Actions out{plan::Complete{complete::DeleteLetter{m.number, result}}};
    if (removed)
        out.emplace_back(Publish{});
    return out;
}

}  // namespace vorn_client::client::session
