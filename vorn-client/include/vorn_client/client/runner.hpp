#pragma once
// The state the runner shares with the session while it runs: the configuration, the shared
// tables and grids, the sending sides of the snapshot watch and the event broadcast, and what
// outlives a connection.

#include <vorn_client/client/config.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/ping.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/client/status.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/broadcast.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/runtime/watch.hpp>
#include <vorn_client/terrain.hpp>
#include <vorn_client/vorndec/keys.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace vorn_client::items {
class ItemNames;
}

namespace vorn_client::client::runner {

// The client's pseudo-random generator: seeded once, from the operating system's entropy
// unless a seed is given.
class Random {
public:
    explicit Random(std::uint64_t seed) : gen_(seed) {}
    static std::uint64_t entropy_seed();

    // Uniform in lo..=hi.
    std::uint64_t uniform(std::uint64_t lo, std::uint64_t hi);
    // Uniform in [lo, hi).
    double real(double lo, double hi);
    std::uint64_t next() { return gen_(); }

private:
    std::mt19937_64 gen_;
};

// The wait before the next connection attempt after `count` failures in a row: 1, 2, 4, 8, 16,
// 32 and then 60 seconds, times a factor drawn from [0.8, 1.2). Raises `count`.
runtime::Duration backoff(std::uint64_t& count, Random& rng);

// The character last picked and where it was last known.
struct LastPlace {
    std::string name;
    proto::msg::Pos pos;
    bool operator==(const LastPlace&) const = default;
};

using TerrainHandle = std::shared_ptr<runtime::Locked<terrain::Terrain>>;
using PingHandle = std::shared_ptr<runtime::Locked<PingLog>>;
using HoldHandle = std::shared_ptr<std::atomic<std::uint64_t>>;

class Shared {
public:
    Shared(config::ClientConfig config, std::shared_ptr<runtime::Clock> clock,
           TerrainHandle terrain, std::shared_ptr<const monsters::MonsterBook> monsters,
           HoldHandle hold, PingHandle ping_log, runtime::Watch<Snapshot> snapshots,
           runtime::Broadcast<Event>::Sender events, std::uint64_t seed = Random::entropy_seed());

    // Replaces the snapshot with one in `state` and every other field empty.
    void set_state(ClientState state);
    // Replaces the snapshot; the old one is freed outside the watch's lock.
    void publish(Snapshot snapshot);
    // Sends the event to every receiver; dropped at once when there is none. Runs
    // `before_emit` first.
    void emit(Event event);

    // Set by a session that holds back its publishes while it serves a batch of frames: it
    // publishes what it holds back, so that every event follows the snapshot showing it.
    std::function<void()> before_emit;

    config::ClientConfig config;
    std::shared_ptr<runtime::Clock> clock;
    TerrainHandle terrain;
    std::shared_ptr<const monsters::MonsterBook> monsters;
    HoldHandle hold;
    PingHandle ping_log;

    std::uint64_t placements = 0;  // entries into the world and relocations, never reset
    std::optional<LastPlace> last_place;

    // Built by the runner when it starts.
    std::shared_ptr<const vorndec::keys::DecVorn> keys;
    std::shared_ptr<const items::ItemNames> item_names;
    runtime::Instant started{};

    status::Stats stats;
    std::optional<runtime::Instant> in_world_since;  // the last entry into the world
    std::optional<std::string> picked;               // the character last entered by command
    std::uint32_t enter_timeouts = 0;                // enter time-outs in a row
    std::uint64_t backoff = 0;                       // failed sessions in a row
    Random rng;

private:
    runtime::Watch<Snapshot> snapshots_;
    runtime::Broadcast<Event>::Sender events_;
};

}  // namespace vorn_client::client::runner
