// The per-frame cost of a busy world as the application pays it: publishing the snapshot of a
// world with 200 players, 300 monsters, 100 things on the ground and a full inventory (the 12
// worn slots and the 64 of the bag), and copying it out as `Client::snapshot` does; and moves
// of players published once per move or once per batch of frames, as the session loop does
// when frames come faster than it serves them.

#include "busy_world.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace busy_world;

void check(benchmark::State& state, const Snapshot& s) {
    if (s.players().size() != player_count || s.monsters().size() != monster_count ||
        s.ground().size() != ground_count || s.inventory().size() != inventory_slots)
        state.SkipWithError("the world is not as busy as meant");
}

// Building the snapshot and putting it in the watch: what every change in the world costs.
void BM_Publish(benchmark::State& state) {
    Busy busy;
    for (auto _ : state)
        session::publish(busy.phase, busy.shared, our_id);
    check(state, *busy.watch.get());
}

// Copying the published snapshot out, as `Client::snapshot` does once a drawn frame.
void BM_Snapshot(benchmark::State& state) {
    Busy busy;
    session::publish(busy.phase, busy.shared, our_id);
    for (auto _ : state) {
        Snapshot s = *busy.watch.get();
        benchmark::DoNotOptimize(s);
    }
    check(state, *busy.watch.get());
}

// One change and one drawn frame: publish, then the copy.
void BM_PublishThenSnapshot(benchmark::State& state) {
    Busy busy;
    for (auto _ : state) {
        session::publish(busy.phase, busy.shared, our_id);
        Snapshot s = *busy.watch.get();
        benchmark::DoNotOptimize(s);
    }
    check(state, *busy.watch.get());
}

// `batch` players move, then one publish: the cost per move. A publish after each move is
// batch 1; the loop publishes once per run of frames that only change the world in sight.
void BM_MovesThenPublish(benchmark::State& state) {
    Busy busy;
    auto& view = std::get<session::InWorld>(busy.phase).world.view;
    const auto batch = static_cast<std::size_t>(state.range(0));
    std::uint8_t x = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        ++x;
        for (std::size_t i = 0; i < batch; ++i) {
            const auto id = static_cast<std::uint16_t>(0x0100 + next++ % player_count);
            view.moved(id, x, 60, std::nullopt);
        }
        session::publish(busy.phase, busy.shared, our_id);
    }
    check(state, *busy.watch.get());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
}

}  // namespace

BENCHMARK(BM_MovesThenPublish)
    ->ArgName("batch")
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PublishThenSnapshot)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
