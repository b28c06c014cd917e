/*
 * Turns the stored gate records into a table indexed by gate number and finds the entrance a
 * player stands in. `load` reads the file and hands its bytes to `parse`, which unscrambles them,
 * adjusts gate 3 and lays the built-in gates over the result; `way_out` then searches that table.
 */
#include "tables/gates.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>

namespace vorn_3d::gates {

namespace {

// Entry k is gate 240 + k. The entrances and arrival areas alternate, and each entrance targets
// the entry after it: gate 240 on map 0 leads to 241 on map 71.
constexpr Gate BUILT_IN[] = {
    {1, 0, 24, 244, 26, 246, 241, 50},   {2, 71, 140, 40, 141, 41, 0, 0},
    {1, 71, 137, 37, 139, 39, 243, 0},   {2, 0, 24, 241, 26, 242, 0, 0},
    {1, 3, 10, 237, 12, 239, 245, 50},   {2, 71, 133, 202, 134, 204, 0, 0},
    {1, 71, 129, 202, 131, 204, 247, 0}, {2, 3, 14, 237, 15, 239, 0, 0},
    {1, 33, 144, 95, 146, 97, 249, 200}, {2, 72, 108, 213, 109, 214, 0, 0},
    {1, 72, 111, 216, 113, 218, 251, 0}, {2, 33, 144, 92, 146, 93, 0, 0},
};
constexpr std::size_t FIRST_BUILT_IN = 240;

}  // namespace

Gates Gates::parse(std::span<const std::uint8_t> stored, const data::TableKey& key) {
    Gates g;
    const std::size_t n = std::min(stored.size() / RECORD_SIZE, GATES);
    // The full size comes first, so a short file leaves empty gates of kind 0, which `way_out`
    // passes over, and the built-in gates always have room.
    g.gates.resize(GATES);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t r[RECORD_SIZE];
        for (std::size_t k = 0; k < RECORD_SIZE; ++k)
            r[k] = static_cast<std::uint8_t>(stored[i * RECORD_SIZE + k] ^ key.key[k % 3]);
        g.gates[i] = {
            r[0], r[1], r[2], r[3], r[4], r[5], static_cast<std::uint16_t>(r[6] | r[7] << 8), r[8]};
    }
    if (n >= 4 && g.gates[3].map == 1) {
        g.gates[3].x1 = 108;
        g.gates[3].y1 = 248;
        g.gates[3].x2 = 109;
        g.gates[3].y2 = 249;
    }
    // Copied last, so these replace whatever the file holds at 240 to 251.
    std::copy(std::begin(BUILT_IN), std::end(BUILT_IN), g.gates.begin() + FIRST_BUILT_IN);
    return g;
}

Gates Gates::load(const data::DataDir& data, const data::TableKey& key) {
    auto bytes = data.read("Data\\Gate.bmd");
    if (!bytes) {
        vorn_client::log::logger("vorn_3d::gates")
            .warn("Gate.bmd not read: {}", bytes.error().message);
        // Unlike `parse` on empty input, this result lacks the built-in gates too.
        return {};
    }
    return parse(*bytes, key);
}

std::optional<std::uint8_t> Gates::way_out(std::uint8_t map, std::uint8_t x, std::uint8_t y,
                                           std::uint8_t class_code, std::uint16_t level) const {
    for (std::size_t i = 0; i < gates.size() && i < GATES; ++i) {
        const Gate& g = gates[i];
        if (g.kind != 1 || g.map != map || x < g.x1 || x > g.x2 || y < g.y1 || y > g.y2)
            continue;
        if (i == 28) {
            // Whole-number division: a gate level of 80 asks classes from 3 up for 160 / 3 = 53. A
            // hero below the level moves on to later gates, one of which may hold the same cell.
            const std::uint32_t need = class_code >= 3 ? 2u * g.level / 3u : g.level;
            if (level < need)
                continue;
        }
        return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

}  // namespace vorn_3d::gates
