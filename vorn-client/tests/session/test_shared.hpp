#pragma once
// The runner's shared state for tests that drive parts of the session without a runner: no
// terrain files, an empty monster book and fresh counters.

#include <vorn_client/client/runner.hpp>

#include <memory>

namespace test_shared {

inline vorn_client::client::runner::Shared make(
    vorn_client::client::config::ClientConfig config,
    std::shared_ptr<vorn_client::runtime::Clock> clock,
    vorn_client::runtime::Watch<vorn_client::client::Snapshot> watch,
    vorn_client::runtime::Broadcast<vorn_client::client::Event>::Sender events,
    std::uint64_t seed = vorn_client::client::runner::Random::entropy_seed()) {
    using namespace vorn_client;
    return client::runner::Shared{
        std::move(config),
        std::move(clock),
        std::make_shared<runtime::Locked<terrain::Terrain>>(terrain::Terrain("maps")),
        std::make_shared<monsters::MonsterBook>(),
        std::make_shared<std::atomic<std::uint64_t>>(0),
        std::make_shared<runtime::Locked<client::PingLog>>(),
        std::move(watch),
        std::move(events),
        seed};
}

}  // namespace test_shared
