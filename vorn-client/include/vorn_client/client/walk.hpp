#pragma once
// Walking the own character along a path the application found: the terrain check of a path,
// accepting a walk (with its declared start, a step already under way carried over, and the
// walk it replaces), the pacing that sends one leg at a time, halting after the leg under way,
// and the check before a teleport.
//
// Nothing here does I/O. The session loop calls these with the in-world state and the clock's
// current instant and does what the results say: write a frame, publish, answer replies, and
// arm its walking timer at `Walking::next_due` while `World::walk` holds a walk.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/config.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/terrain.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace vorn_client::client::walk {

using proto::msg::Dir;
using proto::msg::Pos;
using session::Walking;
using session::World;

// The session's random generator.
using Rng = runner::Random;

// What walking reads from the configuration.
struct Pacing {
    std::uint64_t step_ms = 0;       // a straight step when the walk names no pace
    std::uint64_t packet_steps = 1;  // the most steps in one leg (taken as 1..=15)
    std::uint32_t pause_odds = 0;    // a pause after a leg with odds 1 in N; 0 never
    config::MsRange pause_ms;

    static Pacing of(const config::ClientConfig& config);
};

// The terrain check of a path from `start` over the map's grid (null: the map has none).
// `Empty` without steps, `NoTerrain` without a grid, `Blocked` at the first step that leaves
// the map (the cell before it) or enters a cell whose attribute is 2 or more (that cell).
std::expected<void, WalkError> check_steps(const terrain::Grid* grid, Pos start,
                                           std::span<const Dir> steps);
// The same, taking the grid of the start's map under the terrain lock (held only for that).
std::expected<void, WalkError> check_steps(runtime::Locked<terrain::Terrain>& terrain, Pos start,
                                           std::span<const Dir> steps);

// What accepting a walk reads besides the world record.
struct Checks {
    std::uint64_t hold = 0;         // the client's hold count, read once
    bool teleport_waiting = false;  // a teleport request waits for its answer
    runtime::Locked<terrain::Terrain>* terrain = nullptr;  // null: no map has a grid
};

// An accepted walk, not yet stored.
struct Plan {
    Pos start;                  // where the walk begins: the record's cell from now on
    std::vector<Dir> steps;     // the request's steps, led by a step carried over
    runtime::Duration carry{};  // how long ago the carried step began
    std::uint64_t step_ms = 0;  // the walk's straight step
    bool operator==(const Plan&) const = default;
};

// The checks of a walk request, in order: `Dead`, `Held`, `Interrupted(Relocated)` (a teleport
// waits, or the declared start is neither the recorded cell nor on the leg under way), the path
// check, then `TooSlow` when the walk's times would leave the clock's range. Changes nothing.
std::expected<Plan, WalkError> plan(const World& world, const Pacing& pacing, const Checks& checks,
                                    const commands::Walk& request, runtime::Instant now);

// Stores an accepted walk: the walk in progress, if any, is taken out and answered
// `Superseded` (its halt waiters are closed unanswered); the record's cell becomes the start;
// the steps are cut into legs of `packet_steps`; the first leg is due at `now`. The caller then
// runs `advance` at once.
void start(World& world, Plan plan, const Pacing& pacing, ReplyTo<Pos, WalkError> reply,
           runtime::Instant now);

// Consecutive legs of `packet_steps` steps (taken as 1..=15), the last holding the rest.
std::vector<std::vector<Dir>> cut(std::span<const Dir> steps, std::uint64_t packet_steps);

// A leg to write: the walk message in a C1 frame. The record already shows the leg's end cell
// and facing; the caller records `to` as the last known position, counts a walk packet,
// publishes and then writes.
struct LegSent {
    proto::msg::Payload payload;
    Pos from;
    Pos to;
    std::size_t steps = 0;
};

// The walk is over and out of the record. The caller publishes, then calls `answer`.
struct WalkOver {
    Walking walk;
    Pos pos;
    // The walk's reply (`Held` when a halt dropped legs, else the position), then every halt
    // waiter in order.
    void answer() &&;
};

using Advance = std::variant<std::monostate, LegSent, WalkOver>;

// The walking timer's step (and the first leg of an accepted walk): with legs left, takes the
// next, moves the record to its end cell, draws the pause after it and sets `next_due`; with
// none left, ends the walk. Nothing without a walk in progress.
Advance advance(World& world, const Pacing& pacing, Rng& rng, runtime::Instant now);

// The pause after one leg: with probability 1 in `odds` (0 never, 1 always) a whole number of
// milliseconds drawn uniformly from `pause_ms`, both ends included; else zero.
runtime::Duration pick_pause(Rng& rng, std::uint32_t odds, config::MsRange pause_ms);

// The walk side of a halt. Without a world or a walk in progress the reply is answered at once.
// Otherwise the legs not yet sent are dropped (`held` is set if there were any), the pause after
// the leg under way is taken back, and the reply waits for the walk's end. The caller re-arms
// the walking timer.
void halt(World* world, runtime::OneShot<std::monostate>::Sender reply);

// The checks before a teleport to (x, y) on the character's map, in order: `Dead`, `NotHeld`
// (skill 6 unknown), `Mana` (below 30), `Busy` (walking, or `replies_waiting`: a teleport or a
// gate request waits for its answer), then with a grid `SafeZone`, `TooFar`, `Blocked`; without
// a grid `TooFar` beyond 8 cells, else `Blocked`.
std::expected<void, TeleportError> teleport_check(const World& world, const terrain::Grid* grid,
                                                  std::uint8_t x, std::uint8_t y,
                                                  bool replies_waiting);

}  // namespace vorn_client::client::walk
