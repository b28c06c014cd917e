#pragma once
// One connection's session: the frame reader that fills the frame queue, the write path, and
// the session loop that serves commands, frames and timers in a fixed priority until the
// session ends.
//
// This header pulls in Asio: include it only in the session's and the runner's sources.
// Everything here runs on the connection's strand: the reader, the loop and the socket's
// completions, so the session state needs no lock.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/end.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/phase.hpp>
#include <vorn_client/client/session/updates.hpp>
#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/runtime/queue.hpp>
#include <vorn_client/runtime/waker.hpp>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_client::client::session {

using FrameItem = std::expected<proto::frame::Frame, proto::frame::FrameError>;
using FrameQueue = runtime::Queue<FrameItem>;
using CommandQueue = runtime::Queue<Command>;
using Socket = asio::ip::tcp::socket;

inline constexpr std::size_t frame_slots = 256;

// The result of a send: nothing, or how the session ends.
using Sent = std::expected<void, end::SessionEnd>;
// The result of a step of the loop: nothing (the session goes on), or how it ends.
using Flow = std::optional<end::SessionEnd>;

// Reads frames from the socket onto the queue until the first error, which is the last item
// it delivers; it also ends when the queue's receiver is gone or the socket is closed.
asio::awaitable<void> read_frames(std::shared_ptr<Socket> socket,
                                  std::shared_ptr<const vorndec::keys::DecVorn> keys,
                                  FrameQueue::Sender frames);

}  // namespace vorn_client::client::session

namespace vorn_client::client::session {

class Session {
public:
    // `commands` and `shared` belong to the runner and outlive the session.
    Session(std::shared_ptr<Socket> socket, FrameQueue::Receiver frames,
            CommandQueue::Receiver& commands, runner::Shared& shared);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the loop until the session ends.
    asio::awaitable<end::SessionEnd> serve();

    // Writes a finished frame whole and records the instant of the write. The frame log shows
    // the first `shown` bytes and masks the rest.
    asio::awaitable<Sent> write(std::span<const std::uint8_t> frame, std::size_t shown = SIZE_MAX);
    // Writes a frame the encoder gave; a refusal of the encoder ends the session.
    asio::awaitable<Sent> write_encoded(
        std::expected<std::vector<std::uint8_t>, proto::frame::FrameError> frame,
        std::string_view kind);
    // A C1 frame of the payload (opcode first) with the chaining step.
    asio::awaitable<Sent> send_c1(std::span<const std::uint8_t> payload);
    // A C3 frame of the payload (serial byte and opcode first).
    asio::awaitable<Sent> send_c3(std::span<const std::uint8_t> payload);
    asio::awaitable<Sent> send_ping();

    void on_ping_echo(std::uint32_t tick);
    void log_status();

    // The only way the phase changes: sets its deadline, logs, publishes.
    void set_phase(Phase phase);
    const Phase& phase() const { return phase_; }
    // How the session ends when the phase deadline passes.
    end::SessionEnd on_deadline();

    // Counts, logs and routes one frame.
    asio::awaitable<Flow> on_frame(const proto::frame::Frame& frame);

    // Leaves the world politely (in the world) and ends with `Stop`.
    asio::awaitable<end::SessionEnd> quit();
    void on_halt_command(runtime::OneShot<std::monostate>::Sender reply);

    // Publishes the phase's snapshot; while a run of sight frames is served (`batching_`) it
    // only notes that one is due, and `flush_publish` publishes it before anything else
    // happens: a command, a timer, another kind of frame, an event, a reply, a wait.
    void publish();
    void flush_publish();
    std::uint16_t oid() const { return oid_; }

    // Command handlers: one per kind of command.
    asio::awaitable<Flow> on_command(commands::EnterCharacter& c);
    asio::awaitable<Flow> on_command(commands::DeleteCharacter& c);
    asio::awaitable<Flow> on_command(commands::CreateCharacter& c);
    asio::awaitable<Flow> on_command(commands::LeaveWorld& c);
    asio::awaitable<Flow> on_command(commands::Halt& c);
    asio::awaitable<Flow> on_command(commands::Quit& c);

    // Movement, combat and character commands (combat.cpp).
    asio::awaitable<Flow> on_command(commands::Walk& c);
    asio::awaitable<Flow> on_command(commands::Turn& c);
    asio::awaitable<Flow> on_command(commands::Attack& c);
    asio::awaitable<Flow> on_command(commands::Buff& c);
    asio::awaitable<Flow> on_command(commands::ChargeNova& c);
    asio::awaitable<Flow> on_command(commands::Summon& c);
    asio::awaitable<Flow> on_command(commands::Teleport& c);
    asio::awaitable<Flow> on_command(commands::EnterGate& c);
    asio::awaitable<Flow> on_command(commands::AddPoint& c);

    // Item and NPC window commands (items_session.cpp).
    asio::awaitable<Flow> on_command(commands::Talk& c);
    asio::awaitable<Flow> on_command(commands::Speak& c);
    asio::awaitable<Flow> on_command(commands::Buy& c);
    asio::awaitable<Flow> on_command(commands::CloseNpc& c);
    asio::awaitable<Flow> on_command(commands::Sell& c);
    asio::awaitable<Flow> on_command(commands::MoveItem& c);
    asio::awaitable<Flow> on_command(commands::OpenWarehouse& c);
    asio::awaitable<Flow> on_command(commands::Store& c);
    asio::awaitable<Flow> on_command(commands::CloseWarehouse& c);
    asio::awaitable<Flow> on_command(commands::WarehouseGold& c);
    asio::awaitable<Flow> on_command(commands::WarehouseMove& c);
    asio::awaitable<Flow> on_command(commands::OpenChaos& c);
    asio::awaitable<Flow> on_command(commands::ChaosMove& c);
    asio::awaitable<Flow> on_command(commands::ChaosMix& c);
    asio::awaitable<Flow> on_command(commands::CloseChaos& c);
    asio::awaitable<Flow> on_command(commands::OpenHarmony& c);
    asio::awaitable<Flow> on_command(commands::Repair& c);
    asio::awaitable<Flow> on_command(commands::UseItem& c);
    asio::awaitable<Flow> on_command(commands::ApplyJewel& c);
    asio::awaitable<Flow> on_command(commands::PickUp& c);

    // Trade, party, guild, friend, letter and chat commands (social_session.cpp).
    asio::awaitable<Flow> on_command(commands::Say& c);
    asio::awaitable<Flow> on_command(commands::Whisper& c);
    asio::awaitable<Flow> on_command(commands::AskTrade& c);
    asio::awaitable<Flow> on_command(commands::AnswerTrade& c);
    asio::awaitable<Flow> on_command(commands::TradeMove& c);
    asio::awaitable<Flow> on_command(commands::OfferGold& c);
    asio::awaitable<Flow> on_command(commands::ConfirmTrade& c);
    asio::awaitable<Flow> on_command(commands::CancelTrade& c);
    asio::awaitable<Flow> on_command(commands::GuildMaster& c);
    asio::awaitable<Flow> on_command(commands::CreateGuild& c);
    asio::awaitable<Flow> on_command(commands::AskGuild& c);
    asio::awaitable<Flow> on_command(commands::AnswerGuild& c);
    asio::awaitable<Flow> on_command(commands::GuildList& c);
    asio::awaitable<Flow> on_command(commands::AskParty& c);
    asio::awaitable<Flow> on_command(commands::AnswerParty& c);
    asio::awaitable<Flow> on_command(commands::PartyList& c);
    asio::awaitable<Flow> on_command(commands::LeaveParty& c);
    asio::awaitable<Flow> on_command(commands::KickFromParty& c);
    asio::awaitable<Flow> on_command(commands::FriendList& c);
    asio::awaitable<Flow> on_command(commands::AddFriend& c);
    asio::awaitable<Flow> on_command(commands::AnswerFriend& c);
    asio::awaitable<Flow> on_command(commands::DeleteFriend& c);
    asio::awaitable<Flow> on_command(commands::Inbox& c);
    asio::awaitable<Flow> on_command(commands::ReadLetter& c);
    asio::awaitable<Flow> on_command(commands::DeleteLetter& c);
    asio::awaitable<Flow> on_command(commands::SendLetter& c);

    // Event, pet and update commands (events_session.cpp).
    asio::awaitable<Flow> on_command(commands::EnterCastle& c);
    asio::awaitable<Flow> on_command(commands::EnterSquare& c);
    asio::awaitable<Flow> on_command(commands::EventTime& c);
    asio::awaitable<Flow> on_command(commands::ChaosTime& c);
    asio::awaitable<Flow> on_command(commands::EnterChaos& c);
    asio::awaitable<Flow> on_command(commands::OpenTrainer& c);
    asio::awaitable<Flow> on_command(commands::CloseTrainer& c);
    asio::awaitable<Flow> on_command(commands::RestorePet& c);
    asio::awaitable<Flow> on_command(commands::Revive& c);
    asio::awaitable<Flow> on_command(commands::PetMove& c);
    asio::awaitable<Flow> on_command(commands::RavenStance& c);
    asio::awaitable<Flow> on_command(commands::UpdateCheck& c);
    asio::awaitable<Flow> on_command(commands::UpdateChunk& c);

private:
    struct Loop;

    asio::awaitable<Flow> dispatch(Command command);
    asio::awaitable<Flow> keepalive();
    // The walk and attack timers (combat.cpp).
    asio::awaitable<Flow> advance_walk();
    asio::awaitable<Flow> advance_attack();
    std::optional<runtime::Instant> walk_due() const;
    std::optional<runtime::Instant> attack_due() const;
    // The step the loop runs after every frame served in the world (events_session.cpp).
    asio::awaitable<Flow> after_frame();

    // Carries out the actions in order: publish, emit, write, complete a pending reply. Stops
    // at the first write that fails and gives that write's ending.
    asio::awaitable<Flow> carry_out(plan::Actions actions);
    // Writes one frame of a plan: C1 with the chaining step, C3 or C4 enciphered.
    asio::awaitable<Sent> send(const plan::Write& write);
    // A C4 frame of the payload (opcode first; the encoder adds the serial byte).
    asio::awaitable<Sent> send_c4(std::span<const std::uint8_t> payload);
    // A command whose checks passed and that waits for nothing: its actions are carried out,
    // then its reply is answered success. A failed write drops the reply and ends the session.
    template <class E>
    asio::awaitable<Flow> answer_after(plan::Actions actions, ReplyTo<void, E> reply);
    // A command that waits for the server: its reply is parked in `slot` under `key` (with the
    // slot's deadline) before the actions are carried out; the server's answer completes it.
    template <class Slot, class Key>
    asio::awaitable<Flow> park_then(plan::Actions actions, typename Slot::Reply reply, Slot& slot,
                                    Key key);
    // A command's checked plan. A refusal is answered at once and sends nothing. A plan that
    // waits parks the reply in `slot` under its key (or `key` when given); one that waits for
    // nothing is answered success once its writes went out. The slot may be named as a member
    // of the world's replies, for checks that also run (and refuse) outside the world.
    template <class E>
    asio::awaitable<Flow> run_checked(std::expected<plan::Plan<>, E> checked,
                                      ReplyTo<void, E> reply);
    template <class Key, class E, class Slot>
    asio::awaitable<Flow> run_checked(std::expected<plan::Plan<Key>, E> checked,
                                      typename Slot::Reply reply, Slot& slot);
    template <class Key, class E, class Slot, class SlotKey>
    asio::awaitable<Flow> run_checked(std::expected<plan::Plan<Key>, E> checked,
                                      typename Slot::Reply reply, Slot& slot, SlotKey key);
    template <class Key, class E, class Slot>
    asio::awaitable<Flow> run_checked(std::expected<plan::Plan<Key>, E> checked,
                                      typename Slot::Reply reply, Slot Replies::*slot);

    asio::awaitable<Flow> enter(std::string name, std::uint16_t level, std::uint8_t class_);
    void start_edit(Edit edit);
    struct Outcome;
    void on_edited(Outcome outcome);
    void enter_world(const proto::msg::inbound::EnterWorld& m);

    asio::awaitable<Flow> on_msg(proto::msg::inbound::Greeting& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::LoginResult& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CharacterList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CharacterCreated& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CharacterDeleted& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::EnterWorld& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::BackToList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Notice& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PingEcho& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Unknown& m);

    // The messages of the world in sight (world_dispatch.cpp). Each checks the phase itself.
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Life& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::MaxLife& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Mana& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::MaxMana& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Experience& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::LevelUp& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PlayersInSight& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::MonstersInSight& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Moved& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Died& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Gone& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Chat& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Whisper& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Drink& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PointAdded& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Skills& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SkillAdded& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SkillRemoved& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GearChanged& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Percent& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SummonState& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TerrainChanged& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PetInfo& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::RavenStance& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::RavenStrike& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SkillKeys& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Effect& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::EffectEnded& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Action& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::BottomNotice& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SummonsInSight& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GroundItems& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GroundItemsGone& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PlayerMark& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SummonOwner& m);
    void update_skills(const skills::SkillChange& change);

    // Combat messages: damage, casts, relocations (combat.cpp).
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Teleported& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Respawned& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Damage& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::AreaCast& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Cast& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SkillCharge& m);
    // Moves the character (teleport, gate, respawn): the attack in progress is answered `Gone`,
    // then the snapshot and the event go out, then the walk is answered interrupted (cause
    // Relocated).
    void relocate(proto::msg::Pos pos, RelocateKind kind);

    // Item, NPC window and event arena messages (items_session.cpp, arena_session.cpp).
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PickedUp& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Inventory& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ItemGone& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Durability& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ItemPut& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ItemList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::MixFailedBox& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ReviveFailedBox& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::NpcOpened& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::HarmonyOpened& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Mixed& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Bought& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Sold& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Repaired& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::WarehouseGold& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ItemMoved& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ServerCommand& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CastleEntry& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CastleState& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Countdown& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::CastleResult& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SquareEntry& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::EventTime& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SquareCountdown& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::SquareResult& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ChaosTime& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ChaosEntry& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ChaosState& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::ChaosResult& m);

    // Trade, party, guild, friend and letter messages (social_session.cpp).
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PartyList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PartyDissolved& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PartyLife& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TradeAsked& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TradeOpened& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TheyPut& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TheyTook& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GoldTaken& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TheirGold& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TheirOk& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TradeDeclined& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::TradeClosed& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildAssign& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildInfo& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildCleared& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildMasterAsks& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildCreated& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildCreateClosed& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildAsked& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::GuildAnswered& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PartyAsked& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::PartyAnswered& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::FriendList& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::FriendAdded& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::FriendAsked& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::FriendRemoved& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::FriendOnline& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::LetterSent& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::LetterArrived& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Letter& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::LetterDeleted& m);

    // Update messages (events_session.cpp), in any phase.
    asio::awaitable<Flow> on_msg(proto::msg::inbound::Update& m);
    asio::awaitable<Flow> on_msg(proto::msg::inbound::UpdateChunk& m);
    // The update requests' earliest deadline (in any phase), served by the loop with
    // `expire_updates`, which fails the requests whose deadline has come.
    std::optional<runtime::Instant> update_due() const;
    void expire_updates(runtime::Instant now);

    World* world();
    // Publishes, then emits, as a world handler reports.
    void report(Report r);
    // The own character died: the walk under way ends with `Dead`.
    void on_died();

    std::uint32_t tick_ms() const;
    runtime::Instant now() const { return shared_.clock->now(); }

    bool batching_ = false;     // publishes wait for `flush_publish`
    bool unpublished_ = false;  // a publish waits

    std::shared_ptr<Socket> socket_;
    FrameQueue::Receiver frames_;
    CommandQueue::Receiver& commands_;
    runner::Shared& shared_;
    Phase phase_;
    std::optional<runtime::Instant> deadline_;
    std::uint16_t oid_ = 0;
    runtime::Instant started_;
    runtime::Instant last_write_;
    runner::Random rng_;  // the walking pause
    std::shared_ptr<runtime::Waker> waker_;

    // Combat state kept outside the world (combat.cpp).

    // Item and window state kept outside the world (items_session.cpp).

    // Social state kept outside the world (social_session.cpp).

    // Update requests awaiting the server (events_session.cpp).
    UpdateWaits updates_;
};

template <class E>
asio::awaitable<Flow> Session::answer_after(plan::Actions actions, ReplyTo<void, E> reply) {
    auto flow = co_await carry_out(std::move(actions));
    if (!flow)
        reply.send(std::expected<void, E>{});
    co_return flow;
}

template <class Slot, class Key>
asio::awaitable<Flow> Session::park_then(plan::Actions actions, typename Slot::Reply reply,
                                         Slot& slot, Key key) {
    slot.arm(std::move(reply), typename Slot::KeyType(std::move(key)), now());
    co_return co_await carry_out(std::move(actions));
}

template <class E>
asio::awaitable<Flow> Session::run_checked(std::expected<plan::Plan<>, E> checked,
                                           ReplyTo<void, E> reply) {
    if (!checked) {
        reply.send(std::unexpected(std::move(checked.error())));
        co_return std::nullopt;
    }
    co_return co_await answer_after<E>(std::move(checked->actions), std::move(reply));
}

template <class Key, class E, class Slot>
asio::awaitable<Flow> Session::run_checked(std::expected<plan::Plan<Key>, E> checked,
                                           typename Slot::Reply reply, Slot& slot) {
    if (!checked) {
        reply.send(std::unexpected(std::move(checked.error())));
        co_return std::nullopt;
    }
    if (checked->wait) {
        co_return co_await park_then(std::move(checked->actions), std::move(reply), slot,
                                     std::move(*checked->wait));
    }
    if constexpr (std::is_same_v<typename Slot::Reply, ReplyTo<void, E>>) {
        co_return co_await answer_after<E>(std::move(checked->actions), std::move(reply));
    } else {
        // A command with a value always waits for the server: a plan that does not is answered
        // as unanswered rather than left hanging.
        auto flow = co_await carry_out(std::move(checked->actions));
        if (!flow)
            reply.send(std::unexpected(no_reply_of<E>()));
        co_return flow;
    }
}

template <class Key, class E, class Slot, class SlotKey>
asio::awaitable<Flow> Session::run_checked(std::expected<plan::Plan<Key>, E> checked,
                                           typename Slot::Reply reply, Slot& slot, SlotKey key) {
    if (!checked) {
        reply.send(std::unexpected(std::move(checked.error())));
        co_return std::nullopt;
    }
    co_return co_await park_then(std::move(checked->actions), std::move(reply), slot,
                                 std::move(key));
}

template <class Key, class E, class Slot>
asio::awaitable<Flow> Session::run_checked(std::expected<plan::Plan<Key>, E> checked,
                                           typename Slot::Reply reply, Slot Replies::*slot) {
    World* w = world();
    if (checked && !w)  // every check refuses outside the world
        checked = std::unexpected(E{});
    if (!checked) {
        reply.send(std::unexpected(std::move(checked.error())));
        co_return std::nullopt;
    }
    co_return co_await run_checked(std::move(checked), std::move(reply), w->replies.*slot);
}

}  // namespace vorn_client::client::session
