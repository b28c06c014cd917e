// The social commands' checks, in their order, and what each sends.

#include "fixture.hpp"

#include <vorn_client/client/social.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

using namespace social_test;
namespace social = vorn_client::client::social;

namespace {

// Fetches the single Write of a plan that should do nothing else. The reference points into the
// plan, so the plan must outlive it: a named local, or a temporary used within the same statement.
// Plans that also hold a Publish don't fit here; their tests compare the whole action list
// instead.
template <class Key>
const Write& only_write(const plan::Plan<Key>& p) {
    // A non-fatal check, since gtest's ASSERT macros need a function that returns void. After a
    // failed count the last action is still read, so the list must not be empty, and std::get
    // throws if that action is no Write.
    EXPECT_EQ(p.actions.size(), 1u);
    return std::get<Write>(p.actions.back());
}

}  // namespace

TEST(SocialChat, LinesUpToTheLongestAreSentAndLongerOnesRefused) {
    const World w = world();
    // Exactly the longest line. One more byte makes 60 in the refusal below, so the limit stands
    // at 59.
    std::vector<std::uint8_t> line(max_say_bytes, 'a');
    auto said = social::say(w, line);
    ASSERT_TRUE(said);
    const auto& frame = only_write(*said);
    EXPECT_EQ(frame.kind, proto::frame::FrameKind::C1);
    EXPECT_EQ(frame.payload, proto::msg::chat("Ann", line));

    line.push_back('a');
    // The error carries the length of the refused line, not the limit, and whispering keeps the
    // same limit as speaking.
    EXPECT_EQ(social::say(w, line).error(), (SayError{SayError::Kind::TooLong, 60}));
    EXPECT_EQ(social::whisper(w, "Bob", line).error(), (SayError{SayError::Kind::TooLong, 60}));
    // Far too long for a C1 frame: refused, not ending anything.
    std::vector<std::uint8_t> huge(300, 'b');
    EXPECT_EQ(social::whisper(w, "Bob", huge).error(), (SayError{SayError::Kind::TooLong, 300}));

    line.pop_back();
    auto whispered = social::whisper(w, "Bob", line);
    ASSERT_TRUE(whispered);
    EXPECT_EQ(only_write(*whispered).payload, proto::msg::whisper("Bob", line));
}

TEST(SocialTrade, AskingChecksInOrderAndRemembersWhom) {
    World w = world();
    // Three obstacles at once: dead, a trade already open, and an id nobody has. Each step below
    // removes the one just reported, so the errors spell out the order of the checks: Dead, Busy,
    // Gone.
    w.alive = false;
    w.trade.emplace();
    EXPECT_EQ(social::ask_trade(w, 99).error(), TradeError::Dead);
    w.alive = true;
    EXPECT_EQ(social::ask_trade(w, 99).error(), TradeError::Busy);
    w.trade.reset();
    EXPECT_EQ(social::ask_trade(w, 99).error(), TradeError::Gone);
    // Refused requests must leave no target behind; the name is stored only once the request is
    // really planned.
    EXPECT_FALSE(w.trade_target);

    testkit::LogCapture logs;
    auto asked = social::ask_trade(w, 7);
    ASSERT_TRUE(asked);
    EXPECT_EQ(only_write(*asked), c3({0x00, 0x36, 0x00, 0x07}));
    EXPECT_EQ(w.trade_target, "Bob");
    EXPECT_TRUE(logs.contains("asking Bob to trade"));
}

TEST(SocialTrade, AnsweringTakesTheRequestAndPublishesFirst) {
    World w = world();
    EXPECT_EQ(social::answer_trade(w, true).error(), TradeError::NotOpen);
    w.trade_asker = "Bob";
    testkit::LogCapture logs;
    auto answered = social::answer_trade(w, false);
    ASSERT_TRUE(answered);
    // The whole list is compared because the order matters: the request is taken out of the world
    // and published, then the answer goes out. Declining sends 0x00 as the last byte.
    EXPECT_EQ(answered->actions, (Actions{Publish{}, c1({0x37, 0x00})}));
    EXPECT_FALSE(w.trade_asker);
    EXPECT_TRUE(logs.contains("declining Bob's request to trade"));
}

TEST(SocialTrade, MovesIntoAndOutOfTheTrade) {
    World w = trading();
    // The last argument is the item's level: slot 12 holds a +10, slot 13 a +9, and our side of
    // the trade a +12 at slot 3. Together they put the level limit between +9 and +10, and show
    // that it binds in one direction only.
    w.inventory.edit().put(12, item(0, 1, 10));
    w.inventory.edit().put(13, item(0, 2, 9));
    w.trade->ours.push_back({3, item(0, 3, 12)});

    // +10 into the trade is refused; +9 goes, keyed inventory -> trade.
    EXPECT_EQ(social::trade_move(w, 12, 0, true, false).error(), MoveError::Refused);
    auto in = social::trade_move(w, 13, 4, true, false);
    ASSERT_TRUE(in);
    // The key reads source place and slot, then target place and slot, with 0 for the inventory
    // and 1 for the trade. The move out below swaps the places: {1, 3, 0, 20}.
    EXPECT_EQ(in->wait, (plan::MoveKey{0, 13, 1, 4}));
    EXPECT_EQ(only_write(*in), c3(proto::msg::move_from(0, 13, item(0, 2, 9), 1, 4)));

    // Out of the trade, a +12 is allowed.
    auto out = social::trade_move(w, 3, 20, false, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->wait, (plan::MoveKey{1, 3, 0, 20}));

    // Check order: Dead, Busy, NotOpen, Empty.
    EXPECT_EQ(social::trade_move(w, 99, 0, false, false).error(), MoveError::Empty);
    EXPECT_EQ(social::trade_move(w, 99, 0, false, true).error(), MoveError::Busy);
    w.alive = false;
    EXPECT_EQ(social::trade_move(w, 99, 0, false, true).error(), MoveError::Dead);
    w.alive = true;
    w.trade.reset();
    // Slot 13 was filled above and no move is pending, so the closed trade is the only reason left
    // to refuse.
    EXPECT_EQ(social::trade_move(w, 13, 0, true, false).error(), MoveError::NotOpen);
}

TEST(SocialTrade, MoneyOffers) {
    struct Case {
        const char* what;
        std::uint32_t offered;
        // The new total, not an increase. With 200 already offered, 1200 needs 1000 more and
        // passes, while 1201 needs 1001 and is refused. Going from 5000 down to 10 would wrap as
        // an unsigned difference, so lowering has a row of its own.
        std::uint32_t amount;
        bool pending;
        // Without a refusal the call succeeds, and the next field tells whether its plan holds a
        // message or is empty.
        std::optional<TradeError> refusal;
        bool sends;
    };
    // We hold 1000.
    const Case cases[] = {
        {"raise by exactly our money", 200, 1200, false, std::nullopt, true},
        {"raise by more than our money", 200, 1201, false, TradeError::Refused, false},
        {"lowering is always allowed", 5000, 10, false, std::nullopt, true},
        {"the amount already offered: nothing to send", 300, 300, false, std::nullopt, false},
        {"an offer pending", 0, 10, true, TradeError::Busy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The world can be const because an offer only makes a plan. The amount is kept as the
        // plan's wait key, not written into the trade.
        const World w = trading(c.offered);
        auto got = social::offer_gold(w, c.amount, c.pending);
        if (c.refusal) {
            EXPECT_EQ(got.error(), *c.refusal);
            continue;
        }
        ASSERT_TRUE(got);
        if (c.sends) {
            EXPECT_EQ(got->wait, c.amount);
            EXPECT_EQ(only_write(*got), c1(proto::msg::offer_gold(c.amount)));
        } else {
            // Equal to a default plan, so there is no key to wait for either; waiting would be for
            // an answer to a message never sent.
            EXPECT_EQ(*got, plan::Plan<std::uint32_t>{});
        }
    }
    EXPECT_EQ(social::offer_gold(world(), 1, false).error(), TradeError::NotOpen);
}

TEST(SocialTrade, ConfirmingAndCancelling) {
    World w = world();
    EXPECT_EQ(social::confirm_trade(w, 1).error(), TradeError::NotOpen);
    EXPECT_EQ(social::cancel_trade(w).error(), TradeError::NotOpen);
    w = trading();
    auto ok = social::confirm_trade(w, 1);
    ASSERT_TRUE(ok);
    // Our confirmation is marked as soon as the plan is made, without waiting for the server,
    // which is why a Publish comes before the message.
    EXPECT_TRUE(w.trade->our_ok);
    EXPECT_EQ(ok->actions, (Actions{Publish{}, c3({0x00, 0x3C, 0x01})}));
    // Cancelling still works after we confirmed, and it plans the message alone, with no Publish.
    EXPECT_EQ(only_write(*social::cancel_trade(w)), c3({0x00, 0x3D}));
}

TEST(SocialParty, AskingSomeoneOutOfViewUsesTheirNumber) {
    const World w = world();
    std::optional<std::string> target;
    testkit::LogCapture logs;
    // Asking into a party returns a plain plan, not an expected: an id out of view is no refusal
    // here, unlike in ask_trade, which answers Gone.
    auto asked = social::ask_party(w, 1234, target);
    EXPECT_EQ(target, "#1234");
    EXPECT_TRUE(logs.contains("asking #1234 into our party"));
    // The id goes high byte first: 1234 is 0x04D2, sent as 0x04, 0xD2.
    EXPECT_EQ(only_write(asked), c3({0x00, 0x40, 0x04, 0xD2}));
    social::ask_party(w, 7, target);
    EXPECT_EQ(target, "Bob");
}

TEST(SocialParty, AnsweringAndTheLists) {
    World w = world();
    EXPECT_EQ(social::answer_party(w, true).error(), PartyError::NotAsked);
    w.party_asker = "Bob";
    auto answered = social::answer_party(w, true);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->actions, (Actions{Publish{}, c3({0x00, 0x41, 0x01})}));
    // Answering uses the request up; without a stored asker the next answer would get NotAsked.
    EXPECT_FALSE(w.party_asker);
    EXPECT_EQ(only_write(social::party_list()), c1({0x42}));
}

TEST(SocialParty, LeavingAndRemovingMembers) {
    struct Case {
        const char* what;
        std::vector<std::string> party;
        // Empty means that we leave; a name means that the leader removes that member.
        std::optional<std::string> member;
        std::expected<std::uint8_t, PartyError> want;  // the index sent
    };
    // We are Ann. Being in a party means that Ann is listed, so {"Bob", "Cid"} counts as none
    // although it isn't empty. The first entry is the leader, and indexes start at 0: Cid in
    // {"Ann", "Bob", "Cid"} is sent as 2.
    const Case cases[] = {
        {"leaving, not in a party",
         {"Bob", "Cid"},
         std::nullopt,
         std::unexpected(PartyError::NoParty)},
        {"leaving sends our index", {"Bob", "Ann", "Cid"}, std::nullopt, 1},
        {"removing, not in a party", {}, "Bob", std::unexpected(PartyError::NoParty)},
        {"removing by a member who is not first",
         {"Bob", "Ann"},
         "Bob",
         std::unexpected(PartyError::NotLeader)},
        {"removing ourselves as the leader",
         {"Ann", "Bob"},
         "Ann",
         std::unexpected(PartyError::NoSuchMember)},
        {"removing someone not listed",
         {"Ann", "Bob"},
         "Dan",
         std::unexpected(PartyError::NoSuchMember)},
        {"removing a member sends their index", {"Ann", "Bob", "Cid"}, "Cid", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w = world();
        for (const auto& n : c.party)
            w.party.push_back(member(n));
        auto got = social::leave_party(w, c.member);
        if (!c.want) {
            EXPECT_EQ(got.error(), c.want.error());
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(only_write(*got), c1({0x43, *c.want}));
        }
    }
}

TEST(SocialGuild, TheGuildMastersWindow) {
    EXPECT_EQ(social::guild_master(3, true).error(), GuildError(GuildError::Busy{}));
    auto begin = social::guild_master(3, false);
    ASSERT_TRUE(begin);
    // The plan waits under the code it was given, while the message carries only 0x01 for going on
    // or 0x00 for leaving.
    EXPECT_EQ(begin->wait, 3);
    EXPECT_EQ(only_write(*begin), c1({0x54, 0x01}));
    // Leaving the window is never busy and waits for nothing.
    auto leave = social::guild_master(2, true);
    ASSERT_TRUE(leave);
    EXPECT_FALSE(leave->wait);
    EXPECT_EQ(only_write(*leave), c1({0x54, 0x00}));
}

TEST(SocialGuild, CreatingChecksMembershipPendingAndTheName) {
    World w = world();
    const std::array<std::uint8_t, 32> mark{0x12};
    w.our_guild = guild::Membership{1, false};
    // Membership and a pending request both stand in the way, so this error shows that membership
    // is checked first.
    EXPECT_EQ(social::create_guild(w, "Oak", mark, true).error(),
              GuildError(GuildError::InGuild{}));
    w.our_guild.reset();
    EXPECT_EQ(social::create_guild(w, "Oak", mark, true).error(), GuildError(GuildError::Busy{}));
    EXPECT_EQ(social::create_guild(w, "an oak", mark, false).error(),
              GuildError(GuildError::BadName{{guild::GuildNameError::Kind::Whitespace}}));
    EXPECT_EQ(social::create_guild(w, "", mark, false).error(),
              GuildError(GuildError::BadName{{guild::GuildNameError::Kind::Empty}}));
    auto made = social::create_guild(w, "Oak", mark, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->wait, "Oak");
    EXPECT_EQ(only_write(*made), c1(proto::msg::create_guild("Oak", mark)));
}

TEST(SocialGuild, AskingAMasterToLetUsIn) {
    World w = world();
    std::optional<std::string> target;
    // Nobody in view has id 99, Bob at 7 is no guild master, and Cid at 8 is one.
    EXPECT_EQ(social::ask_guild(w, 99, target).error(), GuildError(GuildError::Gone{}));
    EXPECT_EQ(social::ask_guild(w, 7, target).error(), GuildError(GuildError::NotMaster{}));
    auto asked = social::ask_guild(w, 8, target);
    ASSERT_TRUE(asked);
    EXPECT_EQ(only_write(*asked), c1({0x50, 0x00, 0x08}));
    EXPECT_EQ(target, "Cid");
    w.our_guild = guild::Membership{1, false};
    EXPECT_EQ(social::ask_guild(w, 8, target).error(), GuildError(GuildError::InGuild{}));
}

TEST(SocialGuild, AnsweringAJoinRequest) {
    World w = world();
    EXPECT_EQ(social::answer_guild(w, true).error(), GuildError(GuildError::NotAsked{}));
    w.guild_asker_id = 0x1234;
    w.guild_asker = "Bob";
    testkit::LogCapture logs;
    auto answered = social::answer_guild(w, true);
    ASSERT_TRUE(answered);
    // The answer names the asker by id, high byte first, while the stored name serves the log
    // line. The two belong to one request and are cleared together.
    EXPECT_EQ(answered->actions, (Actions{Publish{}, c1({0x51, 0x01, 0x12, 0x34})}));
    EXPECT_FALSE(w.guild_asker_id);
    EXPECT_FALSE(w.guild_asker);
    EXPECT_TRUE(logs.contains("accepting Bob's request to join our guild"));
    EXPECT_EQ(only_write(social::guild_list()), c1({0x52}));
}

TEST(SocialFriends, TheInboxMakesTheLetterListKnownOnce) {
    World w = world();
    // Only the first call turns the unknown letter list into a known, empty one, so only that call
    // has a change to publish. The difference matters to read_letter, which checks ids only
    // against a known list.
    EXPECT_EQ(social::inbox(w).actions, (Actions{Publish{}, c1({0xC9})}));
    ASSERT_TRUE(w.friends->letters);
    EXPECT_TRUE(w.friends->letters->empty());
    EXPECT_EQ(social::inbox(w).actions, (Actions{c1({0xC9})}));
}

TEST(SocialFriends, AnsweringAFriendRequest) {
    World w = world();
    EXPECT_EQ(social::answer_friend(w, true).error(), FriendError(FriendError::NotAsked{}));
    w.friend_asker = "Bob";
    auto answered = social::answer_friend(w, true);
    ASSERT_TRUE(answered);
    // Here the message carries the asker's name, where the guild answer carries an id.
    EXPECT_EQ(answered->actions, (Actions{Publish{}, c1(proto::msg::answer_friend(true, "Bob"))}));
    EXPECT_FALSE(w.friend_asker);
}

TEST(SocialLetters, ReadingAndDeleting) {
    World w = world();
    // Before any letter list was asked for, any id goes.
    auto read = social::read_letter(w, 0x0102, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wait, 0x0102);
    // Letter ids go low byte first, 0x0102 as 0x02, 0x01, the reverse of the player ids above.
    EXPECT_EQ(only_write(*read), c1({0xC7, 0x00, 0x02, 0x01}));

    w.friends.edit().letters.emplace();
    w.friends.edit().put_letter(letter(5));
    EXPECT_EQ(social::read_letter(w, 6, false).error(), FriendError(FriendError::NoLetter{}));
    // The same missing letter with a request pending gives Busy, so that check comes before the
    // lookup.
    EXPECT_EQ(social::read_letter(w, 6, true).error(), FriendError(FriendError::Busy{}));
    auto del = social::delete_letter(w, 5, false);
    ASSERT_TRUE(del);
    EXPECT_EQ(only_write(*del), c1({0xC8, 0x00, 0x05, 0x00}));
    EXPECT_EQ(social::delete_letter(w, 6, false).error(), FriendError(FriendError::NoLetter{}));
}

TEST(SocialLetters, SendingCostsMoneyAndNeedsEncodableText) {
    World w = world();
    // One short of the 1000 that passes below. With a request pending as well, Busy is reported
    // before the lack of money.
    w.stats.money = 999;
    EXPECT_EQ(social::send_letter(w, "Bob", "hi", "text", true).error(),
              FriendError(FriendError::Busy{}));
    EXPECT_EQ(social::send_letter(w, "Bob", "hi", "text", false).error(),
              FriendError(FriendError::Gold{}));
    w.stats.money = 1000;
    const FriendError bad = FriendError::BadText{TextError::Unencodable{}};
    // The subject and the body are each tried with a character that can't be encoded; either one
    // refuses the whole letter.
    EXPECT_EQ(social::send_letter(w, "Bob", "hi \U0001F600", "text", false).error(), bad);
    EXPECT_EQ(social::send_letter(w, "Bob", "hi", "\U0001F600", false).error(), bad);
    EXPECT_EQ(w.letters_sent, 0u);  // refusals do not count a letter

    w.letters_sent = 0x01020304;
    testkit::LogCapture logs;
    auto sent = social::send_letter(w, "Bob", "hi", "text", false);
    ASSERT_TRUE(sent);
    // The counter is raised first and its new value used, so the same number is the wait key and
    // the id inside the message.
    EXPECT_EQ(w.letters_sent, 0x01020305u);
    EXPECT_EQ(sent->wait, 0x01020305u);
    const auto& frame = only_write(*sent);
    EXPECT_EQ(frame.kind, proto::frame::FrameKind::C4);
    EXPECT_EQ(frame.payload, proto::msg::letter(0x01020305, "Bob", "hi", 0, 0, "text"));
    EXPECT_TRUE(logs.contains("sending a letter to Bob: hi"));
}
