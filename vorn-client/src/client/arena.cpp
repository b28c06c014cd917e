/*
 * Turns server messages about timed events into changes of the session world and a list of actions
 * for the caller to carry out. The castle and fortress handlers compare a message with what the
 * world already holds, so that many repeats give an empty list, and they ask for a Publish where
 * they stored something new. The entry and time handlers instead work out the result of a request
 * made earlier.
 */
#include <vorn_client/client/arena.hpp>

#include <vorn_client/chaos.hpp>
#include <vorn_client/log.hpp>

#include <algorithm>

namespace vorn_client::client::arena {

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// The attribute bit a fallen ring sets: the walls cannot be walked through.
constexpr std::uint8_t wall_bits = 8;

}  // namespace

bool square_map(std::uint8_t map) {
    return map == 9 || map == 32;
}

commands::EnterSquare::Result on_square_entry(session::World& world, std::uint8_t code) {
    // Either answer uses up the pending entry: its index is cleared before the code is judged,
    // while this copy keeps the old index for world.square.
    SquareEntry entry = world.square_entry;
    world.square_entry.index = 0;
    auto outcome = square_entry(code);
    if (!outcome) {
        log().info("Gloam Court entry refused: {}", debug::form(outcome.error()));
        return std::unexpected(SquareError::Refused{outcome.error()});
    }
    if (square_map(world.pos.map))
        world.square = entry;
    return {};
}

// An empty outer optional means the message does not answer the pending question, which is
// different from an answer that is an error.
std::optional<commands::EventTime::Result> on_event_time(std::optional<std::uint8_t> pending,
                                                         std::uint8_t event, std::uint8_t value) {
    if (!pending)
        return std::nullopt;
    if (event == 0)
        return std::unexpected(TimeError::Unknown);
    // The answer carries the pending number plus one: a pending 4 is answered by 5. Compared as
    // int, a pending 255 would need 256, which no byte equals.
    if (int{event} != int{*pending} + 1)
        return std::nullopt;
    return value == 0 ? Opens{} : Opens{value};
}

// The code field counts only in state 5; in other states a message that differs in code alone is a
// repeat and is not published.
bool same_castle(const proto::msg::CastleState& a, const proto::msg::CastleState& b) {
    return a.state == b.state && a.first == b.first && a.second == b.second && a.id == b.id &&
           a.count == b.count && (a.state != 5 || a.code == b.code);
}

plan::Actions on_castle_state(session::World& world, const proto::msg::CastleState& state) {
    switch (state.state) {
        case 0:
            log().info("Vesper Spire: the run begins");
            world.castle = state;
            return {plan::Publish{}, events::VesperSpireBegins{}};
        case 2:
            // Without a stored castle there is no run to end, so a repeated end gives no second
            // event.
            if (!world.castle)
                return {};
            world.castle.reset();
            log().info("Vesper Spire: the run is over");
            return {plan::Publish{}, events::VesperSpireOver{}};
        case 3:
            log().info("Vesper Spire: the bridge lowers");
            return {events::VesperSpireBridge{}};
        default:
            if (world.castle && same_castle(*world.castle, state))
                return {};
            world.castle = state;
            return {plan::Publish{}};
    }
}

FortressStatus fortress_status(const proto::msg::inbound::ChaosState& state) {
    FortressStatus status;
    // The value packs two 16-bit numbers, low half first: 0x00020001 gives 1 and 2. The third
    // number is joined from two bytes, low byte first: 0x34 and 0x12 give 0x1234.
    status.values = {static_cast<std::uint16_t>(state.value & 0xFFFF),
                     static_cast<std::uint16_t>(state.value >> 16),
                     static_cast<std::uint16_t>(state.first | state.second << 8)};
    status.state = state.state;
    return status;
}

plan::Actions on_chaos_state(session::World& world, const proto::msg::inbound::ChaosState& state,
                             runtime::Locked<terrain::Terrain>& terrain) {
    const std::uint8_t map = world.pos.map;
    if (!terrain::fortress_map(map))
        return {};
    switch (state.state) {
        case 0:
        case 1:
        case 2: {
            // The state number is flag index, ring value and wall level at once: state 2 marks
            // fallen_rings[2] and builds walls with l = 4. The flag keeps a repeated message from
            // changing the terrain again.
            bool& fallen = world.fallen_rings[state.state];
            if (fallen)
                return {};
            fallen = true;
            const chaos::Ring ring(static_cast<chaos::Ring::Value>(state.state));
            log().info("裂岩堡: the {} ring falls", debug::form(ring));
            const auto walls = chaos::Ring::walls(state.state);
            terrain.with([&](terrain::Terrain& t) { t.change(map, wall_bits, false, walls); });
            return {plan::Publish{},
                    events::TerrainChanged{{walls.begin(), walls.end()}, 0, 0, map, wall_bits},
                    events::RivenCragRing{state.state}};
        }
        case 3:
            log().info("裂岩堡: the run begins");
            world.fortress = fortress_status(state);
            return {plan::Publish{}, events::RivenCragBegins{}};
        case 4: {
            FortressStatus status = fortress_status(state);
            if (world.fortress == status)
                return {};
            world.fortress = status;
            return {plan::Publish{}};
        }
        case 5:
            // 255 marks the run as over for us, so a second state 5 gives nothing. A later state 3
            // or 4 overwrites the mark.
            if (world.fortress.state == 255)
                return {};
            world.fortress.state = 255;
            log().info("裂岩堡: the run is over for us");
            return {plan::Publish{}, events::RivenCragOver{}};
        default:
            return {};
    }
}

}  // namespace vorn_client::client::arena
