/*
 * Turns snapshot records and frame events into the state of the timed maps. Castle and fortress
 * records become progress bars and a quest weapon to hand over, while events change terrain
 * attributes, set countdowns and results, queue clips and start object steps. Nothing is drawn or
 * played here: the functions write into `EventMapState`, the map objects' fields and the attribute
 * grid, and the scene later takes the clips, the result and the facing flag out again. The bar
 * steps belong before `event_map_events`, so that an event ending a run can clear a bar set from
 * the same frame's snapshot.
 */
#include "scenes/world/event_maps.hpp"

#include "objects/objects.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>

namespace vorn_3d::scenes::world::event_maps {

namespace {

namespace ev = vorn_client::client::events;
using vorn_client::terrain::castle_map;
using vorn_client::terrain::fortress_map;

// The wall stage before a run has reached its first ring.
constexpr std::uint8_t NO_RING = 0xFF;
// The kind of the Vesper Spire's gate, the object the gate event moves.
constexpr std::int32_t GATE_KIND = 36;

}  // namespace

bool timed_map(std::uint8_t map) {
    return map == 9 || castle_map(map) || fortress_map(map);
}

// The objects have one set of event fields, so a new step replaces one still under way. The map is
// not tested here; callers decide whether the step applies.
void start_object_event(objects::Objects& objects, const Trigger& trigger) {
    objects.event_map = static_cast<std::int32_t>(trigger.map);
    objects.event_kind = trigger.kind;
    objects.event_countdown = trigger.ticks;
    objects.event_speed = trigger.strength;
}

// Works together with the ring event, which adds one to the wall stage. Once ring 1 has taken the
// stage from 3 to 4, a repeated bar stage 1 gives 3 and cannot pull it back, while bar stage 2
// gives 6 and moves it on.
void reach_ring(objects::Objects& objects, std::uint8_t bar_stage) {
    if (bar_stage > 2)
        return;
    const auto ring = static_cast<std::uint8_t>(bar_stage * 3);
    // 255 is greater than every ring value, so without its own test the first ring could never
    // replace it.
    if (objects.stage == NO_RING || ring > objects.stage)
        objects.stage = ring;
}

void change_attributes(std::span<std::uint16_t> grid,
                       std::span<const vorn_client::proto::msg::Rect> rects, bool set,
                       std::uint8_t bits) {
    for (const auto& r : rects) {
        // A rectangle with its corners swapped is skipped whole. Both corners are inclusive, so
        // equal corners cover one cell.
        if (r.x2 < r.x1 || r.y2 < r.y1)
            continue;
        // The counters are wider than a byte so that a far edge of 255 ends the loop; a byte
        // counter would wrap to 0 and run on.
        for (unsigned y = r.y1; y <= r.y2; ++y)
            for (unsigned x = r.x1; x <= r.x2; ++x) {
                // For x 3 and y 2 the index is 2 · 256 + 3 = 515. A cell past the end of the grid
                // is passed over, so an empty grid takes no writes.
                std::size_t at = y * 256u + x;
                if (at >= grid.size())
                    continue;
                // Only the given bits change. Clearing 8 masks the cell with 0xFFF7, which keeps
                // its other bits, the high byte included.
                if (set)
                    grid[at] = static_cast<std::uint16_t>(grid[at] | bits);
                else
                    grid[at] = static_cast<std::uint16_t>(grid[at] & ~std::uint16_t(bits));
            }
    }
}

square_run::SquareResult square_result(const vorn_client::proto::msg::SquareResult& result) {
    constexpr std::size_t max_rows = 11;
    square_run::SquareResult out;
    if (result.own)
        out.rows.push_back(*result.own);
    // The own row counts towards the eleven, which leaves room for ten table rows when it is
    // present.
    for (const auto& row : result.table) {
        if (out.rows.size() >= max_rows)
            break;
        out.rows.push_back(row);
    }
    out.own_rank = result.won ? result.code : 0;
    return out;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> quest_weapon(std::uint8_t kind) {
    switch (kind) {
    case 1: return std::pair<std::uint8_t, std::uint8_t>{5, 10};
    case 2: return std::pair<std::uint8_t, std::uint8_t>{0, 19};
    case 3: return std::pair<std::uint8_t, std::uint8_t>{4, 18};
    default: return std::nullopt;
    }
}

CastleCarrier castle_carrier(const vorn_client::proto::msg::CastleState& castle) {
    CastleCarrier c;
    c.active = castle.id ? 1 : 0;
    c.carrier = castle.id.value_or(0);
    c.carrying = castle.count ? 1 : 0;
    c.weapon = castle.count.value_or(0);
    c.state = castle.state;
    c.a = castle.first;
    // A second number of 0x00050014 splits into b = 5 and c = 20.
    c.b = static_cast<std::uint16_t>(castle.second >> 16);
    c.c = static_cast<std::uint16_t>(castle.second & 0xFFFF);
    return c;
}

std::optional<std::uint8_t> castle_carrier_step(EventMapState& state, std::uint8_t map,
                                                const CastleCarrier& carrier) {
    if (!castle_map(map))
        return std::nullopt;
    std::uint8_t kind = 0;
    // A state outside these three returns early: the bar keeps its last value and no weapon is
    // handed on, even when the carrier holds one.
    switch (carrier.state) {
    case 0: kind = 1; break;
    case 1: kind = 2; break;
    case 4: kind = 5; break;
    default: return std::nullopt;
    }
    // The low half (`c`) goes in ahead of the high half (`b`), unlike their order in the carrier
    // record.
    state.castle_bar = castle_run::EventRun{carrier.a, carrier.c, carrier.b, kind};
    if (carrier.active != 0 && (carrier.carrying & 1) != 0 && quest_weapon(carrier.weapon))
        return carrier.weapon;
    return std::nullopt;
}

std::optional<RivenState> riven_state(const vorn_client::client::FortressStatus& status) {
    if (status.state == 0xFF)
        return std::nullopt;
    return RivenState{status.values[0], status.values[1], status.values[2], status.state};
}

void riven_bar(EventMapState& state, std::uint8_t map, const RivenState& riven) {
    // In other phases the previous bar stays as it was; the run's over event is what removes it.
    if (riven.phase == 4 && fortress_map(map))
        state.riven_bar = castle_run::EventRun{riven.a, riven.b, riven.c, 7};
}

void event_map_events(EventMapState& state, objects::Objects& objects, std::uint8_t map,
                      std::span<std::uint16_t> grid,
                      std::span<const vorn_client::client::Event> events, float clock) {
    const bool timed = timed_map(map);
    const std::uint32_t objects_map = objects.map;
    for (const auto& event : events) {
        // Handled ahead of the timed-map test, because terrain changes apply on every map.
        if (const auto* e = std::get_if<ev::TerrainChanged>(&event)) {
            change_attributes(grid, e->rects, (e->clear & 1) == 0, e->attr);
            if ((e->form & 1) == 0 && castle_map(map) && e->attr == 8)
                start_object_event(objects, Trigger{objects_map, GATE_KIND, 0, 1.0f});
            continue;
        }
        if (!timed)
            continue;
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, ev::GloamCourtResult>) {
                    if (map == 9)
                        state.result = square_result(e.result);
                } else if constexpr (std::is_same_v<T, ev::GloamCourtCountdown>) {
                    state.countdown = {1, e.kind + 1, clock};
                } else if constexpr (std::is_same_v<T, ev::Countdown>) {
                    // Kinds 0..3 give 4..7 and ignore the value; a higher kind counts from the
                    // value, so a value of 9 gives 10.
                    std::int32_t n = e.kind <= 3 ? e.kind + 4 : e.value + 1;
                    state.countdown = {1, n, clock};
                } else if constexpr (std::is_same_v<T, ev::RivenCragResult>) {
                    if (fortress_map(map))
                        state.result = castle_run::ChaosResult{e.result.monsters,
                                                               e.result.experience,
                                                               e.result.players, e.result.won};
                } else if constexpr (std::is_same_v<T, ev::RivenCragBegins>) {
                    if (fortress_map(map)) {
                        // The run's first pillar burst comes at once.
                        objects.burst_now = true;
                        objects.stage = NO_RING;
                        state.face_the_gate = true;
                        state.stop.push_back(158);
                        state.loop.push_back(153);
                    }
                } else if constexpr (std::is_same_v<T, ev::RivenCragRing>) {
                    if (fortress_map(map) && e.ring <= 2) {
                        std::uint8_t expected = static_cast<std::uint8_t>(e.ring * 3);
                        // The ring falls only from its exact starting stage. Ring 1 needs stage 3
                        // and leaves 4, so the same event arriving twice starts the step and its
                        // clip once.
                        if (objects.stage == expected) {
                            objects.stage = static_cast<std::uint8_t>(expected + 1);
                            start_object_event(objects, Trigger{objects_map, 1, 40, 1.0f});
                            state.play.push_back(97);
                        }
                    }
                } else if constexpr (std::is_same_v<T, ev::RivenCragOver>) {
                    if (fortress_map(map)) {
                        state.riven_bar.reset();
                        state.stop.push_back(153);
                        state.loop.push_back(158);
                        state.play.push_back(159);
                    }
                } else if constexpr (std::is_same_v<T, ev::VesperSpireOver>) {
                    if (castle_map(map)) {
                        state.castle_bar.reset();
                        state.stop.push_back(139);
                    }
                } else if constexpr (std::is_same_v<T, ev::VesperSpireResult>) {
                    if (castle_map(map))
                        state.result =
                            castle_run::CastleResult{e.score, e.exp, e.gold, e.won != 0};
                } else if constexpr (std::is_same_v<T, ev::VesperSpireBegins>) {
                    if (castle_map(map)) {
                        state.face_the_gate = true;
                        state.loop.push_back(139);
                    }
                } else if constexpr (std::is_same_v<T, ev::VesperSpireBridge>) {
                    if (castle_map(map))
                        start_object_event(objects, Trigger{objects_map, GATE_KIND, 20, 1.0f});
                }
            },
            event);
    }
}

}  // namespace vorn_3d::scenes::world::event_maps
