// The vorn-3d program itself, windowless, against the fake game server: started with the
// server, the account and the password, with an input script that presses Enter before any
// character is selected, rests the mouse on the figure, clicks it and presses Enter. Its
// screenshot shows the world with the hero and the bottom bar.

#include "../front_scenes/fixture.hpp"
#include "scenes/front/character.hpp"
#include "view/pick.hpp"
#include "world_seen.hpp"

#include <vorn_client/vorndec/keys.hpp>

#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/run_program.hpp>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vorn_3d;
namespace fs = std::filesystem;
namespace lobby = testkit::lobby;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program beside this test program, in the same build folder.
fs::path program() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "vorn-3d";
}

class Program : public front_test::FrontData {};

// Accepts the program's connection and logs it in to a list of one character; none, with the
// error set, when that fails.
std::unique_ptr<testkit::FakeConn> logged_in(testkit::FakeServer& server, std::string& error) {
    auto conn = server.accept(20s);
    if (!conn) {
        error = "no connection";
        return nullptr;
    }
    if (auto in = lobby::log_in(*conn, 7, {{"Hero", 50, 0x20}}); !in) {
        error = in.error();
        return nullptr;
    }
    return conn;
}

TEST_F(Program, EntersTheWorldFromTheListByMouseAndEnter) {
    ASSERT_TRUE(fs::exists(program())) << program();
    // Where the slot-0 figure shows in an 800 × 600 window.
    const auto& at = scenes::character::SLOT_PLACES[0];
    const auto p = pick::project(
        scenes::character::character_camera(), {0.0f, 25.0f, 640.0f, 430.0f},
        {at.x - 10.0f, at.y - 10.0f, scenes::character::FIGURE_HEIGHT + 60.0f}, 640.0f, 480.0f);
    ASSERT_TRUE(p);
    const std::string point =
        fmt::format("{},{}", std::lround(p->x * 800.0 / 640.0), std::lround(p->y * 600.0 / 480.0));

    testkit::FakeServer server{
        *testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables())};
    const auto started = Clock::now();
    std::atomic<bool> serving{true};
    std::string server_error;
    std::optional<Clock::duration> entered_after;
    std::jthread peer([&] {
        auto conn = logged_in(server, server_error);
        if (!conn)
            return;
        auto request = lobby::expect(*conn, testkit::frame::FrameKind::C1, {0xF3, 0x03}, true, 20s);
        if (!request) {
            server_error = "enter: " + request.error();
            return;
        }
        entered_after = Clock::now() - started;
        conn->send_c3(
            lobby::enter_world({0, 130, 45}, 0, lobby::WorldStats{1, 0, 50, 60, 20, 30, 40, 0}));
        conn->send_c4(lobby::empty_inventory());
        while (serving)
            (void)conn->recv(50ms);
    });
    testkit::TempDir work;
    const fs::path shot = work / "world.png";
    const testkit::Ended ended =
        testkit::run_program(program(), {"--data-dir",   dir_->path().string(),
                                         "-s",           server.address(),
                                         "-u",           "acct",
                                         "-p",           "secret-pw",
                                         "--screenshot", shot.string(),
                                         "--width",      "800",
                                         "--height",     "600",
                                         "--mouse",      point,
                                         "--press",      "enter@2",
                                         "--click",      point + "@3",
                                         "--press",      "enter@3.5",
                                         "--after",      "6"},
                             work.path(),
                             {"HOME=" + work.path().string(), "PATH=/usr/bin:/bin",
                              "VORN3D_LOG=info", "SDL_AUDIODRIVER=dummy"});
    serving = false;
    peer.join();
    const std::string& err = ended.err;
    EXPECT_EQ(ended.status, 0) << err;
    ASSERT_TRUE(entered_after) << server_error << "\n" << err;
    // The Enter at 2 s found no selection; the one after the click entered.
    EXPECT_GE(*entered_after, 3s);
    EXPECT_NE(err.find("at the character list"), std::string::npos);
    EXPECT_NE(err.find("in the world, map 0"), std::string::npos) << err;
    ASSERT_TRUE(fs::exists(shot));
    testkit::keep_picture(shot, "e2e_program_world.png");
    const auto pic = testkit::read_png(shot);
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->width, 800u);
    EXPECT_EQ(pic->height, 600u);
    e2e_test::expect_world_seen(*pic);
}

// keys.toml's [packet] table: the values of `t`, written as the file takes them.
std::string packet_table(const vorn_client::vorndec::keys::KeyTables& t) {
    const auto list = [](const auto& values) {
        std::string out;
        for (auto v : values)
            out += fmt::format("{}{}", out.empty() ? "" : ", ", v);
        return "[" + out + "]";
    };
    std::string text = "[packet]\n";
    text += fmt::format("chain = {}\n", list(t.chain));
    for (const auto& [side, set] : {std::pair{"inbound", &t.inbound}, std::pair{"outbound", &t.outbound}}) {
        text += fmt::format("{}_modulus = {}\n", side, list(set->modulus));
        text += fmt::format("{}_multiplier = {}\n", side, list(set->multiplier));
        text += fmt::format("{}_xor = {}\n", side, list(set->xor_word));
    }
    text += fmt::format("check = {}\nlength_mask = {}\n", t.check, t.length_mask);
    text += fmt::format("login_mask = {}\nserial = \"{}\"\n", list(t.login_mask), t.serial);
    return text;
}

TEST_F(Program, LogsInWithThePacketTablesOfKeysToml) {
    ASSERT_TRUE(fs::exists(program()));
    // The server keeps tables of its own: only a client that reads them from keys.toml logs in.
    const testkit::GeneratedKeys keys = testkit::generate_keys(60);
    ASSERT_NE(keys.client, vorn_client::vorndec::keys::default_tables());
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    std::string server_error = "not logged in";
    std::jthread peer([&] {
        auto conn = logged_in(server, server_error);
        if (!conn)
            return;
        server_error.clear();
        (void)conn->wait_closed(20s);
    });
    testkit::TempDir work;
    work.write("keys.toml", packet_table(keys.client));
    const testkit::Ended ended = testkit::run_program(
        program(),
        {"--data-dir", dir_->path().string(), "-s", server.address(), "-u", "acct", "-p",
         "secret-pw", "--screenshot", (work / "list.png").string(), "--after", "3"},
        work.path(),
        {"HOME=" + work.path().string(), "PATH=/usr/bin:/bin", "VORN3D_LOG=info",
         "SDL_AUDIODRIVER=dummy"});
    peer.join();
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(server_error, "") << ended.err;
    EXPECT_NE(ended.err.find("at the character list"), std::string::npos) << ended.err;
    // Keys are never logged.
    EXPECT_EQ(ended.err.find(keys.client.serial), std::string::npos);
}

}  // namespace
