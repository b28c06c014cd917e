// The social commands and messages through the real client against the fake server: what each
// command writes, its refusals, and the trade, party, guild, friend and letter exchanges with a
// scripted partner.

#include "../session/net_fixture.hpp"
#include "wire.hpp"

#include <functional>

namespace net_test {
namespace {

using namespace social_session_test;
using proto::frame::FrameKind;

constexpr std::uint16_t us = 0x1234;  // the fixture's object id
constexpr std::uint16_t bob = 7;
constexpr std::uint16_t cid = 8;

class Social : public Net {
protected:
    // "Hero" in the world with 5000 money; Bob (7) and Cid (8) in view.
    void SetUp() override {
        start();
        conn = accept();
        ASSERT_TRUE(conn);
        auto in = lobby::log_in(*conn, us, {{"Hero", 12, 1}});
        ASSERT_TRUE(in) << in.error();
        auto placed =
            lobby::place(*conn, "Hero", {0, 130, 45}, 3, lobby::WorldStats{1234, 5000, 50, 60});
        ASSERT_TRUE(placed) << placed.error();
        ASSERT_TRUE(reaches<ClientState::InWorld>());
        conn->send_c2(players_in_sight({{bob, "Bob"}, {cid, "Cid"}}));
        ASSERT_TRUE(eventually([&] { return client->snapshot().players().size() == 2; }));
    }
    bool wrote(FrameKind kind, const Bytes& want) {
        return social_session_test::wrote(*conn, kind, want);
    }
    Snapshot snap() const { return client->snapshot(); }

    std::unique_ptr<testkit::FakeConn> conn;
};

// A command the test sends, with the frame it must write.
struct Sent {
    const char* what;
    std::function<bool(Client&)> send;  // true when its reply (if answered at once) is success
    FrameKind kind;
    Bytes bytes;
};

template <class R>
bool ok(R request) {
    return request.wait().has_value();
}

TEST_F(Social, EachCommandWritesItsBytes) {
    const Bytes mark(32, 0xAB);
    std::array<std::uint8_t, 32> packed{};
    packed.fill(0xAB);
    const std::vector<Sent> table{
        {"say",
         [](Client& c) {
             return ok(c.command({'h', 'i'}));
         },
         FrameKind::C1, cat({{0x00}, field("Hero"), {'h', 'i', 0x00}})},
        {"whisper",
         [](Client& c) {
             return ok(c.whisper("Bob", {'y', 'o'}));
         },
         FrameKind::C1, cat({{0x02}, field("Bob"), {'y', 'o', 0x00}})},
        {"ask trade",
         [](Client& c) { return ok(c.ask_trade(bob)); },
         FrameKind::C3,
         {0x00, 0x36, 0x00, 0x07}},
        {"ask party, not in view",
         [](Client& c) { return ok(c.ask_party(0x04D2)); },
         FrameKind::C3,
         {0x00, 0x40, 0x04, 0xD2}},
        {"party list", [](Client& c) { return ok(c.party_list()); }, FrameKind::C1, {0x42}},
        {"guild list", [](Client& c) { return ok(c.guild_list()); }, FrameKind::C1, {0x52}},
        {"leave the guild master",
         [](Client& c) { return ok(c.guild_master(0)); },
         FrameKind::C1,
         {0x54, 0x00}},
        {"friend list", [](Client& c) { return ok(c.friend_list()); }, FrameKind::C1, {0xC0}},
        {"add friend", [](Client& c) { return ok(c.add_friend("Dan")); }, FrameKind::C1,
         cat({{0xC1}, field("Dan")})},
        {"delete friend", [](Client& c) { return ok(c.delete_friend("Dan")); }, FrameKind::C1,
         cat({{0xC3}, field("Dan")})},
        // The letter list is not known yet: any number goes out (little-endian).
        {"read letter",
         [](Client& c) { return (c.read_letter(0x0107), true); },
         FrameKind::C1,
         {0xC7, 0x00, 0x07, 0x01}},
        {"delete letter",
         [](Client& c) { return (c.delete_letter(0x0107), true); },
         FrameKind::C1,
         {0xC8, 0x00, 0x07, 0x01}},
        {"inbox", [](Client& c) { return ok(c.inbox()); }, FrameKind::C1, {0xC9}},
        {"send letter", [](Client& c) { return (c.send_letter("Bob", "Hi", "text"), true); },
         FrameKind::C4,
         cat({{0x00, 0xC5},
              u32le(1),
              field("Bob"),
              field("Hi", 32),
              {0, 0},
              u16le(4),
              {'t', 'e', 'x', 't'}})},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(row.send(*client));
        EXPECT_TRUE(wrote(row.kind, row.bytes));
    }
    EXPECT_TRUE(logged("asking Bob to trade"));
    EXPECT_TRUE(logged("asking #1234 into our party"));
    EXPECT_TRUE(logged("sending a letter to Bob: Hi"));

    // Beginning a guild waits for the guild master's answer; then the guild is made with its
    // 8-byte name and the packed mark.
    auto begun = client->guild_master(1);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x54, 0x01}));
    conn->send_c1(Bytes{0x55});
    EXPECT_TRUE(begun.wait().has_value());
    auto made = client->create_guild("Band", packed);
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0x55, 0x00}, field("Band", 8), mark})));
    EXPECT_TRUE(logged("making the guild Band"));
    (void)made;
}

TEST_F(Social, RefusalsComeInTheirOrderAndSendNothing) {
    const std::string long_line(60, 'a');
    const Bytes line(long_line.begin(), long_line.end());
    EXPECT_EQ(client->command(line).wait().error(), (SayError{SayError::Kind::TooLong, 60}));
    EXPECT_EQ(client->whisper("Bob", line).wait().error(), (SayError{SayError::Kind::TooLong, 60}));

    EXPECT_EQ(client->ask_trade(99).wait().error(), TradeError::Gone);
    EXPECT_EQ(client->answer_trade(true).wait().error(), TradeError::NotOpen);
    EXPECT_EQ(client->offer_gold(10).wait().error(), TradeError::NotOpen);
    EXPECT_EQ(client->confirm_trade(1).wait().error(), TradeError::NotOpen);
    EXPECT_EQ(client->cancel_trade().wait().error(), TradeError::NotOpen);
    EXPECT_EQ(client->trade_move(12, 0, true).wait().error(), MoveError::NotOpen);

    EXPECT_EQ(client->answer_party(true).wait().error(), PartyError::NotAsked);
    EXPECT_EQ(client->leave_party().wait().error(), PartyError::NoParty);
    EXPECT_EQ(client->kick_from_party("Bob").wait().error(), PartyError::NoParty);

    EXPECT_EQ(client->answer_guild(true).wait().error(), GuildError(GuildError::NotAsked{}));
    EXPECT_EQ(client->ask_guild(99).wait().error(), GuildError(GuildError::Gone{}));
    EXPECT_EQ(client->ask_guild(bob).wait().error(), GuildError(GuildError::NotMaster{}));
    EXPECT_TRUE(client->create_guild("a b", {}).wait().error().is<GuildError::BadName>());

    EXPECT_EQ(client->answer_friend(true).wait().error(), FriendError(FriendError::NotAsked{}));
    // A letter GBK cannot carry is refused rather than sent empty.
    EXPECT_TRUE(
        client->send_letter("Bob", "Hi", "\U0001F600").wait().error().is<FriendError::BadText>());

    // Waiting requests refuse a second one while they wait.
    auto reading = client->read_letter(3);
    EXPECT_EQ(client->read_letter(4).wait().error(), FriendError(FriendError::Busy{}));
    auto beginning = client->guild_master(1);
    EXPECT_EQ(client->guild_master(1).wait().error(), GuildError(GuildError::Busy{}));
    EXPECT_EQ(client->create_guild("Band", {}).wait().error(), GuildError(GuildError::Busy{}));
    // A known letter list refuses numbers it does not hold.
    EXPECT_TRUE(ok(client->inbox()));
    EXPECT_EQ(client->delete_letter(5).wait().error(), FriendError(FriendError::NoLetter{}));

    // In a guild, joining or making another comes first among the refusals.
    conn->send_c2(guild_assign({{us, 77, false}}));
    ASSERT_TRUE(eventually([&] { return snap().our_guild.has_value(); }));
    EXPECT_EQ(client->ask_guild(99).wait().error(), GuildError(GuildError::InGuild{}));

    // Only the two waiting requests and the inbox went out; the guild's number was asked about.
    EXPECT_TRUE(wrote(FrameKind::C1, {0xC7, 0x00, 0x03, 0x00}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x54, 0x01}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0xC9}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x66, 0x00, 77, 0, 0, 0}));
}

TEST_F(Social, TradeWithAScriptedPartner) {
    // Bob asks, we accept, the server opens the trade.
    conn->send_c3(cat({{0x00, 0x36}, field("Bob")}));
    EXPECT_EQ(event_of<events::TradeAsked>(), (events::TradeAsked{"Bob"}));
    EXPECT_EQ(snap().trade_asked_by, std::optional<std::string>("Bob"));
    EXPECT_TRUE(ok(client->answer_trade(true)));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x37, 0x01}));
    EXPECT_FALSE(snap().trade_asked_by);

    conn->send_c1(cat({{0x37, 0x01}, field("Bob"), {50, 0}}));
    EXPECT_EQ(event_of<events::TradeOpened>(), (events::TradeOpened{"Bob"}));
    ASSERT_TRUE(snap().trade);
    EXPECT_EQ(snap().trade->partner_level, 50);

    // They put an item before we confirmed: the offer shows, nothing is sent.
    conn->send_c1(Bytes{0x39, 0x0C, 0x05, 0x18, 0x1E, 0x00, 0x00, 0x30, 0x00});
    ASSERT_TRUE(eventually([&] { return snap().trade && snap().trade->theirs.size() == 1; }));

    // A move of an item we do not hold is refused, into the trade or out of it.
    EXPECT_EQ(client->trade_move(12, 0, true).wait().error(), MoveError::Empty);
    EXPECT_EQ(client->trade_move(0, 12, false).wait().error(), MoveError::Empty);

    // We offer 500 of our 5000; the server takes it.
    auto offer = client->offer_gold(500);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x3A, 0x00, 0x00, 0x00, 0x01, 0xF4}));
    conn->send_c1(Bytes{0x3A, 0x01});
    EXPECT_TRUE(offer.wait().has_value());
    ASSERT_TRUE(eventually([&] { return snap().trade->our_money == 500u; }));
    EXPECT_EQ(snap().me->gold, 4500u);
    EXPECT_TRUE(ok(client->offer_gold(500)));  // already offered: nothing is sent

    // Both confirm; then they raise their money and our confirmation is taken back.
    EXPECT_TRUE(ok(client->confirm_trade(1)));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x3C, 0x01}));
    conn->send_c1(Bytes{0x3C, 0x01});
    ASSERT_TRUE(eventually([&] { return snap().trade->their_ok; }));
    EXPECT_TRUE(snap().trade->our_ok);
    conn->send_c1(cat({{0x3B, 0x00}, u32le(100000)}));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x3C, 0x00}));
    EXPECT_TRUE(logged("the partner changed their offer: taking our 确认 back"));
    EXPECT_FALSE(snap().trade->our_ok);
    EXPECT_FALSE(snap().trade->their_ok);
    EXPECT_EQ(snap().trade->their_money, 100000u);

    // Confirmed again, they take their item back: withdrawn again.
    EXPECT_TRUE(ok(client->confirm_trade(1)));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x3C, 0x01}));
    conn->send_c1(Bytes{0x38, 0x0C});
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x3C, 0x00}));
    EXPECT_TRUE(snap().trade->theirs.empty());

    // The trade is done: their money joins ours.
    conn->send_c1(Bytes{0x3D, 0x01});
    EXPECT_EQ(event_of<events::TradeEnded>(),
              (events::TradeEnded{"Bob", static_cast<std::uint8_t>(trade::TradeOutcome::Done)}));
    EXPECT_FALSE(snap().trade);
    EXPECT_EQ(snap().me->gold, 4500u + 100000u);
    EXPECT_TRUE(logged("trade with Bob: Done"));

    // We ask Bob again; he declines.
    EXPECT_TRUE(ok(client->ask_trade(bob)));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x36, 0x00, 0x07}));
    conn->send_c1(Bytes{0x37, 0x00});
    EXPECT_EQ(
        event_of<events::TradeEnded>(),
        (events::TradeEnded{"Bob", static_cast<std::uint8_t>(trade::TradeOutcome::Declined)}));
    EXPECT_TRUE(logged("Bob declined to trade"));
}

TEST_F(Social, PartyAskAnswerListLeaveAndKick) {
    conn->send_c1(Bytes{0x40, 0x00, bob});
    EXPECT_EQ(event_of<events::PartyAsked>(), (events::PartyAsked{"Bob"}));
    EXPECT_TRUE(ok(client->answer_party(false)));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x41, 0x00}));
    EXPECT_TRUE(logged("declining Bob's request to join their party"));

    EXPECT_TRUE(ok(client->ask_party(cid)));
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x40, 0x00, 0x08}));
    conn->send_c1(Bytes{0x41, 0x01});
    auto answered = event_of<events::PartyAnswered>();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->name, "Cid");
    EXPECT_EQ(answered->code, 1);
    // The name is used once: a second answer carries none.
    conn->send_c1(Bytes{0x41, 0x01});
    answered = event_of<events::PartyAnswered>();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->name, "");

    // We lead Cid and Bob: we can put Bob out, or leave ourselves.
    conn->send_c1(party_list({{"Hero", 50, 50}, {"Cid", 40, 80}, {"Bob", 10, 10}}));
    ASSERT_TRUE(eventually([&] { return snap().party.size() == 3; }));
    EXPECT_TRUE(ok(client->kick_from_party("Bob")));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x43, 0x02}));
    EXPECT_EQ(client->kick_from_party("Hero").wait().error(), PartyError::NoSuchMember);
    EXPECT_TRUE(ok(client->leave_party()));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x43, 0x00}));

    // Life updates by index; an index past the list is skipped.
    conn->send_c1(Bytes{0x44, 0x02, 0x13, 0x00, 0x31, 0x00});
    ASSERT_TRUE(eventually([&] { return snap().party[1].tenths == 3; }));

    // Led by Cid, we may leave but not put anyone out.
    conn->send_c1(party_list({{"Cid", 40, 80}, {"Hero", 50, 50}}));
    ASSERT_TRUE(eventually([&] { return snap().party.size() == 2; }));
    EXPECT_EQ(client->kick_from_party("Cid").wait().error(), PartyError::NotLeader);
    EXPECT_TRUE(ok(client->leave_party()));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x43, 0x01}));

    conn->send_c1(Bytes{0x43});
    ASSERT_TRUE(eventually([&] { return snap().party.empty(); }));
}

TEST_F(Social, GuildAssignmentsAskAboutEachGuildOnce) {
    // Cid masters guild 42, Bob belongs to it: 42 is asked about once.
    conn->send_c2(guild_assign({{cid, 42, true}, {bob, 42, false}}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x66, 0x00, 42, 0, 0, 0}));
    EXPECT_TRUE(logged("asking about guild 42"));

    EXPECT_TRUE(ok(client->ask_guild(cid)));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x50, 0x00, 0x08}));
    conn->send_c1(Bytes{0x51, 0x01});
    auto answered = event_of<events::GuildAnswered>();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->name, "Cid");

    // The guild master's window begins a guild; its answer completes the request.
    auto begun = client->guild_master(1);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x54, 0x01}));
    conn->send_c1(Bytes{0x55});
    EXPECT_TRUE(begun.wait().has_value());

    // The guild is made: the assignment names it with 42 again, and only 77 is asked about.
    auto made = client->create_guild("Band", {});
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0x55, 0x00}, field("Band", 8), Bytes(32, 0)})));
    conn->send_c2(guild_assign({{cid, 42, true}, {us, 77, true}, {bob, 77, false}}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x66, 0x00, 77, 0, 0, 0}));
    conn->send_c1(Bytes{0x56});
    EXPECT_TRUE(made.wait().has_value());
    EXPECT_EQ(snap().our_guild, (guild::Membership{77, true}));
    EXPECT_TRUE(logged("in guild 77 (master: true)"));

    // The information arrives for 42 and is kept.
    Bytes info = cat({{0x66, 0x00}, u32le(42), {0}, field("Oak", 8)});
    info.resize(55, 0);
    conn->send_c1(info);
    ASSERT_TRUE(eventually([&] { return snap().guilds().contains(42); }));
    EXPECT_EQ(snap().guilds().at(42).name, "Oak");

    // Someone out of sight asks to join; we accept with their id.
    conn->send_c1(Bytes{0x50, 0x04, 0xD2});
    EXPECT_EQ(event_of<events::GuildAsked>(), (events::GuildAsked{"#1234"}));
    EXPECT_TRUE(ok(client->answer_guild(true)));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x51, 0x01, 0x04, 0xD2}));
    EXPECT_TRUE(ok(client->guild_list()));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x52}));  // nothing else went out before it

    // We leave our guild.
    conn->send_c1(Bytes{0x5D, 0x12, 0x34});
    ASSERT_TRUE(eventually([&] { return !snap().our_guild; }));
    EXPECT_TRUE(logged("in no guild"));
}

TEST_F(Social, FriendsListAddOnlineAndAnswer) {
    conn->send_c2(cat({{0xC0, 3, 1, 1}, field("Ann"), {0xFF}}));
    ASSERT_TRUE(eventually([&] { return snap().friends().friends().has_value(); }));
    EXPECT_EQ(snap().friends().unread, 3);
    EXPECT_TRUE(logged("friend list: 1 name(s), 3 letter(s)"));

    conn->send_c1(cat({{0xC4}, field("Ann"), {5}}));
    EXPECT_EQ(event_of<events::FriendOnline>(), (events::FriendOnline{"Ann", true}));
    EXPECT_TRUE(snap().friends().get("ann")->online);

    EXPECT_TRUE(ok(client->add_friend("Dan")));
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0xC1}, field("Dan")})));
    conn->send_c1(cat({{0xC1, 0x01}, field("Dan"), {0xFF}}));
    auto added = event_of<events::FriendAdded>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, "Dan");
    EXPECT_EQ(snap().friends().friends()->size(), 2u);

    conn->send_c1(cat({{0xC2}, field("Eve")}));
    EXPECT_EQ(event_of<events::FriendAsked>(), (events::FriendAsked{"Eve"}));
    EXPECT_TRUE(ok(client->answer_friend(true)));
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0xC2, 0x01}, field("Eve")})));
    EXPECT_TRUE(logged("accepting Eve's request to be friends"));

    conn->send_c1(cat({{0xC3, 0x01}, field("Ann")}));
    EXPECT_EQ(event_of<events::FriendRemoved>(), (events::FriendRemoved{"Ann", true}));
    EXPECT_EQ(snap().friends().friends()->size(), 1u);
}

TEST_F(Social, LettersSentArrivedReadAndDeleted) {
    EXPECT_TRUE(ok(client->inbox()));
    EXPECT_TRUE(wrote(FrameKind::C1, {0xC9}));

    conn->send_c1(letter_arrived(0x0105, "Bob", "Hi", true));
    EXPECT_EQ(event_of<events::LetterArrived>(), (events::LetterArrived{"Bob", "Hi"}));
    ASSERT_EQ(snap().friends().letters->size(), 1u);

    auto read = client->read_letter(0x0105);
    EXPECT_TRUE(wrote(FrameKind::C1, {0xC7, 0x00, 0x05, 0x01}));
    conn->send_c2(letter_text(0x0104, "other"));  // another number completes nothing
    conn->send_c2(letter_text(0x0105, "hello"));
    EXPECT_EQ(read.wait(), (std::expected<std::string, FriendError>("hello")));
    EXPECT_TRUE(eventually([&] { return snap().friends().letters->front().read; }));

    auto deleted = client->delete_letter(0x0105);
    EXPECT_TRUE(wrote(FrameKind::C1, {0xC8, 0x00, 0x05, 0x01}));
    conn->send_c1(Bytes{0xC8, 0x01, 0x05, 0x01});
    EXPECT_TRUE(deleted.wait().has_value());
    EXPECT_TRUE(eventually([&] { return snap().friends().letters->empty(); }));

    // Two letters: the first is sent, the second refused by the server with its raw code.
    auto first = client->send_letter("Bob", "One", "a");
    EXPECT_TRUE(wrote(
        FrameKind::C4,
        cat({{0x00, 0xC5}, u32le(1), field("Bob"), field("One", 32), {0, 0}, u16le(1), {'a'}})));
    conn->send_c1(cat({{0xC5, 0x01}, u32le(1)}));
    EXPECT_TRUE(first.wait().has_value());
    auto second = client->send_letter("Bob", "Two", "b");
    EXPECT_TRUE(wrote(
        FrameKind::C4,
        cat({{0x00, 0xC5}, u32le(2), field("Bob"), field("Two", 32), {0, 0}, u16le(1), {'b'}})));
    conn->send_c1(cat({{0xC5, 0x05}, u32le(2)}));
    auto refused = second.wait();
    ASSERT_FALSE(refused);
    const auto* unsent = refused.error().get_if<FriendError::Unsent>();
    ASSERT_TRUE(unsent);
    EXPECT_EQ(unsent->value, LetterRefusal(LetterRefusal::Other{5}));
    EXPECT_TRUE(logged("letter 2: Err(Unsent(Other(5)))"));
}

}  // namespace
}  // namespace net_test
