// The server's messages about the three event arenas: entry answers, event times, how the
// castle and fortress runs stand (a falling ring walls cells off in the terrain grid), the
// countdowns and the results.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/arena.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <utility>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_client::client::session");
}

const char* won_or_lost(bool won) {
    return won ? "won" : "lost";
}

}  // namespace

// Turns the entry code into the result of the pending enter_castle request. Outside the world
// there is no World to hold such a request, and the message is dropped.
asio::awaitable<Flow> Session::on_msg(in::CastleEntry& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // A default-constructed result means success, so only a refusal has to overwrite it.
    commands::EnterCastle::Result outcome;
    if (auto entered = castle_entry(m.code); !entered) {
        log().info("Vesper Spire entry refused: {}", debug::form(entered.error()));
        outcome = std::unexpected(CastleError(CastleError::Refused{entered.error()}));
    }
    w->replies.enter_castle.complete(std::move(outcome));
    co_return std::nullopt;
}

// Works as the castle's entry answer does, with its own code table, error type and reply slot.
asio::awaitable<Flow> Session::on_msg(in::ChaosEntry& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    commands::EnterChaos::Result outcome;
    if (auto entered = chaos_entry(m.code); !entered) {
        log().info("裂岩堡 entry refused: {}", debug::form(entered.error()));
        outcome = std::unexpected(ChaosError(ChaosError::Refused{entered.error()}));
    }
    w->replies.enter_chaos.complete(std::move(outcome));
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::SquareEntry& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // Unlike the other two entry answers, this one is given the world itself, which is why a
    // publish follows.
    auto outcome = arena::on_square_entry(*w, m.code);
    // The snapshot shows the square before the requester learns that it entered.
    publish();
    w->replies.enter_square.complete(std::move(outcome));
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::EventTime& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // The message is weighed against the event that was asked about, if a request is pending; its
    // key holds that event's index.
    std::optional<std::uint8_t> asked;
    if (const auto* key = w->replies.event_time.key())
        asked = key->b;  // the event index asked about
    // Without an answer from on_event_time the request stays pending, and a later message can
    // still complete it.
    if (auto answer = arena::on_event_time(asked, m.event, m.value))
        w->replies.event_time.complete(std::move(*answer));
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::ChaosTime& m) {
    // The time goes to the requester as it came; unlike the event times, it is not compared with
    // what was asked.
    if (World* w = world())
        w->replies.chaos_time.complete(chaos::ChaosTime{m.time, m.value});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::CastleState& m) {
    World* w = world();
    if (!w)
        co_return std::nullopt;
    // on_castle_state works out the consequences as a list of actions, and carry_out performs them
    // and decides the Flow.
    co_return co_await carry_out(arena::on_castle_state(*w, m));
}

asio::awaitable<Flow> Session::on_msg(in::ChaosState& m) {
    World* w = world();
    // Terrain is needed here because the run's state can change the grid. Without it the whole
    // message is dropped, not just the walls.
    if (!w || !shared_.terrain)
        co_return std::nullopt;
    co_return co_await carry_out(arena::on_chaos_state(*w, m, *shared_.terrain));
}

asio::awaitable<Flow> Session::on_msg(in::Countdown& m) {
    if (world()) {
        log().debug("countdown {}", debug::form(m.kind));
        // The kind's number: bytes 3 to 6 are kinds 0 to 3, 7 and above kind 4.
        const auto kind = static_cast<std::uint8_t>(std::clamp<int>(m.value, 3, 7) - 3);
        // Bytes outside 3 to 7 are clamped first: 5 gives kind 2, 9 gives kind 4 and 1 gives kind
        // 0. The event carries the raw byte too, so listeners can still tell clamped values apart.
        shared_.emit(events::Countdown{kind, m.value});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::SquareCountdown& m) {
    if (world()) {
        log().debug("Gloam Court countdown {}", debug::form(m.kind));
        // This countdown passes its kind on as a number, with no clamping and no raw byte beside
        // it.
        shared_.emit(events::GloamCourtCountdown{static_cast<std::uint8_t>(m.kind)});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::CastleResult& m) {
    if (world()) {
        log().info("Vesper Spire result: {} score {} exp {} gold {}", won_or_lost(m.won), m.score,
                   m.experience, m.money);
        // The outcome travels as a number: 1 for won, 0 for lost.
        shared_.emit(
            events::VesperSpireResult{m.name, m.score, m.experience, m.money, std::uint8_t{m.won}});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::SquareResult& m) {
    if (world()) {
        // The result byte is our rank when it is not 0.
        std::optional<std::uint8_t> rank;
        if (m.code != 0)
            rank = m.code;
        // The score falls back to 0 in the log line alone. The event below carries the message
        // unchanged, so a listener can tell a missing own entry from a score of 0.
        log().info("Gloam Court result: rank {}, score {}", debug::form(rank),
                   m.own ? m.own->score : 0u);
        shared_.emit(events::GloamCourtResult{m});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::ChaosResult& m) {
    // The result counts only while the character stands on a fortress map. One that arrives after
    // it has left is neither logged nor emitted.
    if (World* w = world(); w && terrain::fortress_map(w->pos.map)) {
        log().info("裂岩堡 result: {} monsters {} players {} exp {}", won_or_lost(m.won),
                   m.monsters, m.players, m.experience);
        shared_.emit(events::RivenCragResult{m});
    }
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
