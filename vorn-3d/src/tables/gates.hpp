#pragma once
// The game's gate table: rectangles of cells that take the player elsewhere, read from the
// scrambled "Data\Gate.bmd" and completed by twelve built-in gates to and from maps 71 and 72.

#include "data/data.hpp"
#include "data/keys.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::gates {

inline constexpr std::size_t RECORD_SIZE = 9;
inline constexpr std::size_t GATES = 256;

struct Gate {
    std::uint8_t kind = 0;  // 1 entrance, 2 arrival area, 0 empty
    std::uint8_t map = 0;
    std::uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive cell area
    std::uint16_t target = 0;
    std::uint8_t level = 0;
    friend bool operator==(const Gate&, const Gate&) = default;
};

class Gates {
public:
    std::vector<Gate> gates;  // by gate number; empty when the file was not read

    // Reads "Data\Gate.bmd"; an unreadable file gives an empty table (and a warning).
    static Gates load(const data::DataDir& data, const data::TableKey& key);
    static Gates load(const data::DataDir& data) { return load(data, data.keys().table); }
    // The table of the stored bytes: whole records only, exactly 256, built-ins at 240..251.
    static Gates parse(std::span<const std::uint8_t> stored,
                       const data::TableKey& key = data::default_table_key());

    // The entrance holding cell (x, y) of `map`; gate 28 also asks for its level (two thirds of
    // it for class codes 3 and 4).
    std::optional<std::uint8_t> way_out(std::uint8_t map, std::uint8_t x, std::uint8_t y,
                                        std::uint8_t class_code, std::uint16_t level) const;
};

}  // namespace vorn_3d::gates
