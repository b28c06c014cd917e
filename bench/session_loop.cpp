// The session on loopback against the fake server: frames per second through the frame
// reader, the frame queue and the loop's dispatch, and the round trip of a command (p50, p99),
// answered by the loop alone or by the server.

#include <vorn_client/client/client.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/io.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/manual_clock.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace vorn_client;
using namespace vorn_client::client;
namespace lobby = testkit::lobby;

// A client choosing among two characters, with the server's side of its connection.
class Lobby {
public:
    // The guard counts as outstanding work, so run() does not return on the threads started below
    // while the client has yet to post anything.
    Lobby() : guard_(asio::make_work_guard(io_)) {
        for (auto& t : threads_)
            t = std::thread([this] { io_.run(); });
        config::ClientConfig c;
        c.server = server_.address();
        c.account = "acct";
        c.password = "pw";
        c.data_dir = dir_.path();
        c.step_ms = 400;
        c.swing_ms = 600;
        c.packet_steps = 4;
        c.ask_pick = true;
        // The client's half of the same keys the fake server's codec was built from; the two ends
        // must agree for enciphered frames to be read.
        c.keys = keys_.client;
        c.monster_book = std::make_shared<monsters::MonsterBook>();
        client.emplace(std::move(*Client::start(std::move(c), io_, clock_, 1)));
        // Subscribed before the server side accepts and logs in, so the receiver is in place
        // before the first frame is sent.
        events.emplace(client->subscribe());
        conn = server_.accept();
        (void)lobby::log_in(*conn, 1, {{"Ann", 1, 0}, {"Bob", 1, 0}});
        // The login is handled on the worker threads, so the constructor polls until the client
        // reaches the character choice; no benchmark starts timing in the middle of a login.
        while (!client->snapshot().state.is<ClientState::Choosing>())
            std::this_thread::sleep_for(1ms);
    }
    ~Lobby() {
        // The client and then the connection go first, while the worker threads still run io_ and
        // can serve what their teardown posts.
        client.reset();
        conn.reset();
        guard_.reset();
        // Makes run() return even if handlers are still queued; dropping the guard alone would let
        // the threads leave only once the work ran out.
        io_.stop();
        // A std::thread destroyed while joinable ends the program, so each must be joined before
        // the array goes.
        for (auto& t : threads_)
            t.join();
    }

    // Waits for the next notice event.
    void await_notice() {
        for (;;) {
            // Events ahead of the notice are taken and dropped; those behind it stay queued for
            // the next call. An empty queue yields rather than sleeps, so a sleep's length does
            // not add to the measured time.
            while (auto e = events->try_recv())
                if (std::holds_alternative<events::Notice>(*e))
                    return;
            std::this_thread::yield();
        }
    }

    // Members are destroyed in reverse order, so without the resets in the destructor these three
    // would outlive io_ and its threads, which are declared below them.
    std::optional<Client> client;
    std::optional<runtime::Broadcast<Event>::Receiver> events;
    std::unique_ptr<testkit::FakeConn> conn;

private:
    // Declared before server_, whose initialiser reads it. The frame benchmark builds its own
    // codec from the same seed, 5, so the two must change together.
    testkit::GeneratedKeys keys_ = testkit::generate_keys(5);
    testkit::FakeServer server_{testkit::ServerCodec(keys_)};
    std::shared_ptr<testkit::ManualClock> clock_ = std::make_shared<testkit::ManualClock>();
    testkit::TempDir dir_;
    asio::io_context io_{runtime::io_concurrency_hint};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::array<std::thread, runtime::worker_threads> threads_;
};

// A burst of frames, closed by a notice whose event shows that the loop has served them all.
void BM_FramesThroughTheLoop(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    constexpr std::size_t burst = 4096;
    Lobby lobby;
    testkit::ServerCodec codec(testkit::generate_keys(5));
    // The whole burst is encoded once, ahead of the timed loop, so the cost of enciphering on the
    // server's side stays out of the result.
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < burst; ++i) {
        auto f = enciphered ? codec.encode_c3(lobby::enter_world({0, 1, 1}, 0)).value()
                            : testkit::ServerCodec::frame_c1(lobby::ping_echo(0)).value();
        stream.insert(stream.end(), f.begin(), f.end());
    }
    auto end = testkit::ServerCodec::frame_c1(lobby::notice(1, "done")).value();
    stream.insert(stream.end(), end.begin(), end.end());
    for (auto _ : state) {
        // The notice is the last frame of the stream, so waiting for it covers the 4,096 before it
        // and keeps two bursts from overlapping.
        lobby.conn->send_raw(stream);
        lobby.await_notice();
    }
    // The closing notice counts too, which makes 4,097 frames an iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (burst + 1)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
// Real time, because the frames are handled on the worker threads and the CPU time of the
// benchmark's own thread would miss that work.
BENCHMARK(BM_FramesThroughTheLoop)->Arg(0)->Arg(1)->ArgName("c3")->UseRealTime();

// Sorts the caller's samples in place, so their order in time is lost. No samples means no
// counters.
void report_percentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    // Both are plain picks from the sorted list, without interpolation: 200 samples give us[100]
    // and us[198].
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// A command refused by the loop itself: queue, loop, reply, requester.
void BM_CommandRoundTrip(benchmark::State& state) {
    Lobby lobby;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Only Ann and Bob are in the lobby, so this name matches neither, and nothing here reads
        // the server's side of the connection.
        auto r = lobby.client->enter_character("Zed").wait();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        benchmark::DoNotOptimize(r);
    }
    report_percentiles(state, us);
}
BENCHMARK(BM_CommandRoundTrip)->UseRealTime();

// A command answered by the server: the delete request out, the server's refusal back.
void BM_CommandRoundTripThroughTheServer(benchmark::State& state) {
    Lobby lobby;
    std::atomic<bool> stop{false};
    // Plays the server on its own thread, since the benchmark's thread is blocked in wait(). The
    // 20 ms limit on recv lets it look at stop again even when no frame arrives.
    std::thread responder([&] {
        while (!stop) {
            auto got = lobby.conn->recv(20ms);
            // The size is checked before the two bytes are read; frames other than the delete
            // request are taken and left unanswered.
            if (got && got->payload.size() >= 2 && got->payload[0] == 0xF3 &&
                got->payload[1] == 0x02)
                lobby.conn->send_c1(lobby::char_deleted(0));
        }
    });
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = lobby.client->delete_character("Ann").wait();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        benchmark::DoNotOptimize(r);
    }
    // The responder uses lobby.conn, so it must be stopped and joined before the lobby is
    // destroyed at the end of the function.
    stop = true;
    responder.join();
    report_percentiles(state, us);
}
BENCHMARK(BM_CommandRoundTripThroughTheServer)->UseRealTime();

}  // namespace
