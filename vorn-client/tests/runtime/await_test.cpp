/*
 * Runs coroutines that suspend on a queue or a waker and checks that the wake-up reaches them,
 * whether it comes from another thread, too early, too late or from their own strand. Each test
 * spawns one coroutine and drives it through an `io_context`. Being woken carries no data: the
 * queue reader goes back to `try_receive` to learn whether there is an item or the queue has
 * closed.
 */
#include <vorn_client/runtime/await.hpp>
#include <vorn_client/runtime/io.hpp>
#include <vorn_client/runtime/queue.hpp>
#include <vorn_client/runtime/waker.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

using namespace vorn_client::runtime;

TEST(Await, CoroutineWakesOnItemsSentFromAnotherThread) {
    asio::io_context io;
    auto [tx, rx] = Queue<int>::make(2);
    std::vector<int> got;
    asio::co_spawn(
        io,
        [&rx = rx, &got]() -> asio::awaitable<void> {
            for (;;) {
                auto r = rx.try_receive();
                if (r) {
                    got.push_back(*r);
                    continue;
                }
                // Closed comes only after the last item is out, so leaving here loses nothing and
                // lets `io.run()` return.
                if (r.error() == RecvError::Closed) co_return;
                co_await ready(rx);
            }
        },
        asio::detached);
    // The thread takes the only sender with it, and its end closes the queue. A sender left in
    // this frame would keep the reader waiting and `io.run()` from returning. With two slots for
    // 100 items, the producer also has to block along the way.
    std::thread producer([tx = std::move(tx)]() mutable {
        for (int i = 0; i < 100; ++i) tx.send(i);
    });
    io.run();
    producer.join();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
}

TEST(Await, WakerKeepsANotifyThatCameWhileNobodyWaited) {
    asio::io_context io;
    Waker waker;
    waker.notify();
    bool resumed = false;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            co_await ready(waker);
            resumed = true;
        },
        asio::detached);
    io.run();
    EXPECT_TRUE(resumed);
}

TEST(Await, WakeUpAfterTheContextIsGoneIsDropped) {
    auto [tx, rx] = Queue<int>::make(1);
    {
        asio::io_context io;
        asio::co_spawn(
            io, [&rx = rx]() -> asio::awaitable<void> { co_await ready(rx); }, asio::detached);
        // Exactly one handler runs, so the context is destroyed while the coroutine's wake-up is
        // still registered with the queue, which outlives it.
        io.run_one();  // the coroutine is now parked on the queue
    }
    // Must neither crash nor touch the destroyed context (checked under the sanitizers).
    EXPECT_TRUE(tx.try_send(1));
}

// A wake-up from a handler on the coroutine's own strand resumes the coroutine on that strand,
// once the handler has returned, never inside it; on an io_context made as the runtime's is.
TEST(Await, WakeUpFromTheSameStrandResumesAfterTheHandler) {
    asio::io_context io{io_concurrency_hint};
    auto strand = asio::make_strand(io);
    Waker waker;
    bool notifier_done = false;
    // Stays empty if the coroutine never resumes, which tells that failure apart from resuming too
    // early.
    std::optional<bool> done_when_resumed;
    bool on_strand = false;
    asio::co_spawn(
        strand,
        [&]() -> asio::awaitable<void> {
            co_await ready(waker);
            done_when_resumed = notifier_done;
            on_strand = strand.running_in_this_thread();
        },
        asio::detached);
    asio::post(strand, [&] {
        waker.notify();
        // Set after `notify`, so a coroutine resumed inside that call would record false.
        notifier_done = true;
    });
    std::vector<std::thread> others;
    // Counting starts at 1 because this thread runs the context too.
    for (std::size_t i = 1; i < worker_threads; ++i)
        others.emplace_back([&] { io.run(); });
    io.run();
    for (auto& t : others)
        t.join();
    EXPECT_EQ(done_when_resumed, true);
    EXPECT_TRUE(on_strand);
}
