#pragma once
// The server's side of the timed events in an offline run: what a castle step of the scenario
// would have made the server send (the carrier record, the Riven state and the events).

#include "scenes/world/castle.hpp"
#include "scenes/world/event_maps.hpp"

#include <vorn_client/client/event.hpp>

#include <optional>
#include <vector>

namespace vorn_3d::scenes::world::offline_steps {

struct OfflineAnswer {
    std::optional<event_maps::CastleCarrier> carrier;
    std::optional<event_maps::RivenState> riven;
    std::vector<vorn_client::client::Event> events;
};

// The carrier id the offline steps use.
inline constexpr std::uint16_t OFFLINE_CARRIER = 16384;

OfflineAnswer offline_step(const castle::CastleStep& step);

// The quest weapon a carrier is handed.
struct Handoff {
    std::uint16_t carrier = 0;
    std::uint8_t weapon = 0;  // 1..3
    bool operator==(const Handoff&) const = default;
};

// Step 10 of the offline scenario for one due castle step: the carrier step, the Riven bar and
// the event-map effects, the map objects' among them. Gives the weapon for the carrier when one
// is to be handed over.
std::optional<Handoff> play_offline_step(event_maps::EventMapState& state,
                                         objects::Objects& objects, std::uint8_t map,
                                         std::span<std::uint16_t> grid,
                                         const castle::CastleStep& step, float clock);

}  // namespace vorn_3d::scenes::world::offline_steps
