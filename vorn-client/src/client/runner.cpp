#include <vorn_client/client/runner.hpp>

namespace vorn_client::client::runner {

Shared::Shared(config::ClientConfig config_, std::shared_ptr<runtime::Clock> clock_,
               TerrainHandle terrain_, std::shared_ptr<const monsters::MonsterBook> monsters_,
               HoldHandle hold_, PingHandle ping_log_, runtime::Watch<Snapshot> snapshots,
               runtime::Broadcast<Event>::Sender events)
    : config(std::move(config_)),
      clock(std::move(clock_)),
      terrain(std::move(terrain_)),
      monsters(std::move(monsters_)),
      hold(std::move(hold_)),
      ping_log(std::move(ping_log_)),
      snapshots_(std::move(snapshots)),
      events_(std::move(events)) {}

void Shared::set_state(ClientState state) {
    publish(Snapshot::empty(std::move(state)));
}

void Shared::publish(Snapshot snapshot) {
    snapshots_.set(std::move(snapshot));
}

void Shared::emit(Event event) {
    events_.emit(std::move(event));
}

}  // namespace vorn_client::client::runner
