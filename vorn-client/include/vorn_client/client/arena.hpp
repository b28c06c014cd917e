#pragma once
// The event arenas' state: the answers to a square entry and an event-time question, the castle
// run's record, the fortress run's status with its falling rings (which wall the ring off in
// the terrain grid). (The answers to update-chunk requests are the update waits' own:
// session/updates.hpp.)
//
// The handlers change the in-world state and give what to publish and emit (as plan actions,
// carried out in order) or what to answer; the dispatch calls them only in the world.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/terrain.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace vorn_client::client::arena {

// The maps of the square event (the castle's and the fortress's: terrain::castle_map and
// terrain::fortress_map).
bool square_map(std::uint8_t map);  // 9 and 32

// The server's answer to the square entry in progress (0: entered). Resets the entry in
// progress, records the square on a square map, and gives what to answer the pending entry
// with. The dispatch publishes afterwards.
commands::EnterSquare::Result on_square_entry(session::World& world, std::uint8_t code);

// The server's answer to an event-time question; `pending`: the index the pending question
// asked about. None: the question (if any) stays pending.
std::optional<commands::EventTime::Result> on_event_time(std::optional<std::uint8_t> pending,
                                                         std::uint8_t event, std::uint8_t value);

// Whether two castle records tell the same: every field, the raw state byte only at state 5.
bool same_castle(const proto::msg::CastleState& a, const proto::msg::CastleState& b);

// How the castle run stands: 0 begins, 2 over, 3 the bridge lowers, any other a status.
plan::Actions on_castle_state(session::World& world, const proto::msg::CastleState& state);

// The fortress status carried by a fortress state message: its six bytes after the state as
// three little-endian u16 values.
FortressStatus fortress_status(const proto::msg::inbound::ChaosState& state);

// How the fortress run stands: 0, 1, 2 that ring falls, 3 begins, 4 a status, 5 over for us.
// Ignored off the fortress maps. A falling ring walls its four rectangles off (attribute 8) in
// the current map's grid, under the terrain lock.
plan::Actions on_chaos_state(session::World& world, const proto::msg::inbound::ChaosState& state,
                             runtime::Locked<terrain::Terrain>& terrain);

}  // namespace vorn_client::client::arena
