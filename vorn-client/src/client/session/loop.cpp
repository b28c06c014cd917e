// The session loop: one ready source served per pass, polled in a fixed priority, with the
// phase deadline, keepalive, ping and status timers; and the two ways a session lets go (the
// phase deadline and quitting).
//
// Frames that only change what is in sight are served in runs that publish once, when the run
// ends; a run ends before anything a reader can see happens otherwise (a command, a timer,
// another kind of frame, a wait), and an event flushes it first. After a queue's worth of frames
// in a row the timers are looked at once, so that a server that never pauses cannot starve
// them.
#include <vorn_client/client/session/session.hpp>

#include <vorn_client/proto/msg/parse.hpp>
#include "client/session/timers.hpp"

#include <vorn_client/client/hex.hpp>
#include <vorn_client/client/leg.hpp>
#include <vorn_client/client/session/lobby.hpp>
#include <vorn_client/client/session/publish.hpp>
#include <vorn_client/client/status.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/runtime/await.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <type_traits>

namespace vorn_client::client::session {

using namespace std::chrono_literals;

namespace {

// Asked for every frame from the server: the logger lives for the whole program, so it is
// looked up (under the registry's lock) once.
spdlog::logger& session_log() {
    static spdlog::logger& logger = log::logger("vorn_client::client::session");
    return logger;
}

end::SessionEnd reconnect_now(std::string detail) {
    return end::Reconnect{end::EndReason::other(std::move(detail)), {}};
}

constexpr auto keepalive_after = 20s;
constexpr auto leaving_wait = 5s;

namespace in = proto::msg::inbound;

// The messages whose handlers only change the world in sight and publish, maybe emit or write:
// they never answer a reply nor change the phase, so their publishes may wait for the end of
// a run of frames. A death or a disappearance of our own character ends the walk: not those.
template <class M, class... Ms>
constexpr bool one_of = (std::is_same_v<M, Ms> || ...);

template <class M>
bool holds_back(const M& m, std::uint16_t our_id) {
    if constexpr (std::is_same_v<M, in::Died>) {
        return m.id != our_id;
    } else if constexpr (std::is_same_v<M, in::Gone>) {
        return std::ranges::find(m.ids, our_id) == m.ids.end();
    } else {
        return one_of<M, in::Life, in::MaxLife, in::Mana, in::MaxMana, in::Experience,
                      in::PlayersInSight, in::MonstersInSight, in::SummonsInSight, in::Moved,
                      in::Action, in::GearChanged, in::PlayerMark, in::SummonOwner, in::SummonState,
                      in::Percent, in::GroundItems, in::GroundItemsGone, in::GuildAssign,
                      in::GuildInfo, in::GuildCleared, in::FriendOnline>;
    }
}

}  // namespace

struct Session::Loop {
    runtime::Duration status_every;
    runtime::Duration ping_every;
    bool status_on = false;
    bool ping_on = false;
    runtime::Instant next_status;
    runtime::Instant next_ping;
};

Session::Session(std::shared_ptr<Socket> socket, FrameQueue::Receiver frames,
                 CommandQueue::Receiver& commands, runner::Shared& shared)
    : socket_(std::move(socket)),
      frames_(std::move(frames)),
      commands_(commands),
      shared_(shared),
      started_(shared.clock->now()),
      last_write_(started_),
      rng_(shared.rng.next()),
      waker_(std::make_shared<runtime::Waker>()) {
    shared_.before_emit = [this] { flush_publish(); };
}

Session::~Session() {
    shared_.before_emit = nullptr;
}

void Session::publish() {
    if (batching_) {
        unpublished_ = true;
        return;
    }
    unpublished_ = false;
    session::publish(phase_, shared_, oid_);
}

void Session::flush_publish() {
    if (!std::exchange(unpublished_, false))
        return;
    session::publish(phase_, shared_, oid_);
}

void Session::set_phase(Phase phase) {
    const auto limit = phase_deadline(phase);
    deadline_ = limit ? std::optional(now() + *limit) : std::nullopt;
    session_log().debug("phase -> {}", phase_name(phase));
    phase_ = std::move(phase);
    publish();
}

end::SessionEnd Session::on_deadline() {
    if (auto* entering = std::get_if<AwaitEnter>(&phase_)) {
        ++shared_.enter_timeouts;
        if (shared_.enter_timeouts > 2) {
            return end::SessionEnd::GiveUp{
                end::EndReason::enter_timed_out(entering->name, shared_.enter_timeouts)};
        }
    } else if (std::holds_alternative<Editing>(phase_)) {
        // The session ends: the phase is taken out without being replaced through set_phase.
        Editing editing = std::move(std::get<Editing>(phase_));
        phase_ = AwaitGreeting{};
        if (auto* create = std::get_if<CreateEdit>(&editing.edit))
            create->reply.send(std::unexpected(no_reply_of<CreateError>()));
        if (auto* del = std::get_if<DeleteEdit>(&editing.edit))
            del->reply.send(std::unexpected(no_reply_of<DeleteError>()));
        return reconnect_now("timed out in Editing");
    }
    return reconnect_now(fmt::format("timed out in {}", phase_name(phase_)));
}

asio::awaitable<end::SessionEnd> Session::serve() {
    const auto& config = shared_.config;
    Loop loop;
    loop.status_on = config.status_every_s != 0;
    loop.ping_on = config.ping_every_s != 0;
    // Periods near the top of u64 do not fit the clock: they saturate, never due.
    loop.status_every = leg::seconds_duration(std::max<std::uint64_t>(config.status_every_s, 1));
    loop.ping_every = leg::seconds_duration(std::max<std::uint64_t>(config.ping_every_s, 1));
    loop.next_status = leg::saturating_add(now(), loop.status_every);
    loop.next_ping = now();

    std::size_t frames_in_row = 0;  // since the timers were looked at
    for (;;) {
        // (1) Commands come first: a command and a frame both ready serve the command.
        if (auto command = commands_.try_receive()) {
            flush_publish();
            if (auto end = co_await dispatch(std::move(*command)))
                co_return std::move(*end);
            continue;
        } else if (command.error() == runtime::RecvError::Closed) {
            flush_publish();
            co_return co_await quit();
        }
        // (2) Frames, a queue's worth at most before the timers are looked at.
        const bool frames_wait = frames_in_row >= frame_slots;
        if (!frames_wait) {
            if (auto item = frames_.try_receive()) {
                ++frames_in_row;
                if (!*item) {
                    flush_publish();
                    co_return reconnect_now(
                        fmt::format("read: {}", proto::frame::describe(item->error())));
                }
                if (auto end = co_await on_frame(**item)) {
                    flush_publish();
                    co_return std::move(*end);
                }
                if (std::holds_alternative<InWorld>(phase_)) {
                    batching_ = unpublished_;  // the pet-level step joins a run in progress
                    auto end = co_await after_frame();
                    batching_ = false;
                    if (end) {
                        flush_publish();
                        co_return std::move(*end);
                    }
                }
                continue;
            } else if (item.error() == runtime::RecvError::Closed) {
                flush_publish();
                co_return reconnect_now("connection closed");
            }
        }
        frames_in_row = 0;
        flush_publish();

        // The timers of this pass; none is "far away", never due.
        const bool choosing = std::holds_alternative<ChoosingCharacter>(phase_) ||
                              std::holds_alternative<Editing>(phase_);
        World* world = nullptr;
        if (auto* in = std::get_if<InWorld>(&phase_))
            world = &in->world;
        const bool keepalive_on = choosing || world;
        std::optional<runtime::Instant> walk, attack, reply, again, keep, ping, status;
        const auto updates = update_due();  // the update requests wait in every phase
        if (world) {
            walk = walk_due();
            attack = attack_due();
            reply = world->replies.due();
            again = world->publish_again;
        }
        if (keepalive_on)
            keep = last_write_ + keepalive_after;
        if (keepalive_on && loop.ping_on)
            ping = loop.next_ping;
        if (loop.status_on)
            status = loop.next_status;

        const auto t = now();
        auto due = [&](const std::optional<runtime::Instant>& at) { return at && *at <= t; };
        if (due(deadline_))  // (3)
            co_return on_deadline();
        if (due(walk)) {  // (4)
            if (auto end = co_await advance_walk())
                co_return std::move(*end);
            continue;
        }
        if (due(attack)) {  // (5)
            if (auto end = co_await advance_attack())
                co_return std::move(*end);
            continue;
        }
        if (due(reply)) {  // (6)
            world->replies.expire(t);
            continue;
        }
        if (due(updates)) {  // (6) the update requests' deadline
            expire_updates(t);
            continue;
        }
        if (due(again)) {  // (7)
            world->publish_again.reset();
            publish();
            continue;
        }
        if (due(keep)) {  // (8)
            if (auto end = co_await keepalive())
                co_return std::move(*end);
            continue;
        }
        if (due(ping)) {  // (9)
            if (auto sent = co_await send_ping(); !sent)
                co_return std::move(sent.error());
            loop.next_ping = leg::saturating_add(now(), loop.ping_every);
            continue;
        }
        if (due(status)) {  // (10)
            log_status();
            loop.next_status = leg::saturating_add(loop.next_status, loop.status_every);
            continue;
        }
        if (frames_wait)  // no timer was due: back to the frames still queued
            continue;

        // Nothing ready: every source wakes the one waker, then the next pass polls them all
        // again in order. A source that became ready meanwhile wakes it at once.
        {
            Timers timers(*shared_.clock, waker_);
            for (const auto& at :
                 {deadline_, walk, attack, reply, updates, again, keep, ping, status})
                timers.at(at);
            commands_.on_ready(timers.notify());
            frames_.on_ready(timers.notify());
            if (timers.passed())
                continue;
            co_await runtime::ready(*waker_);
        }
    }
}

asio::awaitable<Flow> Session::dispatch(Command command) {
    co_return co_await std::visit([this](auto& c) { return on_command(c); }, command);
}

asio::awaitable<Flow> Session::keepalive() {
    if (auto* in = std::get_if<InWorld>(&phase_)) {
        if (auto sent = co_await send_c1(proto::msg::turn(in->world.dir & 7)); !sent)
            co_return std::move(sent.error());
        ++shared_.stats.keepalives;
        session_log().debug("keepalive");
        co_return std::nullopt;
    }
    ++shared_.stats.keepalives;
    session_log().debug("keepalive (ping)");
    if (auto sent = co_await send_c3(proto::msg::ping(tick_ms())); !sent)
        co_return std::move(sent.error());
    co_return std::nullopt;
}

void Session::log_status() {
    std::optional<status::InWorldPart> part;
    if (const auto* in = std::get_if<InWorld>(&phase_)) {
        const auto& w = in->world;
        part = status::InWorldPart{w.name,
                                   w.stats.level,
                                   w.stats.life,
                                   w.stats.max_life,
                                   w.stats.exp,
                                   w.stats.money,
                                   w.pos.map,
                                   w.pos.x,
                                   w.pos.y,
                                   w.walk.has_value(),
                                   w.view.players.size(),
                                   w.view.monsters.size()};
    }
    session_log().info(
        "{}", status::line(phase_name(phase_), part, shared_.stats, now() - shared_.started));
}

asio::awaitable<Flow> Session::on_frame(const proto::frame::Frame& frame) {
    shared_.stats.count_inbound(frame.kind, status::opcode_of(frame));
    auto& logger = session_log();
    if (shared_.config.log_frames && logger.should_log(spdlog::level::trace))
        logger.trace("<- {} {}", frame.kind, hex(frame.payload));
    // Every message type has its handler; each checks the phase it acts in.
    auto msg = proto::msg::parse(frame);
    auto& m = static_cast<proto::msg::MsgVariant&>(msg);
    const bool batch = std::visit([this](const auto& v) { return holds_back(v, oid_); }, m);
    if (!batch)
        flush_publish();
    batching_ = batch;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{batching_};
    co_return co_await std::visit([this](auto& v) { return on_msg(v); }, m);
}

asio::awaitable<Flow> Session::on_msg(proto::msg::inbound::Notice& m) {
    if (m.text.empty())
        co_return std::nullopt;
    session_log().info("server message: {}", debug::quoted(m.text));
    if (auto* editing = std::get_if<Editing>(&phase_))
        editing->notice = m.text;
    auto reason = kick_notice(m.text);
    if (m.type == 0) {
        shared_.emit(events::Announcement{std::move(m.text)});
    } else {
        shared_.emit(events::Notice{std::move(m.text)});
    }
    if (reason) {
        co_return end::SessionEnd(
            end::Reconnect{std::move(*reason), leg::seconds_duration(shared_.config.kick_wait_s)});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(proto::msg::inbound::PingEcho& m) {
    on_ping_echo(m.tick);
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(proto::msg::inbound::Unknown&) {
    // A frame that decodes to no known message: counted, nothing more.
    co_return std::nullopt;
}

asio::awaitable<end::SessionEnd> Session::quit() {
    if (!std::holds_alternative<InWorld>(phase_))
        co_return end::SessionEnd::Stop{};
    static constexpr std::array<std::uint8_t, 4> leaving{0x00, 0xF1, 0x02, 0x00};
    if (auto sent = co_await send_c3(leaving); !sent)
        co_return end::SessionEnd::Stop{};
    session_log().info("quitting");
    const auto until = now() + leaving_wait;
    for (;;) {
        if (auto item = frames_.try_receive()) {
            if (!*item)
                break;  // the server closed the connection, or the stream broke
            auto msg = proto::msg::parse(**item);
            if (auto* notice = std::get_if<proto::msg::inbound::Notice>(
                    &static_cast<proto::msg::MsgVariant&>(msg));
                notice && !notice->text.empty()) {
                if (notice->type == 0) {
                    shared_.emit(events::Announcement{std::move(notice->text)});
                } else {
                    shared_.emit(events::Notice{std::move(notice->text)});
                }
            }
            continue;
        } else if (item.error() == runtime::RecvError::Closed) {
            break;
        }
        if (now() >= until) {
            session_log().debug("the server did not close the connection; leaving anyway");
            break;
        }
        Timers timers(*shared_.clock, waker_);
        timers.at(until);
        frames_.on_ready(timers.notify());
        if (timers.passed())
            continue;
        co_await runtime::ready(*waker_);
    }
    co_return end::SessionEnd::Stop{};
}

asio::awaitable<Flow> Session::on_command(commands::Quit&) {
    co_return co_await quit();
}

}  // namespace vorn_client::client::session
