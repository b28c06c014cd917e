// Loading a map's terrain folder: attributes, tile mapping, heights, the light map with the
// slope shade, the grass jitter and the textures.
#include "terrain/terrain.hpp"

#include "assets/ctx.hpp"
#include "assets/texture.hpp"
#include "base/game_random.hpp"

#include <vorn_client/log.hpp>
#include <vorn_client/terrain.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

namespace vorn_3d::terrain {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::terrain");
}

constexpr std::size_t ATT_HEADER = 4;
constexpr std::size_t ATT_ONE_BYTE = ATT_HEADER + POINTS;          // 65,540
constexpr std::size_t ATT_TWO_BYTE = ATT_HEADER + 2 * POINTS;      // 131,076
// Two leading bytes, then three grids of one byte per point: layer 1, layer 2 and alpha.
constexpr std::size_t MAPPING_MIN = 2 + 3 * POINTS;                // 196,610
constexpr std::size_t HEIGHT_OFFSET = 1084;
constexpr std::size_t HEIGHT_MIN = HEIGHT_OFFSET + POINTS;         // 66,620

LoadError invalid(std::string message) {
    return LoadError{LoadError::Kind::InvalidData, std::move(message), std::nullopt};
}

// Keeps the data layer's error inside the LoadError, so a caller can still tell why the read
// failed.
std::expected<std::vector<std::uint8_t>, LoadError> read_file(const data::DataDir& data,
                                                             const std::string& name) {
    auto bytes = data.read(name);
    if (!bytes)
        return std::unexpected(LoadError{LoadError::Kind::Read, bytes.error().message, bytes.error()});
    return std::move(*bytes);
}

// The attribute file of terrain folder and file `f`.
std::string attributes_name(int f) {
    return fmt::format("World{}\\EncTerrain{}.att", f, f);
}

// That file read and taken apart.
std::expected<std::vector<std::uint16_t>, LoadError> read_attributes(const data::DataDir& data,
                                                                     int f,
                                                                     const Scramble& scramble) {
    auto stored = read_file(data, attributes_name(f));
    if (!stored)
        return std::unexpected(stored.error());
    return parse_attributes(*stored, scramble);
}

// Tile file names 0 to 13, before ".jpg".
constexpr std::array<const char*, 14> NAMED_TILES{
    "TileGrass01", "TileGrass02", "TileGround01", "TileGround02", "TileGround03",
    "TileWater01", "TileWood01",  "TileRock01",   "TileRock02",   "TileRock03",
    "TileRock04",  "TileRock05",  "TileRock06",   "TileRock07"};

// Tests the map number, not the folder number, since several maps share one folder.
bool has_water_frames(std::uint8_t map) {
    return map == 7 || (map >= 24 && map <= 29) || map == 36;
}

// Fills `normals` and `base_light` from the heights and the light picture. The picture must be
// SIDE × SIDE with four bytes per pixel, and both target vectors must already hold POINTS entries,
// because nothing is checked here.
void build_light(Terrain& t, const texture::Image& picture) {
    const bool map30 = t.map == 30;
    for (std::size_t y = 0; y < SIDE; ++y) {
        for (std::size_t x = 0; x < SIDE; ++x) {
            // The last column and row take their neighbours from the opposite side of the map: x =
            // 255 reads x1 = 0.
            const std::size_t x1 = (x + 1) % SIDE, y1 = (y + 1) % SIDE;
            const float b = t.heights[y * SIDE + x1];
            const float c = t.heights[y1 * SIDE + x];
            const float d = t.heights[y1 * SIDE + x1];
            // Cross product of the cell's two edges that meet at d, for cells 100 units wide. The
            // point's own height plays no part. Equal heights give (0, 0, 10000), which normalises
            // to (0, 0, 1).
            glm::vec3 n(100.0f * (c - d), 100.0f * (b - d), 10000.0f);
            const float inv = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n = (inv > 0.0f && std::isfinite(inv)) ? n * inv : glm::vec3(0.0f);
            const std::size_t i = y * SIDE + x;
            t.normals[i] = n;
            // Flat ground gets 0.5 + 0.5 = 1.0, the full picture colour. On map 30 the same normal
            // gives 1.5, which the clamp brings back to 1.0.
            float shade = map30 ? 0.5f * n.x - 1.0f * n.y + 1.0f * n.z + 0.5f
                                : 0.5f * n.x - 0.5f * n.y + 0.5f * n.z + 0.5f;
            shade = std::clamp(shade, 0.0f, 1.0f);
            // Picture rows run opposite to terrain rows: y = 0 reads row 255. The fourth byte of
            // each pixel is skipped.
            const std::uint8_t* px = &picture.pixels[((SIDE - 1 - y) * SIDE + x) * 4];
            t.base_light[i] = glm::vec3(px[0] / 255.0f * shade, px[1] / 255.0f * shade,
                                        px[2] / 255.0f * shade);
        }
    }
}

}  // namespace

// Several maps share a folder, so the result names files only and must not replace the map number
// in per-map choices. The castle check comes first and wins over the later ranges.
int folder_number(std::uint8_t map) {
    if (vorn_client::terrain::castle_map(map))
        return 12;
    if ((map >= 24 && map <= 29) || map == 36)
        return 25;
    return map + 1;
}

// Accepts exactly two sizes, one or two bytes per cell after the header, and returns POINTS cells
// for either. A wrong size is an error, while odd contents only cause a warning.
std::expected<std::vector<std::uint16_t>, LoadError> parse_attributes(
    std::span<const std::uint8_t> stored, const Scramble& scramble) {
    if (stored.size() != ATT_ONE_BYTE && stored.size() != ATT_TWO_BYTE)
        return std::unexpected(invalid(fmt::format("terrain attributes of {} bytes", stored.size())));
    std::vector<std::uint8_t> bytes = unscramble_keyed(stored, scramble);
    unmask(bytes, scramble);
    // Byte 1 is left out of the check, and a mismatch does not stop the load.
    if (bytes[0] != 0 || bytes[2] != 0xFF || bytes[3] != 0xFF)
        log().warn("terrain attribute header {} looks corrupt",
                   fmt::format("[{}]", fmt::join(std::span(bytes).first(4), ", ")));
    // Relies on the unscrambled data being as long as the stored data. With stride 2 only the
    // first byte of each pair is kept, so cell 1 comes from byte 6.
    const std::size_t stride = bytes.size() == ATT_ONE_BYTE ? 1 : 2;
    std::vector<std::uint16_t> cells(POINTS);
    bool high = false;
    for (std::size_t i = 0; i < POINTS; ++i) {
        cells[i] = bytes[ATT_HEADER + stride * i];
        // Collected over the whole grid so that the log gets one warning, not one per cell.
        high |= cells[i] > 127;
    }
    if (high)
        log().warn("terrain attributes hold values >= 0x80, which the client refuses");
    return cells;
}

// Rebuilds the one-byte grid behind a three-byte header, 65,539 bytes in all. `number` is used
// directly as folder and file number, without folder_number. A failed read is logged and gives
// nullopt, so the caller gets no error detail.
std::optional<std::vector<std::uint8_t>> attribute_grid(const data::DataDir& data,
                                                        std::uint8_t number,
                                                        const Scramble& scramble) {
    auto cells = read_attributes(data, number, scramble);
    if (!cells) {
        log().warn("terrain attributes {} not read: {}", attributes_name(number),
                   cells.error().message);
        return std::nullopt;
    }
    std::vector<std::uint8_t> grid{0, 0xFF, 0xFF};
    grid.reserve(3 + POINTS);
    // parse_attributes keeps one byte of each cell, so nothing is cut here.
    for (const std::uint16_t c : *cells)
        grid.push_back(static_cast<std::uint8_t>(c));
    return grid;
}

// Skips the first two bytes, then cuts out the grids at offsets 2, 65,538 and 131,074. Longer
// files are accepted.
std::expected<Mapping, LoadError> parse_mapping(std::span<const std::uint8_t> stored,
                                                const Scramble& scramble) {
    if (stored.size() < MAPPING_MIN)
        return std::unexpected(invalid("terrain mapping too short"));
    // The tail past the three grids is not used, so it is not unscrambled either.
    const std::vector<std::uint8_t> bytes = unscramble_keyed(stored.first(MAPPING_MIN), scramble);
    Mapping m;
    m.layer1.assign(bytes.begin() + 2, bytes.begin() + 2 + POINTS);
    m.layer2.assign(bytes.begin() + 2 + POINTS, bytes.begin() + 2 + 2 * POINTS);
    m.alpha.resize(POINTS);
    // Scales the byte range 0 to 255 to 0.0 to 1.0.
    for (std::size_t i = 0; i < POINTS; ++i)
        m.alpha[i] = bytes[2 + 2 * POINTS + i] / 255.0f;
    return m;
}

// Takes one byte per point after HEIGHT_OFFSET and ignores whatever follows the grid. A byte of
// 200 becomes a height of 300, or 600 on map 55.
std::expected<std::vector<float>, LoadError> parse_heights(std::span<const std::uint8_t> file,
                                                           std::uint8_t map) {
    if (file.size() < HEIGHT_MIN)
        return std::unexpected(invalid("terrain height too short"));
    const float scale = map == 55 ? 3.0f : 1.5f;
    std::vector<float> heights(POINTS);
    for (std::size_t i = 0; i < POINTS; ++i)
        heights[i] = file[HEIGHT_OFFSET + i] * scale;
    return heights;
}

// Does the part of loading that needs no graphics context; `load` adds the textures afterwards.
// The first file that is missing or malformed ends the read with its error.
std::expected<Terrain, LoadError> Terrain::read(const data::DataDir& data, std::uint8_t map,
                                                const Scramble& scramble) {
    const int f = folder_number(map);
    const std::string folder = fmt::format("World{}", f);
    // Refused before any file is opened, as parse_heights understands only one byte per point.
    if (map == 42)
        return std::unexpected(LoadError{LoadError::Kind::Unsupported,
                                         "map 42's 24-bit height map is not read", std::nullopt});
    Terrain t;

    auto attributes = read_attributes(data, f, scramble);
    if (!attributes)
        return std::unexpected(attributes.error());
    t.attributes = std::move(*attributes);

    auto map_file = read_file(data, fmt::format("{}\\EncTerrain{}.map", folder, f));
    if (!map_file)
        return std::unexpected(map_file.error());
    auto mapping = parse_mapping(*map_file, scramble);
    if (!mapping)
        return std::unexpected(mapping.error());
    t.layer1 = std::move(mapping->layer1);
    t.layer2 = std::move(mapping->layer2);
    t.alpha = std::move(mapping->alpha);

    auto height_file = read_file(data, folder + "\\TerrainHeight.bmp");
    if (!height_file)
        return std::unexpected(height_file.error());
    auto heights = parse_heights(*height_file, map);
    if (!heights)
        return std::unexpected(heights.error());
    t.heights = std::move(*heights);

    t.base_light.assign(POINTS, glm::vec3(0.0f));
    t.light.assign(POINTS, glm::vec3(0.0f));
    t.normals.assign(POINTS, glm::vec3(0.0f));
    t.jitter.resize(POINTS);
    // The fixed seed gives every load the same jitter. Another seed, or an extra draw in between,
    // would change the values of the points that follow.
    std::uint32_t state = 1;
    for (float& j : t.jitter) {
        vorn_3d::draw(state);
        // Bits 16 and 17 of the state choose 0, 0.25, 0.5 or 0.75; the value returned by draw is
        // not used.
        j = static_cast<float>((state >> 16) & 3) / 4.0f;
    }
    t.water_frame = 0;
    t.grass_allowed = !((map >= 18 && map <= 23) || map == 30);
    t.map = map;
    // Slots that end up without a texture keep the size 1 × 1, so a division by it stays defined.
    t.tile_sizes.fill({1.0f, 1.0f});

    const std::string light_name = folder + "\\TerrainLight.jpg";
    const auto picture = texture::decode(data, light_name);
    if (!picture)
        return std::unexpected(invalid("bad " + light_name));
    // build_light indexes the pixels by SIDE, so a smaller picture would be read out of bounds.
    if (picture->width != SIDE || picture->height != SIDE)
        return std::unexpected(invalid("the light map is not 256×256"));
    build_light(t, *picture);
    // `light` starts as a copy, leaving the baked values available in `base_light`.
    t.light = t.base_light;
    return t;
}

std::expected<Terrain, LoadError> Terrain::load(Ctx& ctx, std::uint8_t map) {
    return load(ctx, map, ctx.data.keys().terrain);
}

// Fails only when `read` fails. Tile, grass and water textures are optional, and their slots stay
// empty or are left out when the file is absent.
std::expected<Terrain, LoadError> Terrain::load(Ctx& ctx, std::uint8_t map, const Scramble& scramble) {
    auto read = Terrain::read(ctx.data, map, scramble);
    if (!read)
        return read;
    Terrain& t = *read;
    const std::string folder = fmt::format("World{}", folder_number(map));
    const auto tile = [&](const std::string& file) -> std::optional<gfx::TexId> {
        const std::string name = folder + "\\" + file;
        if (!ctx.data.exists(name))
            return std::nullopt;
        return ctx.textures.load(ctx.gfx, ctx.data, name, gfx::Filter::Nearest, gfx::Wrap::Repeat);
    };
    for (std::size_t n = 0; n < NAMED_TILES.size(); ++n)
        t.tiles[n] = tile(std::string(NAMED_TILES[n]) + ".jpg");
    // Has to follow the loop above, which fills slot 3 with TileGround02.jpg. If the replacement
    // is absent, the slot becomes empty.
    if (map == 39)
        t.tiles[3] = tile("AlphaTileGround02.Tga");
    // ExtTile01 goes to slot 14, right after the named tiles, and ExtTile16 to slot 29.
    for (int n = 1; n <= 16; ++n)
        t.tiles[static_cast<std::size_t>(n + 13)] = tile(fmt::format("ExtTile{:02}.jpg", n));
    for (int n = 1; n <= 3; ++n)
        t.grass[static_cast<std::size_t>(n - 1)] = tile(fmt::format("TileGrass{:02}.tga", n));

    // Runs after all slots are settled, so the sizes belong to the final textures, including map
    // 39's replacement.
    for (std::size_t n = 0; n < t.tiles.size(); ++n)
        if (t.tiles[n]) {
            const auto& tex = ctx.gfx.texture(*t.tiles[n]);
            t.tile_sizes[n] = {static_cast<float>(tex.width), static_cast<float>(tex.height)};
        }
    // Twice the texture's height in pixels: 64 pixels give 128.
    for (std::size_t n = 0; n < t.grass.size(); ++n)
        if (t.grass[n])
            t.grass_heights[n] = 2.0f * static_cast<float>(ctx.gfx.texture(*t.grass[n]).height);

    if (has_water_frames(map)) {
        for (int n = 0; n < 32; ++n) {
            const auto id = ctx.textures.load(ctx.gfx, ctx.data, fmt::format("Object8\\wt{:02}.jpg", n),
                                              gfx::Filter::Linear, gfx::Wrap::Repeat);
            // A frame that fails to load is skipped, so `water_frames` can hold fewer than 32
            // entries and an index need not match the file number.
            if (!id)
                continue;
            const auto& tex = ctx.gfx.texture(*id);
            t.water_frames.push_back(
                {*id, static_cast<float>(tex.width), static_cast<float>(tex.height)});
        }
    }
    return read;
}

}  // namespace vorn_3d::terrain
