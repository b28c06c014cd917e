/*
 * Runs a network client on background threads while its owner polls it through plain calls.
 * Session::start launches the client on the runtime and subscribes to its events; snapshot() and
 * events() then read from it, or from feed_ whenever that is set. Work that has to wait is spawned
 * onto the runtime as a coroutine. stop() drops the client, subscription and feed but keeps the
 * runtime, so start() can be called again.
 */
#include "session/session.hpp"

#include "session/task.hpp"
#include "start/startup.hpp"

#include <vorn_client/runtime/await.hpp>
#include <vorn_client/runtime/io.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <chrono>
#include <exception>
#include <thread>

namespace vorn_3d::session {

using vorn_client::runtime::BroadcastRecvError;

// The runtime: one io_context run by two worker threads for as long as the session lives.
struct Runtime {
    // The guard keeps run() from returning while nothing is queued; without it the workers could
    // exit before the first task is spawned.
    Runtime() : guard(asio::make_work_guard(io)) {
        for (auto& t : workers)
            t = std::thread([this] { io.run(); });
    }
    ~Runtime() {
        // Dropping the guard alone would leave run() going until outstanding work had finished;
        // stop() makes it return early. The joins must precede member destruction, because the
        // workers still use io.
        guard.reset();
        io.stop();
        for (auto& t : workers)
            if (t.joinable())
                t.join();
        // The io_context goes last: tasks still parked are destroyed with it, unrun.
    }
    asio::io_context io{vorn_client::runtime::io_concurrency_hint};
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::array<std::thread, vorn_client::runtime::worker_threads> workers;
};

namespace task {

namespace {

// Calls the step again after each wait until it returns an empty value. The step is taken by
// value, so its state lives in the coroutine frame across suspensions, and it may resume on a
// different worker.
asio::awaitable<void> drive(Step step) {
    while (auto wait = step())
        co_await vorn_client::runtime::ready(*wait);
}

// How often the quit task looks at the client's state while it waits for the stop.
constexpr auto quit_poll = std::chrono::milliseconds(10);

// Holding its own reference keeps the client alive until it reports Stopped, even if
// Session::stop() runs in the meantime.
asio::awaitable<void> quit(std::shared_ptr<lib::Client> client) {
    // A closed queue is no error here: the session loop has gone, the stop follows.
    auto sent = client->quit();
    co_await vorn_client::runtime::ready(sent);
    (void)sent.result();
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // The state is checked before the first wait, so a client already stopped costs no delay;
    // otherwise the stop is noticed roughly 10 ms late at most.
    while (!client->snapshot().state.is<lib::ClientState::Stopped>()) {
        timer.expires_after(quit_poll);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

}  // namespace

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::session");
}

// Returns without waiting for the step. The detached completion hands nothing back, so a step has
// to deliver its outcome itself.
void spawn(Runtime& runtime, Step step) {
    asio::co_spawn(runtime.io, drive(std::move(step)), asio::detached);
}

void spawn_quit(Runtime& runtime, std::shared_ptr<lib::Client> client) {
    asio::co_spawn(runtime.io, quit(std::move(client)), asio::detached);
}

}  // namespace task

std::string_view debug_name(RavenStance stance) {
    switch (stance) {
        case RavenStance::Rest: return "Rest";
        case RavenStance::Random: return "Random";
        case RavenStance::WithOwner: return "WithOwner";
        case RavenStance::Target: return "Target";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

Session::Session()
    : answers_(std::make_shared<Answers<Answer>>()),
      list_answers_(std::make_shared<Answers<ListAnswer>>()),
      npc_answers_(std::make_shared<Answers<NpcAnswer>>()),
      enter_ends_(std::make_shared<Answers<bool>>()) {
    try {
        runtime_ = std::make_unique<Runtime>();
    } catch (const std::exception& e) {
        startup::fatal(fmt::format("an async runtime was expected, but it could not be built: {}",
                                   e.what()));
    }
}

// The runtime goes before the client: its tasks, the library's runner among them, end where they
// wait, so the connection closes without the leaving message a dropped client would send.
Session::~Session() {
    runtime_.reset();
}

std::expected<void, std::string> Session::start(lib::config::ClientConfig config) {
    return start(std::move(config), vorn_client::runtime::system_clock());
}

// On failure the error is returned before any member changes, so an earlier client and its
// subscription stay in place.
std::expected<void, std::string> Session::start(lib::config::ClientConfig config,
                                                std::shared_ptr<vorn_client::runtime::Clock> clock) {
    auto started = lib::Client::start(std::move(config), runtime_->io, std::move(clock));
    if (!started)
        return std::unexpected(std::move(started.error()));
    auto client = std::make_shared<lib::Client>(std::move(*started));
    events_.emplace(client->subscribe());
    client_ = std::move(client);
    return {};
}

void Session::stop() {
    client_.reset();
    events_.reset();
    feed_.reset();
    (void)answers_->take();
    (void)list_answers_->take();
    (void)npc_answers_->take();
    (void)enter_ends_->take();
}

// An empty result means there is neither a feed nor a client.
std::optional<lib::Snapshot> Session::snapshot() const {
    if (feed_)
        return feed_->snapshot();
    if (!client_)
        return std::nullopt;
    return client_->snapshot();
}

std::vector<lib::Event> Session::events() {
    if (feed_)
        return feed_->events();
    std::vector<lib::Event> out;
    if (!events_)
        return out;
    for (;;) {
        auto got = events_->try_recv();
        if (got) {
            out.push_back(std::move(*got));
            continue;
        }
        // Lagging does not end the drain: with 3 events missed, the loop logs 3 and goes on to
        // those still queued. Any other error returns what was collected, so a closed channel
        // looks the same to the caller as a quiet one.
        if (got.error().kind != BroadcastRecvError::Lagged)
            return out;
        task::log().warn("{} events missed", got.error().missed);
    }
}

void Session::quit() const {
    if (client_)
        task::spawn_quit(*runtime_, client_);
}

// Fields not assigned here keep whatever a default-constructed config gives them.
lib::config::ClientConfig login_config(std::string server, std::string account,
                                       std::string password) {
    lib::config::ClientConfig c;
    c.server = std::move(server);
    c.account = std::move(account);
    c.password = std::move(password);
    c.data_dir = "data";
    c.character = std::nullopt;
    c.ask_pick = false;
    c.create_class = 1;
    c.pause_ms = {500, 1500};
    c.pause_odds = 20;
    c.step_ms = 330;
    c.swing_ms = 800;
    c.packet_steps = 4;
    c.kick_wait_s = 300;
    c.status_every_s = 60;
    c.ping_every_s = 0;
    c.log_frames = false;
    return c;
}

}  // namespace vorn_3d::session
