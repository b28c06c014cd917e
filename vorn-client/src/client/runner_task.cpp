/*
 * Runs one client as a coroutine on its own strand: attempt connects and serves a session, run
 * decides from its ending whether to wait and try again, and stop reports the end. Completion
 * handlers fill shared result objects and notify one waker, on which wait_for sleeps until the
 * result or a deadline. Commands go to the session while one runs and are answered by
 * wait_to_reconnect between sessions; while a connection is being opened they stay in the queue. A
 * replacement name lookup is process-wide state behind a mutex.
 */
#include "client/runner_task.hpp"

#include "client/session/timers.hpp"

#include <vorn_client/client/leg.hpp>
#include <vorn_client/client/session/session.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/runtime/await.hpp>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/redirect_error.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <charconv>
#include <mutex>
#include <chrono>

namespace vorn_client::client::runner {

namespace {

using namespace std::chrono_literals;
using session::Socket;

constexpr auto connect_timeout = 10s;
// Time in the world after which the reconnection delay starts again from its shortest value.
constexpr auto backoff_reset_after = 300s;

spdlog::logger& runner_log() {
    return log::logger("vorn_client::client::runner");
}
spdlog::logger& session_log() {
    return log::logger("vorn_client::client::session");
}

// The zero delay asks for no minimum wait, so run uses the backoff alone.
end::SessionEnd reconnect(end::EndReason reason) {
    return end::Reconnect{std::move(reason), {}};
}

std::mutex lookup_lock;

// Callers hold lookup_lock for as long as they use the returned reference.
Lookup& lookup_override() {
    static Lookup lookup;
    return lookup;
}

// Returns a copy, so the lookup itself runs without the lock and a connection under way keeps the
// function it started with.
Lookup current_lookup() {
    std::lock_guard guard(lookup_lock);
    return lookup_override();
}

// Waits until `done` is set (by a handler on the runner's strand, which then notifies the
// waker) or `until` comes on the runner's clock; false at the deadline.
asio::awaitable<bool> wait_for(Shared& shared, const std::shared_ptr<runtime::Waker>& waker,
                               const bool& done, runtime::Instant until) {
    // Several kinds of event share the waker, so a wake-up proves nothing by itself and the flag
    // is read again. `done` is a reference: the caller keeps its object alive during the wait.
    while (!done) {
        if (shared.clock->now() >= until)
            co_return false;
        session::Timers timers(*shared.clock, waker);
        timers.at(until);
        // The deadline can pass between the check above and the arming. Going round again then
        // returns false instead of sleeping.
        if (timers.passed())
            continue;
        co_await runtime::ready(*waker);
    }
    co_return true;
}

// Resolves the host name and opens the connection, both within the one time-out that the
// runner's clock keeps: a name lookup that hangs is given up at the same deadline.
asio::awaitable<std::expected<std::shared_ptr<Socket>, end::EndReason>> connect(
    Shared& shared, const std::shared_ptr<runtime::Waker>& waker) {
    const auto& address = shared.config.server;
    auto ex = co_await asio::this_coro::executor;
    // The last colon separates the port: "localhost:4000" gives the host "localhost" and the port
    // "4000".
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        co_return std::unexpected(end::EndReason::connect_failed(address, "no port"));
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    // The system's lookup takes a number past 65535 modulo 65536: another port altogether.
    std::uint32_t number = 0;
    // The cap keeps a long run of digits from overflowing and still leaves it above the limit:
    // "70000" ends as 65536. Other characters make the number meaningless, which is why the check
    // below also asks for digits alone.
    for (const char c : port)
        number = std::min<std::uint32_t>(number * 10 + static_cast<std::uint32_t>(c - '0'), 65536);
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos &&
        number > 65535)
        co_return std::unexpected(end::EndReason::connect_failed(
            address, fmt::format("port {} is above 65535", port)));
    // Set once for both steps: a lookup that takes 7 s leaves 3 s for the connect.
    const auto until = leg::saturating_add(shared.clock->now(), connect_timeout);

    // The handlers outlive this coroutine when it gives up first: what they fill is shared.
    struct Resolved {
        bool done = false;
        std::error_code ec;
        std::vector<asio::ip::tcp::endpoint> endpoints;
    };
    auto resolved = std::make_shared<Resolved>();
    asio::ip::tcp::resolver resolver(ex);
    if (const Lookup lookup = current_lookup()) {
        lookup(host, port, [ex, resolved, waker, port](std::error_code e, std::vector<std::string> ips) {
            // The lookup may answer from another thread. Posting to the strand lets the coroutine
            // read the result without a lock.
            asio::post(ex, [resolved, waker, port, e, ips = std::move(ips)] {
                resolved->ec = e;
                std::uint16_t number = 0;
                // The whole port must parse as a number: "80x" stops before the end, so no
                // endpoint is added. Addresses that do not parse are skipped in the same way.
                const auto [end, bad] = std::from_chars(port.data(), port.data() + port.size(), number);
                for (const auto& ip : ips) {
                    std::error_code parse;
                    const auto addr = asio::ip::make_address(ip, parse);
                    if (!parse && bad == std::errc{} && end == port.data() + port.size())
                        resolved->endpoints.emplace_back(addr, number);
                }
                // An answer without one usable endpoint counts as a failure, so the connect below
                // is not started with an empty list.
                if (!resolved->ec && resolved->endpoints.empty())
                    resolved->ec = asio::error::host_not_found;
                resolved->done = true;
                waker->notify();
            });
        });
    } else {
        resolver.async_resolve(
            host, port,
            [resolved, waker](std::error_code e, asio::ip::tcp::resolver::results_type results) {
                resolved->ec = e;
                for (const auto& entry : results)
                    resolved->endpoints.push_back(entry.endpoint());
                resolved->done = true;
                waker->notify();
            });
    }
    if (!co_await wait_for(shared, waker, resolved->done, until)) {
        // A system lookup cannot be interrupted; its late answer finds nobody waiting.
        resolver.cancel();
        co_return std::unexpected(end::EndReason::connect_timed_out(address));
    }
    if (resolved->ec)
        co_return std::unexpected(end::EndReason::connect_failed(address, resolved->ec.message()));

    struct Outcome {
        bool done = false;
        std::error_code ec;
    };
    auto socket = std::make_shared<Socket>(ex);
    auto outcome = std::make_shared<Outcome>();
    asio::async_connect(*socket, resolved->endpoints,
                        [outcome, waker](std::error_code e, const asio::ip::tcp::endpoint&) {
                            outcome->done = true;
                            outcome->ec = e;
                            waker->notify();
                        });
    if (!co_await wait_for(shared, waker, outcome->done, until)) {
        std::error_code ignored;
        socket->close(ignored);  // the connect completes as aborted
        // The pending connect still refers to the socket, so the coroutine must not return and
        // release it before the handler has run. No deadline is needed, since the close makes the
        // operation complete.
        while (!outcome->done)
            co_await runtime::ready(*waker);
        co_return std::unexpected(end::EndReason::connect_timed_out(address));
    }
    if (outcome->ec)
        co_return std::unexpected(end::EndReason::connect_failed(address, outcome->ec.message()));
    co_return socket;
}

// One connection attempt and the session on it.
asio::awaitable<end::SessionEnd> attempt(Shared& shared, session::CommandQueue::Receiver& commands,
                                         const std::shared_ptr<runtime::Waker>& waker) {
    // Counts attempts, so a connection that fails is included.
    ++shared.stats.sessions;
    shared.ping_log->with([](PingLog& p) { p = PingLog{}; });
    session_log().info("connecting to {}", shared.config.server);

    auto socket = co_await connect(shared, waker);
    if (!socket)
        co_return reconnect(std::move(socket.error()));
    // A failure to set the option is ignored, because the connection works without it.
    std::error_code ignored;
    (*socket)->set_option(asio::ip::tcp::no_delay(true), ignored);
    shared.set_state(ClientState::Connected{});

    // The reader fills this queue and the session empties it, both on the runner's strand. The
    // reader is detached, so nothing here waits for it to end.
    auto [frames, received] = session::FrameQueue::make(session::frame_slots);
    auto ex = co_await asio::this_coro::executor;
    asio::co_spawn(ex, session::read_frames(*socket, shared.keys, std::move(frames)),
                   asio::detached);
    end::SessionEnd ending = end::SessionEnd::Stop{};
    {
        // The inner block destroys the session, and with it the receiving end moved into it,
        // before the socket is shut down.
        session::Session s(*socket, std::move(received), commands, shared);
        s.set_phase(session::AwaitGreeting{});
        ending = co_await s.serve();
    }
    // Closing the socket ends the reader at its next read or delivery.
    (*socket)->shutdown(Socket::shutdown_both, ignored);
    (*socket)->close(ignored);
    co_return ending;
}

// Answers a command that comes while no session runs, as for a client not in the world.
void answer_outside(Command& command) {
    std::visit(
        [](auto& c) {
            using C = std::decay_t<decltype(c)>;
            // A halt succeeds, since without a session there is no walk to end. Quit gets no
            // answer here; wait_to_reconnect tests for it first. The other command types need an
            // Error that can be built without arguments.
            if constexpr (std::is_same_v<C, commands::Halt>) {
                c.reply.send(std::monostate{});
            } else if constexpr (!std::is_same_v<C, commands::Quit>) {
                c.reply.send(std::unexpected(typename C::Error{}));
            }
        },
        command);
}

// Waits `wait`, answering commands meanwhile; false when the client is to stop instead.
asio::awaitable<bool> wait_to_reconnect(Shared& shared, session::CommandQueue::Receiver& commands,
                                        const std::shared_ptr<runtime::Waker>& waker,
                                        runtime::Duration wait) {
    const auto until = leg::saturating_add(shared.clock->now(), wait);
    for (;;) {
        // Queued commands are taken before the time is looked at, so a Quit that is already
        // waiting wins over an expired wait.
        if (auto command = commands.try_receive()) {
            if (std::holds_alternative<commands::Quit>(*command))
                co_return false;
            answer_outside(*command);
            continue;
        } else if (command.error() == runtime::RecvError::Closed) {
            // A closed queue can bring no further command, not even a Quit, so it counts as a
            // request to stop.
            co_return false;
        }
        if (shared.clock->now() >= until)
            co_return true;
        session::Timers timers(*shared.clock, waker);
        timers.at(until);
        // The queue and the timer notify the same waker, so either one ends the sleep below.
        commands.on_ready(timers.notify());
        if (timers.passed())
            continue;
        co_await runtime::ready(*waker);
    }
}

void stop(Shared& shared, std::optional<end::EndReason> reason) {
    const auto running = status::running_time(shared.clock->now() - shared.started);
    if (const auto& last = shared.last_place) {
        runner_log().info("client stopped after {}; {} last at map {} ({},{})", running, last->name,
                          last->pos.map, last->pos.x, last->pos.y);
    } else {
        runner_log().info("client stopped after {}", running);
    }
    // The snapshot changes before the event goes out, so a listener that reacts to the event finds
    // the final state. The reason is copied here because the next line moves it.
    shared.set_state(ClientState::Stopped{reason});
    shared.emit(events::Stopped{std::move(reason)});
}

asio::awaitable<void> run(std::shared_ptr<Shared> shared,
                          runtime::Queue<Command>::Receiver commands,
                          std::shared_ptr<std::atomic<bool>> done) {
    const auto& config = shared->config;
    runner_log().info("client starting: server {} user {} step {}ms", config.server, config.account,
                      config.step_ms);
    // Names supplied in the configuration win. Otherwise they are loaded once from the data
    // directory and kept through all reconnections.
    shared->item_names =
        config.item_names
            ? config.item_names
            : std::make_shared<const items::ItemNames>(items::ItemNames::load(config.data_dir));
    shared->keys = std::make_shared<const vorndec::keys::DecVorn>(config.keys);
    shared->started = shared->clock->now();
    shared->set_state(ClientState::Connecting{});
    auto waker = std::make_shared<runtime::Waker>();

    std::optional<end::EndReason> reason;
    for (;;) {
        auto ending = co_await attempt(*shared, commands, waker);
        // The exchange clears the mark, so a later attempt that never reaches the world cannot
        // count this session's time again. After 300 s in the world the next delay is about 1 s;
        // after 299 s it goes on growing.
        if (auto since = std::exchange(shared->in_world_since, std::nullopt);
            since && shared->clock->now() - *since >= backoff_reset_after) {
            shared->backoff = 0;
        }
        if (const auto* again = ending.get_if<end::Reconnect>()) {
            // The longer wait counts: a requested 5 s beats a first backoff of about 1 s. backoff
            // is called either way, so its count advances even when its result is not used.
            const auto wait = std::max(std::chrono::duration_cast<runtime::Duration>(again->after),
                                       backoff(shared->backoff, shared->rng));
            runner_log().warn("session ended: {}; reconnecting in {:.1f}s", again->reason,
                              std::chrono::duration<double>(wait).count());
            shared->emit(events::Disconnected{again->reason});
            shared->set_state(ClientState::Reconnecting{again->reason});
            if (!co_await wait_to_reconnect(*shared, commands, waker, wait))
                break;
            shared->set_state(ClientState::Connecting{});
            continue;
        }
        // Only giving up records a reason. After a plain stop it stays empty, which lets the final
        // state and event tell the two apart.
        if (const auto* gave_up = ending.get_if<end::SessionEnd::GiveUp>()) {
            runner_log().error("giving up: {}", gave_up->value);
            reason = gave_up->value;
        }
        break;
    }
    stop(*shared, std::move(reason));
    {
        // Closing the queue fails waiting senders and drops what is still queued.
        auto closing = std::move(commands);
    }
    // `config` refers into Shared and must not be used from here on. The release store comes last:
    // a thread that reads true with acquire order also sees the queue closed and this reference
    // dropped.
    shared.reset();
    done->store(true, std::memory_order_release);
}

}  // namespace

void set_lookup(Lookup lookup) {
    std::lock_guard guard(lookup_lock);
    lookup_override() = std::move(lookup);
}

void spawn(asio::io_context& io, std::shared_ptr<Shared> shared,
           runtime::Queue<Command>::Receiver commands, std::shared_ptr<std::atomic<bool>> done) {
    // The strand runs the runner, the frame reader and the posted handlers one at a time even when
    // several threads run `io`, so the flags they share need no lock.
    asio::co_spawn(asio::make_strand(io),
                   run(std::move(shared), std::move(commands), std::move(done)), asio::detached);
}

}  // namespace vorn_client::client::runner
