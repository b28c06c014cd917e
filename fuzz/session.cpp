// Fuzz target: a whole session, stateful. A client on a manual clock logs in to the fake server
// on 127.0.0.1 and is placed in the world; the input is then a sequence of steps — frames from
// the server, a few requests from the application, and moves of the clock — and the checks are
// that the session never crashes, answers every request exactly once by the time every reply
// deadline has passed, and holds no more memory than the input can account for.
//
// Steps (one byte picks the kind, by its value modulo 4):
//   0, 1  a frame: kind byte (C1..C4 by its low two bits), length byte, that many payload bytes
//         (a C3/C4 body starts with its serial byte)
//   2     a request: one byte picks which, the bytes after it are its arguments
//   3     the clock moves on by (byte + 1) × 100 ms
// Each frame is followed by none of the others until the session has taken it: before a
// request or a clock move (and at the end) the server sends a notice and waits for its event,
// since frames are served in order.

#include "fuzz.hpp"
#include "support.hpp"

#include <testkit/eventually.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/manual_clock.hpp>
#include <testkit/temp_dir.hpp>
#include <vorn_client/client/client.hpp>
#include <vorn_client/monsters.hpp>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace std::chrono_literals;
using namespace vorn_client;
using namespace vorn_client::client;
namespace lobby = testkit::lobby;

namespace {

[[noreturn]] void fail(const char* what) { fuzz_support::fail("session", what); }

// Real-time bound on what one step may take the session under the sanitizers; past it the
// session is taken to be stuck.
constexpr auto kStuck = 4s;

// What lives across runs: the runtime threads and the key material.
struct World {
    World() : guard(asio::make_work_guard(io)) {
        for (auto& t : threads)
            t = std::thread([this] { io.run(); });
    }
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::array<std::thread, 2> threads;
    testkit::GeneratedKeys keys = testkit::generate_keys(21);
    testkit::TempDir dir;
    std::shared_ptr<const monsters::MonsterBook> book = std::make_shared<monsters::MonsterBook>();
};

World& world() {
    // Lives until exit: its threads outlast every run. Its data folder goes with the process.
    static World* w = [] {
        auto* made = new World;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(world().dir.path(), ec);
        });
        return made;
    }();
    return *w;
}

config::ClientConfig client_config(World& w, const testkit::FakeServer& server) {
    return fuzz_support::fake_server_client(server.address(), w.dir.path(), w.keys.client, w.book);
}

template <class P>
bool eventually(P pred, std::chrono::milliseconds limit = kStuck) {
    return testkit::eventually(pred, limit, 200us);
}

using fuzz_support::Reader;

class Run {
public:
    Run(World& w, Client client, std::unique_ptr<testkit::FakeConn> conn,
        std::shared_ptr<testkit::ManualClock> clock)
        : client_(std::move(client)), conn_(std::move(conn)), clock_(std::move(clock)),
          events_(client_.subscribe()) {
        (void)w;
    }

    void frame(Reader& in) {
        const std::uint8_t kind = in.byte() & 3;
        auto payload = in.bytes(in.byte());
        if (payload.empty())
            return;
        switch (kind) {
            case 0: conn_->send_c1(payload); break;
            case 1: conn_->send_c2(payload); break;
            case 2: conn_->send_c3(payload); break;
            case 3: conn_->send_c4(payload); break;
        }
        unsynced_ = true;
    }

    void request(Reader& in) {
        sync();
        const std::uint8_t which = in.byte();
        const std::uint8_t a = in.byte(), b = in.byte();
        switch (which % 14) {
            case 0: {
                std::vector<proto::msg::Dir> steps;
                for (int i = 0; i < 1 + a % 6; ++i)
                    steps.push_back(static_cast<proto::msg::Dir>((b >> i) & 7));
                track(client_.walk(std::nullopt, std::move(steps), std::nullopt));
                break;
            }
            case 1: track(client_.command({'h', 'i', a})); break;
            case 2: track(client_.talk(static_cast<std::uint16_t>(a | (b << 8)))); break;
            case 3: track(client_.buy(a)); break;
            case 4: track(client_.sell(a)); break;
            case 5: track(client_.move_item(a, b)); break;
            case 6: track(client_.ask_trade(static_cast<std::uint16_t>(a | (b << 8)))); break;
            case 7: track(client_.answer_trade(a & 1)); break;
            case 8: track(client_.teleport(a, b)); break;
            case 9: track(client_.guild_list()); break;
            case 10: track(client_.friend_list()); break;
            case 11: track(client_.read_letter(static_cast<std::uint16_t>(a | (b << 8)))); break;
            case 12: track(client_.use_item(a)); break;
            case 13: track(client_.event_time(a % 8, b % 4)); break;
        }
    }

    void advance(Reader& in) {
        sync();
        clock_->advance(std::chrono::milliseconds(100) * (1 + in.byte()));
        settle();
    }

    // Runs the clock past every reply deadline, then checks that each request has had its one
    // answer.
    void finish() {
        sync();
        for (int s = 0; s < 40; ++s) {
            clock_->advance(1s);
            settle();
        }
        for (auto& poll : polls_) {
            if (!eventually([&] { return poll(); }))
                fail("a request was never answered");
        }
        for (auto& poll : polls_) {
            if (poll())
                fail("a request was answered twice");
        }
    }

private:
    template <class R>
    void track(Pending<R> pending) {
        auto shared = std::make_shared<Pending<R>>(std::move(pending));
        polls_.push_back([shared] { return shared->result().has_value(); });
    }

    // Waits until the session has served every frame sent so far: a notice sent after them
    // comes back as an event. A session that ended on one of them is as good.
    void sync() {
        if (!unsynced_)
            return;
        unsynced_ = false;
        if (!conn_alive())
            return;
        const std::string marker = "fuzz barrier " + std::to_string(++barriers_);
        conn_->send_c1(lobby::notice(1, marker));
        const bool seen = eventually([&] {
            for (;;) {
                auto e = events_.try_recv();
                if (!e) {
                    if (e.error().kind == runtime::BroadcastRecvError::Lagged)
                        continue;
                    break;
                }
                if (const auto* n = std::get_if<events::Notice>(&*e); n && n->text == marker)
                    return true;
            }
            return !conn_alive();
        });
        if (!seen)
            fail("the session stopped taking frames");
    }

    bool conn_alive() const {
        const auto state = client_.snapshot().state;
        return !state.is<ClientState::Reconnecting>() && !state.is<ClientState::Stopped>() &&
               !state.is<ClientState::Connecting>();
    }

    // Waits until the session (or the runner) is waiting on the clock again.
    void settle() {
        if (!eventually([&] { return clock_->pending() > 0 || client_.runner_finished(); }))
            fail("the session never waited on the clock again");
    }

    Client client_;
    std::unique_ptr<testkit::FakeConn> conn_;
    std::shared_ptr<testkit::ManualClock> clock_;
    runtime::Broadcast<Event>::Receiver events_;
    std::vector<std::function<bool()>> polls_;
    bool unsynced_ = false;
    int barriers_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    World& w = world();
    const std::size_t before = __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
    // A server of its own for every run, so no reconnection of an earlier client reaches it.
    testkit::FakeServer server{testkit::ServerCodec(w.keys)};
    auto clock = std::make_shared<testkit::ManualClock>();
    auto started = Client::start(client_config(w, server), w.io, clock, 7);
    if (!started)
        fail("the client did not start");
    auto conn = server.accept();
    if (!conn)
        fail("no connection");
    if (!lobby::log_in(*conn, 0x1234, {{"Hero", 50, 0}}))
        fail("no login");
    if (!lobby::place(*conn, "Hero", {0, 130, 45}, 3, lobby::WorldStats{1234, 99, 50, 60}))
        fail("not placed");
    if (!eventually([&] { return started->snapshot().state.is<ClientState::InWorld>(); }))
        fail("not in the world");

    Run run(w, std::move(*started), std::move(conn), clock);
    Reader in{std::span<const std::uint8_t>(data, size)};
    for (int steps = 0; steps < 256 && !in.empty(); ++steps) {
        switch (in.byte() % 4) {
            case 0:
            case 1: run.frame(in); break;
            case 2: run.request(in); break;
            case 3: run.advance(in); break;
        }
    }
    run.finish();
    if (__sanitizer_get_current_allocated_bytes) {
        const std::size_t now = __sanitizer_get_current_allocated_bytes();
        // Everything a session holds came from the input; a few hundred bytes per input byte
        // covers any record a frame can add.
        if (now > before && now - before > (std::size_t{8} << 20) + 512 * size)
            fail("the session holds more than its input accounts for");
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    using B = std::vector<std::uint8_t>;
    std::vector<B> seeds;
    const auto frame = [](B& seed, std::uint8_t kind, const B& payload) {
        seed.insert(seed.end(), {0, kind, static_cast<std::uint8_t>(payload.size())});
        seed.insert(seed.end(), payload.begin(), payload.end());
    };
    const auto req = [](B& seed, std::uint8_t which, std::uint8_t a, std::uint8_t b) {
        seed.insert(seed.end(), {2, which, a, b});
    };
    const auto tick = [](B& seed, std::uint8_t tenths) { seed.insert(seed.end(), {3, tenths}); };

    B walk_and_ping;
    req(walk_and_ping, 0, 3, 0x5A);
    tick(walk_and_ping, 9);
    frame(walk_and_ping, 0, lobby::ping_echo(1));
    tick(walk_and_ping, 60);
    seeds.push_back(walk_and_ping);

    B notices;
    frame(notices, 0, lobby::notice(0, "hello"));
    frame(notices, 0, lobby::notice(1, "again"));
    req(notices, 1, 'x', 0);
    req(notices, 9, 0, 0);
    req(notices, 10, 0, 0);
    seeds.push_back(notices);

    B shop;
    req(shop, 2, 0x10, 0x00);
    frame(shop, 0, {0x30, 0x00});
    req(shop, 3, 5, 0);
    tick(shop, 20);
    seeds.push_back(shop);

    B trade;
    req(trade, 6, 0x22, 0x11);
    frame(trade, 0, {0x36, 0x01});
    req(trade, 7, 1, 0);
    req(trade, 8, 131, 47);
    req(trade, 13, 2, 1);
    tick(trade, 255);
    seeds.push_back(trade);
    return seeds;
}
