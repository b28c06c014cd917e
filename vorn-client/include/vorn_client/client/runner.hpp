#pragma once
// The state the runner shares with the session while it runs: the configuration, the shared
// tables and grids, the sending sides of the snapshot watch and the event broadcast, and what
// outlives a connection.

#include <vorn_client/client/config.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/ping.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/broadcast.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/runtime/watch.hpp>
#include <vorn_client/terrain.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorn_client::client::runner {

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
           runtime::Broadcast<Event>::Sender events);

    // Replaces the snapshot with one in `state` and every other field empty.
    void set_state(ClientState state);
    // Replaces the snapshot; the old one is freed outside the watch's lock.
    void publish(Snapshot snapshot);
    // Sends the event to every receiver; dropped at once when there is none.
    void emit(Event event);

    config::ClientConfig config;
    std::shared_ptr<runtime::Clock> clock;
    TerrainHandle terrain;
    std::shared_ptr<const monsters::MonsterBook> monsters;
    HoldHandle hold;
    PingHandle ping_log;

    std::uint64_t placements = 0;  // entries into the world and relocations, never reset
    std::optional<LastPlace> last_place;

private:
    runtime::Watch<Snapshot> snapshots_;
    runtime::Broadcast<Event>::Sender events_;
};

}  // namespace vorn_client::client::runner
