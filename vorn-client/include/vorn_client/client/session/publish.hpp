#pragma once
// Turning the session's state into the published snapshot.

#include <vorn_client/client/session/phase.hpp>
#include <vorn_client/client/snapshot.hpp>

#include <cstdint>

namespace vorn_client::client::runner {
class Shared;
}

namespace vorn_client::client::session {

// The snapshot of a phase: the character list while choosing or editing, the whole in-world
// state in the world, else just `Connected`.
Snapshot snapshot_of(const Phase& phase, const runner::Shared& shared, std::uint16_t our_id);

// Builds the phase's snapshot and puts it into the watch in place of the current one.
void publish(const Phase& phase, runner::Shared& shared, std::uint16_t our_id);

}  // namespace vorn_client::client::session
