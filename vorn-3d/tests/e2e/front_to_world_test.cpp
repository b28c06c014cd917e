// Start-up to the world, windowless, against the fake game server: the game logs in with the
// account from its options, shows the character list, and the input rests the mouse on the
// figure, clicks it and presses Enter; the server places the character, and the picture shows
// the world with the hero and the bottom bar. A second run has the enter refused while the list
// is shown, and the list takes input again.

#include "../front_scenes/fixture.hpp"
#include "../front_scenes/game_start.hpp"
#include "app/game.hpp"
#include "scenes/front/character.hpp"
#include "view/pick.hpp"
#include "world_seen.hpp"

#include <vorn_client/vorndec/keys.hpp>

#include <testkit/lobby_script.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace vorn_3d;
namespace lobby = testkit::lobby;
namespace lib = vorn_client::client;

namespace {

using namespace std::chrono_literals;

class FrontToWorld : public front_test::FrontData {
protected:
    std::unique_ptr<app::Game> make_game() { return front_test::start_game(ctx, server.address()); }

    // One frame of 20 ms with the input, after a short real pause for the network.
    void step(app::Game& g, const input::FrameInput& in = {}) {
        std::this_thread::sleep_for(5ms);
        frame = testkit::blank_frame(640, 480);
        g.frame(in, frame, 20.0f);
    }
    // Frames until `done` holds, at most `limit` of them.
    bool until(app::Game& g, const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            step(g);
        }
        return done();
    }
    bool in_state_choosing(app::Game& g) {
        const auto s = g.session.snapshot();
        return s && s->state.is<lib::ClientState::Choosing>() && g.character() &&
               !g.character()->listed.empty();
    }

    // Where the figure of slot 0 shows, in window points.
    static glm::vec2 figure_point(const scenes::character::CharacterScene& scene) {
        const auto& p = scene.listed.front().figure.walker.position;
        const auto at = pick::project(scene.camera, {0.0f, 25.0f, 640.0f, 430.0f},
                                      p + glm::vec3(-10.0f, -10.0f, 60.0f), 640.0f, 480.0f);
        EXPECT_TRUE(at);
        return at ? glm::vec2(at->x, at->y) : glm::vec2(0.0f);
    }
    // Rests the mouse on the figure, then clicks it: the figure is selected.
    void select_figure(app::Game& g) {
        input::FrameInput rest;
        rest.mouse = figure_point(*g.character());
        step(g, rest);
        step(g, rest);
        ASSERT_EQ(g.character()->pointed, std::optional<std::uint8_t>(0));
        input::FrameInput click = rest;
        click.left_pressed = click.left_held = true;
        step(g, click);
        input::FrameInput up = rest;
        up.left_released = true;
        step(g, up);
        ASSERT_EQ(g.character()->selected, std::optional<std::uint8_t>(0));
    }
    static input::FrameInput enter_key() {
        input::FrameInput in;
        in.keys.push_back(input::Key::named(input::Key::Kind::Enter));
        return in;
    }

    // The server's side up to the list: the connection, the greeting, the login and the list.
    std::unique_ptr<testkit::FakeConn> logged_in(const std::vector<lobby::Listed>& chars,
                                                 std::string& error) {
        auto conn = server.accept(10s);
        if (!conn) {
            error = "no connection";
            return conn;
        }
        if (auto in = lobby::log_in(*conn, 7, chars); !in) {
            error = in.error();
            conn.reset();
        }
        return conn;
    }

    testkit::FakeServer server{
        *testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables())};
    gfx::Frame frame;
    std::atomic<bool> serving{true};
};

TEST_F(FrontToWorld, LoginCharacterChoiceAndWorldEntry) {
    const std::vector<lobby::Listed> chars{{"Hero", 50, 0x20}};
    std::string server_error;
    std::atomic<bool> placed{false};
    std::jthread peer([&] {
        auto conn = logged_in(chars, server_error);
        if (!conn)
            return;
        lobby::WorldStats stats{1234, 5000, 50, 60, 20, 30, 40, 0};
        if (auto p = lobby::place(*conn, "Hero", {0, 130, 45}, 0, stats); !p) {
            server_error = p.error();
            return;
        }
        conn->send_c4(lobby::empty_inventory());
        placed = true;
        while (serving)
            (void)conn->recv(50ms);
    });
    auto g = make_game();
    ASSERT_TRUE(g->login_ui());
    ASSERT_TRUE(until(*g, [&] { return in_state_choosing(*g); })) << server_error;
    EXPECT_EQ(g->character()->listed.front().name, "Hero");

    // Enter alone selects nothing and enters nothing.
    step(*g, enter_key());
    step(*g);
    EXPECT_FALSE(g->character()->entering);
    select_figure(*g);
    step(*g, enter_key());
    ASSERT_TRUE(g->character());
    EXPECT_TRUE(g->character()->entering);
    ASSERT_TRUE(until(*g, [&] { return g->world() != nullptr; })) << server_error;
    EXPECT_TRUE(placed);
    ASSERT_TRUE(until(*g, [&] {
        const auto s = g->session.snapshot();
        return s && s->me && s->me->name == "Hero";
    }));
    for (int i = 0; i < 10; ++i)
        step(*g);
    const auto pic =
        testkit::render_png(g->ctx.gfx, frame, testkit::pictures_dir() / "e2e_world.png");
    ASSERT_TRUE(pic) << pic.error();
    serving = false;
    e2e_test::expect_world_seen(*pic);
}

TEST_F(FrontToWorld, ARefusedEnterLeavesTheListTakingInput) {
    // The enter comes while a creation the options asked for is still unanswered: the library
    // refuses it without asking the server; then the creation is answered and joins the list.
    const std::vector<lobby::Listed> chars{{"Hero", 50, 0x20}};
    std::string server_error;
    std::atomic<bool> release{false};
    std::atomic<bool> placed{false};
    std::jthread peer([&] {
        auto conn = logged_in(chars, server_error);
        if (!conn)
            return;
        if (auto create =
                lobby::expect(*conn, testkit::frame::FrameKind::C1, {0xF3, 0x01}, true, 20s);
            !create) {
            server_error = "create: " + create.error();
            return;
        }
        while (!release && serving)
            std::this_thread::sleep_for(5ms);
        conn->send_c1(lobby::char_created({"New", 1, 0x20}, 1));
        if (auto p = lobby::place(*conn, "Hero", {0, 130, 45}, 0, std::nullopt); !p) {
            server_error = p.error();
            return;
        }
        placed = true;
        while (serving)
            (void)conn->recv(50ms);
    });
    auto g = make_game();
    g->options.create = "New";
    testkit::LogCapture log("warn");
    ASSERT_TRUE(until(*g, [&] { return in_state_choosing(*g) || g->character(); }));
    ASSERT_TRUE(until(*g, [&] { return g->character() && !g->character()->listed.empty(); }))
        << server_error;
    select_figure(*g);
    step(*g, enter_key());
    // The refusal ends the enter task; the list is still shown and takes input again.
    ASSERT_TRUE(until(*g, [&] { return log.contains("enter Hero: NotChoosing"); }));
    ASSERT_TRUE(until(*g, [&] { return g->character() && !g->character()->entering; }));
    release = true;
    ASSERT_TRUE(until(*g, [&] { return g->character() && g->character()->listed.size() == 2; }))
        << server_error;
    ASSERT_TRUE(g->character()->selected);
    step(*g, enter_key());
    EXPECT_TRUE(g->character()->entering);
    ASSERT_TRUE(until(*g, [&] { return g->world() != nullptr; })) << server_error;
    EXPECT_TRUE(placed);
    serving = false;
}

}  // namespace
