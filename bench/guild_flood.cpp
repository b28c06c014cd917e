// A server flooding guild-info messages, each naming a new guild: every message changes the
// world and publishes (`PerMessage`), or the publishes wait for the end of a batch of 256
// frames, as the session loop does when frames arrive faster than it serves them
// (`PerBatch`). The time per message must not grow with the number of messages; beyond the
// cap of 4096 guilds a message changes nothing.

#include "busy_world.hpp"

#include <vorn_client/client/session/social_inbound.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using busy_world::InWorld;
using namespace vorn_client;
using namespace vorn_client::client;

void flood(benchmark::State& state, std::size_t publish_every) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        InWorld in;
        auto& world = std::get<session::InWorld>(in.phase).world;
        state.ResumeTiming();
        bool due = false;
        for (std::uint32_t g = 0; g < count; ++g) {
            // A message beyond the cap changes nothing and asks for no publish.
            due |= !session::on_guild_info(world, {g + 1, "Guild" + std::to_string(g), {}}).empty();
            if (due && ((g + 1) % publish_every == 0 || g + 1 == count)) {
                session::publish(in.phase, in.shared, 1);
                due = false;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_GuildFloodPerMessage(benchmark::State& state) {
    flood(state, 1);
}
void BM_GuildFloodPerBatch(benchmark::State& state) {
    flood(state, 256);
}

}  // namespace

BENCHMARK(BM_GuildFloodPerMessage)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GuildFloodPerBatch)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
