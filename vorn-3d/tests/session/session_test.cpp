// The session bridge against the real library client and the fake game server: every request
// method's template and answer, the event drain, quitting, stopping and dropping.

#include "session/session.hpp"

#include <vorn_client/client/leg.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/monsters.hpp>

#include <testkit/eventually.hpp>
#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/manual_clock.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>
#include <fmt/ranges.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace vorn_3d::session;
namespace lib = vorn_client::client;
namespace lobby = testkit::lobby;
using vorn_client::proto::frame::FrameKind;

using testkit::eventually;

// The fixture's members are built top to bottom: the log capture is there before anything can
// write, and the keys exist before the server codec made from them. They are destroyed in the
// reverse order. A Session held in a test body, or in a derived fixture, is gone before the
// server, the folder and the log it uses.
class Bridge : public ::testing::Test {
protected:
    // Starts from login_config and replaces what a test must control: the client half of the
    // generated keys, a temporary data folder, and 0 for status_every_s where login_config gives
    // 60. ask_pick makes the login stop at the character list, and the tests that need the world
    // switch it off again.
    lib::config::ClientConfig config() {
        auto c = login_config(server.address(), "acct", "secret-pw");
        c.keys = keys.client;
        c.data_dir = dir.path();
        c.monster_book = std::make_shared<vorn_client::monsters::MonsterBook>();
        c.ask_pick = true;
        c.status_every_s = 0;
        return c;
    }

    // Starts the session and logs in; the player is to choose among `chars`.
    std::unique_ptr<testkit::FakeConn> to_choosing(
        Session& s, const std::vector<lobby::Listed>& chars = {{"Ann", 3, 0}}) {
        // This helper returns a value, so it can't use ASSERT, which needs a void function. It
        // records failures with EXPECT and carries on. A connection that did not come is handed
        // back as null, which is why each caller asserts on the result before using it.
        auto started = s.start(config());
        EXPECT_TRUE(started) << started.error();
        auto conn = server.accept();
        EXPECT_TRUE(conn);
        if (!conn)
            return conn;
        auto in = lobby::log_in(*conn, 7, chars);
        EXPECT_TRUE(in) << in.error();
        // The scripted login only covers the server's side. The client reaches Choosing on its own
        // thread a little later, so the state is polled, and a snapshot that is still null counts
        // as not there yet.
        EXPECT_TRUE(eventually([&] {
            auto snap = s.snapshot();
            return snap && snap->state.is<lib::ClientState::Choosing>();
        }));
        return conn;
    }

    // Keeps only what the bridge itself logs under its own target, so the library's lines can't
    // upset tests that compare the exact list. The level is dropped; a test that cares about it
    // reads the log directly.
    std::vector<std::string> session_lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines_of("vorn_3d::session"))
            out.push_back(l.message);
        return out;
    }
    // Waits for the text anywhere in the capture, whatever the target, so it also sees lines that
    // session_lines leaves out. Part of a line is enough, as with "create : BadName(".
    bool logged(std::string_view text) {
        return eventually([&] { return log.contains(text); });
    }

    testkit::LogCapture log{"trace"};
    testkit::GeneratedKeys keys = testkit::generate_keys(31);
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    testkit::TempDir dir;
};

using Call = std::function<void(const Session&)>;

// Every method, with arguments the log lines below name.
std::vector<Call> every_method() {
    // The order matters: the template test pairs entry i here with entry i of its table of
    // expected lines, and its size check notices a missing entry but not two swapped ones. A new
    // method needs a line in both places. Requests made from the character list are left out
    // because they are not refused with NotInWorld while choosing.
    return {
        [](const Session& s) { s.walk_paced(130, 45, {1, 2}, 10); },
        [](const Session& s) { s.turn(3); },
        [](const Session& s) { s.settle(std::pair{1, 2}, vorn_client::proto::msg::Pose::Sit, 0); },
        [](const Session& s) { s.attack(7); },
        [](const Session& s) { s.cast(0x11, 7); },
        [](const Session& s) { s.cast_toward(0x11, 4, 5); },
        [](const Session& s) { s.cast_area(0x2a); },
        [](const Session& s) { s.buff(0x10, 9); },
        [](const Session& s) { s.summon(0x1e); },
        [](const Session& s) { s.charge_nova(); },
        [](const Session& s) { s.teleport(6, 7); },
        [](const Session& s) { s.enter_gate(12); },
        [](const Session& s) { s.raven_stance(RavenStance::Target, 33); },
        [](const Session& s) { s.add_point(vorn_client::proto::msg::Stat::Energy); },
        [](const Session& s) { s.use_item(14); },
        [](const Session& s) { s.pick_up(300); },
        [](const Session& s) { s.move_item(12, 40); },
        [](const Session& s) { s.store(1, 2); },
        [](const Session& s) { s.take(1, 2); },
        [](const Session& s) { s.shift(1, 2); },
        [](const Session& s) { s.chaos_put(1, 2); },
        [](const Session& s) { s.chaos_take(1, 2); },
        [](const Session& s) { s.chaos_shift(1, 2); },
        [](const Session& s) { s.pet_put(1, 2); },
        [](const Session& s) { s.pet_take(1, 2); },
        [](const Session& s) { s.pet_shift(1, 2); },
        [](const Session& s) { s.trade_put(1, 2); },
        [](const Session& s) { s.trade_take(1, 2); },
        [](const Session& s) { s.apply_jewel(3, 4); },
        [](const Session& s) { s.talk(5); },
        [](const Session& s) { s.speak(5); },
        [](const Session& s) { s.open_warehouse(5); },
        [](const Session& s) { s.open_chaos(5); },
        [](const Session& s) { s.open_harmony(5); },
        [](const Session& s) { s.open_trainer(5); },
        [](const Session& s) { s.buy(8); },
        [](const Session& s) { s.sell(9); },
        [](const Session& s) { s.repair(std::nullopt, true); },
        [](const Session& s) { s.revive(2); },
        [](const Session& s) { s.chaos_mix(1); },
        [](const Session& s) { s.restore_pet(true); },
        [](const Session& s) { s.close_npc(lib::NpcWindow::Shop); },
        [](const Session& s) { s.close_npc(lib::NpcWindow::Trade); },
        [](const Session& s) { s.close_npc(lib::NpcWindow::GuildMaster); },
        [](const Session& s) { s.chaos_time(3); },
        [](const Session& s) { s.enter_chaos(20); },
        [](const Session& s) { s.enter_castle(2, 21); },
        [](const Session& s) { s.enter_square(4, 22); },
        [](const Session& s) { s.say("hello"); },
        [](const Session& s) { s.command("/help"); },
        [](const Session& s) { s.whisper(" Bob ", "hi"); },
        [](const Session& s) { s.ask_party(40); },
        [](const Session& s) { s.answer_party(true); },
        [](const Session& s) { s.party_list(); },
        [](const Session& s) { s.leave_party(); },
        [](const Session& s) { s.kick_from_party("Cid"); },
        [](const Session& s) { s.ask_guild(41); },
        [](const Session& s) { s.answer_guild(false); },
        [](const Session& s) { s.guild_list(); },
        [](const Session& s) { s.begin_guild(); },
        [](const Session& s) { s.make_guild("Lions", {}); },
        [](const Session& s) { s.ask_trade(42); },
        [](const Session& s) { s.answer_trade(false); },
        [](const Session& s) { s.offer_gold(0); },
        [](const Session& s) { s.confirm_trade(false); },
        [](const Session& s) { s.leave_world(); },
    };
}

// A session that was not started has no client to ask, so each request must return without logging
// or leaving an answer, and quit must return too. The character requests and the Quiet window are
// called by hand because every_method lacks them.
TEST_F(Bridge, IdleSessionDoesNothing) {
    Session s;
    EXPECT_TRUE(s.events().empty());
    for (const auto& call : every_method())
        call(s);
    s.enter_character("Ann");
    s.create_character("Ann", 1);
    s.delete_character("Ann");
    s.quit();
    s.close_npc(lib::NpcWindow::Quiet);
    // The absence of a line can't be polled for, so a fixed wait gives a task started by mistake
    // the time to write one.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(session_lines().empty());
    EXPECT_TRUE(s.answers().empty());
    EXPECT_TRUE(s.npc_answers().empty());
    EXPECT_TRUE(s.list_answers().empty());
    EXPECT_FALSE(s.running());
}

// Pins the values a plain login gets, so a changed default shows up here. It needs neither server
// nor keys and therefore stands outside the fixture. The last check runs the library's own
// validation over the whole set.
TEST(LoginConfig, FixedValuesPassTheLibrarysChecks) {
    auto c = login_config("h:1", "a", "p");
    EXPECT_EQ(c.server, "h:1");
    EXPECT_EQ(c.account, "a");
    EXPECT_EQ(c.password, "p");
    EXPECT_EQ(c.data_dir, "data");
    EXPECT_EQ(c.pause_ms, (lib::config::MsRange{500, 1500}));
    EXPECT_EQ(c.pause_odds, 20u);
    EXPECT_EQ(c.step_ms, 330u);
    EXPECT_EQ(c.swing_ms, 800u);
    EXPECT_EQ(c.packet_steps, 4u);
    EXPECT_EQ(c.kick_wait_s, 300u);
    EXPECT_EQ(c.status_every_s, 60u);
    EXPECT_EQ(c.ping_every_s, 0u);
    EXPECT_EQ(c.create_class, 1);
    EXPECT_FALSE(c.ask_pick);
    EXPECT_FALSE(c.character);
    EXPECT_TRUE(c.validate());
}

// start must check the new configuration before it touches the client already running. If it tore
// the old one down first, a mistyped setting would cost the player the connection.
TEST_F(Bridge, RefusedConfigurationLeavesTheRunningSession) {
    Session s;
    auto conn = to_choosing(s);
    ASSERT_TRUE(conn);
    // Kept to compare by identity: an equal value after each refusal means the very same client is
    // still in place, not a new one in the same state.
    const auto before = s.client();
    struct Case {
        std::function<void(lib::config::ClientConfig&)> spoil;
        std::string_view text;
    };
    // 0 and 16 lie just outside 1..=15 on either side, and {10, 9} has its low end above its high
    // end. The text need only occur somewhere in the error, so the last case pins no more than the
    // field's name.
    const Case cases[] = {
        {[](auto& c) { c.packet_steps = 0; }, "packet_steps 0 is outside 1..=15"},
        {[](auto& c) { c.packet_steps = 16; }, "packet_steps 16 is outside 1..=15"},
        {[](auto& c) { c.step_ms = 49; }, "step_ms 49 is faster than any client"},
        {[](auto& c) { c.swing_ms = 199; }, "swing_ms 199 is faster than any client"},
        {[](auto& c) { c.pause_ms = {10, 9}; }, "pause_ms"},
    };
    for (const auto& k : cases) {
        // A fresh configuration for each case keeps one spoiled field from hiding the next, since
        // validation could stop at the first fault it meets.
        auto c = config();
        k.spoil(c);
        auto r = s.start(std::move(c));
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(k.text), std::string::npos) << r.error();
        EXPECT_EQ(s.client(), before);
    }
    EXPECT_TRUE(s.snapshot()->state.is<lib::ClientState::Choosing>());
}

// Outside the world every in-world request is refused as NotInWorld by the session loop: each
// method logs its template with its arguments and leaves the answer its list expects.
TEST_F(Bridge, EveryMethodLogsItsTemplateAndAnswers) {
    Session s;
    auto conn = to_choosing(s);
    ASSERT_TRUE(conn);
    // Entry i holds all the lines call i may write, in order. An empty entry means silence, and
    // make_guild has three because it tries to close the guild master's window twice before making
    // the guild. The whisper line has two spaces after "to" because the name " Bob " is logged as
    // given, untrimmed.
    const std::vector<std::vector<std::string>> lines = {
        {"walk from (130, 45): NotInWorld"},
        {"turn to 3: NotInWorld"},
        {"stand at (1,2): NotInWorld"},
        {"attack 7: NotInWorld"},
        {"cast 0x11 at 7: NotInWorld"},
        {"cast 0x11 at (4, 5): NotInWorld"},
        {"cast 0x2a around us: NotInWorld"},
        {"buff 0x10 on 9: NotInWorld"},
        {"summon 0x1e: NotInWorld"},
        {"charge 曜轮迸发: NotInWorld"},
        {"teleport to (6, 7): NotInWorld"},
        {"gate 12: NotInWorld"},
        {"raven stance Target at Some(33): NotInWorld"},
        {"add point Energy: NotInWorld"},
        {"use item 14: NotInWorld"},
        {"pick up 300: NotInWorld"},
        {"move item 12 to 40: NotInWorld"},
        {"store 1 at 2: NotInWorld"},
        {"take 1 to 2: NotInWorld"},
        {"shift 1 to 2: NotInWorld"},
        {"chaos put 1 at 2: NotInWorld"},
        {"chaos take 1 to 2: NotInWorld"},
        {"chaos shift 1 to 2: NotInWorld"},
        {"pet put 1 at 2: NotInWorld"},
        {"pet take 1 to 2: NotInWorld"},
        {"pet shift 1 to 2: NotInWorld"},
        {"trade put 1 at 2: NotInWorld"},
        {"trade take 1 to 2: NotInWorld"},
        {"jewel 3 on 4: NotInWorld"},
        {"talk to 5: NotInWorld"},
        {"speak to 5: NotInWorld"},
        {"open the warehouse of 5: NotInWorld"},
        {"open the fusion kiln of 5: NotInWorld"},
        {"open the 强化 window of 5: NotInWorld"},
        {"open the pet trainer 5: NotInWorld"},
        {"buy 8: NotInWorld"},
        {"sell 9: NotInWorld"},
        {"repair None (from the inventory: true): NotInWorld"},
        {"revive 2: NotInWorld"},
        {"mix 1: NotInWorld"},
        // Closing the trainer needs no world: it is sent even so, and succeeds.
        {"restore the pet (horse: true): NotInWorld"},
        {},  // closing a shop needs no world either
        {"cancel the trade: NotInWorld"},
        {"close the guild master's window: NotInWorld"},
        {"ask 裂岩堡's time for level 3: NotInWorld"},
        {"enter 裂岩堡 with slot 20: NotInWorld"},
        {"enter castle 2 with slot 21: NotInWorld"},
        {"enter square 4 with slot 22: NotInWorld"},
        {"say: not in the world"},
        {"command: not in the world"},
        {"whisper to  Bob : not in the world"},
        {"ask 40 into the party: NotInWorld"},
        {"answer the party (true): NotInWorld"},
        {"ask for the party: NotInWorld"},
        {"leave the party: NotInWorld"},
        {"put Cid out of the party: NotInWorld"},
        {"ask 41 to join the guild: NotInWorld"},
        {"answer the guild request (false): NotInWorld"},
        {"ask for the guild's list: NotInWorld"},
        {"begin a guild: NotInWorld"},
        {"close the guild master's window: NotInWorld", "close the guild master's window: NotInWorld",
         "make the guild Lions: NotInWorld"},
        {"ask 42 to trade: NotInWorld"},
        {"answer the trade (false): NotInWorld"},
        {"offer 0 gold: NotInWorld"},
        {"confirm the trade (false): NotInWorld"},
        {"leave the world: NotInWorld"},
    };
    const auto calls = every_method();
    ASSERT_EQ(calls.size(), lines.size());
    std::vector<Answer> answers;
    std::vector<NpcAnswer> npc_answers;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Cleared before the call, so the lines found afterwards belong to this call alone.
        log.clear();
        calls[i](s);
        // Waits for at least the expected number, and the comparison below then catches surplus or
        // wrong lines. With an empty entry the condition holds at once, so the pause that follows
        // does the real work there.
        ASSERT_TRUE(eventually([&] { return session_lines().size() >= lines[i].size(); }))
            << i << " got " << fmt::format("{}", fmt::join(session_lines(), " | "));
        // Gives a surplus line or a late answer time to appear: 30 ms where silence is expected,
        // since nothing else was waited for, and 2 ms after a line has been seen.
        std::this_thread::sleep_for(lines[i].empty() ? 30ms : 2ms);
        EXPECT_EQ(session_lines(), lines[i]);
        // Taking the answers empties the session's lists, so they are gathered here on every turn.
        // Because each call is drained before the next is made, the collected order follows the
        // order of the calls.
        for (auto a : s.answers())
            answers.push_back(a);
        for (auto& a : s.npc_answers())
            npc_answers.push_back(a);
    }
    // Twelve moves failed; the jewel left nothing.
    EXPECT_EQ(answers, std::vector<Answer>(12, Answer::Failed));
    // The six Refused{5} come from talk, speak and the four windows opened at 5. repair,
    // restore_pet and the closing calls leave nothing here. Mixed{2} answers chaos_mix(1), so its
    // 2 is not the argument passed in.
    const std::vector<NpcAnswer> want = {
        npc::Refused{5}, npc::Refused{5}, npc::Refused{5}, npc::Refused{5}, npc::Refused{5},
        npc::Refused{5}, npc::NotBought{}, npc::NotSold{}, npc::Revived{2}, npc::Mixed{2},
    };
    EXPECT_EQ(npc_answers, want);
    EXPECT_TRUE(s.list_answers().empty());
    EXPECT_TRUE(s.answers().empty());  // a second take is empty
}

// In the world the library's own refusals come back with their fields: a blocked walk, moves
// refused for the items (settled), a jewel refused (no answer), an entry refused before sending.
TEST_F(Bridge, InTheWorldRefusalsKeepTheirFieldsAndAnswers) {
    // Held by pointer so that the session can be destroyed in the middle of the test while the
    // server's end of the connection stays open to watch what is sent last.
    auto owned = std::make_unique<Session>();
    auto& s = *owned;
    auto c = config();
    // With ask_pick off the client goes on from the list by itself, and Hero is the only character
    // it can take.
    c.ask_pick = false;
    c.terrain_reader = [](std::uint8_t) -> std::optional<std::vector<std::uint8_t>> {
        std::vector<std::uint8_t> grid(3 + vorn_client::terrain::grid_cells, 0);
        // The cells start after 3 bytes and run row by row, 256 to a row, so (131, 45) is at 3 +
        // 45 * 256 + 131 = 11654. That cell alone is blocked, directly beside the player's start
        // at (130, 45).
        grid[3 + 45 * 256 + 131] = 0xFF;
        return grid;
    };
    ASSERT_TRUE(s.start(std::move(c)));
    auto conn = server.accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(lobby::log_in(*conn, 0x1234, {{"Hero", 12, 1}}));
    ASSERT_TRUE(lobby::place(*conn, "Hero", {0, 130, 45}, 3, lobby::WorldStats{1, 2, 50, 60}));
    ASSERT_TRUE(eventually([&] { return s.snapshot()->state.is<lib::ClientState::InWorld>(); }));
    log.clear();

    // Direction 3 leads from (130, 45) to (131, 45), the blocked cell, so the walk is refused at
    // its first step, counted as step 0.
    s.walk_paced(130, 45, {3, 3}, 10);
    ASSERT_TRUE(logged("walk from (130, 45): Blocked { step: 0, x: 131, y: 45 }"));
    s.move_item(12, 40);
    ASSERT_TRUE(logged("move item 12 to 40: Empty"));
    // The same move answers Failed outside the world. Here the library refused it because of the
    // items themselves, which counts as Settled. This poll also takes the answer away, so the
    // later check for an empty list starts clean.
    ASSERT_TRUE(eventually([&] { return s.answers() == std::vector<Answer>{Answer::Settled}; }));
    s.apply_jewel(12, 13);
    ASSERT_TRUE(logged("jewel 12 on 13: Empty"));
    s.enter_castle(1, 20);
    // Four lines in all since the clear: the walk, the move, the jewel and this entry. Only the
    // start of the entry's line is pinned, not the library's reason after the colon.
    ASSERT_TRUE(eventually([&] { return session_lines().size() == 4; }));
    EXPECT_NE(session_lines().back().find("enter castle 1 with slot 20: "), std::string::npos);
    // Leaves time for an answer that should not come. Neither the refused jewel nor the refused
    // castle entry may leave one.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(s.answers().empty());
    EXPECT_TRUE(s.npc_answers().empty());

    // A creature in reach: of two attacks one supersedes the other, which writes nothing.
    std::vector<std::uint8_t> sight{0x13, 1};
    std::vector<std::uint8_t> record(16, 0);
    // The first two bytes give the id 0x0101 that the attacks use, and bytes 10 and 11 the cell
    // (131, 45), one step from the player.
    record[0] = 0x01, record[1] = 0x01, record[3] = 3, record[10] = 131, record[11] = 45;
    sight.insert(sight.end(), record.begin(), record.end());
    conn->send_c2(sight);
    // The attacks must wait until the client knows the creature, or they would be refused and
    // write a line.
    ASSERT_TRUE(eventually([&] { return s.snapshot()->monsters().size() == 1; }));
    log.clear();
    (void)s.events();
    s.attack(0x0101);
    s.attack(0x0101);
    // An OwnAttack event shows that an attack was really carried out, so the silence checked next
    // is not just a sign that nothing has happened yet. Events are taken as they are polled, and
    // the older ones were drained before the attacks.
    ASSERT_TRUE(eventually([&] {
        for (const auto& e : s.events())
            if (std::holds_alternative<lib::events::OwnAttack>(e))
                return true;
        return false;
    }));
    std::this_thread::sleep_for(100ms);
    // front() is evaluated only when the check fails, and then there is a line to show.
    EXPECT_TRUE(session_lines().empty()) << session_lines().front();

    // Dropped in the world, the session closes the connection without saying goodbye.
    owned.reset();
    // Reads whatever was still on its way until the connection ends or 2 s pass without a frame.
    // Earlier traffic may be among it, so each frame is examined rather than just the last. The
    // size is tested first because short payloads have no third byte.
    for (;;) {
        auto f = conn->recv(2s);
        if (!f)
            break;
        EXPECT_FALSE(f->payload.size() >= 3 && f->payload[1] == 0xF1 && f->payload[2] == 0x02)
            << "a leaving message";
    }
}

// Creating and deleting answer through list_answers, which is emptied by each take. The test
// checks a refusal made locally, a refusal by the server and a success.
TEST_F(Bridge, CharacterRequestsAnswerTheList) {
    Session s;
    auto conn = to_choosing(s, {{"Ann", 3, 0}, {"Bob", 5, 0x20}});
    ASSERT_TRUE(conn);

    // A bad name is refused before anything is sent.
    s.create_character("", 1);
    ASSERT_TRUE(logged("create : BadName("));
    // Besides waiting, this poll takes the bad name's answer away, so the next collection holds
    // only what Dan's request leaves.
    ASSERT_TRUE(eventually([&] { return !s.list_answers().empty(); }));

    log.clear();
    s.create_character("Dan", 3);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01}));
    // The answer combines both sides: class 3 is the one asked for, and 220 is the level in the
    // server's reply.
    conn->send_c1(lobby::create_refused(1, {1, 220, 0}));
    std::vector<ListAnswer> got;
    // What a poll takes is gone from the session, so it is appended to got instead of being
    // compared on the spot.
    ASSERT_TRUE(eventually([&] {
        for (auto& a : s.list_answers())
            got.push_back(a);
        return !got.empty();
    }));
    EXPECT_EQ(got, (std::vector<ListAnswer>{list::ClassLocked{3, 220}}));
    EXPECT_TRUE(log.contains("create Dan: ClassLocked { class: 3, level: 220 }"));

    got.clear();
    s.delete_character("Bob");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    conn->send_c1(lobby::char_deleted(0));
    // The first refusal must be finished before the second request goes out; that fixes the order
    // of the two answers. Its Deleted{false} is left untaken and collected together with the
    // second answer below.
    ASSERT_TRUE(logged("delete Bob: Refused { reason: None }"));
    s.delete_character("Bob");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    // Cleared after the refusal's line and before the reply that succeeds, so the empty log at the
    // end speaks for the successful deletion alone.
    log.clear();
    conn->send_c1(lobby::char_deleted(1));
    ASSERT_TRUE(eventually([&] {
        for (auto& a : s.list_answers())
            got.push_back(a);
        return got.size() == 2;
    }));
    EXPECT_EQ(got, (std::vector<ListAnswer>{list::Deleted{false}, list::Deleted{true}}));
    EXPECT_TRUE(session_lines().empty());

    // The name is not in the list, so the request comes back as NoSuchCharacter and needs no
    // scripted reply.
    s.enter_character("Nobody");
    EXPECT_TRUE(logged("enter Nobody: NoSuchCharacter"));
}

// The event queue holds 256. Of 300 notices the oldest 300 - 256 = 44 are lost, and the loss is
// reported in one line with the count, not one line per event. The login's events are drained
// first, as they would shift these numbers.
TEST_F(Bridge, EventsDrainInOrderWithOneLagWarning) {
    Session s;
    auto conn = to_choosing(s);
    ASSERT_TRUE(conn);
    (void)s.events();
    for (int i = 0; i < 300; ++i)
        conn->send_c1(lobby::notice(1, fmt::format("n{}", i)));
    // The last notice in the log shows that the client has read all 300. Draining earlier would
    // free room in the queue and change the number missed.
    ASSERT_TRUE(logged("server message: \"n299\""));
    log.clear();
    const auto events = s.events();
    EXPECT_EQ(session_lines(), std::vector<std::string>{"44 events missed"});
    ASSERT_EQ(events.size(), 256u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto* n = std::get_if<lib::events::Notice>(&events[i]);
        ASSERT_TRUE(n);
        // What survives is the newest part, in order: events[0] is n44 and events[255] is n299.
        EXPECT_EQ(n->text, fmt::format("n{}", i + 44));
    }
    EXPECT_TRUE(s.events().empty());
}

// quit leaves the client in place in its final state, so the snapshot still says Stopped and later
// requests get an answer. stop, by contrast, takes the snapshot away.
TEST_F(Bridge, QuitEndsOnTheStoppedStateThenEveryRequestIsStopped) {
    Session s;
    auto conn = to_choosing(s);
    ASSERT_TRUE(conn);
    s.quit();
    // Outside the world there is nothing to leave: the client just closes.
    EXPECT_TRUE(conn->wait_closed());
    ASSERT_TRUE(eventually([&] { return s.snapshot()->state.is<lib::ClientState::Stopped>(); }));
    // The Stopped state and the end of the runner are waited for separately, so that the requests
    // below meet a client that has completely finished.
    ASSERT_TRUE(eventually([&] { return s.client()->runner_finished(); }));
    // A second quit after the stop ends at once.
    s.quit();

    log.clear();
    s.walk_paced(1, 2, {3}, 400);
    s.turn(6);
    s.move_item(1, 2);
    s.say("hi");
    s.whisper("Ann", "hi");
    s.create_character("Eve", 2);
    s.enter_castle(1, 2);
    // One line from each of the seven requests. They were made without waiting for one another, so
    // their lines may arrive in any order and are sorted before the comparison.
    ASSERT_TRUE(eventually([&] { return session_lines().size() == 7; }));
    auto lines = session_lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"create Eve: Stopped", "enter castle 1 with slot 2: Stopped",
                                               "move item 1 to 2: Stopped", "say: client stopped",
                                               "turn to 6: Stopped", "walk from (1, 2): Stopped",
                                               "whisper to Ann: client stopped"}));
    // A request refused because the client has stopped is what quitting does to every request
    // under way: no warning.
    for (const auto& line : log.lines_of("vorn_3d::session"))
        EXPECT_EQ(line.level, vorn_client::log::Level::debug) << line.message;
    // The move still leaves an answer and the creation leaves Created{false, false}. A caller
    // waiting for a reply is thus released even though the client is gone.
    EXPECT_TRUE(eventually([&] { return !s.answers().empty(); }));
    EXPECT_EQ(s.list_answers(), (std::vector<ListAnswer>{list::Created{false, false}}));
}

// stop returns the session to its unstarted look, with no snapshot, events or answers, yet the
// same object can be started again, as the second login shows.
TEST_F(Bridge, StopClearsTheListsAndKeepsTheRuntime) {
    Session s;
    auto conn = to_choosing(s);
    ASSERT_TRUE(conn);
    s.create_character("", 1);
    ASSERT_TRUE(logged("create : BadName("));
    // The answer may land a moment after the log line. The short wait makes sure stop has
    // something to clear, as otherwise the empty list would prove nothing.
    std::this_thread::sleep_for(5ms);
    s.stop();
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(s.snapshot());
    EXPECT_TRUE(s.list_answers().empty());
    EXPECT_TRUE(s.events().empty());

    // A task still running after the stop answers into the emptied list.
    auto conn2 = to_choosing(s);
    ASSERT_TRUE(conn2);
    s.delete_character("Ann");
    // The request has to reach the server before the stop, so that its task is truly waiting for a
    // reply when the client is stopped.
    ASSERT_TRUE(lobby::expect(*conn2, FrameKind::C1, {0xF3, 0x02}));
    s.stop();
    // The reply comes after the stop and is still delivered to the waiting task. Whoever restarts
    // a session must therefore expect an answer that belongs to the client before.
    conn2->send_c1(lobby::char_deleted(1));
    std::vector<ListAnswer> got;
    ASSERT_TRUE(eventually([&] {
        for (auto& a : s.list_answers())
            got.push_back(a);
        return !got.empty();
    }));
    EXPECT_EQ(got, (std::vector<ListAnswer>{list::Deleted{true}}));
}

// The deletion is left without a reply on purpose. The destructor must give up the waiting task
// instead of waiting for it, and the 2 s limit tells the two apart.
TEST_F(Bridge, DroppingTheSessionMidRequestHangsNothing) {
    auto s = std::make_unique<Session>();
    auto conn = to_choosing(*s);
    ASSERT_TRUE(conn);
    s->delete_character("Ann");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    log.clear();
    const auto before = std::chrono::steady_clock::now();
    s.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // The connection closes without a leaving message, and the task wrote nothing.
    EXPECT_TRUE(conn->wait_closed());
    EXPECT_TRUE(session_lines().empty());
}

}  // namespace

// Through the real library on a manual clock, in the world with an open grid, a bag and a
// creature in reach.
class InWorld : public Bridge {
protected:
    // Brings the client from start to InWorld at (130, 45), with every cell of the grid open. Each
    // test calls it first, since the helpers below need the connection it sets.
    void enter() {
        auto c = config();
        c.ask_pick = false;
        // login_config has 20 here. Pauses between steps would add to the due time that the
        // walking test compares exactly.
        c.pause_odds = 0;
        c.terrain_reader = [](std::uint8_t) -> std::optional<std::vector<std::uint8_t>> {
            return std::vector<std::uint8_t>(3 + vorn_client::terrain::grid_cells, 0);
        };
        // On the manual clock the client's deadlines and steps pass only when a test advances it.
        // The polling in eventually is not driven by it.
        ASSERT_TRUE(s.start(std::move(c), clock));
        conn = server.accept();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(lobby::log_in(*conn, 0x1234, {{"Hero", 12, 1}}));
        ASSERT_TRUE(lobby::place(*conn, "Hero", {0, 130, 45}, 3,
                                 lobby::WorldStats{0, 0, 100, 100, 200, 200}));
        ASSERT_TRUE(eventually([&] { return s.snapshot()->state.is<lib::ClientState::InWorld>(); }));
    }
    // Builds the seven wire bytes and decodes them, so the item is just what the client would
    // read. The level sits three bits up in byte 1 and the group in the high half of byte 5:
    // item(14, 13) has 13 in byte 0 and 14 << 4 = 224 in byte 5. A group above 15 would be cut off
    // by the cast.
    static vorn_client::items::Item item(std::uint8_t group, std::uint8_t index,
                                         std::uint8_t level = 0) {
        std::array<std::uint8_t, 7> w{index, static_cast<std::uint8_t>(level << 3), 10, 0,
                                      0,     static_cast<std::uint8_t>(group << 4), 0};
        return vorn_client::items::Item::decode(w);
    }
    // Sends the whole inventory as one frame: a count in a single byte, then for each item its
    // slot and wire bytes. It returns once the snapshot shows that many items, because a move made
    // sooner would be judged against the old bag.
    void bag(const std::vector<std::pair<std::uint8_t, vorn_client::items::Item>>& list) {
        std::vector<std::uint8_t> c4{0x00, 0xF3, 0x10, static_cast<std::uint8_t>(list.size())};
        for (const auto& [slot, i] : list) {
            c4.push_back(slot);
            c4.insert(c4.end(), i.wire.begin(), i.wire.end());
        }
        conn->send_c4(c4);
        ASSERT_TRUE(eventually([&] { return s.snapshot()->inventory().size() == list.size(); }));
    }
    // Returns the first batch of answers found, or an empty list when time runs out, which then
    // fails the caller's comparison. It takes them away, so each request is checked before the
    // next is made.
    std::vector<Answer> taken() {
        std::vector<Answer> got;
        eventually([&] {
            for (auto a : s.answers())
                got.push_back(a);
            return !got.empty();
        });
        return got;
    }

    // Shared between the test, which advances it, and the session, which reads it. conn is
    // declared last and so destroyed first, followed by the session and then the base fixture's
    // server.
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    Session s;
    std::unique_ptr<testkit::FakeConn> conn;
};

// Follows the answers of moves and a jewel through the four outcomes: refused by the library,
// carried out, left without a reply, and applied. Each step builds on the bag as the one before
// left it.
TEST_F(InWorld, ItemMovesAndAJewelAnswerAsTheLibraryReplies) {
    enter();
    // Slot 0 is filled to block the first move and to be improved by the jewel later. Slot 12
    // holds the item that gets moved, slot 13 the jewel.
    bag({{0, item(0, 1)}, {12, item(14, 13)}, {13, item(14, 14)}});
    log.clear();

    // Refused by the library for the items: logged, and settled like a success.
    s.move_item(12, 0);
    EXPECT_EQ(taken(), std::vector<Answer>{Answer::Settled});
    EXPECT_EQ(session_lines(), std::vector<std::string>{"move item 12 to 0: Occupied"});

    // Carried out: settled, nothing logged.
    log.clear();
    s.move_item(12, 20);
    // The request must be seen before the reply is sent. Its fourth byte is the source slot 12,
    // and the reply then names slot 20, where the next move picks the item up.
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x24, 0, 12}));
    conn->send_c3(std::vector<std::uint8_t>{0x00, 0x24, 0x00, 20});
    EXPECT_EQ(taken(), std::vector<Answer>{Answer::Settled});
    EXPECT_TRUE(session_lines().empty());

    // No answer by the deadline: failed.
    s.move_item(20, 21);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x24, 0, 20}));
    // The clock moves only after the request has arrived, when its deadline is already running.
    // Advanced earlier, the 2 s would be spent before the wait began and no timeout would follow.
    clock->advance(2s);
    EXPECT_EQ(taken(), std::vector<Answer>{Answer::Failed});
    EXPECT_EQ(session_lines(), std::vector<std::string>{"move item 20 to 21: NoReply"});

    // A jewel applied: the improved item answers.
    log.clear();
    s.apply_jewel(13, 0);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x26, 13, 0}));
    // The reply has two parts: slot 0 with the same item at level 1 instead of 0, and then a frame
    // naming slot 13, where the jewel lay.
    std::vector<std::uint8_t> improved{0xF3, 0x14, 0};
    const auto wire = item(0, 1, 1).wire;
    improved.insert(improved.end(), wire.begin(), wire.end());
    conn->send_c1(improved);
    conn->send_c1(std::vector<std::uint8_t>{0x28, 13});
    EXPECT_EQ(taken(), std::vector<Answer>{Answer::JewelApplied});
    EXPECT_TRUE(session_lines().empty());
}

TEST_F(InWorld, WalksKeepThePaceFloorAndSupersededWalksAndCastsWriteNothing) {
    enter();
    // Skill 1 known; a creature two cells away.
    conn->send_c1(std::vector<std::uint8_t>{0xF3, 0x11, 1, 0, 0, 1, 0});
    std::vector<std::uint8_t> sight{0x13, 1};
    std::vector<std::uint8_t> record(16, 0);
    // The same id 0x0101 as in the other sighting, but at (132, 45), two cells from the player.
    record[0] = 0x01, record[1] = 0x01, record[3] = 3, record[10] = 132, record[11] = 45;
    sight.insert(sight.end(), record.begin(), record.end());
    conn->send_c2(sight);
    ASSERT_TRUE(eventually([&] { return s.snapshot()->monsters().size() == 1; }));
    log.clear();

    // A pace of 10 ms walks at 50 ms a step.
    s.walk_paced(130, 45, {2, 2}, 10);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xD7, 130, 45}));
    // The frame goes out before the walk's timer is sure to be set, so the due time is polled for
    // before it is read.
    ASSERT_TRUE(eventually([&] { return clock->next_due().has_value(); }));
    namespace leg = vorn_client::client::leg;
    // Both steps fit in one packet, as packet_steps is 4, so a single due time covers the two. It
    // is counted at 50 ms a step although 10 was asked for.
    EXPECT_EQ(*clock->next_due() - clock->now(), 2 * leg::step_time(lib::Client::Dir{2}, 50));
    // A newer walk from the same start replaces it: the older one's Superseded is not written.
    s.walk_paced(130, 45, {2, 2, 2}, 10);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xD7}));
    // Far more than three steps need, so the walk is over. The casts below are meant to come from
    // a standing player, hence the wait until walking is false.
    clock->advance(5s);
    ASSERT_TRUE(eventually([&] { return !s.snapshot()->me->walking; }));
    // Two casts at the creature, standing: the first is superseded, silently.
    s.cast(1, 0x0101);
    s.cast(1, 0x0101);
    // A request after them all whose refusal is written: the only line.
    s.enter_character("Hero");
    // Entering a character from inside the world is refused with a line, which marks the end of
    // the sequence. Had a superseded walk or cast written anything before it, the exact comparison
    // below would show it.
    ASSERT_TRUE(logged("enter Hero: NotChoosing"));
    EXPECT_EQ(session_lines(), std::vector<std::string>{"enter Hero: NotChoosing"});
}
