// A server flooding guild-info messages, each naming a new guild: every message changes the
// world and publishes (`PerMessage`), or the publishes wait for the end of a batch of 256
// frames, as the session loop does when frames arrive faster than it serves them
// (`PerBatch`). The time per message must not grow with the number of messages; beyond the
// cap of 4096 guilds a message changes nothing.
//
// The same for friends: a flood of added friends each with a new name (`FriendFlood...`), and
// single messages met by a full list of 4096 friends (`FriendsFull...`): a name beyond the cap,
// which changes nothing, and a known friend's state as it stands, which changes nothing either.
// Each of those costs a name look-up; its time must not grow with the list.

#include "busy_world.hpp"

#include <vorn_client/client/session/social_inbound.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using busy_world::InWorld;
using namespace vorn_client;
using namespace vorn_client::client;

// Sends `count` messages, `send(world, n)` telling whether message n asks for a publish.
template <class Send>
void flood(benchmark::State& state, std::size_t publish_every, Send send) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        InWorld in;
        auto& world = std::get<session::InWorld>(in.phase).world;
        state.ResumeTiming();
        bool due = false;
        for (std::uint32_t n = 0; n < count; ++n) {
            due |= send(world, n);
            if (due && ((n + 1) % publish_every == 0 || n + 1 == count)) {
                session::publish(in.phase, in.shared, 1);
                due = false;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// A message beyond the cap changes nothing and asks for no publish.
bool new_guild(session::World& world, std::uint32_t g) {
    return !session::on_guild_info(world, {g + 1, "Guild" + std::to_string(g), {}}).empty();
}

std::string friend_name(std::uint32_t n) {
    return "Fr" + std::to_string(n);
}

// Beyond the cap only the event is announced, without a publish.
bool new_friend(session::World& world, std::uint32_t n) {
    const session::inbound::FriendAdded m{
        proto::msg::FriendAnswer::Yes{}, 0, {friend_name(n), false, 0xFF}};
    return session::on_friend_added(world, m).size() > 1;
}

void BM_GuildFloodPerMessage(benchmark::State& state) {
    flood(state, 1, new_guild);
}
void BM_GuildFloodPerBatch(benchmark::State& state) {
    flood(state, 256, new_guild);
}

void BM_FriendFloodPerMessage(benchmark::State& state) {
    flood(state, 1, new_friend);
}
void BM_FriendFloodPerBatch(benchmark::State& state) {
    flood(state, 256, new_friend);
}

// A session whose friend list holds the full 4096 names, published.
struct FullFriends : InWorld {
    FullFriends() {
        session::inbound::FriendList list;
        for (std::uint32_t n = 0; n < session::World::friends_max; ++n)
            list.friends.push_back({friend_name(n), true, 1});
        session::on_friend_list(world(), std::move(list));
        session::publish(phase, shared, 1);
    }
    session::World& world() { return std::get<session::InWorld>(phase).world; }
};

void BM_FriendsFullNewName(benchmark::State& state) {
    FullFriends in;
    std::uint32_t n = session::World::friends_max;
    for (auto _ : state) {
        const session::inbound::FriendAdded m{
            proto::msg::FriendAnswer::Yes{}, 0, {friend_name(n++), false, 0xFF}};
        benchmark::DoNotOptimize(session::on_friend_added(in.world(), m));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_FriendsFullKnownState(benchmark::State& state) {
    FullFriends in;
    // Upper case finds the lower-case entry; the last names sit at the end of the list.
    std::uint32_t n = 0;
    for (auto _ : state) {
        std::string name = friend_name(session::World::friends_max - 1 - (n++ % 64));
        name[0] = 'f';
        name[1] = 'R';
        benchmark::DoNotOptimize(session::on_friend_online(in.world(), {std::move(name), 1}));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Floods of 1000 to 16000 messages, each run once.
void flood_sizes(benchmark::internal::Benchmark* b) {
    for (const int n : {1000, 2000, 4000, 8000, 16000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(BM_FriendFloodPerMessage)->Apply(flood_sizes);
BENCHMARK(BM_FriendFloodPerBatch)->Apply(flood_sizes);
BENCHMARK(BM_FriendsFullNewName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FriendsFullKnownState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuildFloodPerMessage)->Apply(flood_sizes);
BENCHMARK(BM_GuildFloodPerBatch)->Apply(flood_sizes);

BENCHMARK_MAIN();
