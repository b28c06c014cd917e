// Chat, a whisper, a party request and its answer from the interface's request record through
// the world frame's dispatch and the real session to the fake game server, and the server's
// answer back as the chat-log text.

#include "scenes/world/hearing.hpp"
#include "scenes/world/requests.hpp"
#include "session/session.hpp"

#include <vorn_client/monsters.hpp>

#include <testkit/eventually.hpp>
#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/sight_records.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace vorn_3d::scenes::world;
namespace ui = vorn_3d::ui::interface;
namespace lib = vorn_client::client;
namespace lobby = testkit::lobby;
using vorn_client::proto::frame::FrameKind;
using Bytes = std::vector<std::uint8_t>;

Bytes field(std::string_view text) {
    Bytes out(10, 0);
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 10), out.begin());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Whether the client writes a frame of `kind` whose payload from `from` on starts with `want`
// (C3 payloads begin with the serial byte); other frames are passed over.
bool wrote(testkit::FakeConn& conn, FrameKind kind, const Bytes& want, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto f = conn.recv(1s);
        if (!f)
            continue;
        if (f->kind == kind && f->payload.size() >= from + want.size() &&
            std::equal(want.begin(), want.end(), f->payload.begin() + from))
            return true;
    }
    return false;
}

TEST(ChatEndToEnd, ChatWhisperAndPartyReachTheServerAndTheAnswerComesBack) {
    testkit::GeneratedKeys keys = testkit::generate_keys(51);
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    testkit::TempDir dir;
    vorn_3d::session::Session session;
    auto config = vorn_3d::session::login_config(server.address(), "acct", "secret-pw");
    config.keys = keys.client;
    config.data_dir = dir.path();
    config.monster_book = std::make_shared<vorn_client::monsters::MonsterBook>();
    config.status_every_s = 0;
    ASSERT_TRUE(session.start(std::move(config)));
    auto conn = server.accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(lobby::log_in(*conn, 0x1234, {{"Hero", 50, 1}}));
    ASSERT_TRUE(lobby::place(*conn, "Hero", {0, 130, 45}, 3, lobby::WorldStats{1, 5000, 50, 60}));
    conn->send_c2(testkit::sight::list(0x12, {testkit::sight::player(7, "Bob", 131, 46, 5)}));
    ASSERT_TRUE(testkit::eventually([&] {
        auto s = session.snapshot();
        return s && s->state.is<lib::ClientState::InWorld>() && s->players().size() == 1;
    }));
    auto snapshot = *session.snapshot();

    requests::SessionBridge bridge(session);
    requests::ClickWait wait;
    vorn_3d::texts::Texts texts;
    commands::LineScene scene;
    scene.hero = commands::HeroPlace{130, 45, 90.0f};
    scene.characters = {{7, 131, 46, 270.0f, false, "Bob"}};
    scene.pointed = select::Target{select::PLAYER, 7};
    scene.level = 50;
    scene.snapshot = true;
    scene.me = "Hero";

    auto send = [&](ui::Request r) {
        requests::dispatch_request(r, scene, &snapshot, texts, bridge, wait);
    };

    ui::Request chat;
    chat.chat = {ui::ChatRequest::Say, "", "hello all"};
    send(chat);
    EXPECT_TRUE(wrote(*conn, FrameKind::C1,
                      cat({{0x00}, field("Hero"), {'h', 'e', 'l', 'l', 'o', ' ', 'a', 'l', 'l', 0}})));

    ui::Request whisper;
    whisper.chat = {ui::ChatRequest::Whisper, "Bob", "yo"};
    send(whisper);
    EXPECT_TRUE(wrote(*conn, FrameKind::C1, cat({{0x02}, field("Bob"), {'y', 'o', 0}})));

    // "/pt" asks the pointed neighbour; the line itself is not sent.
    ui::Request party;
    party.chat = {ui::ChatRequest::Line, "", "/pt"};
    send(party);
    EXPECT_TRUE(wrote(*conn, FrameKind::C3, {0x40, 0x00, 0x07}, 1));

    // Bob declines: the answer reaches the frame's events as text 498.
    (void)session.events();
    conn->send_c1(Bytes{0x41, 0x01});
    std::vector<std::uint16_t> texts_heard;
    ASSERT_TRUE(testkit::eventually([&] {
        auto events = session.events();
        for (auto t : hearing::answer_texts(events))
            texts_heard.push_back(t);
        return !texts_heard.empty();
    }));
    EXPECT_EQ(texts_heard, std::vector<std::uint16_t>{498});

    // Bob asks us into his party; the party window's answer accepts.
    conn->send_c1(Bytes{0x40, 0x00, 0x07});
    ASSERT_TRUE(testkit::eventually([&] {
        auto s = session.snapshot();
        return s && s->party_asked_by == std::optional<std::string>("Bob");
    }));
    snapshot = *session.snapshot();
    ui::Request answer;
    answer.party = {ui::PartyRequest::Answer, "", true};
    send(answer);
    EXPECT_TRUE(wrote(*conn, FrameKind::C3, {0x41, 0x01}, 1));
}

}  // namespace
