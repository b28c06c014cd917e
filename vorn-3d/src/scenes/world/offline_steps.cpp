/*
 * Answers a scenario step with fixed sample data and plays that answer into the event maps.
 * offline_step is a plain lookup from the step's kind to an answer and changes no state, so the
 * same step gives the same answer each time. play_offline_step then applies the parts in a set
 * order: carrier record, riven state, events. Parts the step did not fill are passed over, except
 * the event list, which is handed on even when empty.
 */
#include "scenes/world/offline_steps.hpp"

#include <vorn_client/chaos.hpp>

namespace vorn_3d::scenes::world::offline_steps {

namespace {

namespace ev = vorn_client::client::events;
using Kind = castle::CastleStep::Kind;
using event_maps::CastleCarrier;
using event_maps::RivenState;
using vorn_client::proto::msg::Rect;
using vorn_client::proto::msg::ScoreEntry;

CastleCarrier carrier(std::uint16_t active, std::uint8_t carrying, std::uint8_t state,
                      std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return CastleCarrier{active, OFFLINE_CARRIER, carrying, 2, state, a, b, c};
}

// The event stores the opposite of set: clear is 0 when the attribute is put on the rectangles and
// 1 when it is taken off.
ev::TerrainChanged attrs(std::vector<Rect> rects, bool set, std::uint8_t map) {
    ev::TerrainChanged e;
    e.rects = std::move(rects);
    e.clear = set ? 0 : 1;
    e.form = 0;
    e.map = map;
    e.attr = 8;
    return e;
}

ev::GloamCourtResult sample_square() {
    ev::GloamCourtResult e;
    e.result.table = {ScoreEntry{"Aldren", 5400, 18000, 3000},
                      ScoreEntry{"Brisca", 4100, 15000, 2400},
                      ScoreEntry{"Corwin", 2900, 12000, 1800}};
    // Our own row is a copy of the third table row, so the table has to be filled first.
    e.result.own = e.result.table[2];
    e.result.won = true;
    e.result.code = 3;
    return e;
}

ev::VesperSpireResult castle_score(std::uint32_t score, bool won) {
    ev::VesperSpireResult e;
    e.score = score;
    e.exp = 25000;
    e.gold = 50000;
    e.won = won ? 1 : 0;
    return e;
}

ev::RivenCragResult riven_score(bool won) {
    ev::RivenCragResult e;
    e.result.monsters = 23;
    e.result.players = 3000;
    e.result.experience = won ? 1 : 0;
    e.result.won = won;
    return e;
}

}  // namespace

OfflineAnswer offline_step(const castle::CastleStep& step) {
    OfflineAnswer out;
    // Stages above 2 count as 2, which keeps the subtractions below positive: arming gives 46, 36
    // or 26 and falling gives 40, 30 or 20.
    const auto stage = static_cast<std::uint16_t>(step.stage > 2 ? 2 : step.stage);
    switch (step.kind) {
    case Kind::Start:
        out.carrier = carrier(0, 0, 0, 1200, 0, 40);
        out.events.push_back(ev::VesperSpireBegins{});
        break;
    case Kind::Swing: out.events.push_back(ev::VesperSpireBridge{}); break;
    case Kind::Bridge:
        // The same event as for a swing, followed by the attribute change on map 11; the events
        // are applied as one list in this order.
        out.events.push_back(ev::VesperSpireBridge{});
        out.events.push_back(attrs({Rect{13, 70, 15, 75}}, true, 11));
        break;
    case Kind::Gate: out.carrier = carrier(0, 0, 4, 290, 1, 4); break;
    case Kind::Carry: out.carrier = carrier(1, 1, 4, 250, 0, 65535); break;
    case Kind::Countdown: out.events.push_back(ev::Countdown{2, 0}); break;
    case Kind::Won: out.events.push_back(castle_score(3000, true)); break;
    case Kind::Lost: out.events.push_back(castle_score(600, false)); break;
    case Kind::End: out.events.push_back(ev::VesperSpireOver{}); break;
    case Kind::SquareCountdown: out.events.push_back(ev::GloamCourtCountdown{2}); break;
    case Kind::SquareResult: out.events.push_back(sample_square()); break;
    case Kind::ChaosStart: out.events.push_back(ev::RivenCragBegins{}); break;
    case Kind::ChaosArm:
        out.riven = RivenState{250, 99, static_cast<std::uint16_t>(46 - 10 * stage), 4};
        break;
    case Kind::ChaosFall: {
        out.riven = RivenState{240, 99, static_cast<std::uint16_t>(40 - 10 * stage), 4};
        // The walls are those of the capped stage. Their attribute is taken off on map 18, and the
        // ring event for the same stage follows in the list.
        auto walls = vorn_client::chaos::Ring::walls(static_cast<std::uint8_t>(stage));
        out.events.push_back(attrs({walls.begin(), walls.end()}, false, 18));
        out.events.push_back(ev::RivenCragRing{static_cast<std::uint8_t>(stage)});
        break;
    }
    case Kind::ChaosCountdown: out.events.push_back(ev::Countdown{4, 12}); break;
    case Kind::ChaosWon: out.events.push_back(riven_score(true)); break;
    case Kind::ChaosLost: out.events.push_back(riven_score(false)); break;
    case Kind::ChaosEnd: out.events.push_back(ev::RivenCragOver{}); break;
    }
    return out;
}

std::optional<Handoff> play_offline_step(event_maps::EventMapState& state,
                                         objects::Objects& objects, std::uint8_t map,
                                         std::span<std::uint16_t> grid,
                                         const castle::CastleStep& step, float clock) {
    auto answer = offline_step(step);
    std::optional<Handoff> weapon;
    // A weapon comes back only when the step has a carrier record and castle_carrier_step answers
    // with a kind; otherwise the caller gets nothing to hand over.
    if (answer.carrier)
        if (auto kind = event_maps::castle_carrier_step(state, map, *answer.carrier))
            weapon = Handoff{answer.carrier->carrier, *kind};
    if (answer.riven)
        event_maps::riven_bar(state, map, *answer.riven);
    // Runs last, so the events meet a state that already holds this step's carrier and riven
    // changes.
    event_maps::event_map_events(state, objects, map, grid, answer.events, clock);
    return weapon;
}

}  // namespace vorn_3d::scenes::world::offline_steps
