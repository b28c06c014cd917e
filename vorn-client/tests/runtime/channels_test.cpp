/*
 * Pins how queues, broadcasts, watched values and one-shot replies deliver, refuse and close, and
 * how a manual and a real clock fire timers. Most channel tests stay on one thread and use calls
 * that do not block, so the order of events is exact; threads appear where blocking itself is
 * tested. To drop one end, a test moves it into a local in an inner scope, and the closing brace
 * destroys it. Callbacks registered on a channel fire once and must be set again for the next
 * event.
 */
#include <vorn_client/runtime/broadcast.hpp>
#include <vorn_client/runtime/oneshot.hpp>
#include <vorn_client/runtime/queue.hpp>
#include <vorn_client/runtime/watch.hpp>

#include <gtest/gtest.h>
#include <testkit/manual_clock.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace vorn_client::runtime;
using namespace std::chrono_literals;

TEST(Queue, ClosesWithLastSenderButDrainsFirst) {
    auto [tx, rx] = Queue<int>::make(4);
    // A copy is a second sender, and the queue stays open until both are gone.
    auto tx2 = tx;
    ASSERT_TRUE(tx.try_send(1));
    ASSERT_TRUE(tx2.try_send(2));
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.try_receive().value(), 1);
    { auto gone = std::move(tx2); }
    // No sender is left at this point, yet the queued item still comes out before Closed is
    // reported.
    EXPECT_EQ(rx.try_receive().value(), 2);
    EXPECT_EQ(rx.try_receive().error(), RecvError::Closed);
}

TEST(Queue, FullQueueParksSendersInOrderAndAdmitsThemAsSlotsFree) {
    auto [tx, rx] = Queue<int>::make(1);
    ASSERT_TRUE(tx.try_send(1));
    EXPECT_EQ(tx.try_send(9).error(), SendError::Full);
    std::vector<int> done;
    // The queue is full, so the value waits with its callback, which runs once a slot takes the
    // value or the send fails.
    tx.send_async(2, [&](bool ok) { done.push_back(ok ? 2 : -2); });
    tx.send_async(3, [&](bool ok) { done.push_back(ok ? 3 : -3); });
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(rx.try_receive().value(), 1);
    // Taking 1 freed the only slot, and value 2 moved into it within that same call; 3 still waits
    // its turn.
    EXPECT_EQ(done, std::vector<int>{2});
    EXPECT_EQ(rx.try_receive().value(), 2);
    EXPECT_EQ(rx.try_receive().value(), 3);
    EXPECT_EQ(done, (std::vector<int>{2, 3}));
    EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);
}

TEST(Queue, BlockedSendersFailWhenReceiverGoes) {
    auto [tx, rx] = Queue<int>::make(1);
    ASSERT_TRUE(tx.try_send(1));
    std::atomic<int> result{-1};
    // The size counts waiting sends as well as queued items. With one slot, reaching 2 therefore
    // shows that the thread's send is waiting before the receiver is dropped.
    std::thread t([&, tx2 = tx]() mutable { result = tx2.send(2) ? 1 : 0; });
    while (rx.size() < 2) std::this_thread::yield();
    { auto gone = std::move(rx); }
    t.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(tx.receiver_gone());
    // Closed wins over Full, although item 1 was never taken out.
    EXPECT_EQ(tx.try_send(3).error(), SendError::Closed);
}

TEST(Queue, OnReadyWakesOnItemAndOnClose) {
    auto [tx, rx] = Queue<int>::make(2);
    int woken = 0;
    rx.on_ready([&] { ++woken; });
    EXPECT_EQ(woken, 0);
    ASSERT_TRUE(tx.try_send(5));
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(rx.try_receive().value(), 5);
    // The first callback is spent and has to be set again. Had it stayed registered, closing would
    // bring the count to 3 instead of 2.
    rx.on_ready([&] { ++woken; });
    { auto gone = std::move(tx); }
    EXPECT_EQ(woken, 2);
}

TEST(Broadcast, LaggingReceiverLearnsHowManyItMissed) {
    auto tx = Broadcast<int>::make(256);
    auto rx = tx.subscribe();
    for (int i = 0; i < 300; ++i) tx.emit(i);
    auto lag = rx.try_recv();
    ASSERT_FALSE(lag);
    // 300 items went through 256 places, so the first 44, numbers 0 to 43, were overwritten.
    EXPECT_EQ(lag.error(), (BroadcastRecvError{BroadcastRecvError::Lagged, 44}));
    // It goes on from the oldest item held.
    EXPECT_EQ(rx.try_recv().value(), 44);
    // Nothing is lost after the report: the loop reads on until the buffer is empty.
    int last = 44;
    while (auto v = rx.try_recv()) last = *v;
    EXPECT_EQ(last, 299);
}

TEST(Broadcast, ReceiversAtDifferentSpeedsAndLateSubscribers) {
    auto tx = Broadcast<int>::make(4);
    EXPECT_EQ(tx.emit(-1), 0u);  // nobody listening: dropped
    auto fast = tx.subscribe();
    auto slow = tx.subscribe();
    std::vector<int> fast_seen;
    for (int i = 0; i < 6; ++i) {
        tx.emit(i);
        fast_seen.push_back(fast.try_recv().value());
    }
    EXPECT_EQ(fast_seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Six items went through four places, so 0 and 1 are lost. Reporting the loss uses up no item,
    // and the next call returns 2.
    EXPECT_EQ(slow.try_recv().error().missed, 2u);
    EXPECT_EQ(slow.try_recv().value(), 2);
    // A new receiver starts behind the newest item, so it finds nothing although 2 to 5 are still
    // held.
    auto late = tx.subscribe();
    EXPECT_EQ(late.try_recv().error().kind, BroadcastRecvError::Empty);
    tx.emit(6);
    EXPECT_EQ(late.try_recv().value(), 6);
    { auto gone = std::move(tx); }
    EXPECT_EQ(late.try_recv().error().kind, BroadcastRecvError::Closed);
    // Closing does not discard what a receiver has yet to read.
    EXPECT_EQ(fast.try_recv().value(), 6);
}

TEST(Watch, HoldsLatestValueAfterWritersGo) {
    // Held by pointer so that the writer can be destroyed while the reader, a copy sharing the
    // same value, lives on.
    auto w = std::make_unique<Watch<std::string>>("first");
    Watch<std::string> reader = *w;
    auto v0 = reader.version();
    int changed = 0;
    reader.on_change(v0, [&] { ++changed; });
    w->set("second");
    w->set("third");
    // Two writes give one call because the callback is spent on the first; the version still
    // counts both.
    EXPECT_EQ(changed, 1);
    w.reset();
    EXPECT_EQ(*reader.get(), "third");
    EXPECT_EQ(reader.version(), v0 + 2);
}

TEST(OneShot, AnsweredOnceClosedWhenDroppedAndSeesReceiverGone) {
    {
        auto [tx, rx] = OneShot<int>::make();
        EXPECT_EQ(rx.try_get().error(), ReplyState::Pending);
        EXPECT_TRUE(tx.send(7));
        EXPECT_FALSE(tx.send(8));  // answered at most once
        EXPECT_EQ(rx.try_get().value(), 7);
    }
    {
        auto [tx, rx] = OneShot<int>::make();
        bool woken = false;
        // Dropping the sender unanswered must wake the receiver, or it would wait forever for a
        // reply that cannot come.
        rx.on_ready([&] { woken = true; });
        { auto gone = std::move(tx); }
        EXPECT_TRUE(woken);
        EXPECT_EQ(rx.try_get().error(), ReplyState::Closed);
        EXPECT_EQ(rx.wait(), std::nullopt);
    }
    {
        auto [tx, rx] = OneShot<int>::make();
        EXPECT_FALSE(tx.receiver_gone());
        { auto gone = std::move(rx); }
        EXPECT_TRUE(tx.receiver_gone());
        EXPECT_FALSE(tx.send(1));
    }
    {
        auto [tx, rx] = OneShot<int>::make();
        std::thread t([tx = std::move(tx)]() mutable { tx.send(42); });
        EXPECT_EQ(rx.wait(), 42);
        t.join();
    }
}

TEST(ManualClock, FiresTimersInTimeOrderAsTimeIsStepped) {
    testkit::ManualClock clock;
    auto t0 = clock.now();
    std::vector<std::pair<int, Duration>> fired;
    // The timers are armed out of order, so firing them in the order they were added would fail.
    clock.call_at(t0 + 300ms, [&] { fired.push_back({3, clock.now() - t0}); });
    clock.call_at(t0 + 100ms, [&] { fired.push_back({1, clock.now() - t0}); });
    auto cancelled = clock.call_at(t0 + 200ms, [&] { fired.push_back({2, clock.now() - t0}); });
    clock.cancel(cancelled);
    clock.advance(250ms);
    ASSERT_EQ(fired.size(), 1u);
    // Inside the callback the clock reads the timer's own time, 100 ms, and not the 250 ms it is
    // being moved to.
    EXPECT_EQ(fired[0], std::make_pair(1, Duration(100ms)));
    // 250 + 50 lands exactly on the last timer, which counts as due.
    clock.advance(50ms);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], std::make_pair(3, Duration(300ms)));
    EXPECT_EQ(clock.now() - t0, Duration(300ms));
}

TEST(SystemClock, TimerFires) {
    auto clock = system_clock();
    auto [tx, rx] = OneShot<int>::make();
    // The timer owns the sender: the timer thread may still be inside `send` when `wait`
    // returns, so the sender must not live in this frame.
    auto sender = std::make_shared<OneShot<int>::Sender>(std::move(tx));
    clock->call_at(clock->now() + 5ms, [sender] { sender->send(1); });
    EXPECT_EQ(rx.wait(), 1);
}

// The timer thread sleeps until its earliest timer; a timer armed for sooner than that, one
// armed by a firing timer and one armed again at a cancelled timer's time must all still fire.
TEST(SystemClock, TimersArmedWhileTheThreadSleepsOrRunsFire) {
    auto clock = system_clock();
    // Gives the timer thread a reason to sleep for an hour, so the 5 ms timer below fires only if
    // arming it wakes the thread.
    const auto far = clock->call_at(clock->now() + 1h, [] {});
    // The promise is shared because the timer thread may still be inside `set_value` when the test
    // moves on.
    auto fired = [] {
        auto p = std::make_shared<std::promise<void>>();
        return std::pair{p, p->get_future()};
    };

    auto [sooner, sooner_done] = fired();
    clock->call_at(clock->now() + 5ms, [sooner] { sooner->set_value(); });
    // The five seconds only bound a failure; a passing test goes on as soon as the timer fires.
    EXPECT_EQ(sooner_done.wait_for(5s), std::future_status::ready);

    auto [chained, chained_done] = fired();
    // Arms a timer from inside a firing one. A clock that held its lock while running callbacks
    // could deadlock here.
    clock->call_at(clock->now(), [clock, chained] {
        clock->call_at(clock->now() + 1ms, [chained] { chained->set_value(); });
    });
    EXPECT_EQ(chained_done.wait_for(5s), std::future_status::ready);

    auto [again, again_done] = fired();
    const auto at = clock->now() + 20ms;
    // Both timers use the same time point, so cancelling the first must leave nothing behind that
    // swallows the second.
    clock->cancel(clock->call_at(at, [] {}));
    clock->call_at(at, [again] { again->set_value(); });
    EXPECT_EQ(again_done.wait_for(5s), std::future_status::ready);
    clock->cancel(far);
}

// Items go in together as far as slots are free, with one wake-up; the rest stay with the
// sender, and nothing jumps ahead of a sender already waiting for a slot.
TEST(Queue, TrySendSomeTakesWhatFitsInOrder) {
    auto [tx, rx] = Queue<int>::make(3);
    int wakes = 0;
    rx.on_ready([&] { ++wakes; });
    std::vector<int> values{1, 2, 3, 4};
    EXPECT_EQ(tx.try_send_some(values), 3u);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(rx.try_receive(), 1);
    std::optional<bool> parked;
    tx.send_async(9, [&](bool ok) { parked = ok; });  // a slot is free: queued at once
    EXPECT_EQ(parked, true);
    // The queue now holds 2, 3 and 9, so 10 has to wait.
    tx.send_async(10, [&](bool ok) { parked = ok; });
    std::vector<int> rest{4};
    EXPECT_EQ(tx.try_send_some(rest), 0u);  // full, and 10 waits first
    // Taking 2 frees a slot, and the waiting 10 fills it at once.
    EXPECT_EQ(rx.try_receive(), 2);
    EXPECT_EQ(tx.try_send_some(rest), 0u);  // the freed slot went to 10
    for (int want : {3, 9, 10})
        EXPECT_EQ(rx.try_receive(), want);
    EXPECT_EQ(tx.try_send_some(rest), 1u);
    EXPECT_EQ(rx.try_receive(), 4);
    { auto gone = std::move(rx); }
    // A missing receiver is an error, distinct from the 0 that a full queue gives.
    EXPECT_EQ(tx.try_send_some(rest), std::unexpected(SendError::Closed));
}
