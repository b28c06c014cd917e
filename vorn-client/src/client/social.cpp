/*
 * Turns social requests (chat, trade, party, guild, friends and letters) into plans: each function
 * checks what it needs, then returns an error or a Plan whose actions hold the frame to send.
 * Checks come before any change to the World, so a refused request leaves it as it was. Requests
 * whose reply is tracked take a `pending` flag and return waiting() with a key that names the
 * request; the others leave the plan's key empty. Answers to a request consume the stored asker,
 * so each can be answered once.
 */
#include <vorn_client/client/social.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/text.hpp>

#include <algorithm>

namespace vorn_client::client::social {

namespace msg = proto::msg;
using plan::c1;
using plan::c3;
using plan::c4;
using plan::Publish;
using plan::waiting;

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// High byte of an id. The caller picks the byte order: player ids are written hi then lo, letter
// numbers lo then hi. For 0x0205 this gives 0x02 and lo() gives 0x05.
std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

std::string_view answering(bool accept) {
    return accept ? "accepting" : "declining";
}

// A line longer than `encode_say` lets through would overflow the chat frame.
std::expected<void, SayError> fits(std::span<const std::uint8_t> line) {
    if (line.size() > max_say_bytes)
        return std::unexpected(SayError{SayError::Kind::TooLong, line.size()});
    return {};
}

}  // namespace

// Falls back to the id when the player is not in view, so id 517 becomes "#517" and callers always
// have something to log or store.
std::string player_name(const World& world, std::uint16_t id) {
    if (const auto* p = world.view.player(id))
        return p->name;
    return fmt::format("#{}", id);
}

// ------------------------------------------------------------------ chat

std::expected<Plan<>, SayError> say(const World& world, std::span<const std::uint8_t> line) {
    if (auto ok = fits(line); !ok)
        return std::unexpected(ok.error());
    return Plan<>{std::nullopt, {c1(msg::chat(world.name, line))}};
}

// The World goes unused here: unlike say(), which puts our own name in the frame, this one carries
// the name of the recipient.
std::expected<Plan<>, SayError> whisper(const World&, std::string_view name,
                                        std::span<const std::uint8_t> line) {
    if (auto ok = fits(line); !ok)
        return std::unexpected(ok.error());
    return Plan<>{std::nullopt, {c1(msg::whisper(name, line))}};
}

// ------------------------------------------------------------------ trade

std::expected<Plan<>, TradeError> ask_trade(World& world, std::uint16_t player) {
    if (!world.alive)
        return std::unexpected(TradeError::Dead);
    if (world.trade)
        return std::unexpected(TradeError::Busy);
    const auto* p = world.view.player(player);
    if (!p)
        return std::unexpected(TradeError::Gone);
    log().info("asking {} to trade", p->name);
    // Kept by name rather than id, so it stays readable after the player has left the view.
    world.trade_target = p->name;
    return Plan<>{std::nullopt, {c3(msg::ask_trade(player))}};
}

// Taking the asker out of the World is what makes a second answer fail with NotOpen. Publish is
// listed ahead of the frame because the World has just changed.
std::expected<Plan<>, TradeError> answer_trade(World& world, bool accept) {
    if (!world.trade_asker)
        return std::unexpected(TradeError::NotOpen);
    std::string name = *std::exchange(world.trade_asker, std::nullopt);
    log().info("{} {}'s request to trade", answering(accept), name);
    return Plan<>{std::nullopt, {Publish{}, c1({0x37, std::uint8_t{accept}})}};
}

// Moves one item between our inventory and our side of the trade. The move key holds both places
// and both slots, which identify the move while it is pending.
std::expected<Plan<MoveKey>, MoveError> trade_move(const World& world, std::uint8_t from,
                                                   std::uint8_t to, bool into_trade, bool pending) {
    // The item is looked up first but judged last, so a dead character, a pending move or a closed
    // trade is reported before an empty slot.
    std::optional<items::Item> item;
    if (into_trade) {
        item = world.inventory->get(from);
    } else if (world.trade) {
        // Moving out of the trade, `from` is a slot number on our side, not an index into `ours`,
        // so it has to be searched for. With no trade open, `item` stays empty and NotOpen is
        // returned below.
        auto it = std::ranges::find(world.trade->ours, from, &msg::SlotItem::slot);
        if (it != world.trade->ours.end())
            item = it->item;
    }
    if (!world.alive)
        return std::unexpected(MoveError::Dead);
    if (pending)
        return std::unexpected(MoveError::Busy);
    if (!world.trade)
        return std::unexpected(MoveError::NotOpen);
    if (!item)
        return std::unexpected(MoveError::Empty);
    // Applies only on the way in: a level 9 item may be offered, a level 10 one is refused. Taking
    // an item back out has no level limit.
    if (into_trade && item->level >= 10)
        return std::unexpected(MoveError::Refused);
    // Place 0 is the inventory and place 1 the trade, so the two values are always opposite.
    const std::uint8_t from_place = into_trade ? 0 : 1;
    const std::uint8_t to_place = into_trade ? 1 : 0;
    log().debug("moving {} from {} to {} ({})", *item, from, to,
                into_trade ? "into the trade" : "out of the trade");
    return waiting(MoveKey{from_place, from, to_place, to},
                   c3(msg::move_from(from_place, from, *item, to_place, to)));
}

// Sets the total gold on our side; `amount` is not an addition to what is already there.
std::expected<Plan<std::uint32_t>, TradeError> offer_gold(const World& world, std::uint32_t amount,
                                                          bool pending) {
    if (!world.trade)
        return std::unexpected(TradeError::NotOpen);
    if (pending)
        return std::unexpected(TradeError::Busy);
    const std::uint32_t offered = world.trade->our_money;
    // Only the increase has to be covered by our money. With 100 offered, asking for 250 needs 150
    // more, while asking for 40 needs nothing. The comparison also keeps the unsigned subtraction
    // from wrapping round when the offer is lowered.
    const std::uint32_t raise = amount > offered ? amount - offered : 0;
    if (raise > world.stats.money)
        return std::unexpected(TradeError::Refused);
    // An unchanged offer gives an empty plan: nothing is sent and no key is set, so the caller has
    // no reply to wait for.
    if (amount == offered)
        return Plan<std::uint32_t>{};
    return waiting(amount, c1(msg::offer_gold(amount)));
}

std::expected<Plan<>, TradeError> confirm_trade(World& world, std::uint8_t flag) {
    if (!world.trade)
        return std::unexpected(TradeError::NotOpen);
    // Any nonzero flag counts as our agreement locally, while the frame carries the flag as given.
    world.trade->our_ok = flag != 0;
    return Plan<>{std::nullopt, {Publish{}, c3(msg::trade_ok(flag))}};
}

std::expected<Plan<>, TradeError> cancel_trade(const World& world) {
    if (!world.trade)
        return std::unexpected(TradeError::NotOpen);
    return Plan<>{std::nullopt, {c3({0x00, 0x3D})}};
}

// ------------------------------------------------------------------ party

Plan<> ask_party(const World& world, std::uint16_t player,
                 std::optional<std::string>& party_target) {
    std::string name = player_name(world, player);
    log().info("asking {} into our party", name);
    party_target = std::move(name);
    return Plan<>{std::nullopt, {c3({0x00, 0x40, hi(player), lo(player)})}};
}

std::expected<Plan<>, PartyError> answer_party(World& world, bool accept) {
    if (!world.party_asker)
        return std::unexpected(PartyError::NotAsked);
    // Clears the asker as answer_trade does, so a repeated answer gives NotAsked.
    std::string name = *std::exchange(world.party_asker, std::nullopt);
    log().info("{} {}'s request to join their party", answering(accept), name);
    return Plan<>{std::nullopt, {Publish{}, c3({0x00, 0x41, std::uint8_t{accept}})}};
}

Plan<> party_list() {
    return Plan<>{std::nullopt, {c1({0x42})}};
}

// Builds the frame for both leaving and removing someone, since either names a party member by
// index. Without `member` the index is our own; with it, we must be at index 0, which is treated
// as the leader.
std::expected<Plan<>, PartyError> leave_party(const World& world,
                                              const std::optional<std::string>& member) {
    const auto& party = world.party;
    // The search may start past the front, but the index is always counted from the front. In a
    // party of A, B and C, looking for C from the second entry still gives 2.
    auto index_of = [&](auto first, std::string_view name) -> std::optional<std::uint8_t> {
        auto it = std::find_if(first, party.end(),
                               [&](const msg::PartyMember& m) { return m.name == name; });
        if (it == party.end())
            return std::nullopt;
        return static_cast<std::uint8_t>(it - party.begin());
    };
    auto ours = index_of(party.begin(), world.name);
    // Our own name missing from the list, including when the list is empty, means we have no
    // party. Past this point there is at least one entry, so `party.begin() + 1` below is valid.
    if (!ours)
        return std::unexpected(PartyError::NoParty);
    std::uint8_t index = *ours;
    if (member) {
        if (*ours != 0)
            return std::unexpected(PartyError::NotLeader);
        // Starts after the leader, so a leader who passes their own name gets NoSuchMember;
        // leaving is done by passing no member.
        auto theirs = index_of(party.begin() + 1, *member);
        if (!theirs)
            return std::unexpected(PartyError::NoSuchMember);
        index = *theirs;
    }
    return Plan<>{std::nullopt, {c1({0x43, index})}};
}

// ------------------------------------------------------------------ guild

std::expected<Plan<std::uint8_t>, GuildError> guild_master(std::uint8_t choice, bool pending) {
    if ((choice & 1) == 0)
        return Plan<std::uint8_t>{std::nullopt, {c1(msg::guild_master(0))}};
    if (pending)
        return std::unexpected(GuildError::Busy{});
    return waiting(choice, c1(msg::guild_master(1)));
}

// Membership and a pending request are checked before the name, so BadName is reported only when a
// guild could otherwise be asked for. The name is the key of the waiting plan.
std::expected<Plan<std::string>, GuildError> create_guild(const World& world,
                                                          const std::string& name,
                                                          const std::array<std::uint8_t, 32>& mark,
                                                          bool pending) {
    if (world.our_guild)
        return std::unexpected(GuildError::InGuild{});
    if (pending)
        return std::unexpected(GuildError::Busy{});
    if (auto ok = guild::check_name(name); !ok)
        return std::unexpected(GuildError::BadName{ok.error()});
    log().info("making the guild {}", name);
    return waiting(name, c1(msg::create_guild(name, mark)));
}

std::expected<Plan<>, GuildError> ask_guild(const World& world, std::uint16_t player,
                                            std::optional<std::string>& guild_target) {
    if (world.our_guild)
        return std::unexpected(GuildError::InGuild{});
    const auto* p = world.view.player(player);
    if (!p)
        return std::unexpected(GuildError::Gone{});
    // A player in no guild and a plain member both give NotMaster. This relies on the membership
    // stored with the player in view.
    if (!p->guild || !p->guild->master)
        return std::unexpected(GuildError::NotMaster{});
    log().info("asking {} to let us into their guild", p->name);
    guild_target = p->name;
    return Plan<>{std::nullopt, {c1(msg::ask_guild(player))}};
}

// The id decides whether there is a request to answer, as it goes into the frame. The name serves
// only the log line, so a missing one is replaced by "#id".
std::expected<Plan<>, GuildError> answer_guild(World& world, bool accept) {
    if (!world.guild_asker_id)
        return std::unexpected(GuildError::NotAsked{});
    const std::uint16_t id = *std::exchange(world.guild_asker_id, std::nullopt);
    // Both fields are cleared together; a name left behind could be logged against a later asker
    // who came with an id alone.
    std::string name =
        std::exchange(world.guild_asker, std::nullopt).value_or(fmt::format("#{}", id));
    log().info("{} {}'s request to join our guild", answering(accept), name);
    return Plan<>{std::nullopt, {Publish{}, c1({0x51, std::uint8_t{accept}, hi(id), lo(id)})}};
}

Plan<> guild_list() {
    return Plan<>{std::nullopt, {c1({0x52})}};
}

// ------------------------------------------------------------------ friends and letters

Plan<> friend_list() {
    return Plan<>{std::nullopt, {c1(msg::friend_list())}};
}

Plan<> add_friend(std::string_view name) {
    return Plan<>{std::nullopt, {c1(msg::add_friend(name))}};
}

Plan<> delete_friend(std::string_view name) {
    return Plan<>{std::nullopt, {c1(msg::delete_friend(name))}};
}

Plan<> inbox(World& world) {
    Plan<> out;
    // The first call creates an empty letter list, which marks the inbox as opened, and publishes
    // that change. Later calls leave the list alone and only send the request again.
    if (!world.friends->letters) {
        world.friends.edit().letters.emplace();
        out.actions.emplace_back(Publish{});
    }
    out.actions.emplace_back(c1(msg::inbox()));
    return out;
}

std::expected<Plan<>, FriendError> answer_friend(World& world, bool accept) {
    if (!world.friend_asker)
        return std::unexpected(FriendError::NotAsked{});
    std::string name = *std::exchange(world.friend_asker, std::nullopt);
    log().info("{} {}'s request to be friends", answering(accept), name);
    // The name taken from the World goes into the frame itself, so it must be moved out before the
    // asker is forgotten.
    return Plan<>{std::nullopt, {Publish{}, c1(msg::answer_friend(accept, name))}};
}

namespace {

// Shared by reading and deleting, which differ only in the opcode. The letter number is the key of
// the waiting plan.
std::expected<Plan<std::uint16_t>, FriendError> letter_request(const World& world,
                                                               std::uint8_t opcode,
                                                               std::uint16_t letter, bool pending) {
    if (pending)
        return std::unexpected(FriendError::Busy{});
    // An absent list means the inbox was never opened, so the number cannot be checked and the
    // request goes out. Once the list exists, even empty, the number must be in it.
    if (const auto& letters = world.friends->letters;
        letters && std::ranges::find(*letters, letter, &friends::Letter::number) == letters->end())
        return std::unexpected(FriendError::NoLetter{});
    // The number is written low byte first: letter 300 (0x012C) becomes 0x2C, 0x01.
    return waiting(letter, c1({opcode, 0x00, lo(letter), hi(letter)}));
}

}  // namespace

std::expected<Plan<std::uint16_t>, FriendError> read_letter(const World& world,
                                                            std::uint16_t letter, bool pending) {
    return letter_request(world, 0xC7, letter, pending);
}

std::expected<Plan<std::uint16_t>, FriendError> delete_letter(const World& world,
                                                              std::uint16_t letter, bool pending) {
    return letter_request(world, 0xC8, letter, pending);
}

// Our money is only compared with the price here, not reduced.
std::expected<Plan<std::uint32_t>, FriendError> send_letter(World& world,
                                                            std::string_view recipient,
                                                            std::string_view subject,
                                                            std::string_view text, bool pending) {
    if (pending)
        return std::unexpected(FriendError::Busy{});
    if (world.stats.money < letter_price)
        return std::unexpected(FriendError::Gold{});
    // The letter builder would send a text GBK cannot encode as an empty one.
    if (!msg::encode_text(subject) || !msg::encode_text(text))
        return std::unexpected(FriendError::BadText{TextError::Unencodable{}});
    // Counted after all the checks, so a refused letter uses up no number. The same number goes
    // into the frame and serves as the key, which ties a reply to this letter.
    const std::uint32_t number = ++world.letters_sent;
    log().info("sending a letter to {}: {}", recipient, subject);
    return waiting(number, c4(msg::letter(number, recipient, subject, 0, 0, text)));
}

}  // namespace vorn_client::client::social
