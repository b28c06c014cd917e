// Event, pet and update commands, the update messages, and the step run after every frame in
// the world.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/events_entry.hpp>
#include <vorn_client/client/npc.hpp>
#include <vorn_client/client/session/world.hpp>

#include <type_traits>
#include <utility>

namespace vorn_client::client::session {

namespace {

// The refusal `NotInWorld` of an enumeration.
template <class E>
E not_in_world() {
    // E is either a plain enum or a class with a nested NotInWorld type. The constexpr test
    // discards the other branch, so the name may be a value in one and a type in the other and the
    // template still compiles for both.
    if constexpr (std::is_enum_v<E>) {
        return E::NotInWorld;
    } else {
        return E(typename E::NotInWorld{});
    }
}

// Answers a refusal at once; the session goes on.
template <class E, class Reply>
Flow refuse(Reply& reply, E refusal) {
    reply.send(std::unexpected(std::move(refusal)));
    return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------------ event entries and times

asio::awaitable<Flow> Session::on_command(commands::EnterCastle& c) {
    // A missing world has to be refused here, because the planner takes the world by reference.
    // The same guard opens the other handlers below that dereference it.
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, not_in_world<CastleError>());
    // Whether an earlier castle request still waits is read from the slot and given to the
    // planner. The same slot then goes to run_checked with the reply and the castle as its key.
    auto& slot = w->replies.enter_castle;
    co_return co_await run_checked(
        events_entry::enter_castle(*w, c.castle, c.ticket_slot, slot.occupied()),
        std::move(c.reply), slot, c.castle);
}

asio::awaitable<Flow> Session::on_command(commands::EnterSquare& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, not_in_world<SquareError>());
    auto& slot = w->replies.enter_square;
    co_return co_await run_checked(
        events_entry::enter_square(*w, c.square, c.ticket_slot, slot.occupied()),
        std::move(c.reply), slot, c.square);
}

asio::awaitable<Flow> Session::on_command(commands::EnterChaos& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, not_in_world<ChaosError>());
    auto& slot = w->replies.enter_chaos;
    // The ticket slot serves twice here: as the planner's input and as the key beside the reply,
    // where castle and square use the place entered.
    co_return co_await run_checked(events_entry::enter_chaos(*w, c.ticket_slot, slot.occupied()),
                                   std::move(c.reply), slot, c.ticket_slot);
}

asio::awaitable<Flow> Session::on_command(commands::EventTime& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, TimeError::NotInWorld);
    auto& slot = w->replies.event_time;
    // The planner needs nothing from the world; the check above is there for the refusal and for
    // access to the reply slot. Level and event together form the key.
    co_return co_await run_checked(events_entry::event_time(c.level, c.event, slot.occupied()),
                                   std::move(c.reply), slot, SlotPair{c.level, c.event});
}

asio::awaitable<Flow> Session::on_command(commands::ChaosTime& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, TimeError::NotInWorld);
    auto& slot = w->replies.chaos_time;
    co_return co_await run_checked(events_entry::chaos_time(c.level, slot.occupied()),
                                   std::move(c.reply), slot, c.level);
}

// ------------------------------------------------------------------ the pet trainer and pets

asio::awaitable<Flow> Session::on_command(commands::OpenTrainer& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, ShopError::NotInWorld);
    // The optional holds a refusal, so a value means no. It is tested before planning because
    // open_trainer returns a bare plan and has no way to refuse; hence park_then below instead of
    // run_checked.
    if (auto refusal = npc::may_talk(*w, c.npc, w->replies.window_pending()))
        co_return refuse(c.reply, *refusal);
    auto plan = events_entry::open_trainer(*w, c.npc);
    co_return co_await park_then(std::move(plan.actions), std::move(c.reply),
                                 w->replies.open_trainer, c.npc);
}

asio::awaitable<Flow> Session::on_command(commands::CloseTrainer& c) {
    // close_trainer takes the world as a pointer, null included, so no guard stands here. No slot
    // is passed, so no reply is left waiting.
    co_return co_await answer_after<ShopError>(events_entry::close_trainer(world()).actions,
                                               std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::RestorePet& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, ShopError::NotInWorld);
    co_return co_await run_checked(events_entry::restore_pet(*w, c.steed), std::move(c.reply));
}

asio::awaitable<Flow> Session::on_command(commands::Revive& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, ShopError::NotInWorld);
    // This slot is completed by the Mixed and ReviveFailedBox messages. While it is occupied, a
    // Mixed message goes to the revival and not to a chaos mix.
    auto& slot = w->replies.revive;
    co_return co_await run_checked(events_entry::revive(*w, c.code, slot.occupied()),
                                   std::move(c.reply), slot, c.code);
}

asio::awaitable<Flow> Session::on_command(commands::PetMove& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, MoveError::NotInWorld);
    // Pet moves share this slot with the inventory, warehouse and chaos box moves, so a pending
    // move of one sort counts as busy for the others.
    auto& slot = w->replies.move;
    auto plan = events_entry::pet_move(*w, c.from, c.to, c.how, slot.occupied());
    // The key is copied out before the plan is moved into run_checked. A refused plan has no wait
    // to read, so a blank key stands in; a successful plan must carry one, since it is
    // dereferenced without a test.
    const auto key = plan ? *plan->wait : plan::MoveKey{};
    co_return co_await run_checked(
        std::move(plan), std::move(c.reply), slot,
        MoveKey{key.from_place, key.from_slot, key.to_place, key.to_slot});
}

asio::awaitable<Flow> Session::on_command(commands::RavenStance& c) {
    auto* w = world();
    if (!w)
        co_return refuse(c.reply, RavenError::NotInWorld);
    co_return co_await run_checked(events_entry::raven_stance(*w, c.stance, c.target),
                                   std::move(c.reply));
}

asio::awaitable<Flow> Session::after_frame() {
    auto* w = world();
    if (!w)
        co_return std::nullopt;
    co_return co_await carry_out(events_entry::pet_level_step(*w));
}

// ------------------------------------------------------------------ updates

asio::awaitable<Flow> Session::on_command(commands::UpdateCheck& c) {
    // Updates depend on the session's phase and not on a world, so no world is looked up.
    if (auto allowed = may_update(phase_); !allowed)
        co_return refuse(c.reply, allowed.error());
    plan::Actions write;
    // The reply is registered before the request is written, so an answer that follows the write
    // at once finds it waiting.
    write.emplace_back(updates_.check(std::move(c.reply), c.version, c.name, now()));
    co_return co_await carry_out(std::move(write));
}

asio::awaitable<Flow> Session::on_command(commands::UpdateChunk& c) {
    if (auto allowed = may_update(phase_); !allowed)
        co_return refuse(c.reply, allowed.error());
    plan::Actions write;
    // File id and offset go in with the reply because updates_ itself matches the answer to its
    // request, in answer_chunk.
    write.emplace_back(updates_.chunk(std::move(c.reply), c.file_id, c.offset, now()));
    co_return co_await carry_out(std::move(write));
}

asio::awaitable<Flow> Session::on_msg(proto::msg::inbound::Update& m) {
    // An Update that finds no waiting check is dropped, and the session goes on.
    if (auto reply = updates_.take_check())
        reply->send(std::move(m.check));
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(proto::msg::inbound::UpdateChunk& m) {
    updates_.answer_chunk(std::move(m));
    co_return std::nullopt;
}

std::optional<runtime::Instant> Session::update_due() const {
    return updates_.due();
}

// The parameter hides the member now() used by the commands above: requests are stamped with the
// session's clock, but expiry is judged at the instant the caller passes.
void Session::expire_updates(runtime::Instant now) {
    updates_.expire(now);
}

}  // namespace vorn_client::client::session
