// The in-world cost of a frame on a busy map (200 players, 300 monsters in sight):
// - through the real runner: the fake server on 127.0.0.1 streams move frames at a client in
//   the world; the figure is the CPU time of the runtime's two threads per frame (reading,
//   decoding, the queue, the loop, the view, publishing), `cpu_us_per_frame`;
// - paced, as a server sends when little happens: 2,750 move frames a second, one or 16 to a
//   packet, on the system clock; the figures are the process's CPU time per frame
//   (`process_us_per_frame`) and that less the sending thread's (`cpu_us_per_frame`, the
//   library's threads and the clock's);
// - the four parts of one frame apart: decoding the bytes, parsing the message, the world's
//   update, and the update with the publish after it;
// - the floor under the paced figure: the same packets read by a bare read loop on an
//   io_context made as the runtime's, with nothing done with the bytes; what the paced figure
//   costs above it is the library's.

#include "busy_world.hpp"

#include <vorn_client/client/client.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/io.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/server_codec.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <pthread.h>
#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace busy_world;
namespace lobby = testkit::lobby;

constexpr std::size_t stream_frames = 4096;

std::uint16_t player_id(std::size_t i) {
    return static_cast<std::uint16_t>(0x0100 + i % player_count);
}
std::uint16_t monster_id(std::size_t i) {
    return static_cast<std::uint16_t>(0x2000 + i % monster_count);
}

// The move of the `i`th frame: players and monsters in turn, each to another cell each time.
std::vector<std::uint8_t> move_payload(std::size_t i, std::uint8_t round) {
    const auto id = i % 2 ? monster_id(i / 2) : player_id(i / 2);
    const auto step = i / (player_count + monster_count) + round * 16u;
    return {0xD7, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(100 + step % 50), 60};
}

std::vector<std::uint8_t> move_stream(std::size_t frames, std::uint8_t round) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto f = testkit::ServerCodec::frame_c1(move_payload(i, round)).value();
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

std::chrono::nanoseconds cpu_clock(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0)
        return {};
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// CPU time a thread has used.
std::chrono::nanoseconds cpu_time(std::thread& t) {
    clockid_t id;
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0)
        return {};
    return cpu_clock(id);
}

// A client in the world on the runtime's two threads, with the busy map in sight.
class InWorld {
public:
    explicit InWorld(std::shared_ptr<runtime::Clock> clock = std::make_shared<testkit::ManualClock>())
        : clock_(std::move(clock)), guard_(asio::make_work_guard(io_)) {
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
        c.keys = keys_.client;
        c.monster_book = std::make_shared<monsters::MonsterBook>();
        client.emplace(std::move(*Client::start(std::move(c), io_, clock_, 1)));
        events.emplace(client->subscribe());
        conn = server_.accept();
        if (!conn || !lobby::log_in(*conn, our_id, {{"Hero", 1, 0}}) ||
            !lobby::place(*conn, "Hero", {0, 130, 45}))
            return;
        for (std::size_t from = 0; from < player_count; from += 100) {
            std::vector<sight::Bytes> list;
            for (std::size_t i = from; i < from + 100; ++i)
                list.push_back(sight::player(player_id(i), "Player" + std::to_string(i),
                                             static_cast<std::uint8_t>(i % 200), 50));
            conn->send_c2(sight::list(0x12, list));
        }
        for (std::size_t from = 0; from < monster_count; from += 100) {
            std::vector<sight::Bytes> list;
            for (std::size_t i = from; i < from + 100; ++i)
                list.push_back(sight::monster(monster_id(i), static_cast<std::uint16_t>(i % 60),
                                              static_cast<std::uint8_t>(i % 200), 80));
            conn->send_c2(sight::list(0x13, list));
        }
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            const auto s = client->snapshot();
            if (s.players().size() == player_count && s.monsters().size() == monster_count) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    ~InWorld() {
        client.reset();
        conn.reset();
        guard_.reset();
        io_.stop();
        for (auto& t : threads_)
            t.join();
    }

    // Sends the stream, then a notice, and waits for the notice's event.
    void serve(const std::vector<std::uint8_t>& stream) {
        conn->send_raw(stream);
        conn->send_c1(lobby::notice(1, "mark"));
        for (;;) {
            while (auto e = events->try_recv())
                if (std::holds_alternative<events::Notice>(*e))
                    return;
            std::this_thread::yield();
        }
    }

    // Sends a notice and blocks, without spinning, until its event arrives: every frame sent
    // before it has been served by then.
    void drain() {
        conn->send_c1(lobby::notice(1, "mark"));
        for (;;) {
            while (auto e = events->try_recv())
                if (std::holds_alternative<events::Notice>(*e))
                    return;
            std::mutex m;
            std::condition_variable cv;
            bool woken = false;
            events->on_ready([&] {
                std::lock_guard lock(m);
                woken = true;
                cv.notify_one();
            });
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return woken; });
        }
    }

    std::chrono::nanoseconds runtime_cpu() {
        std::chrono::nanoseconds sum{};
        for (auto& t : threads_)
            sum += cpu_time(t);
        return sum;
    }

    bool ready = false;
    std::optional<Client> client;
    std::optional<runtime::Broadcast<Event>::Receiver> events;
    std::unique_ptr<testkit::FakeConn> conn;

private:
    testkit::GeneratedKeys keys_ = testkit::generate_keys(5);
    testkit::FakeServer server_{testkit::ServerCodec(keys_)};
    std::shared_ptr<runtime::Clock> clock_;
    testkit::TempDir dir_;
    asio::io_context io_{runtime::io_concurrency_hint};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::array<std::thread, runtime::worker_threads> threads_;
};

void BM_BusyMapThroughTheRunner(benchmark::State& state) {
    InWorld in;
    if (!in.ready) {
        state.SkipWithError("the client did not reach the busy map");
        return;
    }
    std::vector<std::vector<std::uint8_t>> streams;
    for (std::uint8_t round = 0; round < 2; ++round)
        streams.push_back(move_stream(stream_frames, round));
    std::size_t n = 0;
    const auto cpu_before = in.runtime_cpu();
    for (auto _ : state)
        in.serve(streams[n++ % 2]);
    const auto cpu = in.runtime_cpu() - cpu_before;
    const double frames = static_cast<double>(state.iterations() * stream_frames);
    state.counters["cpu_us_per_frame"] =
        std::chrono::duration<double, std::micro>(cpu).count() / frames;
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
}
BENCHMARK(BM_BusyMapThroughTheRunner)->UseRealTime()->Unit(benchmark::kMillisecond);

// One move frame a packet (or 16), 2,750 frames a second, each iteration a tenth of a second.
void BM_BusyMapPaced(benchmark::State& state) {
    constexpr std::size_t per_second = 2750;
    constexpr std::size_t per_iteration = per_second / 10;
    const auto per_packet = static_cast<std::size_t>(state.range(0));
    InWorld in(runtime::system_clock());
    if (!in.ready) {
        state.SkipWithError("the client did not reach the busy map");
        return;
    }
    // The `n`th frame moves a player (even) or a monster (odd), each to the next cell each time.
    auto packet = [&](std::size_t first) {
        std::vector<std::uint8_t> out;
        for (std::size_t n = first; n < first + per_packet; ++n) {
            const auto count = n % 2 ? monster_count : player_count;
            const auto id = n % 2 ? monster_id(n / 2) : player_id(n / 2);
            const std::vector<std::uint8_t> payload{
                0xD7, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
                static_cast<std::uint8_t>(100 + n / 2 / count % 50), 60};
            const auto f = testkit::ServerCodec::frame_c1(payload).value();
            out.insert(out.end(), f.begin(), f.end());
        }
        return out;
    };
    const auto gap = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(per_packet) / per_second));
    std::size_t sent = 0;
    const auto process_before = cpu_clock(CLOCK_PROCESS_CPUTIME_ID);
    const auto sender_before = cpu_clock(CLOCK_THREAD_CPUTIME_ID);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t k = 0; k < per_iteration; k += per_packet) {
            const auto bytes = packet(sent);
            std::this_thread::sleep_until(next);
            next += gap;
            in.conn->send_raw(bytes);
            sent += per_packet;
        }
    }
    in.drain();
    const auto process = cpu_clock(CLOCK_PROCESS_CPUTIME_ID) - process_before;
    const auto sender = cpu_clock(CLOCK_THREAD_CPUTIME_ID) - sender_before;
    const auto frames = static_cast<double>(sent);
    const auto us = [&](std::chrono::nanoseconds t) {
        return std::chrono::duration<double, std::micro>(t).count() / frames;
    };
    state.counters["process_us_per_frame"] = us(process);
    state.counters["cpu_us_per_frame"] = us(process - sender);
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_BusyMapPaced)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// The paced packets of one frame each, read on the runtime's threads by a bare loop that only
// counts the bytes: the cost of being woken and reading, which no library work can go below.
void BM_PacedFloor(benchmark::State& state) {
    constexpr std::size_t per_second = 2750;
    constexpr std::size_t per_iteration = per_second / 10;
    const auto packet = testkit::ServerCodec::frame_c1(move_payload(0, 0)).value();
    asio::io_context io{runtime::io_concurrency_hint};
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket reader(io);
    asio::ip::tcp::socket writer(io);
    reader.connect(acceptor.local_endpoint());
    acceptor.accept(writer);
    writer.set_option(asio::ip::tcp::no_delay(true));
    std::array<std::uint8_t, 16 * 1024> buffer;
    std::atomic<std::size_t> bytes = 0;
    std::function<void()> read = [&] {
        reader.async_read_some(asio::buffer(buffer), [&](std::error_code ec, std::size_t n) {
            if (ec)
                return;
            bytes.fetch_add(n, std::memory_order_release);
            read();
        });
    };
    read();
    std::array<std::thread, runtime::worker_threads> threads;
    for (auto& t : threads)
        t = std::thread([&] { io.run(); });
    const auto gap = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / per_second));
    std::size_t sent = 0;
    const auto process_before = cpu_clock(CLOCK_PROCESS_CPUTIME_ID);
    const auto sender_before = cpu_clock(CLOCK_THREAD_CPUTIME_ID);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t k = 0; k < per_iteration; ++k) {
            std::this_thread::sleep_until(next);
            next += gap;
            asio::write(writer, asio::buffer(packet));
            ++sent;
        }
    }
    while (bytes.load(std::memory_order_acquire) < sent * packet.size())
        std::this_thread::yield();
    const auto process = cpu_clock(CLOCK_PROCESS_CPUTIME_ID) - process_before;
    const auto sender = cpu_clock(CLOCK_THREAD_CPUTIME_ID) - sender_before;
    std::error_code ignored;
    reader.close(ignored);
    io.stop();
    for (auto& t : threads)
        t.join();
    state.counters["cpu_us_per_frame"] =
        std::chrono::duration<double, std::micro>(process - sender).count() /
        static_cast<double>(sent);
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_PacedFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// (1) Bytes to frames, fed in 4 KiB reads as a socket delivers them.
void BM_FramePartDecode(benchmark::State& state) {
    const auto keys = testkit::generate_keys(5);
    auto client_keys = std::make_shared<const vorndec::keys::DecVorn>(keys.client);
    const auto stream = move_stream(stream_frames, 0);
    for (auto _ : state) {
        frame::Decoder decoder(client_keys);
        std::size_t got = 0;
        for (std::size_t off = 0; off < stream.size(); off += 4096) {
            std::span<const std::uint8_t> chunk(stream.data() + off,
                                                std::min<std::size_t>(4096, stream.size() - off));
            while (auto item = decoder.next(chunk)) {
                benchmark::DoNotOptimize(item);
                ++got;
            }
        }
        if (got != stream_frames)
            state.SkipWithError("decoder lost frames");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream_frames));
}
BENCHMARK(BM_FramePartDecode);

// (2) A frame to its message.
void BM_FramePartParse(benchmark::State& state) {
    std::vector<frame::Frame> frames;
    for (std::size_t i = 0; i < 256; ++i)
        frames.push_back(frame::Frame{frame::FrameKind::C1, move_payload(i, 0)});
    std::size_t i = 0;
    for (auto _ : state) {
        auto m = msg::parse(frames[i++ % frames.size()]);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FramePartParse);

// (3) The world's update: one move in the busy view.
void BM_FramePartWorldUpdate(benchmark::State& state) {
    Busy busy;
    auto& view = std::get<session::InWorld>(busy.phase).world.view;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto id = i % 2 ? monster_id(i / 2) : player_id(i / 2);
        benchmark::DoNotOptimize(view.moved(id, static_cast<std::uint8_t>(i / 800), 60, {}));
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FramePartWorldUpdate);

// (4) A move and the publish after it. The publish shares every collection; the move then
// pays for the copy of the one it changes, the first change after a publish (copy on write):
// the publish's part of a frame is this figure less (3).
void BM_FramePartMoveAndPublish(benchmark::State& state) {
    Busy busy;
    auto& view = std::get<session::InWorld>(busy.phase).world.view;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto id = i % 2 ? monster_id(i / 2) : player_id(i / 2);
        view.moved(id, static_cast<std::uint8_t>(i / 800), 60, {});
        ++i;
        session::publish(busy.phase, busy.shared, our_id);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FramePartMoveAndPublish)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
