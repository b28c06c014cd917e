#pragma once
// The structured values of the offline scenario's options and of `--mouse`: each parser takes
// the option's whole text and returns the value, or the message "`{text}`: expected ..." naming
// the form it wants.

#include "scenes/world/castle.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vorn_3d::scenario {

// `map,x,y` (--offline): a map and a point on it, in tiles.
struct MapPoint {
    std::uint8_t map = 0;
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// `class@x,y` (--spawn): a monster class on a tile.
struct Placement {
    std::uint16_t class_ = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// `dx,dy@seconds` (--stroll): tiles to walk, and when.
struct TimedStep {
    std::int8_t dx = 0;
    std::int8_t dy = 0;
    float seconds = 0.0f;
    friend bool operator==(const TimedStep&, const TimedStep&) = default;
};

// `skill@seconds` (--cast, --act, --monster-cast, --raven): a code (decimal, or hexadecimal
// after `0x`), and when.
struct TimedCode {
    std::uint8_t code = 0;
    float seconds = 0.0f;
    friend bool operator==(const TimedCode&, const TimedCode&) = default;
};

// `x,y` (--mouse): a point of the window.
struct WindowPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// `step@seconds` (--castle).
struct TimedCastleStep {
    scenes::world::castle::CastleStep step;
    float seconds = 0.0f;
    friend bool operator==(const TimedCastleStep&, const TimedCastleStep&) = default;
};

std::expected<MapPoint, std::string> parse_map_point(std::string_view text);
std::expected<Placement, std::string> parse_placement(std::string_view text);
std::expected<TimedStep, std::string> parse_timed_step(std::string_view text);
std::expected<TimedCode, std::string> parse_timed_code(std::string_view text);
std::expected<WindowPoint, std::string> parse_window_point(std::string_view text);
// A wrong step name gives the step's own message, naming the trimmed step text.
std::expected<TimedCastleStep, std::string> parse_timed_castle_step(std::string_view text);

}  // namespace vorn_3d::scenario
