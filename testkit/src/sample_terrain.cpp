// The sample maps' terrain: hills from seeded noise, a walled safe zone paved with tile 4, a lake
// of water cells (tile 5), paths of tile 2 leading out of the zone's gates, rocky patches blended
// over the grass, a light map with soft shading, and the tile and grass textures the loader
// names.
#include "sample_parts.hpp"

#include "testkit/map_writer.hpp"
#include "terrain/terrain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

namespace testkit::sample {

namespace {

using vorn_3d::terrain::SAFE_ZONE;
using vorn_3d::terrain::SIDE;

constexpr std::uint16_t WALL = 0x04;  // not walkable; blocks sight

struct Rect {
    int x0, y0, x1, y1;  // inclusive
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool border(int x, int y) const {
        return holds(x, y) && (x == x0 || x == x1 || y == y0 || y == y1);
    }
};

struct Layout {
    std::uint8_t map;
    std::uint32_t seed;
    Rect safe;
    // Safe ground outside the walls, unpaved: on map 0 the lake-shore cells the offline start
    // looks on, clear of where its players stand and walk, so the town's music plays there
    // while the players keep their weapons in hand.
    Rect shore_safe;
    int lake_x, lake_y, lake_rx, lake_ry;
    float hills;  // height bytes the hills rise by
    float base;   // the town's height byte
};

// Map 0 is the playable map, 54 the character screen's and 55 the login screen's. The character
// screen stands its figures at height 163 in an arc about cell (131, 153), so its town is
// raised to that height and reaches round them. Map 11 (the first castle, whose ground the
// castles 11 to 17 share) and map 34 (the fortress under changing weather) are small walled
// places for the offline castle and weather runs.
constexpr std::array<Layout, 5> LAYOUTS{{
    {0, 1001, {120, 120, 151, 151}, {157, 110, 159, 111}, 176, 96, 22, 15, 110.0f, 40.0f},
    {54, 5401, {118, 138, 149, 169}, {0, 0, -1, -1}, 90, 100, 12, 9, 60.0f, 109.0f},
    {55, 5501, {116, 116, 139, 139}, {0, 0, -1, -1}, 96, 150, 26, 18, 55.0f, 40.0f},
    {11, 1101, {120, 120, 135, 135}, {0, 0, -1, -1}, 150, 104, 10, 7, 90.0f, 40.0f},
    {34, 3401, {120, 120, 135, 135}, {0, 0, -1, -1}, 118, 150, 14, 8, 70.0f, 40.0f},
}};

struct Tile {
    const char* name;
    std::array<std::uint8_t, 3> rgb;
    int grain;
};

// Tiles 0 to 13 in the loader's order.
constexpr std::array<Tile, 14> TILES{{
    {"TileGrass01.jpg", {64, 122, 46}, 18},   {"TileGrass02.jpg", {86, 136, 58}, 18},
    {"TileGround01.jpg", {150, 118, 78}, 14}, {"TileGround02.jpg", {118, 98, 70}, 16},
    {"TileGround03.jpg", {172, 166, 150}, 8}, {"TileWater01.jpg", {40, 84, 168}, 10},
    {"TileWood01.jpg", {122, 82, 44}, 12},    {"TileRock01.jpg", {112, 112, 118}, 16},
    {"TileRock02.jpg", {96, 94, 90}, 16},     {"TileRock03.jpg", {132, 126, 116}, 16},
    {"TileRock04.jpg", {84, 88, 96}, 16},     {"TileRock05.jpg", {140, 136, 128}, 16},
    {"TileRock06.jpg", {104, 100, 92}, 16},   {"TileRock07.jpg", {120, 116, 110}, 16},
}};

constexpr std::uint32_t TILE_SIDE = 64;

std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x);
}

// Paving stones: the grain with darker joints every 16 pixels.
std::vector<std::uint8_t> paving(const Tile& t, std::uint32_t seed) {
    auto rgba = grained(TILE_SIDE, t.rgb[0], t.rgb[1], t.rgb[2], t.grain, seed);
    for (std::uint32_t y = 0; y < TILE_SIDE; ++y)
        for (std::uint32_t x = 0; x < TILE_SIDE; ++x)
            if (x % 16 == 0 || y % 16 == 0)
                for (int c = 0; c < 3; ++c)
                    rgba[(y * TILE_SIDE + x) * 4 + static_cast<std::size_t>(c)] /= 2;
    return rgba;
}

// Grass blades on a transparent ground: columns of green of seeded heights, lighter at the tip.
std::vector<std::uint8_t> blades(std::uint32_t seed) {
    std::vector<std::uint8_t> rgba(std::size_t{TILE_SIDE} * TILE_SIDE * 4, 0);
    std::mt19937 gen(seed);
    for (std::uint32_t x = 0; x < TILE_SIDE; x += 2) {
        const std::uint32_t tall = TILE_SIDE / 3 + gen() % (TILE_SIDE * 2 / 3);
        for (std::uint32_t k = 0; k < tall; ++k) {
            const std::uint32_t y = TILE_SIDE - 1 - k;
            std::uint8_t* px = &rgba[(y * TILE_SIDE + x) * 4];
            px[0] = static_cast<std::uint8_t>(50 + 60 * k / tall);
            px[1] = static_cast<std::uint8_t>(110 + 80 * k / tall);
            px[2] = 40;
            px[3] = 255;
        }
    }
    return rgba;
}

testkit::MapFolder build(const Layout& l) {
    testkit::MapFolder m;
    m.map = l.map;
    const Noise broad(l.seed, 8, SIDE), fine(l.seed + 1, 32, SIDE), patches(l.seed + 2, 16, SIDE);
    const int gate_lo = (l.safe.x0 + l.safe.x1) / 2 - 1, gate_hi = gate_lo + 3;
    const int path_lo = (l.safe.y0 + l.safe.y1) / 2 - 1, path_hi = path_lo + 3;
    for (int y = 0; y < static_cast<int>(SIDE); ++y) {
        for (int x = 0; x < static_cast<int>(SIDE); ++x) {
            const std::size_t i = at(x, y);
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float h = l.base - 20.0f + l.hills * broad.at(fx, fy) + 0.25f * l.hills * fine.at(fx, fy);
            // Flatten towards the safe zone so the town stands on level ground.
            const float cx = 0.5f * static_cast<float>(l.safe.x0 + l.safe.x1);
            const float cy = 0.5f * static_cast<float>(l.safe.y0 + l.safe.y1);
            const float d = std::hypot(fx - cx, fy - cy);
            const float flat = std::clamp((d - 20.0f) / 30.0f, 0.0f, 1.0f);
            h = l.base + (h - l.base) * flat;

            const float p = patches.at(fx, fy);
            m.layer1[i] = fine.at(fx, fy) > 0.5f ? 1 : 0;
            m.layer2[i] = h > l.base - 20.0f + 0.7f * l.hills ? 7 : 3;
            m.alpha[i] = static_cast<std::uint8_t>(std::clamp((p - 0.55f) * 4.0f, 0.0f, 1.0f) * 255.0f);

            const bool on_path = (x >= gate_lo && x <= gate_hi) || (y >= path_lo && y <= path_hi);
            if (on_path && d < 90.0f) {
                m.layer1[i] = 2;
                m.alpha[i] = 0;
            }
            const float lx = (fx - static_cast<float>(l.lake_x)) / static_cast<float>(l.lake_rx);
            const float ly = (fy - static_cast<float>(l.lake_y)) / static_cast<float>(l.lake_ry);
            const float lake = lx * lx + ly * ly;
            if (lake <= 1.0f) {
                m.layer1[i] = vorn_3d::terrain::WATER_TILE;
                m.alpha[i] = 0;
                h = l.base - 22.0f;
            } else if (lake <= 1.6f) {
                m.layer1[i] = 3;  // a muddy shore
                m.alpha[i] = 0;
                h = std::min(h, l.base - 22.0f + (lake - 1.0f) * 60.0f);
            }
            if (l.safe.holds(x, y)) {
                m.attributes[i] = SAFE_ZONE;
                m.layer1[i] = 4;
                m.alpha[i] = 0;
                const bool gate = (x >= gate_lo && x <= gate_hi) || (y >= path_lo && y <= path_hi);
                if (l.safe.border(x, y) && !gate) {
                    m.attributes[i] = WALL;
                    m.layer1[i] = 7;
                }
            }
            if (l.shore_safe.holds(x, y))
                m.attributes[i] = SAFE_ZONE;
            m.heights[i] = static_cast<std::uint8_t>(std::clamp(h, 0.0f, 255.0f));
        }
    }
    // Light: warm daylight, dimmed a little under the broad noise; rows top to bottom, the top
    // row being grid row 255.
    m.light.resize(SIDE * SIDE * 4);
    for (std::size_t row = 0; row < SIDE; ++row) {
        const int y = static_cast<int>(SIDE - 1 - row);
        for (int x = 0; x < static_cast<int>(SIDE); ++x) {
            const float shade = 0.8f + 0.2f * broad.at(static_cast<float>(x) + 7.0f, static_cast<float>(y));
            std::uint8_t* px = &m.light[(row * SIDE + static_cast<std::size_t>(x)) * 4];
            px[0] = static_cast<std::uint8_t>(255.0f * shade);
            px[1] = static_cast<std::uint8_t>(246.0f * shade);
            px[2] = static_cast<std::uint8_t>(226.0f * shade);
            px[3] = 255;
        }
    }
    return m;
}

}  // namespace

std::vector<Ground> write_terrain(const Folder& folder) {
    std::vector<Ground> grounds;
    for (const Layout& l : LAYOUTS) {
        const testkit::MapFolder m = build(l);
        Ground g;
        g.map = l.map;
        const float scale = l.map == 55 ? 3.0f : 1.5f;  // the loader's height scale
        g.heights.reserve(m.heights.size());
        for (const std::uint8_t h : m.heights)
            g.heights.push_back(static_cast<float>(h) * scale);
        g.layer1 = m.layer1;
        g.attributes = m.attributes;
        g.safe = {l.safe.x0, l.safe.y0, l.safe.x1, l.safe.y1};
        grounds.push_back(std::move(g));
        if (auto written = testkit::write_map_folder(folder.root(), m,
                                                     vorn_3d::terrain::default_scramble());
            !written)
            throw std::runtime_error(written.error());
        const std::string world = fmt::format("World{}\\", vorn_3d::terrain::folder_number(l.map));
        for (std::size_t n = 0; n < TILES.size(); ++n) {
            const Tile& t = TILES[n];
            const auto seed = static_cast<std::uint32_t>(l.seed * 31 + n);
            const auto rgba = n == 4 ? paving(t, seed)
                                     : grained(TILE_SIDE, t.rgb[0], t.rgb[1], t.rgb[2], t.grain, seed);
            folder.picture(world + t.name, TILE_SIDE, TILE_SIDE, rgba);
        }
        for (int n = 1; n <= 3; ++n)
            folder.picture(fmt::format("{}TileGrass{:02}.tga", world, n), TILE_SIDE, TILE_SIDE,
                           blades(l.seed * 7 + static_cast<std::uint32_t>(n)));
    }
    return grounds;
}

}  // namespace testkit::sample
