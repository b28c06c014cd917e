#pragma once
// The drawn ground of one map: 256 × 256 grid points, 100 world units apart, each with a
// height, two tile layers and a blend weight, a light colour, and a cell attribute. Loaded once
// when a scene is built from the map's terrain folder; queried for heights, light, sight lines
// and mouse picks; drawn every frame. (The client library keeps attribute grids of its own; this
// one is the drawn terrain's and never touches them.)
//
// Grid point (x, y) has index y·256 + x, stands at world (100·x, 100·y) and is the lower-left
// corner of cell (x, y). Main thread only.

#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "terrain/frustum.hpp"
#include "terrain/scramble.hpp"
#include "view/pick.hpp"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::terrain {

inline constexpr std::size_t SIDE = 256;
inline constexpr std::size_t POINTS = SIDE * SIDE;

// Cell attribute bits.
inline constexpr std::uint16_t SAFE_ZONE = 0x01;
inline constexpr std::uint16_t OCCUPIED = 0x02;
inline constexpr std::uint16_t HIDDEN = 0x08;  // neither drawn nor picked
inline constexpr std::uint16_t SEE_THROUGH = 0x20;
inline constexpr std::uint16_t RAISED = 0x40;  // the ground stands at RAISED_HEIGHT
inline constexpr float RAISED_HEIGHT = 1200.0f;

// The tile number drawn as water.
inline constexpr std::uint8_t WATER_TILE = 5;

struct LoadError {
    enum class Kind { Unsupported, InvalidData, Read };
    Kind kind = Kind::InvalidData;
    std::string message;
    std::optional<data::ReadError> read;  // the data layer's own error, for Kind::Read
};

// The folder number of a map's terrain and object folders: 12 for maps 11 to 17, 25 for maps
// 24 to 29 and 36, else the map number + 1.
int folder_number(std::uint8_t map);

// The file parsers, on the bytes as stored. Each gives its 65,536 entries or the load's error.
// Attribute warnings are logged at vorn_3d::terrain.
std::expected<std::vector<std::uint16_t>, LoadError> parse_attributes(
    std::span<const std::uint8_t> stored, const Scramble& scramble);
// Terrain attribute file `number` (the `EncTerrain{number}.att` of folder `World{number}`) in the
// form the client library's terrain model takes: the header (0, 255, 255) and one byte a cell.
// None, with a warning at vorn_3d::terrain, when the data folder has no readable file.
std::optional<std::vector<std::uint8_t>> attribute_grid(const data::DataDir& data,
                                                        std::uint8_t number,
                                                        const Scramble& scramble);
inline std::optional<std::vector<std::uint8_t>> attribute_grid(const data::DataDir& data,
                                                               std::uint8_t number) {
    return attribute_grid(data, number, data.keys().terrain);
}
struct Mapping {
    std::vector<std::uint8_t> layer1, layer2;
    std::vector<float> alpha;
};
std::expected<Mapping, LoadError> parse_mapping(std::span<const std::uint8_t> stored,
                                                const Scramble& scramble);
std::expected<std::vector<float>, LoadError> parse_heights(std::span<const std::uint8_t> file,
                                                           std::uint8_t map);

struct WaterFrame {
    gfx::TexId tex = gfx::WHITE;
    float width = 1.0f;
    float height = 1.0f;
};

class Terrain {
public:
    std::vector<float> heights;         // world units
    std::vector<glm::vec3> base_light;  // light-map colour × slope shade
    std::vector<glm::vec3> light;       // base_light plus this tick's dynamic lights
    std::vector<glm::vec3> normals;     // (0, 0, 0) where not normalisable
    std::vector<std::uint8_t> layer1;   // base tile number
    std::vector<std::uint8_t> layer2;   // overlay tile number
    std::vector<float> alpha;           // overlay weight 0..1
    std::vector<float> jitter;          // 0, 0.25, 0.5 or 0.75: grass texture offset
    std::vector<std::uint16_t> attributes;
    std::vector<WaterFrame> water_frames;
    std::array<std::optional<gfx::TexId>, 30> tiles{};
    std::array<std::optional<gfx::TexId>, 3> grass{};
    std::array<std::pair<float, float>, 30> tile_sizes{};
    std::uint64_t water_frame = 0;  // 0 to 31
    std::array<float, 3> grass_heights{};
    bool grass_allowed = true;
    std::uint8_t map = 0;

    // Reads the map's terrain folder and builds every grid, then loads the tile, grass and
    // water-frame textures into the context's texture cache. Nothing remains of a failed load.
    static std::expected<Terrain, LoadError> load(Ctx& ctx, std::uint8_t map,
                                                  const Scramble& scramble);
    // With the data source's scramble.
    static std::expected<Terrain, LoadError> load(Ctx& ctx, std::uint8_t map);
    // Every step of `load` but the textures (which stay absent).
    static std::expected<Terrain, LoadError> read(const data::DataDir& data, std::uint8_t map,
                                                  const Scramble& scramble);
    static std::expected<Terrain, LoadError> read(const data::DataDir& data, std::uint8_t map) {
        return read(data, map, data.keys().terrain);
    }

    // Queries. Positions in world units; a cell's column is trunc(x / 100).
    float height(float x, float y) const;
    glm::vec3 light_at(float x, float y) const;
    // Adds a light for this tick around (x, y), `range` cells wide; rows and columns wrap.
    void add_light(glm::vec3 colour, std::int32_t range, float x, float y);
    // Sets `light` back to `base_light` for the next tick's lights: all of it the first time,
    // then only the cells `add_light` has changed since (a tick's lights reach a few hundred
    // cells of the 65,536, and copying the whole grid every tick also pushed everything else
    // out of the caches). Whoever writes `light` other than through `add_light` writes all of
    // it from `base_light`, as the load and the character scene do.
    void restore_light();
    // No cell on the line blocks sight (attribute 4 to 31); both ends are tested.
    bool clear_line(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) const;
    // The cell whose ground the ray meets first among the cells the frustum lets through.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> pick(const Frustum2D& frustum,
                                                              const pick::Ray& ray) const;

    // Drawing.
    void render(gfx::Frame& frame, const Frustum2D& frustum, float time);
    std::vector<std::pair<std::int32_t, std::int32_t>> water_faces(const Frustum2D& frustum) const;
    std::vector<std::pair<std::int32_t, std::int32_t>> ground_faces(const Frustum2D& frustum) const;
    void render_bitmap(gfx::Frame& frame, gfx::TexId texture, gfx::state::State state,
                       glm::vec3 colour, float x, float y, float width, float height,
                       float angle, float alpha, float lift) const;

    // The height a drawn or picked corner stands at: RAISED_HEIGHT when its own cell is raised.
    float corner_height(std::size_t index) const {
        return (attributes[index] & RAISED) ? RAISED_HEIGHT : heights[index];
    }

private:
    // Calls visit(x, y) for every visible, undrawn-flag-free cell in block order.
    template <class Visit>
    void visit_cells(const Frustum2D& frustum, Visit&& visit) const;

    // The vertex lists of `render`, kept between frames so their storage is reused.
    std::vector<std::vector<gfx::Vertex>> lists_;
    // For each row of the grid, the blocks of LIT_BLOCK cells `add_light` has changed since the
    // last `restore_light`; until the first restore every cell counts as changed.
    static constexpr std::size_t LIT_BLOCK = 16;
    static_assert(SIDE == 16 * LIT_BLOCK);
    std::array<std::uint16_t, SIDE> lit_blocks_{};
    bool lit_all_ = true;
};

template <class Visit>
void Terrain::visit_cells(const Frustum2D& frustum, Visit&& visit) const {
    for (int y0 = 0; y0 < 256; y0 += 4) {
        for (int x0 = 0; x0 < 256; x0 += 4) {
            if (!frustum.block_seen(x0, y0))
                continue;
            if (frustum.clip &&
                !frustum.sees({100.0f * x0, 100.0f * y0, -100.0f},
                              {100.0f * x0 + 400.0f, 100.0f * y0 + 400.0f, 1400.0f}))
                continue;
            for (int y = y0; y < y0 + 4; ++y)
                for (int x = x0; x < x0 + 4; ++x)
                    if (frustum.cell_seen(x, y) &&
                        !(attributes[static_cast<std::size_t>(y) * SIDE + x] & HIDDEN))
                        visit(x, y);
        }
    }
}

}  // namespace vorn_3d::terrain
