// The lobby against the fake server: login, the character list, choosing, creating, deleting,
// entering the world and going back to the list.
#include "net_fixture.hpp"

#include <vorn_client/proto/msg/text.hpp>

#include <regex>

using namespace net_test;

namespace {

// Gives the fixed-size name field as a vector, so that it compares directly with a slice of a sent
// payload.
std::vector<std::uint8_t> name_bytes(std::string_view name) {
    auto f = proto::msg::name_field(name);
    return {f.begin(), f.end()};
}

}  // namespace

TEST_F(Net, FromConnectToTheWorldAndOut) {
    auto c = config();
    // Frame logging is on for the checks at the end, which look at how the login frame is masked.
    c.log_frames = true;
    start(c);
    EXPECT_TRUE(state().is<ClientState::Connecting>());
    auto conn = accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(reaches<ClientState::Connected>());

    // The id 0x1234 travels high byte first, as the frame log line ending in 12 34 shows, and must
    // come back as me.id once the character is in the world.
    conn->send_c1(lobby::greeting(0x1234));
    auto login = lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01});
    ASSERT_TRUE(login) << login.error();
    const vorndec::keys::DecVorn client_keys(keys.client);
    const auto body = proto::login::login_payload(client_keys, "acct", "secret-pw");
    // The expected bytes are recomputed with the client's half of the keys. The comparison covers
    // the first 48 bytes of the payload and says nothing about what follows them.
    EXPECT_EQ(std::vector<std::uint8_t>(login->payload.begin(), login->payload.begin() + 48), body);

    conn->send_c1(lobby::login_result(1));
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x00}));
    conn->send_c1(lobby::char_list({{"Hero", 12, 1}}));
    // The four stats are experience 1234, gold 99, life 50 and maximum life 60; the event and the
    // "in the world as" log line are checked against them below.
    auto placed = lobby::place(*conn, "Hero", {0, 130, 45}, 3, lobby::WorldStats{1234, 99, 50, 60});
    ASSERT_TRUE(placed) << placed.error();
    ASSERT_TRUE(reaches<ClientState::InWorld>());

    auto entered = event_of<events::EnteredWorld>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->me.name, "Hero");
    EXPECT_EQ(entered->me.id, 0x1234);
    EXPECT_EQ(entered->me.level, 12);  // from the list: the message has no level
    EXPECT_EQ(entered->me.class_, 1);
    EXPECT_EQ(entered->me.life, 50);
    EXPECT_EQ(entered->me.max_life, 60);
    EXPECT_EQ(entered->me.gold, 99u);
    EXPECT_EQ(entered->me.dir, 3);
    EXPECT_EQ(entered->me.pos, (Pos{0, 130, 45}));
    EXPECT_EQ(client->snapshot().me->placements, 1u);
    EXPECT_TRUE(log.contains("logged in as acct"));
    EXPECT_TRUE(log.contains("1 character(s) on the account: [\"Hero\"]"));
    EXPECT_TRUE(log.contains("entering as \"Hero\", level 12"));
    EXPECT_TRUE(log.contains("in the world as Hero: map 0 (130,45), level 12, hp 50/60, exp 1234"));

    // Leaving politely: the server closes after passing on two notices.
    client->quit().wait();
    // The last byte tells the two ways out apart: 0x00 here for quitting, 0x01 when leave_world
    // asks for the character list.
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x02, 0x00}));
    ASSERT_TRUE(logged("quitting"));
    // The first argument picks the event the text arrives as: 0 gives an Announcement, 1 a Notice.
    conn->send_c1(lobby::notice(0, "bye all"));
    conn->send_c1(lobby::notice(1, "note"));
    conn->send_c1(lobby::notice(1, ""));
    conn->send_c1(lobby::char_list({}));  // anything else is dropped
    conn->close();
    // A stop the player asked for carries no reason, unlike giving up, which names one.
    EXPECT_EQ(stopped_reason(), std::nullopt);
    auto a = event_of<events::Announcement>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "bye all");
    auto n = event_of<events::Notice>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, "note");
    ASSERT_TRUE(event_of<events::Stopped>());
    // The server closed by itself, so the wait for it must not end in the line about leaving
    // anyway. The test never moves the clock, which is why the uptime below is zero.
    EXPECT_FALSE(log.contains("did not close"));
    EXPECT_TRUE(logged("client stopped after 0h00m00s; Hero last at map 0 (130,45)"));

    // The frame log shows frames, but the login frame only as its header.
    std::string masked = "-> C3 44";
    // The length byte 0x44 is 68: the two header bytes stay readable and the other 66 are written
    // as stars, so neither the account nor the password shows.
    for (int i = 0; i < 66; ++i)
        masked += " **";
    // Without this flag the loop would also pass if no login frame had been logged.
    bool saw_login = false;
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.message.find("secret-pw"), std::string::npos);
        if (line.message.rfind("-> C3 44", 0) == 0) {
            EXPECT_EQ(line.message, masked);
            saw_login = true;
        }
    }
    EXPECT_TRUE(saw_login);
    EXPECT_TRUE(log.contains("<- C1 F1 00 01 12 34"));
}

// Runs one login for each result code and checks which of two ways the runner takes: it stops for
// good with the reason, or it goes into Reconnecting and reports a Disconnected event.
TEST_F(Net, LoginResultsEndTheSessionAsTheirCodeSays) {
    struct Case {
        std::uint8_t code;
        end::EndKind kind;
        std::string detail;
        bool gives_up;
        std::string wait;  // the logged reconnection wait, when it is fixed
    };
    // Codes 3 and 4 and the unknown 42 lead to another try, while 0, 2, 5 and 6 stop the client.
    // An unknown code is reported in hex, so 42 reads 0x2A.
    const Case cases[] = {
        {0, end::EndKind::WrongPassword, "wrong password", true, ""},
        {2, end::EndKind::NoSuchAccount, "account \"acct\" does not exist", true, ""},
        {3, end::EndKind::AlreadyConnected, "account already connected", false, "10.0s"},
        {4, end::EndKind::ServerFull, "server full", false, ""},
        {5, end::EndKind::AccountBlocked, "account is blocked", true, ""},
        {6, end::EndKind::ClientVersion,
         "server requires a different client version (login version bytes)", true, ""},
        {42, end::EndKind::Other, "unknown login result 0x2A", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        // Lines left from the case before could satisfy the log checks of this one, so the log
        // starts empty.
        log.clear();
        start();
        auto conn = accept();
        ASSERT_TRUE(conn);
        conn->send_c1(lobby::greeting(1));
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01}));
        conn->send_c1(lobby::login_result(c.code));
        if (c.gives_up) {
            auto reason = stopped_reason();
            ASSERT_TRUE(reason);
            EXPECT_EQ(reason->kind, c.kind);
            EXPECT_EQ(reason->detail, c.detail);
            EXPECT_TRUE(logged("giving up: " + c.detail));
            EXPECT_TRUE(logged("client stopped after 0h00m00s"));
            auto stopped = event_of<events::Stopped>();
            ASSERT_TRUE(stopped);
            EXPECT_EQ(stopped->reason, reason);
            // The stop can be seen before the runner has finished, so its finish is polled for.
            EXPECT_TRUE(client->runner_finished() ||
                        eventually([&] { return client->runner_finished(); }));
        } else {
            ASSERT_TRUE(reconnecting(c.detail));
            const auto s = state();
            EXPECT_EQ(s.get_if<ClientState::Reconnecting>()->value.kind, c.kind);
            auto disconnected = event_of<events::Disconnected>();
            ASSERT_TRUE(disconnected);
            EXPECT_EQ(disconnected->reason.detail, c.detail);
            if (!c.wait.empty()) {
                EXPECT_TRUE(logged("session ended: " + c.detail + "; reconnecting in " + c.wait));
            }
        }
    }
}

// Walks one session through the whole character list. The list grows and shrinks on the way, from
// 2 entries to 3, back to 2 and then up to 5, and later steps depend on those sizes.
TEST_F(Net, ThePlayerChoosesCreatesAndDeletes) {
    auto c = config();
    // With this set the session stops in Choosing and waits for a pick, although there are
    // characters it could enter.
    c.ask_pick = true;
    start(c);
    auto conn = accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(lobby::log_in(*conn, 7, {{"Ann", 3, 0}, {"Bob", 5, 1}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
    EXPECT_TRUE(logged("waiting for a character to be picked"));
    EXPECT_EQ(choosing().value().size(), 2u);

    // Refusals send nothing.
    EXPECT_EQ(client->enter_character("Zed").wait(), std::unexpected(ChooseError::NoSuchCharacter));
    EXPECT_EQ(client->create_character("Ann", 0).wait(),
              std::unexpected(CreateError(CreateError::NameTaken{})));
    EXPECT_EQ(client->delete_character("Zed").wait(),
              std::unexpected(DeleteError(DeleteError::NoSuchCharacter{})));
    EXPECT_EQ(client->leave_world().wait(), std::unexpected(LeaveError::NotInWorld));
    EXPECT_EQ(client->walk(std::nullopt, {proto::msg::Dir{3}}, std::nullopt).wait(),
              std::unexpected(WalkError(WalkError::NotInWorld{})));

    // Create: the request, then the server's entry.
    auto create = client->create_character("Cid", 3);
    // The test must play the server's part before it waits for the reply. Waiting first would
    // block, since the request would stay unanswered and the manual clock does not move towards
    // the edit's deadline.
    auto sent = lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01});
    ASSERT_TRUE(sent) << sent.error();
    auto want = name_bytes("Cid");
    // The class goes out in the high four bits, so class 3 is sent as 0x30.
    want.push_back(0x30);
    EXPECT_EQ(std::vector<std::uint8_t>(sent->payload.begin() + 2, sent->payload.end()), want);
    EXPECT_TRUE(logged("creating \"Cid\" (Mg)"));
    conn->send_c1(lobby::char_created({"Cid", 1, 0x30}, 2));
    auto created = create.wait();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, "Cid");
    EXPECT_EQ(created->slot, 2);
    EXPECT_TRUE(logged("created character \"Cid\""));
    // The reply may be read before the longer list is published, so the size is polled.
    EXPECT_TRUE(eventually([&] { return choosing() && choosing()->size() == 3; }));

    // Refused creations: a locked class, a taken name, another code with the last notice.
    struct Refusal {
        std::vector<std::uint8_t> answer;
        CreateError error;
    };
    // The bytes after the code give the reason: 1 is a level lock followed by the level, low byte
    // first, so 0x90 0x01 is 0x0190, or 400; 2 is a closed class. With no such bytes, code 0 means
    // the name is taken, and code 3 falls back to the last notice. The 2 in the expected errors is
    // the class asked for.
    const Refusal refusals[] = {
        {lobby::create_refused(1, {1, 0x90, 0x01}), CreateError::ClassLocked{2, 400}},
        {lobby::create_refused(1, {2}), CreateError::ClassClosed{2}},
        {lobby::create_refused(0), CreateError::NameTaken{}},
        {lobby::create_refused(3), CreateError::Refused{"no room"}},
    };
    for (const auto& r : refusals) {
        auto req = client->create_character("Dan", 2);
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01}));
        // The notice has to go out before the refusal, because the refusal is answered with the
        // text already received.
        if (r.error.is<CreateError::Refused>())
            conn->send_c1(lobby::notice(1, "no room"));
        conn->send_c1(r.answer);
        EXPECT_EQ(req.wait(), std::unexpected(r.error));
    }
    EXPECT_TRUE(logged("creating Elf refused: ClassLocked { level: 400 }"));
    EXPECT_TRUE(logged("creating refused: Some(\"no room\")"));

    // Delete: refused without a notice, then done.
    auto del = client->delete_character("Bob");
    auto del_sent = lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02});
    ASSERT_TRUE(del_sent);
    // The name follows the two opcode bytes and is ten bytes long, hence 2 to 12. The rest of the
    // message is not compared.
    EXPECT_EQ(
        std::vector<std::uint8_t>(del_sent->payload.begin() + 2, del_sent->payload.begin() + 12),
        name_bytes("Bob"));
    // Result 0 is a refusal and 1 a success. The "no room" notice from the refused creation must
    // not turn up here, so the refusal carries no text.
    conn->send_c1(lobby::char_deleted(0));
    EXPECT_EQ(del.wait(), std::unexpected(DeleteError(DeleteError::Refused{std::nullopt})));
    EXPECT_TRUE(logged("deleting \"Bob\" refused: None"));
    del = client->delete_character("Bob");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    conn->send_c1(lobby::char_deleted(1));
    EXPECT_TRUE(del.wait());
    // The reply comes first, then the list without the character.
    ASSERT_TRUE(eventually([&] { return choosing() && choosing()->size() == 2; }));
    const auto list = choosing().value();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Ann");
    EXPECT_EQ(list[1].name, "Cid");

    // A full list refuses a new character.
    for (const char* name : {"Eve", "Fay", "Gus"}) {
        auto req = client->create_character(name, 0);
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01}));
        conn->send_c1(lobby::char_created({name, 1, 0}, 0));
        ASSERT_TRUE(req.wait());
    }
    EXPECT_EQ(client->create_character("Hal", 0).wait(),
              std::unexpected(CreateError(CreateError::Full{})));

    // Enter, leave for the list, and be asked again.
    auto enter = client->enter_character("Cid");
    // Placing comes before the wait on enter, since the reply is given once the server has
    // answered the request to enter.
    ASSERT_TRUE(lobby::place(*conn, "Cid", {2, 10, 20}));
    EXPECT_TRUE(enter.wait());
    ASSERT_TRUE(reaches<ClientState::InWorld>());
    // The same request that was refused as Full above is now refused for the phase.
    EXPECT_EQ(client->create_character("Hal", 0).wait(),
              std::unexpected(CreateError(CreateError::NotChoosing{})));
    // The reply to leaving comes before the server has reacted: the wait returns here, while the
    // server's answer is sent further down.
    EXPECT_TRUE(client->leave_world().wait());
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x02, 0x01}));
    EXPECT_TRUE(logged("leaving the world as \"Cid\" for the character list"));
    // Being back is not enough to choose again. The client first asks for a fresh list, and
    // Choosing follows when that list arrives.
    conn->send_c3(lobby::back_to_list());
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x00}));
    EXPECT_TRUE(logged("back at the character list"));
    conn->send_c1(lobby::char_list({{"Ann", 3, 0}, {"Cid", 1, 3}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
}

// Uses three connections to show that the pick outlives the session it was made in, for as long as
// the account still lists that character.
TEST_F(Net, APickedCharacterIsEnteredAgainAfterAReconnect) {
    auto c = config();
    c.ask_pick = true;
    start(c);
    auto conn = accept();
    ASSERT_TRUE(lobby::log_in(*conn, 7, {{"Ann", 3, 0}, {"Bob", 5, 1}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
    auto enter = client->enter_character("Bob");
    ASSERT_TRUE(lobby::place(*conn, "Bob", {0, 1, 1}));
    EXPECT_TRUE(enter.wait());
    ASSERT_TRUE(reaches<ClientState::InWorld>());
    conn->close();
    ASSERT_TRUE(reconnecting("read: io: end of stream"));
    // The reconnect wait runs on the manual clock, so it has to be fired or no new connection
    // arrives to accept. Waiting for Reconnecting first makes sure the next timer is that wait and
    // not one of the old session's.
    fire_next_timer();

    // Still on the account: entered without asking.
    conn = accept();
    ASSERT_TRUE(lobby::log_in(*conn, 7, {{"Ann", 3, 0}, {"Bob", 5, 1}}));
    // No enter_character call precedes this: the client asks to enter Bob by itself, even though
    // ask_pick is set.
    ASSERT_TRUE(lobby::place(*conn, "Bob", {0, 1, 1}));
    ASSERT_TRUE(reaches<ClientState::InWorld>());
    conn->close();
    ASSERT_TRUE(reconnecting("read: io: end of stream"));
    fire_next_timer();

    // Gone: forgotten, and the player is asked.
    conn = accept();
    // The list now lacks Bob, so the client falls back to asking instead of requesting a character
    // that is not there.
    ASSERT_TRUE(lobby::log_in(*conn, 7, {{"Ann", 3, 0}}));
    ASSERT_TRUE(reaches<ClientState::Choosing>());
    EXPECT_TRUE(logged("\"Bob\" is no longer on the account"));
}

TEST_F(Net, CreatesAndEntersByItself) {
    auto c = config();
    // A creation class and an empty account make the client create a character unprompted. No name
    // is configured, so it makes one up: "bot" and four digits.
    c.create_class = 1;
    start(c);
    auto conn = accept();
    ASSERT_TRUE(lobby::log_in(*conn, 7, {}));
    auto create = lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01});
    ASSERT_TRUE(create) << create.error();
    // The name is not known beforehand, so it is read out of the request and used in the server's
    // answers that follow.
    const auto name =
        proto::msg::decode_text(std::span(create->payload).subspan(2, proto::msg::name_field_size));
    EXPECT_TRUE(std::regex_match(name, std::regex("bot[0-9]{4}"))) << name;
    EXPECT_EQ(create->payload.back(), 0x10);
    conn->send_c1(lobby::char_created({name, 1, 0x10}, 0));
    // After creating by itself the client asks for the list again and enters from that, whereas a
    // creation made while choosing adds the new entry directly.
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x00}));
    EXPECT_TRUE(logged("created character \"" + name + "\""));
    conn->send_c1(lobby::char_list({{name, 1, 0x10}}));
    ASSERT_TRUE(lobby::place(*conn, name, {0, 5, 5}));
    ASSERT_TRUE(reaches<ClientState::InWorld>());
}

// The configured character is missing from the list, so the client tries to create it. Whichever
// way that fails, the runner must stop with a reason and not reconnect.
TEST_F(Net, GivesUpWhenTheCreatedCharacterIsNotListed) {
    struct Case {
        std::vector<std::uint8_t> answer;
        std::string detail;
    };
    // The reason bytes outrank the code: both refusals have code 0, but the second adds a level
    // lock with 10 as its low byte first, and so reads ClassLocked rather than a taken name.
    const Case cases[] = {
        {lobby::create_refused(0), "creating \"Cid\" failed (code 0): name taken or invalid"},
        {lobby::create_refused(0, {1, 10, 0}),
         "creating \"Cid\" refused (code 0): ClassLocked { level: 10 }"},
        {lobby::char_created({"Cid", 1, 0}, 0), "created \"Cid\" but the server does not list it"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.detail);
        auto c = config();
        c.create_class = 0;
        c.character = "Cid";
        start(c);
        auto conn = accept();
        ASSERT_TRUE(lobby::log_in(*conn, 7, {{"Ann", 1, 0}}));
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01}));
        conn->send_c1(k.answer);
        // Among these answers the successful creation is the one of 17 bytes. It alone makes the
        // client ask for the list again, and leaving Cid out of that list produces the third
        // reason.
        if (k.answer.size() == 17) {
            ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x00}));
            conn->send_c1(lobby::char_list({{"Ann", 1, 0}}));
        }
        auto reason = stopped_reason();
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->detail, k.detail);
    }
}
