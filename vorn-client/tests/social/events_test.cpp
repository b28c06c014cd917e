// Event entries and times, the pet trainer, the raven's stance, the pet-level requests and the
// update requests.

#include "fixture.hpp"

#include <vorn_client/client/events_entry.hpp>
#include <vorn_client/client/session/updates.hpp>

#include <testkit/log_capture.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

using namespace social_test;
using namespace std::chrono_literals;
namespace ev = vorn_client::client::events_entry;

namespace {

// The result is a reference into the plan, so the plan must live as long as the result is used; a
// temporary plan lasts to the end of the comparison it is written in. The size check only records
// a failure and goes on, and std::get throws when the last action is something other than a Write.
template <class Key>
const Write& only_write(const plan::Plan<Key>& p) {
    EXPECT_EQ(p.actions.size(), 1u);
    return std::get<Write>(p.actions.back());
}

}  // namespace

// ------------------------------------------------------------------ entries and times

TEST(EventEntries, TheTicketIsCheckedAfterDeathAndPending) {
    World w = world();
    // Ticket slots count from the bag's first slot, inventory slot 12.
    w.inventory.edit().put(12, item(13, 18));     // the cloak
    // With the bag starting at inventory slot 12, this is bag slot 1, the armour at 14 is bag slot
    // 2 and the item at 15 is bag slot 3.
    w.inventory.edit().put(13, item(14, 19));     // the ticket
    w.inventory.edit().put(14, item(13, 29, 3));  // the armour +3
    w.inventory.edit().put(15, item(13, 17));
    w.inventory.edit().put(3, item(13, 18));  // worn slot 3 is not bag slot 3

    const CastleError no_cloak = CastleError::NoCloak{};
    // Bag slot 3 is inventory slot 15, whose item has the cloak's group 13 but index 17 instead of
    // 18, so the group alone is not enough. Worn slot 3 does hold a cloak, so a lookup that forgot
    // to add 12 would wrongly succeed here.
    EXPECT_EQ(ev::enter_castle(w, 2, 3, false).error(), no_cloak);
    EXPECT_EQ(ev::enter_castle(w, 2, 9, false).error(), no_cloak);    // an empty slot
    // 12 + 250 is 262, which no longer fits in a byte; the answer must still be the plain refusal.
    EXPECT_EQ(ev::enter_castle(w, 2, 250, false).error(), no_cloak);  // past the last slot
    // Slot 3 has no cloak either, so getting Busy shows that the pending request is looked at
    // before the ticket.
    EXPECT_EQ(ev::enter_castle(w, 2, 3, true).error(), CastleError(CastleError::Busy{}));
    w.alive = false;
    // All three reasons to refuse hold at once here, and death wins: the order is dead, then busy,
    // then ticket.
    EXPECT_EQ(ev::enter_castle(w, 2, 3, true).error(), CastleError(CastleError::Dead{}));
    w.alive = true;

    testkit::LogCapture logs;
    auto castle = ev::enter_castle(w, 2, 0, false);
    ASSERT_TRUE(castle);
    EXPECT_EQ(castle->wait, 2);
    // The last byte is the inventory slot, bag slot 0 + 12, while the log line above the packet
    // level still speaks of bag slot 0.
    EXPECT_EQ(only_write(*castle), c1({0x9A, 0x02, 12}));
    EXPECT_TRUE(logs.contains("entering Vesper Spire 2 with the cloak in slot 0"));

    // Bag slot 0 holds the cloak, which is a ticket for the castle but not for the square.
    EXPECT_EQ(ev::enter_square(w, 3, 0, false).error(), SquareError(SquareError::NoTicket{}));
    auto square = ev::enter_square(w, 3, 1, false);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->wait, 3);
    // The square's number 3 is not in the packet. It is kept only in the wait and in square_entry,
    // so both have to be right for the answer to be understood.
    EXPECT_EQ(only_write(*square), c1({0x90, 0x02, 13}));
    EXPECT_EQ(w.square_entry, (SquareEntry{3, 1}));  // what the entry's answer reads

    EXPECT_EQ(ev::enter_chaos(w, 1, false).error(), ChaosError(ChaosError::NoArmor{}));
    auto chaos = ev::enter_chaos(w, 2, false);
    ASSERT_TRUE(chaos);
    // enter_chaos takes no event number, so the wait only has to be set and carries nothing to
    // compare.
    EXPECT_TRUE(chaos->wait);
    EXPECT_EQ(only_write(*chaos), c1({0xAF, 0x01, 0x03, 14}));
    EXPECT_TRUE(logs.contains("entering 裂岩堡 with the 夜巡战袍 +3 in slot 2"));
}

TEST(EventTimes, TheEventNumberGoesOutPlusOne) {
    // The 1 asked for is sent as 2, but the wait keeps the unshifted 1. Code that matches an
    // answer against the wait has to use the same unshifted number.
    auto asked = ev::event_time(40, 1, false);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->wait, 1);
    EXPECT_EQ(only_write(*asked), c1({0x91, 0x02, 40}));
    EXPECT_EQ(ev::event_time(40, 1, true).error(), TimeError::Busy);
    // Here the caller gives no event number; the byte in its place is a fixed 4, and the 7 is
    // passed through as the last byte.
    EXPECT_EQ(only_write(*ev::chaos_time(7, false)), c1({0x91, 0x04, 7}));
    EXPECT_EQ(ev::chaos_time(7, true).error(), TimeError::Busy);
}

// ------------------------------------------------------------------ trainer and pets

TEST(PetTrainer, OpeningClosingRestoringReviving) {
    World w = world();
    // A box left from an earlier visit. Opening has to drop it at once, so that its old contents
    // are not taken for those of the new visit while the answer is awaited.
    w.pet_box = items::WindowList{{0, item(13, 31)}};
    auto opened = ev::open_trainer(w, 0x0102);
    EXPECT_FALSE(w.pet_box);
    EXPECT_EQ(opened.wait, 0x0102);
    // The id goes out high byte first, 0x0102 as 0x01 0x02, and the same id is what the plan waits
    // for.
    EXPECT_EQ(only_write(opened), c3({0x00, 0x30, 0x01, 0x02}));

    EXPECT_EQ(ev::restore_pet(w, true).error(), ShopError::NotOpen);
    EXPECT_EQ(ev::revive(w, 0x21, false).error(), ShopError::NotOpen);
    // An empty box is enough to count as open: what is tested is whether the list is present, not
    // whether it has items.
    w.pet_box.emplace();
    // The flag changes a single byte, 0x08 for true and 0x01 for false.
    EXPECT_EQ(only_write(*ev::restore_pet(w, true)), c3({0x00, 0x34, 0x08, 0x00}));
    EXPECT_EQ(only_write(*ev::restore_pet(w, false)), c3({0x00, 0x34, 0x01, 0x00}));
    EXPECT_EQ(ev::revive(w, 0x21, true).error(), ShopError::Busy);
    auto revived = ev::revive(w, 0x21, false);
    ASSERT_TRUE(revived);
    EXPECT_EQ(revived->wait, 0x21);
    EXPECT_EQ(only_write(*revived), c1({0x86, 0x21}));
    w.alive = false;
    // The box is open and a request is pending, so this shows that death is reported ahead of
    // Busy.
    EXPECT_EQ(ev::revive(w, 0x21, true).error(), ShopError::Dead);

    // Closing: the box goes from the snapshot, with a warning only when it held items;
    // written in any phase.
    testkit::LogCapture logs;
    // The box is open but empty at this point. Dropping it changes the snapshot, hence the
    // Publish, which comes before the packet.
    auto closed = ev::close_trainer(&w);
    ASSERT_EQ(closed.actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<plan::Publish>(closed.actions.front()));
    EXPECT_EQ(std::get<Write>(closed.actions.back()), c1({0x31}));
    EXPECT_FALSE(logs.contains("closing the pet menu"));
    // With no box left to drop there is nothing to publish, but the closing packet is still sent.
    EXPECT_EQ(only_write(ev::close_trainer(&w)), c1({0x31}));  // already closed
    w.pet_box = items::WindowList{{0, item(13, 31)}, {1, item(12, 15)}};
    // The plan itself is not looked at here, only what the call does to the world and the log.
    ev::close_trainer(&w);
    EXPECT_FALSE(w.pet_box);
    EXPECT_TRUE(logs.contains(
        "closing the pet menu with 2 item(s) in its box; the server puts them in the bag"));
    // The world is passed by pointer so that closing also works when there is none; then only the
    // packet remains.
    EXPECT_EQ(only_write(ev::close_trainer(nullptr)), c1({0x31}));
}

TEST(PetTrainer, MovesAgainstTheBox) {
    World w = world();
    w.inventory.edit().put(12, item(13, 31));  // taken by the trainer
    w.inventory.edit().put(13, item(0, 1));
    EXPECT_EQ(ev::pet_move(w, 12, 0, BoxMove::Put, false).error(), MoveError::NotOpen);
    // The box's only item sits in its slot 4; the takes and shifts below depend on that number.
    w.pet_box = items::WindowList{{4, item(12, 15)}};

    // Three refusals in turn: slot 13 holds an item the trainer does not take, slot 14 holds
    // nothing, and the same empty slot with a request pending gives Busy, so the pending check
    // comes before the look at the slot.
    EXPECT_EQ(ev::pet_move(w, 13, 0, BoxMove::Put, false).error(), MoveError::Refused);
    EXPECT_EQ(ev::pet_move(w, 14, 0, BoxMove::Put, false).error(), MoveError::Empty);
    EXPECT_EQ(ev::pet_move(w, 14, 0, BoxMove::Put, true).error(), MoveError::Busy);

    auto put = ev::pet_move(w, 12, 0, BoxMove::Put, false);
    ASSERT_TRUE(put);
    // A MoveKey reads as source window, source slot, target window, target slot. Window 0 is the
    // inventory and 5 the trainer's box, so this is inventory slot 12 to box slot 0.
    EXPECT_EQ(put->wait, (plan::MoveKey{0, 12, 5, 0}));
    EXPECT_EQ(only_write(*put), c3(proto::msg::move_from(0, 12, item(13, 31), 5, 0)));
    // For Take the first slot number is looked up in the box and the second is an inventory slot,
    // the reverse of Put.
    auto take = ev::pet_move(w, 4, 20, BoxMove::Take, false);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->wait, (plan::MoveKey{5, 4, 0, 20}));
    auto shift = ev::pet_move(w, 4, 6, BoxMove::Shift, false);
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->wait, (plan::MoveKey{5, 4, 5, 6}));
    // Shift looks for its source in the box as well. Box slot 5 is empty, so the move is refused
    // before anything is sent.
    EXPECT_EQ(ev::pet_move(w, 5, 6, BoxMove::Shift, false).error(), MoveError::Empty);
}

TEST(RavenStance, NeedsARavenAndATargetToAttack) {
    World w = world();
    EXPECT_EQ(ev::raven_stance(w, 0, std::nullopt).error(), RavenError::NoRaven);
    w.inventory.edit().put(30, item(13, 5));
    // Stance 3 is the one that needs a target. The stance 0 call above had none either and failed
    // only for lack of a raven.
    EXPECT_EQ(ev::raven_stance(w, 3, std::nullopt).error(), RavenError::NoTarget);
    // The target id is written high byte first, 0x1234 as 0x12 0x34.
    EXPECT_EQ(only_write(*ev::raven_stance(w, 3, 0x1234)), c1({0xA7, 0x00, 0x03, 0x12, 0x34}));
    // Stance 0 ignores the target it is given and sends 0xFFFF in its place.
    EXPECT_EQ(only_write(*ev::raven_stance(w, 0, 0x1234)), c1({0xA7, 0x00, 0x00, 0xFF, 0xFF}));
}

// ------------------------------------------------------------------ pet levels

TEST(PetLevels, FollowTheInventoryAndTheWarehouse) {
    World w = world();
    EXPECT_TRUE(ev::pet_level_step(w).empty());

    w.inventory.edit().put(20, item(13, 5));
    w.inventory.edit().put(3, item(13, 4));
    // In each request the second byte is the kind of pet, 0 for item (13, 5) and 1 for (13, 4),
    // the third the place, 0 for the inventory and 1 for the warehouse, and the last the slot.
    // Kind 0 comes first, so slot 20 is asked about before slot 3. New entries alone bring no
    // Publish.
    EXPECT_EQ(ev::pet_level_step(w),
              (Actions{c1({0xA9, 0x00, 0x00, 20}), c1({0xA9, 0x01, 0x00, 3})}));
    EXPECT_TRUE(ev::pet_level_step(w).empty());  // asked once
    // Gives the entry a known level, so that the move below has something to forget.
    ASSERT_TRUE(w.ravens.told(0, 20, 7));

    // The raven moves from slot 20 to 21.
    w.inventory.edit().remove(20);
    w.inventory.edit().put(21, item(13, 5));
    // Dropping the entry for slot 20 changes the snapshot, so it is published before the new slot,
    // 0x15 or 21, is asked about.
    EXPECT_EQ(ev::pet_level_step(w), (Actions{Publish{}, c1({0xA9, 0x00, 0x00, 0x15})}));
    // Only the raven is counted; the pet in slot 3 is not kept in this record. Two entries here
    // would mean the one for slot 20 had stayed behind.
    EXPECT_EQ(w.ravens.entries.size(), 1u);
    // The level 7 told for slot 20 is not carried over to slot 21; it stays unknown until an
    // answer comes.
    EXPECT_FALSE(w.ravens.entries.at({0, 21}).known);

    // A changed durability is a new item to ask about.
    w.inventory.edit().put(3, item(13, 4, 0, 19));
    EXPECT_EQ(ev::pet_level_step(w), (Actions{Publish{}, c1({0xA9, 0x01, 0x00, 3})}));

    // The warehouse's pets count while it is open, in ascending key order.
    w.warehouse = items::WindowList{{9, item(13, 5)}, {2, item(13, 5)}, {5, item(0, 0)}};
    // Slots 2 and 9 are asked about in that order although the list was given as 9, 2, 5. Slot 5
    // holds no pet and is skipped.
    EXPECT_EQ(ev::pet_level_step(w),
              (Actions{c1({0xA9, 0x00, 0x01, 2}), c1({0xA9, 0x00, 0x01, 9})}));
    w.warehouse.reset();
    // Closing the warehouse drops its two entries, which calls for a Publish but no request; the
    // raven in slot 21 is the one left.
    EXPECT_EQ(ev::pet_level_step(w), (Actions{Publish{}}));
    EXPECT_EQ(w.ravens.entries.size(), 1u);
}

// ------------------------------------------------------------------ updates

namespace {

using session::UpdateCheckReply;
using session::UpdateChunkReply;
using UpdateCheckShot = runtime::OneShot<std::expected<update::UpdateCheck, update::UpdateError>>;
using UpdateChunkShot =
    runtime::OneShot<std::expected<std::vector<std::uint8_t>, update::UpdateError>>;

}  // namespace

TEST(Updates, OnlyAfterTheLogin) {
    using session::Phase;
    const update::UpdateError not_logged_in = update::UpdateError::NotLoggedIn{};
    EXPECT_EQ(session::may_update(Phase{session::AwaitGreeting{}}).error(), not_logged_in);
    EXPECT_EQ(session::may_update(Phase{session::AwaitAuth{}}).error(), not_logged_in);
    // Waiting for the character list is the first of these phases that allows updates, and Leaving
    // still does.
    EXPECT_TRUE(session::may_update(Phase{session::AwaitCharList{}}));
    EXPECT_TRUE(session::may_update(Phase{session::Leaving{}}));
}

TEST(Updates, ASecondCheckDropsTheFirst) {
    testkit::ManualClock clock;
    session::UpdateWaits waits;
    auto [tx1, rx1] = UpdateCheckShot::make();
    auto [tx2, rx2] = UpdateCheckShot::make();
    // Longer than a usual version text. The expected packet is built from the same 70 bytes by the
    // same message function, so the test shows that check() hands the name on whole and leaves any
    // length rule to that function.
    const std::string name(70, 'n');
    auto write = waits.check(std::move(tx1), {1, 2, 3}, name, clock.now());
    EXPECT_EQ(
        write,
        c1(proto::msg::update_check(
            1, 2, 3, std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()))));
    // There is room for one check only. Storing the second sender destroys the first, which its
    // receiver sees as Closed instead of waiting for an answer that would go to someone else.
    waits.check(std::move(tx2), {1, 2, 3}, "v", clock.now());
    EXPECT_EQ(rx1.try_get().error(), runtime::ReplyState::Closed);
    EXPECT_EQ(rx2.try_get().error(), runtime::ReplyState::Pending);
    // Taking the check moves its sender out and leaves the place empty, so a second answer finds
    // nobody to go to.
    auto reply = waits.take_check();
    ASSERT_TRUE(reply);
    reply->send(update::UpdateCheck{update::UpdateCheck::NotOffered{}});
    EXPECT_EQ(rx2.try_get().value(), update::UpdateCheck{update::UpdateCheck::NotOffered{}});
    EXPECT_FALSE(waits.take_check());
}

TEST(Updates, ChunkWaitsArePrunedMatchedAndTimedOut) {
    testkit::ManualClock clock;
    session::UpdateWaits waits;
    auto [tx1, rx1] = UpdateChunkShot::make();
    auto [tx2, rx2] = UpdateChunkShot::make();
    auto [tx3, rx3] = UpdateChunkShot::make();
    EXPECT_EQ(waits.chunk(std::move(tx1), 7, 0, clock.now()), c1(proto::msg::update_chunk(7, 0)));
    // Waits added at different times get different deadlines, which the check of due() below
    // relies on.
    clock.advance(1s);
    waits.chunk(std::move(tx2), 7, 100, clock.now());
    { auto gone = std::move(rx1); }  // the first requester goes away

    clock.advance(1s);
    waits.chunk(std::move(tx3), 8, 0, clock.now());
    // Three waits were added, but adding the third removed the first, whose receiver is gone.
    ASSERT_EQ(waits.chunks().size(), 2u);
    EXPECT_EQ(waits.chunks()[0].offset, 100u);
    // due() gives the earliest deadline left. The second wait was added one second ago, so its
    // deadline counts; the removed first one, a second older still, must not.
    EXPECT_EQ(waits.due(), clock.now() - 1s + session::update_timeout);

    EXPECT_FALSE(waits.take_chunk(7, 0));
    // File and offset both have to match, and the wait leaves the list as its sender is handed
    // out.
    auto first = waits.take_chunk(7, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(waits.chunks().size(), 1u);
    first->send(std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(rx2.try_get().value(), (std::vector<std::uint8_t>{1, 2}));

    // The last wait fails once its deadline has come, not before.
    clock.advance(session::update_timeout - 1ms);
    waits.expire(clock.now());
    EXPECT_EQ(rx3.try_get().error(), runtime::ReplyState::Pending);
    clock.advance(1ms);
    waits.expire(clock.now());
    // Two results are nested: the outer one tells whether a reply came at all, the inner one is
    // the reply. A timeout therefore arrives as a real reply holding Failed, not as a closed
    // channel.
    EXPECT_EQ(rx3.try_get().value().error(), update::UpdateError(update::UpdateError::Failed{}));
    EXPECT_FALSE(waits.due());
}

TEST(Updates, ChunkAnswersByStatus) {
    using update::UpdateError;
    using R = std::expected<std::vector<std::uint8_t>, UpdateError>;
    const std::vector<std::uint8_t> data{9, 8, 7};
    // Status 2 carries a delay in milliseconds as two bytes, high byte first: 0x01F4 is 500.
    EXPECT_EQ(session::chunk_answer(2, {0x01, 0xF4}),
              R(std::unexpected(UpdateError::Wait{std::chrono::milliseconds(500)})));
    // One byte is too short for a delay, so the answer becomes a failure and no delay is made up
    // from it.
    EXPECT_EQ(session::chunk_answer(2, {0x01}), R(std::unexpected(UpdateError::Failed{})));
    // Status 0 means data, but an empty chunk counts as a failure; a caller never gets an empty
    // success from it.
    EXPECT_EQ(session::chunk_answer(0, {}), R(std::unexpected(UpdateError::Failed{})));
    EXPECT_EQ(session::chunk_answer(0, data), R(data));
    // For statuses 1 and 3 the bytes that came along are ignored. A status with no meaning of its
    // own, such as 3, ends as Failed.
    EXPECT_EQ(session::chunk_answer(1, data), R(std::unexpected(UpdateError::Denied{})));
    EXPECT_EQ(session::chunk_answer(3, data), R(std::unexpected(UpdateError::Failed{})));
}

TEST(Updates, AChunkAnswersTheFirstMatchingWaitOnly) {
    using update::UpdateError;
    testkit::ManualClock clock;
    session::UpdateWaits waits;
    std::vector<UpdateChunkShot::Receiver> rx;
    // Two waits for the same file and offset, then one for another file, to see who gets an answer
    // that fits two of them.
    for (auto [file, offset] : {std::pair{1u, 0u}, {1u, 0u}, {2u, 64u}}) {
        auto [tx, r] = UpdateChunkShot::make();
        waits.chunk(std::move(tx), file, offset, clock.now());
        rx.push_back(std::move(r));
    }
    // The fields are status, file, offset and data. No wait is for file 5, so the answer is
    // reported as unused and the list stays as it was.
    EXPECT_FALSE(waits.answer_chunk({0, 5, 0, {1}}));
    EXPECT_EQ(waits.chunks().size(), 3u);

    // An answer that only says to wait still uses up its wait; the requester has to ask again to
    // get the data.
    EXPECT_TRUE(waits.answer_chunk({2, 1, 0, {0x01, 0xF4}}));
    EXPECT_EQ(rx[0].try_get().value().error(),
              UpdateError(UpdateError::Wait{std::chrono::milliseconds(500)}));
    ASSERT_EQ(waits.chunks().size(), 2u);
    EXPECT_EQ(waits.chunks()[0].file_id, 2u);  // the last took the answered one's place
    EXPECT_EQ(rx[1].try_get().error(), runtime::ReplyState::Pending);

    // The second of the two equal waits is now the first match, although it sits behind file 2 in
    // the list. Removing by swapping means the list is not in order of asking.
    EXPECT_TRUE(waits.answer_chunk({0, 1, 0, {4, 5}}));
    EXPECT_EQ(rx[1].try_get().value().value(), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(rx[2].try_get().error(), runtime::ReplyState::Pending);
}
