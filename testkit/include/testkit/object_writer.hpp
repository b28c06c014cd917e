#pragma once
// Writes a map's object list the way the game's tools do (a count and 30-byte records, then the
// terrain files' keyed scrambling) and the gate table (9-byte records under the 3-byte table
// key), for loader tests and fuzz seeds.

#include "data/keys.hpp"
#include "terrain/scramble.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace testkit {

struct ObjectRecord {
    std::uint16_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    float scale = 1.0f;
};

// The plain list: two reserved bytes, the count (the number of records unless given) and the
// records.
std::vector<std::uint8_t> object_list_plain(const std::vector<ObjectRecord>& records,
                                            std::optional<std::int16_t> count = std::nullopt);
// The list as stored.
std::vector<std::uint8_t> object_list_file(const std::vector<ObjectRecord>& records,
                                           const vorn_3d::terrain::Scramble& s,
                                           std::optional<std::int16_t> count = std::nullopt);

struct GateRecord {
    std::uint8_t kind = 0, map = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint16_t target = 0;
    std::uint8_t level = 0;
};
// The gate table as stored.
std::vector<std::uint8_t> gate_file(const std::vector<GateRecord>& records,
                                    const vorn_3d::data::TableKey& key);

}  // namespace testkit
