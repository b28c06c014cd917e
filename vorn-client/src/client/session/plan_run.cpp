// Carrying out what a rule check or an inbound handler asked for, in order: snapshots,
// events, writes and the completion of pending replies.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/session/world.hpp>

#include <utility>

namespace vorn_client::client::session {

namespace {

// Completes the pending reply a social, NPC or item answer names; an empty slot (or, for the letter
// slots, one parked under another number) drops the value.
void complete(Replies& r, plan::Complete c) {
    std::visit(
        [&](auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, plan::complete::OfferGold>) {
                r.offer_gold.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::GuildMaster>) {
                r.guild_master.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::CreateGuild>) {
                r.create_guild.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::Speak>) {
                r.speak.complete(std::move(v.answer));
            } else if constexpr (std::is_same_v<V, plan::complete::SendLetter>) {
                r.send_letter.complete_if(v.number, std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::ReadLetter>) {
                r.read_letter.complete_if(v.number, std::move(v.text));
            } else if constexpr (std::is_same_v<V, plan::complete::DeleteLetter>) {
                r.delete_letter.complete_if(v.number, std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::PickUp>) {
                r.pick_up.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::Move>) {
                r.move.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::Buy>) {
                r.buy.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::Sell>) {
                r.sell.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::UseItem>) {
                r.use_item.complete(std::move(v.result));
            } else if constexpr (std::is_same_v<V, plan::complete::ApplyJewel>) {
                r.apply_jewel.complete(std::move(v.result));
            }
        },
        c);
}

}  // namespace

asio::awaitable<Sent> Session::send(const plan::Write& w) {
    switch (w.kind) {
        case proto::frame::FrameKind::C1:
            co_return co_await send_c1(w.payload);
        case proto::frame::FrameKind::C3:
            co_return co_await send_c3(w.payload);
        case proto::frame::FrameKind::C4:
            co_return co_await send_c4(w.payload);
        case proto::frame::FrameKind::C2:
            break;
    }
    // The client never writes C2 frames: a plan asking for one is a fault of its rule.
    co_return std::unexpected(end::SessionEnd(
        end::SessionEnd::GiveUp{end::EndReason::other("a C2 frame cannot be written")}));
}

asio::awaitable<Flow> Session::carry_out(plan::Actions actions) {
    for (auto& action : actions) {
        if (std::holds_alternative<plan::Publish>(action)) {
            publish();
        } else if (auto* event = std::get_if<Event>(&action)) {
            shared_.emit(std::move(*event));
        } else if (auto* w = std::get_if<plan::Write>(&action)) {
            if (auto sent = co_await send(*w); !sent)
                co_return std::move(sent.error());
        } else if (auto* c = std::get_if<plan::Complete>(&action)) {
            flush_publish();  // a reply follows the snapshot of what came before it
            if (auto* in_world = world())
                complete(in_world->replies, std::move(*c));
        }
    }
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
