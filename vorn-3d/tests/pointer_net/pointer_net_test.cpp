// The pointer block's requests through the real session to the fake game server: a walk by a
// found path arrives as the walk frame the server checks, an attack as the attack frame.

#include "scenes/world/actions.hpp"
#include "session/session.hpp"

#include "../pointer/fixture.hpp"

#include <vorn_client/monsters.hpp>

#include <testkit/eventually.hpp>
#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;
namespace lib = vorn_client::client;
namespace lobby = testkit::lobby;
using pointer_fixture::Field;

// Waits for a frame from the client whose bytes hold `want`.
bool receives(testkit::FakeConn& conn, const std::vector<std::uint8_t>& want) {
    // Frames that do not match are taken off the connection and dropped, so one looked for later
    // must also be sent later. The count bounds a busy connection: after 50 frames without a match
    // the wait gives up.
    for (int i = 0; i < 50; ++i) {
        auto f = conn.recv(2s);
        // A single wait of two seconds without a frame ends the search at once; the remaining
        // turns are not used.
        if (!f)
            return false;
        const auto& p = f->payload;
        // A match may start anywhere in the payload, so callers give only the bytes that matter
        // and not what stands before or after them.
        if (std::search(p.begin(), p.end(), want.begin(), want.end()) != p.end())
            return true;
    }
    return false;
}

}  // namespace

// One session carries both requests, because the attack depends on where the walk ended: the path
// stops at cell (132, 118) and the monster appears next to it at (133, 118).
TEST(PointerNet, WalkAndAttackFramesReachTheServer) {
    testkit::LogCapture log{"info"};
    testkit::GeneratedKeys keys = testkit::generate_keys(52);
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    testkit::TempDir dir;

    // The session has to connect and log in by itself in the background: start() returns first,
    // and only then does this same thread accept the connection and play the server's side.
    vorn_3d::session::Session session;
    auto c = vorn_3d::session::login_config(server.address(), "acct", "secret-pw");
    c.keys = keys.client;
    c.data_dir = dir.path();
    c.monster_book = std::make_shared<vorn_client::monsters::MonsterBook>();
    c.ask_pick = false;
    c.status_every_s = 0;
    // Any map number gets the same made-up terrain, three leading bytes and one zero for each grid
    // cell, so the test needs no map files on disk.
    c.terrain_reader = [](std::uint8_t) -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t>(3 + vorn_client::terrain::grid_cells, 0);
    };
    ASSERT_TRUE(session.start(std::move(c)));
    auto conn = server.accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(lobby::log_in(*conn, 0x1234, {{"Hero", 12, 1}}));
    ASSERT_TRUE(lobby::place(*conn, "Hero", {0, 130, 120}, 3, lobby::WorldStats{1, 2, 50, 60}));
    // The placing reaches the snapshot some time after the server sent it. Without this wait the
    // walk could be asked for before the session is in the world.
    ASSERT_TRUE(testkit::eventually(
        [&] { return session.snapshot()->state.is<lib::ClientState::InWorld>(); }));

    // The field's world is separate from the session's snapshot; only the requests object joins
    // them. Its hero must therefore be put by hand on the cell the server gave, (130, 120).
    Field f;
    f.hero.emplace(0, 130, 120, 1, 0, nullptr);
    auto world = f.world();
    vorn_3d::scenes::world::actions::SessionRequests requests(session);
    const std::vector<pointer_fixture::Cell> path{{130, 120}, {130, 119}, {131, 118}, {132, 118}};
    walk_path(world, path, &requests);
    // 0x82 and 0x78 are 130 and 120, the path's first cell, so the frame starts where the server
    // believes the hero stands.
    EXPECT_TRUE(receives(*conn, {0xD7, 0x82, 0x78, 0x13, 0x12, 0x30}));

    // When the walk is done a monster comes into sight beside the hero; the attack goes out.
    ASSERT_TRUE(testkit::eventually([&] {
        const auto snap = session.snapshot();
        return snap->me && !snap->me->walking;
    }));
    std::vector<std::uint8_t> sight{0x13, 1};
    std::vector<std::uint8_t> record(16, 0);
    // The id 0x0101 and the cell (133, 118) must agree with the monster put into the field below,
    // since the session and the field each keep their own.
    record[0] = 0x01, record[1] = 0x01, record[3] = 3, record[10] = 133, record[11] = 118;
    sight.insert(sight.end(), record.begin(), record.end());
    conn->send_c2(sight);
    ASSERT_TRUE(testkit::eventually([&] { return session.snapshot()->monsters().size() == 1; }));
    // Nothing here moves the field's hero along the path, so its arrival is written in: 13250 is
    // (132 + 0.5) × 100 and 11850 is (118 + 0.5) × 100, the middle of the last cell. From there
    // the monster is one cell away.
    f.hero->walker.walking = false;
    f.hero->walker.position = {13250.0f, 11850.0f, 0.0f};
    f.put(0x0101, f.plain, 133, 118);
    vorn_3d::scenes::world::actions::attack_monster(world, 0x0101, &requests);
    EXPECT_TRUE(receives(*conn, {0xD9, 0x01, 0x01, 0x78}));
}
