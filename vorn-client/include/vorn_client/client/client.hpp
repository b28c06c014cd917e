#pragma once
// The library's front door. `Client::start` checks the configuration, builds the channels and
// the shared resources, and starts the runner on the application's io_context; from then on
// the application copies snapshots, subscribes to events and sends requests through the
// handle. Nothing here needs Asio: a request is a `Request` that can be waited on (blocking),
// polled, or awaited through its `on_ready` hook (`runtime::ready` in a coroutine).

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/config.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/ping.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/runtime/broadcast.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/runtime/notify.hpp>
#include <vorn_client/runtime/oneshot.hpp>
#include <vorn_client/runtime/queue.hpp>
#include <vorn_client/runtime/watch.hpp>
#include <vorn_client/terrain.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace asio {
class io_context;
}

namespace vorn_client::client {

namespace detail {

// The refusal `Stopped` of an enumeration, and its first variant.
template <class E>
E stopped_of() {
    if constexpr (std::is_enum_v<E>) {
        return E::Stopped;
    } else if constexpr (std::is_same_v<E, SayError>) {
        return SayError{SayError::Kind::Stopped};
    } else {
        return E(typename E::Stopped{});
    }
}
// What a reply dropped unanswered reads as while the client still runs: the cause the
// request's caller is given. A walk was cut off by the connection; creating or deleting a
// character got no answer; every other request reads as made outside its phase (the
// enumeration's first refusal: `NotInWorld`, `NotChoosing`).
template <class E>
E lost_of() {
    if constexpr (std::is_same_v<E, WalkError>) {
        return WalkError::Interrupted{InterruptCause::Disconnected};
    } else if constexpr (std::is_same_v<E, CreateError> || std::is_same_v<E, DeleteError>) {
        return typename E::NoReply{};
    } else {
        return E{};
    }
}

template <class R>
struct Lost;
template <class T, class E>
struct Lost<std::expected<T, E>> {
    static std::expected<T, E> reply(bool stopped) {
        return std::unexpected(stopped ? stopped_of<E>() : lost_of<E>());
    }
};
template <>
struct Lost<std::monostate> {
    static std::monostate reply(bool) { return {}; }
};

}  // namespace detail

class Client;

// One request on its way: queued (waiting for one of the 32 slots if need be), then waiting
// for its reply. It ends with the reply, or with `Stopped` when the queue is closed. A reply
// dropped unanswered reads as `Stopped` once the client has stopped, else as `lost_of` says.
template <class R>
class Pending {
public:
    Pending(Pending&&) noexcept = default;
    Pending& operator=(Pending&&) noexcept = default;

    // The outcome once ready (taken: later calls give none); none while still waiting.
    std::optional<R> result() {
        auto& s = *state_;
        std::unique_lock lock(s.mutex);
        if (s.stage == Stage::Done) {
            auto out = std::move(s.outcome);
            s.outcome.reset();
            return out;
        }
        if (s.stage == Stage::Queuing)
            return std::nullopt;
        auto got = s.reply->try_get();
        if (got) {
            s.stage = Stage::Done;
            return std::move(*got);
        }
        if (got.error() == runtime::ReplyState::Pending)
            return std::nullopt;
        s.stage = Stage::Done;
        const bool stopped = s.snapshots.get()->state.template is<ClientState::Stopped>();
        return detail::Lost<R>::reply(stopped);
    }

    // Calls `fn` once, as soon as `result` would give the outcome (at once if it would now).
    void on_ready(runtime::Notify fn) {
        auto& s = *state_;
        std::unique_lock lock(s.mutex);
        switch (s.stage) {
            case Stage::Queuing:
                s.waiter = std::move(fn);
                return;
            case Stage::Waiting:
                lock.unlock();
                s.reply->on_ready(std::move(fn));
                return;
            case Stage::Done:
                break;
        }
        lock.unlock();
        fn();
    }

    // Blocks until the outcome is there.
    R wait() {
        for (;;) {
            if (auto r = result())
                return std::move(*r);
            std::mutex m;
            std::condition_variable cv;
            bool fired = false;
            on_ready([&] {
                std::lock_guard l(m);
                fired = true;
                cv.notify_one();
            });
            std::unique_lock l(m);
            cv.wait(l, [&] { return fired; });
        }
    }

private:
    friend class Client;
    enum class Stage { Queuing, Waiting, Done };
    struct State {
        explicit State(runtime::Watch<Snapshot> w) : snapshots(std::move(w)) {}
        std::mutex mutex;
        Stage stage = Stage::Queuing;
        std::optional<R> outcome;
        std::optional<typename runtime::OneShot<R>::Receiver> reply;  // none for `Quit`
        runtime::Notify waiter;
        runtime::Watch<Snapshot> snapshots;
    };

    // Queues `command`; `reply` is the receiving side of the reply it carries.
    Pending(runtime::Queue<Command>::Sender& commands, Command command,
            std::optional<typename runtime::OneShot<R>::Receiver> reply,
            runtime::Watch<Snapshot> snapshots)
        : state_(std::make_shared<State>(std::move(snapshots))) {
        state_->reply = std::move(reply);
        commands.send_async(std::move(command), [state = state_](bool queued) {
            runtime::Notify fn;
            bool hand_on = false;
            {
                std::lock_guard lock(state->mutex);
                fn = std::move(state->waiter);
                state->waiter = nullptr;
                if (!queued) {
                    state->stage = Stage::Done;
                    state->outcome = detail::Lost<R>::reply(true);
                } else if (!state->reply) {
                    // Only `Quit` carries no reply: queued is all it waits for.
                    state->stage = Stage::Done;
                    if constexpr (std::is_same_v<R, std::monostate>)
                        state->outcome = R{};
                } else {
                    state->stage = Stage::Waiting;
                    hand_on = true;
                }
            }
            if (!fn)
                return;
            // A waiter registered while queuing fires once the reply is answered or dropped.
            if (hand_on) {
                state->reply->on_ready(std::move(fn));
            } else {
                fn();
            }
        });
    }

    std::shared_ptr<State> state_;
};

// A request whose reply is the success value T or the refusal E.
template <class T, class E>
using Request = Pending<std::expected<T, E>>;

class Client {
public:
    // Checks the configuration and starts the runner on `io`. The error is `validate`'s
    // message; nothing else makes it fail. `clock` is the time the session reads; `seed`, when
    // given, replaces the operating system's entropy as the seed of the client's generator.
    static std::expected<Client, std::string> start(
        config::ClientConfig config, asio::io_context& io,
        std::shared_ptr<runtime::Clock> clock = runtime::system_clock(),
        std::optional<std::uint64_t> seed = std::nullopt);

    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    // A copy of the current snapshot.
    Snapshot snapshot() const;
    // A receiver of the events emitted from now on.
    runtime::Broadcast<Event>::Receiver subscribe() const;

    // The terrain attribute grids, shared with the session.
    const std::shared_ptr<runtime::Locked<terrain::Terrain>>& terrain() const { return terrain_; }
    // While not zero the session refuses walks (`WalkError::Held`). The library never changes
    // it; the application may.
    const std::shared_ptr<std::atomic<std::uint64_t>>& hold() const { return hold_; }
    const std::shared_ptr<runtime::Locked<PingLog>>& ping_log() const { return ping_log_; }
    // Whether the runner task has ended.
    bool runner_finished() const { return runner_done_->load(std::memory_order_acquire); }

    // ------------------------------------------------------------ the request methods
    using Dir = proto::msg::Dir;
    using Pos = proto::msg::Pos;

    Request<void, ChooseError> enter_character(std::string name);
    Request<void, DeleteError> delete_character(std::string name);
    Request<void, LeaveError> leave_world();
    Request<proto::msg::CharEntry, CreateError> create_character(std::string name,
                                                                 std::uint8_t class_);
    Request<Pos, WalkError> walk(std::optional<std::uint64_t> pace, std::vector<Dir> steps,
                                 std::optional<std::pair<std::uint8_t, std::uint8_t>> start);
    // Says a line (or a server command), GBK bytes as `encode_say` gave them.
    Request<void, SayError> command(std::vector<std::uint8_t> line);
    Request<void, SayError> whisper(std::string name, std::vector<std::uint8_t> line);
    Request<void, TurnError> stand_at(commands::Facing facing);
    Request<std::uint16_t, AttackError> attack(Aim aim);
    Request<std::vector<ShopItem>, ShopError> talk(std::uint16_t npc);
    Request<Answer, ShopError> speak(std::uint16_t npc);
    Request<void, CastleError> enter_castle(std::uint8_t castle, std::uint8_t ticket_slot);
    Request<void, SquareError> enter_square(std::uint8_t square, std::uint8_t ticket_slot);
    Request<Opens, TimeError> event_time(std::uint8_t level, std::uint8_t event);
    Request<chaos::ChaosTime, TimeError> chaos_time(std::uint8_t level);
    Request<void, ChaosError> enter_chaos(std::uint8_t ticket_slot);
    Request<ShopItem, ShopError> buy(std::uint8_t shop_slot);
    Request<void, ShopError> close_npc();
    Request<std::uint32_t, ShopError> sell(std::uint8_t slot);
    Request<void, MoveError> move_item(std::uint8_t from, std::uint8_t to);
    Request<std::vector<proto::msg::SlotItem>, ShopError> open_warehouse(std::uint16_t npc);
    Request<void, MoveError> store(std::uint8_t slot, std::uint8_t warehouse_slot);
    Request<void, ShopError> close_warehouse();
    Request<void, ShopError> warehouse_gold(std::uint32_t amount, bool deposit);
    Request<void, MoveError> warehouse_move(std::uint8_t from, std::uint8_t to, bool to_inventory);
    Request<void, ShopError> open_chaos(std::uint16_t npc);
    Request<void, MoveError> chaos_move(std::uint8_t from, std::uint8_t to, BoxMove how);
    Request<Mixed, ShopError> chaos_mix(std::uint8_t code);
    Request<void, ShopError> close_chaos();
    Request<void, ShopError> open_trainer(std::uint16_t npc);
    Request<harmony::Window, ShopError> open_harmony(std::uint16_t npc);
    Request<std::uint32_t, ShopError> repair(bool all, std::uint8_t slot, bool by_self);
    Request<void, ShopError> restore_pet(bool steed);
    Request<void, MoveError> pet_move(std::uint8_t from, std::uint8_t to, BoxMove how);
    Request<Mixed, ShopError> revive(std::uint8_t code);
    Request<void, ShopError> close_trainer();
    Request<void, TradeError> ask_trade(std::uint16_t player);
    Request<void, TradeError> answer_trade(bool accept);
    Request<void, MoveError> trade_move(std::uint8_t from, std::uint8_t to, bool into_trade);
    Request<void, TradeError> offer_gold(std::uint32_t amount);
    Request<void, TradeError> confirm_trade(std::uint8_t flag);
    Request<void, TradeError> cancel_trade();
    Request<void, GuildError> guild_master(std::uint8_t choice);
    Request<void, GuildError> create_guild(std::string name, std::array<std::uint8_t, 32> mark);
    Request<void, GuildError> ask_guild(std::uint16_t player);
    Request<void, GuildError> answer_guild(bool accept);
    Request<void, GuildError> guild_list();
    Request<void, PartyError> ask_party(std::uint16_t player);
    Request<void, PartyError> answer_party(bool accept);
    Request<Pos, TeleportError> teleport(std::uint8_t x, std::uint8_t y);
    Request<void, FriendError> friend_list();
    Request<void, FriendError> add_friend(std::string name);
    Request<void, FriendError> answer_friend(bool accept);
    Request<void, FriendError> delete_friend(std::string name);
    Request<void, FriendError> inbox();
    Request<std::string, FriendError> read_letter(std::uint16_t letter);
    Request<void, FriendError> delete_letter(std::uint16_t letter);
    Request<void, FriendError> send_letter(std::string recipient, std::string subject,
                                           std::string text);
    Request<std::uint8_t, UseError> use_item(std::uint8_t slot);
    Request<items::Item, UseError> apply_jewel(std::uint8_t jewel_slot, std::uint8_t target_slot);
    Request<proto::msg::Pickup, PickupError> pick_up(std::uint16_t ground_id);
    Request<std::uint16_t, PointError> add_point(proto::msg::Stat stat);
    Request<Pos, GateError> enter_gate(std::uint8_t gate);
    Request<update::UpdateCheck, update::UpdateError> update_check(update::Version version,
                                                                   std::string name);
    Request<std::vector<std::uint8_t>, update::UpdateError> update_chunk(std::uint32_t file_id,
                                                                         std::uint32_t offset);
    Request<void, AttackError> buff(std::uint16_t target, std::uint8_t skill);
    Request<void, AttackError> charge_nova();
    Request<void, AttackError> summon(std::uint8_t skill);
    Request<void, PartyError> party_list();
    Request<void, PartyError> leave_party();
    Request<void, PartyError> kick_from_party(std::string name);
    Request<void, RavenError> raven_stance(std::uint8_t stance,
                                           std::optional<std::uint16_t> target);
    // Ends once the walk in progress has ended (or at once when there is none).
    Pending<std::monostate> halt();
    // Ends as soon as the command is queued; the session then leaves and the runner stops.
    Pending<std::monostate> quit();

private:
    struct Parts;
    explicit Client(Parts parts);

    template <class C, class... F>
    Request<typename C::Value, typename C::Error> ask(F&&... fields);

    runtime::Queue<Command>::Sender commands_;
    runtime::Watch<Snapshot> snapshots_;
    mutable runtime::Broadcast<Event>::Sender events_;
    std::shared_ptr<runtime::Locked<terrain::Terrain>> terrain_;
    std::shared_ptr<std::atomic<std::uint64_t>> hold_;
    std::shared_ptr<runtime::Locked<PingLog>> ping_log_;
    std::shared_ptr<std::atomic<bool>> runner_done_;
};

}  // namespace vorn_client::client
