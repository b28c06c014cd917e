/*
 * Supplies the runner's shared state with random numbers, reconnection delays and its two ways
 * out: snapshots, which replace one another, and events, which are sent one by one. set_state goes
 * through publish, so a change of state replaces the whole snapshot.
 */
#include <vorn_client/client/runner.hpp>

#include <algorithm>
#include <array>
#include <chrono>

namespace vorn_client::client::runner {

Shared::Shared(config::ClientConfig config_, std::shared_ptr<runtime::Clock> clock_,
               TerrainHandle terrain_, std::shared_ptr<const monsters::MonsterBook> monsters_,
               HoldHandle hold_, PingHandle ping_log_, runtime::Watch<Snapshot> snapshots,
               runtime::Broadcast<Event>::Sender events, std::uint64_t seed)
    : config(std::move(config_)),
      clock(std::move(clock_)),
      terrain(std::move(terrain_)),
      monsters(std::move(monsters_)),
      hold(std::move(hold_)),
      ping_log(std::move(ping_log_)),
      rng(seed),
      snapshots_(std::move(snapshots)),
      events_(std::move(events)) {}

std::uint64_t Random::entropy_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Both ends can be drawn, and lo must not be greater than hi.
std::uint64_t Random::uniform(std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(gen_);
}

double Random::real(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(gen_);
}

// The table gives 1 s for count 0 and 60 s from count 6 on, scaled by a random 0.8 to 1.2 so that
// clients do not return in step. Count 3 gives 8 s, drawn between 6.4 and 9.6 s. The count keeps
// growing until the caller resets it.
runtime::Duration backoff(std::uint64_t& count, Random& rng) {
    static constexpr std::array<std::uint64_t, 7> table{1, 2, 4, 8, 16, 32, 60};
    const auto secs = table[static_cast<std::size_t>(std::min<std::uint64_t>(count, 6))];
    ++count;
    const double f = rng.real(0.8, 1.2);
    return std::chrono::duration_cast<runtime::Duration>(
        std::chrono::duration<double>(static_cast<double>(secs) * f));
}

void Shared::set_state(ClientState state) {
    publish(Snapshot::empty(std::move(state)));
}

void Shared::publish(Snapshot snapshot) {
    snapshots_.set(std::move(snapshot));
}

void Shared::emit(Event event) {
    if (before_emit)
        before_emit();
    events_.emit(std::move(event));
}

}  // namespace vorn_client::client::runner
