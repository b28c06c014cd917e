// One whole session through the real client against the fake server: log in, choose from the
// list, enter, walk, fight, pick up, trade, party, guild, chat, a letter, back to the list and
// quit. Each step checks the frame the client wrote and what the client made of the answer.

#include "../combat/fight.hpp"
#include "../items_session/items_fixture.hpp"
#include "../social_session/wire.hpp"

namespace whole_session_test {
namespace {

using namespace net_test;
using namespace social_session_test;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t us = 0x1234;
constexpr std::uint16_t bob = 7;
constexpr std::uint16_t cid = 8;
constexpr std::uint16_t wolf = 0x0101;
constexpr std::uint16_t loot = 0x0070;

// The fighting fixture's terrain, connection and request waits, with the social frames' check.
class Whole : public fight_test::Fight {
protected:
    ::testing::AssertionResult wrote(FrameKind kind, const Bytes& want) {
        return social_session_test::wrote(*conn, kind, want);
    }
    Snapshot snap() const { return client->snapshot(); }
};

TEST_F(Whole, ASessionFromLoginToQuit) {
    auto c = fight_config();
    c.ask_pick = true;
    start(c);
    conn = accept();
    ASSERT_TRUE(conn);

    // ---- login: the greeting, the enciphered credentials, the list request.
    conn->send_c1(lobby::greeting(us));
    auto login = lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01});
    ASSERT_TRUE(login) << login.error();
    const vorndec::keys::DecVorn client_keys(keys.client);
    EXPECT_EQ(Bytes(login->payload.begin(), login->payload.begin() + 48),
              proto::login::login_payload(client_keys, "acct", "secret-pw"));
    conn->send_c1(lobby::login_result(1));
    EXPECT_TRUE(wrote(FrameKind::C1, {0xF3, 0x00}));
    EXPECT_TRUE(logged("logged in as acct"));

    // ---- the character list, and entering one of it.
    conn->send_c1(lobby::char_list({{"Ann", 3, 0}, {"Hero", 20, 0}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
    const auto listed = choosing().value();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].name, "Hero");
    EXPECT_EQ(listed[1].level, 20);
    auto enter = client->enter_character("Hero");
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0xF3, 0x03}, field("Hero")})));
    conn->send_c3(lobby::enter_world({0, 130, 45}, 3, lobby::WorldStats{1234, 5000, 50, 60}));
    EXPECT_TRUE(answer(enter).value_or(std::unexpected(ChooseError::NoSuchCharacter)));
    ASSERT_TRUE(reaches<ClientState::InWorld>());
    auto entered = event_of<events::EnteredWorld>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->me.name, "Hero");
    EXPECT_EQ(entered->me.id, us);
    EXPECT_EQ(entered->me.pos, (Pos{0, 130, 45}));
    EXPECT_EQ(entered->me.gold, 5000u);
    EXPECT_TRUE(logged("in the world as Hero: map 0 (130,45), level 20, hp 50/60, exp 1234"));

    // Bob and Cid in view; a bag holding one sword.
    conn->send_c2(players_in_sight({{bob, "Bob"}, {cid, "Cid"}}));
    conn->send_c4(items_test::slot_items({0x00, 0xF3, 0x10}, {{12, items_test::item(0, 1)}}));
    ASSERT_TRUE(eventually([&] {
        const auto s = snap();
        return s.players().size() == 2 && s.inventory().size() == 1;
    }));

    // ---- walk six cells east: a leg of four steps, then one of two once it is walked.
    auto walk = client->walk(std::nullopt, fight_test::dirs({3, 3, 3, 3, 3, 3}), std::nullopt);
    EXPECT_TRUE(wrote(FrameKind::C1, {0xD7, 130, 45, 0x34, 0x33, 0x33}));
    EXPECT_TRUE(eventually([&] { return snap().me->walking; }));
    clock->advance(1600ms);
    EXPECT_TRUE(wrote(FrameKind::C1, {0xD7, 134, 45, 0x32, 0x33}));
    clock->advance(799ms);
    EXPECT_TRUE(unanswered(walk));
    clock->advance(1ms);
    EXPECT_EQ(answer(walk), (commands::Walk::Result(Pos{0, 136, 45})));
    EXPECT_FALSE(snap().me->walking);
    EXPECT_EQ(snap().me->pos, (Pos{0, 136, 45}));

    // ---- attack a wolf in the next cell: the swing, then its damage answers it.
    conn->send_c2(fight_test::monsters({{wolf, 137, 45}}));
    ASSERT_TRUE(eventually([&] { return snap().monsters().size() == 1; }));
    auto attack = client->attack(Aim{Aim::Swing{wolf}});
    EXPECT_TRUE(wrote(FrameKind::C1, {0xD9, 0x01, 0x01, 0x78, 0x03}));
    EXPECT_EQ(event_of<events::OwnAttack>(), (events::OwnAttack{wolf}));
    EXPECT_TRUE(unanswered(attack));
    conn->send_c1(fight_test::damage(wolf, 25));
    EXPECT_EQ(answer(attack), (commands::Attack::Result(25)));
    EXPECT_EQ(event_of<events::DamageDealt>(), (events::DamageDealt{0, 0, wolf, 25}));
    conn->send_c1(fight_test::died(wolf));
    EXPECT_EQ(event_of<events::MonsterDied>(), (events::MonsterDied{wolf, 3}));
    EXPECT_TRUE(eventually([&] { return snap().monsters().empty(); }));

    // ---- the wolf's drop on the ground next to us; picked up into slot 20.
    const auto jewel = items_test::item(14, 15);
    conn->send_c2(
        cat({{0x20, 1}, {0x00, loot, 137, 46}, Bytes(jewel.wire.begin(), jewel.wire.end())}));
    ASSERT_TRUE(eventually([&] { return snap().ground().size() == 1; }));
    EXPECT_EQ(snap().ground()[0].id, loot);
    auto pick = client->pick_up(loot);
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x22, 0x00, loot}));
    conn->send_c3(cat({{0x00, 0x22, 20}, Bytes(jewel.wire.begin(), jewel.wire.end())}));
    EXPECT_EQ(answer(pick), (commands::PickUp::Result(proto::msg::PickupItem{20, jewel})));
    EXPECT_EQ(snap().inventory().get(20), jewel);
    EXPECT_TRUE(snap().ground().empty());
    EXPECT_TRUE(logged("picked up E-0F into slot 20"));

    // ---- trade with Bob: he asks, we accept, the server opens it.
    conn->send_c3(cat({{0x00, 0x36}, field("Bob")}));
    EXPECT_EQ(event_of<events::TradeAsked>(), (events::TradeAsked{"Bob"}));
    auto accept_trade = client->answer_trade(true);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x37, 0x01}));
    EXPECT_TRUE(answer(accept_trade).value_or(std::unexpected(TradeError::NotOpen)));
    conn->send_c1(cat({{0x37, 0x01}, field("Bob"), {50, 0}}));
    EXPECT_EQ(event_of<events::TradeOpened>(), (events::TradeOpened{"Bob"}));
    // He puts an item and 1000 gold; we offer 500 of our 5000, which the server takes.
    conn->send_c1(Bytes{0x39, 0x0C, 0x05, 0x18, 0x1E, 0x00, 0x00, 0x30, 0x00});
    conn->send_c1(cat({{0x3B, 0x00}, u32le(1000)}));
    ASSERT_TRUE(eventually([&] {
        const auto s = snap();
        return s.trade && s.trade->theirs.size() == 1 && s.trade->their_money == 1000u;
    }));
    auto gold = client->offer_gold(500);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x3A, 0x00, 0x00, 0x00, 0x01, 0xF4}));
    conn->send_c1(Bytes{0x3A, 0x01});
    EXPECT_TRUE(answer(gold).value_or(std::unexpected(TradeError::NotOpen)));
    ASSERT_TRUE(eventually([&] { return snap().trade->our_money == 500u; }));
    EXPECT_EQ(snap().me->gold, 4500u);
    // Both confirm, and the trade is done: his money joins ours.
    auto confirm = client->confirm_trade(1);
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x3C, 0x01}));
    EXPECT_TRUE(answer(confirm).value_or(std::unexpected(TradeError::NotOpen)));
    conn->send_c1(Bytes{0x3C, 0x01});
    ASSERT_TRUE(eventually([&] { return snap().trade->their_ok && snap().trade->our_ok; }));
    conn->send_c1(Bytes{0x3D, 0x01});
    EXPECT_EQ(event_of<events::TradeEnded>(),
              (events::TradeEnded{"Bob", static_cast<std::uint8_t>(trade::TradeOutcome::Done)}));
    EXPECT_FALSE(snap().trade);
    EXPECT_EQ(snap().me->gold, 4500u + 1000u);
    EXPECT_TRUE(logged("trade with Bob: Done"));

    // ---- party: we ask Bob, he accepts, the list comes on request.
    auto ask_party = client->ask_party(bob);
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0x40, 0x00, 0x07}));
    EXPECT_TRUE(answer(ask_party).value_or(std::unexpected(PartyError::NoParty)));
    conn->send_c1(Bytes{0x41, 0x01});
    auto party_answer = event_of<events::PartyAnswered>();
    ASSERT_TRUE(party_answer);
    EXPECT_EQ(party_answer->name, "Bob");
    EXPECT_EQ(party_answer->code, 1);
    auto list = client->party_list();
    EXPECT_TRUE(wrote(FrameKind::C1, {0x42}));
    EXPECT_TRUE(answer(list).value_or(std::unexpected(PartyError::NoParty)));
    conn->send_c1(social_session_test::party_list({{"Hero", 50, 60}, {"Bob", 40, 80}}));
    ASSERT_TRUE(eventually([&] { return snap().party.size() == 2; }));
    EXPECT_EQ(snap().party[0].name, "Hero");
    EXPECT_EQ(snap().party[1].name, "Bob");
    EXPECT_EQ(snap().party[1].tenths, 5);

    // ---- guild: Cid masters guild 42, which is asked about; we ask to join, he accepts, and
    // the assignment puts us in it without asking about 42 again.
    conn->send_c2(guild_assign({{cid, 42, true}}));
    EXPECT_TRUE(wrote(FrameKind::C1, {0x66, 0x00, 42, 0, 0, 0}));
    auto ask_guild = client->ask_guild(cid);
    EXPECT_TRUE(wrote(FrameKind::C1, {0x50, 0x00, 0x08}));
    EXPECT_TRUE(answer(ask_guild).value_or(std::unexpected(GuildError(GuildError::NotAsked{}))));
    conn->send_c1(Bytes{0x51, 0x01});
    auto guild_answer = event_of<events::GuildAnswered>();
    ASSERT_TRUE(guild_answer);
    EXPECT_EQ(guild_answer->name, "Cid");
    conn->send_c2(guild_assign({{cid, 42, true}, {us, 42, false}}));
    ASSERT_TRUE(eventually([&] { return snap().our_guild.has_value(); }));
    EXPECT_EQ(snap().our_guild, (guild::Membership{42, false}));
    EXPECT_TRUE(logged("in guild 42 (master: false)"));

    // ---- chat: our line goes out with our name (the next frame: 42 was not asked about
    // again); Bob's line comes back as an event.
    auto say = client->command({'h', 'i'});
    EXPECT_TRUE(wrote(FrameKind::C1, cat({{0x00}, field("Hero"), {'h', 'i', 0x00}})));
    EXPECT_TRUE(answer(say).value_or(std::unexpected(SayError{SayError::Kind::TooLong, 0})));
    conn->send_c1(cat({{0x00}, field("Bob"), {'h', 'e', 'l', 'l', 'o'}}));
    EXPECT_EQ(event_of<events::Chat>(), (events::Chat{"Bob", "hello"}));
    EXPECT_TRUE(logged("chat Bob: \"hello\""));

    // ---- a letter to Bob: the C4 frame, then the server's answer completes it.
    auto letter = client->send_letter("Bob", "Hi", "text");
    EXPECT_TRUE(wrote(FrameKind::C4, cat({{0x00, 0xC5},
                                          u32le(1),
                                          field("Bob"),
                                          field("Hi", 32),
                                          {0, 0},
                                          u16le(4),
                                          {'t', 'e', 'x', 't'}})));
    EXPECT_TRUE(unanswered(letter));
    conn->send_c1(cat({{0xC5, 0x01}, u32le(1)}));
    EXPECT_TRUE(answer(letter).value_or(std::unexpected(FriendError(FriendError::Busy{}))));
    EXPECT_TRUE(logged("sending a letter to Bob: Hi"));

    // ---- leave the world for the character list.
    auto leave = client->leave_world();
    EXPECT_TRUE(wrote(FrameKind::C3, {0x00, 0xF1, 0x02, 0x01}));
    EXPECT_TRUE(answer(leave).value_or(std::unexpected(LeaveError::NotInWorld)));
    EXPECT_TRUE(logged("leaving the world as \"Hero\" for the character list"));
    conn->send_c3(lobby::back_to_list());
    EXPECT_TRUE(wrote(FrameKind::C1, {0xF3, 0x00}));
    EXPECT_TRUE(logged("back at the character list"));
    conn->send_c1(lobby::char_list({{"Ann", 3, 0}, {"Hero", 20, 0}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
    EXPECT_EQ(choosing().value().size(), 2u);
    EXPECT_FALSE(snap().me);

    // ---- quit: the client stops cleanly and closes the connection.
    client->quit().wait();
    EXPECT_EQ(stopped_reason(), std::nullopt);
    ASSERT_TRUE(event_of<events::Stopped>());
    EXPECT_FALSE(conn->recv(1s).has_value());
    EXPECT_TRUE(client->runner_finished() || eventually([&] { return client->runner_finished(); }));
}

}  // namespace
}  // namespace whole_session_test
