#pragma once
// The timed event maps as the world frame follows them: terrain attribute changes, the
// countdowns, the progress bars, the result boxes, the map objects' triggers and the event
// clips of Vesper Spire (maps 11..17), Riven Crag (maps 18..23) and Gloam Court (map 9). Both
// the session's events and the offline scenario's castle steps come through here.

#include "ui/interface/event_bars.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace vorn_3d::objects {
class Objects;
}

namespace vorn_3d::scenes::world::event_maps {

namespace castle_run = ui::interface::castle_run;
namespace square_run = ui::interface::square_run;

// What the server tells of the Vesper Spire's carrier of the quest weapon.
struct CastleCarrier {
    std::uint16_t active = 0;  // not 0 when a carrier is known
    std::uint16_t carrier = 0;
    std::uint8_t carrying = 0;  // bit 0
    std::uint8_t weapon = 0;    // 1..3
    std::uint8_t state = 0;
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    bool operator==(const CastleCarrier&) const = default;
};

// The Riven Crag's run: three numbers and a phase (0xFF: none).
struct RivenState {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint8_t phase = 0xFF;
    bool operator==(const RivenState&) const = default;
};

// An event step of the map objects: the gate of maps 11..17 swinging and falling, or a floor
// ring of maps 18..23 shaking and sinking. The map the step applies on, the kind of object that
// moves, the ticks it runs and its speed.
struct Trigger {
    std::uint32_t map = 0;
    std::int32_t kind = 0;
    std::int32_t ticks = 0;
    float strength = 0.0f;
    bool operator==(const Trigger&) const = default;
};

using EventResult = std::variant<std::monostate, castle_run::CastleResult, castle_run::ChaosResult,
                                 square_run::SquareResult>;

// The scene's part of the event maps, with the clip work for the frame's sound pass.
struct EventMapState {
    castle_run::Countdown countdown;
    std::optional<castle_run::EventRun> castle_bar;
    std::optional<castle_run::EventRun> riven_bar;
    EventResult result;
    // Clips to play once, to start looping and to stop, in that order of handling.
    std::vector<std::uint16_t> play;
    std::vector<std::uint16_t> loop;
    std::vector<std::uint16_t> stop;
    // The hero and every character turn to face 180 degrees and take action 194.
    bool face_the_gate = false;
};

// The maps whose events run on the clock: Gloam Court, Vesper Spire and Riven Crag.
bool timed_map(std::uint8_t map);

// The attribute grid of a terrain, 256 × 256 cells (index y·256 + x); a shorter grid keeps the
// cells it has.
void change_attributes(std::span<std::uint16_t> grid,
                       std::span<const vorn_client::proto::msg::Rect> rects, bool set,
                       std::uint8_t bits);

// The result table of Gloam Court: at most eleven rows, the own row first.
square_run::SquareResult square_result(const vorn_client::proto::msg::SquareResult& result);

// The quest weapon model a carrier holds: (group, index) for weapon kinds 1..3.
std::optional<std::pair<std::uint8_t, std::uint8_t>> quest_weapon(std::uint8_t kind);

// The snapshot's castle record as the carrier record: a carrier is known while the record names
// an id, and carries while it gives a count (the weapon kind); the three numbers are the u16
// first, then the high and low halves of the second.
CastleCarrier castle_carrier(const vorn_client::proto::msg::CastleState& castle);

// The bar part of the carrier step (maps 11..17); gives the weapon kind to load and hand to
// the carrier when one carries it.
std::optional<std::uint8_t> castle_carrier_step(EventMapState& state, std::uint8_t map,
                                                const CastleCarrier& carrier);

// The snapshot's fortress run status as the Riven state (none while its state is 255).
std::optional<RivenState> riven_state(const vorn_client::client::FortressStatus& status);

// `riven_bar` from the Riven state, in phase 4 on maps 18..23.
void riven_bar(EventMapState& state, std::uint8_t map, const RivenState& riven);

// Starts an event step of the map objects: their event fields take the trigger's values, and
// their tick plays the step from there (the gate event, the sinking ring).
void start_object_event(objects::Objects& objects, const Trigger& trigger);

// The riven bar's ring stage (0..2) as this frame shows it: the objects' wall stage moves on
// to the ring's value (0, 3 or 6) when that lies ahead of it or no ring was reached yet (255),
// so the wall of that ring can fall when the server says so. A stage behind it changes nothing.
void reach_ring(objects::Objects& objects, std::uint8_t bar_stage);

// The event-map effects of a frame's events, in order. `grid` may be empty (no terrain). The
// map objects' event fields, their wall stage and their burst flag are the objects' own.
void event_map_events(EventMapState& state, objects::Objects& objects, std::uint8_t map,
                      std::span<std::uint16_t> grid,
                      std::span<const vorn_client::client::Event> events, float clock);

}  // namespace vorn_3d::scenes::world::event_maps
