/*
 * Writes a complete map folder for tests: attributes, tile mapping, heights, light, tile pictures
 * and water frames. The file builders return bytes, and write_map_folder names and stores them.
 * The attribute and mapping files pass through scramble_keyed, so the reader needs the same
 * Scramble, while the height file is left plain. Grids have 65536 cells, which is 256 by 256.
 */
#include "testkit/map_writer.hpp"

#include "testkit/temp_dir.hpp"
#include "testkit/texture_writer.hpp"
#include "terrain/terrain.hpp"

#include <fmt/format.h>

#include <random>

namespace testkit {

namespace {

void put_le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::filesystem::path disk_name(const std::string& game_name) {
    // The data layer finds ".jpg" as ".ozj" and ".tga" as ".ozt".
    std::string name = game_name;
    const auto dot = name.rfind('.');
    // With no dot the extension is empty, neither branch matches, and the name is kept. Only the
    // spellings listed here are renamed.
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext == "jpg" || ext == "JPG")
        name.replace(dot + 1, 3, "ozj");
    else if (ext == "tga" || ext == "Tga" || ext == "TGA")
        name.replace(dot + 1, 3, "ozt");
    return name;
}

std::vector<std::uint8_t> picture(const std::string& game_name, std::uint32_t side, Rgba8 colour) {
    const auto rgba = solid_rgba(side, side, colour);
    // The format follows the disk name, so content and extension agree.
    if (disk_name(game_name).extension() == ".ozt")
        return ozt_file(side, side, rgba);
    return ozj_file(side, side, rgba);
}

}  // namespace

vorn_3d::terrain::Scramble test_scramble() {
    // The generator's raw output is fixed by the C++ standard, so this seed gives the same
    // scramble everywhere. Changing the order of the draws would change its bytes.
    std::mt19937 gen(2609);
    vorn_3d::terrain::Scramble s;
    for (auto& b : s.table)
        b = static_cast<std::uint8_t>(gen());
    s.start = static_cast<std::uint8_t>(gen());
    for (auto& b : s.mask)
        b = static_cast<std::uint8_t>(gen());
    return s;
}

std::vector<std::uint8_t> scramble_keyed(std::vector<std::uint8_t> plain,
                                         const vorn_3d::terrain::Scramble& s) {
    std::uint8_t running = s.start;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        // Each output byte feeds into the next, wrapping at 256. With start 10, first byte 5 and
        // table entry 3, the result is (5 + 10) ^ 3 = 12, and 12 is added to the second byte.
        plain[k] = static_cast<std::uint8_t>((plain[k] + running) ^ s.table[k % 16]);
        running = plain[k];
    }
    return plain;
}

std::vector<std::uint8_t> attribute_file(const MapFolder& m, const vorn_3d::terrain::Scramble& s) {
    const std::size_t stride = m.two_byte ? 2 : 1;
    // A 4-byte header and then one or two bytes per cell, giving 65540 or 131076 bytes. The
    // one-byte form keeps just the low byte of an attribute.
    std::vector<std::uint8_t> plain(4 + stride * 65536);
    std::copy(m.header.begin(), m.header.end(), plain.begin());
    for (std::size_t i = 0; i < 65536; ++i)
        put_le(plain, 4 + stride * i, m.attributes[i], static_cast<int>(stride));
    // The mask covers the header too and goes on before the scramble, so a reader must undo the
    // scramble first.
    for (std::size_t k = 0; k < plain.size(); ++k)
        plain[k] ^= s.mask[k % 3];
    return scramble_keyed(std::move(plain), s);
}

std::vector<std::uint8_t> mapping_file(const MapFolder& m, const vorn_3d::terrain::Scramble& s) {
    // 196610 is 2 + 3 * 65536. The buffer starts at least that large so the three copies fit, and
    // is then cut to mapping_size, which lets a test ask for a file that is too short.
    std::vector<std::uint8_t> plain(std::max<std::size_t>(m.mapping_size, 196610), 0);
    std::copy(m.layer1.begin(), m.layer1.end(), plain.begin() + 2);
    std::copy(m.layer2.begin(), m.layer2.end(), plain.begin() + 2 + 65536);
    std::copy(m.alpha.begin(), m.alpha.end(), plain.begin() + 2 + 2 * 65536);
    plain.resize(m.mapping_size);
    return scramble_keyed(std::move(plain), s);
}

std::vector<std::uint8_t> height_file(const MapFolder& m) {
    constexpr std::size_t WRAPPER = 4, FILE_HEADER = 14, INFO = 40, PALETTE = 1024, GAP = 2;
    constexpr std::size_t PIXELS = WRAPPER + FILE_HEADER + INFO + PALETTE + GAP;  // 1,084
    std::vector<std::uint8_t> out(PIXELS + 65536, 0);
    std::size_t b = WRAPPER;
    out[b] = 'B';
    out[b + 1] = 'M';
    // The size and pixel offset inside the bitmap do not count the 4 wrapper bytes: 66616 and
    // 1080, against 66620 and 1084 in the file.
    put_le(out, b + 2, static_cast<std::uint32_t>(out.size() - WRAPPER), 4);
    put_le(out, b + 10, static_cast<std::uint32_t>(PIXELS - WRAPPER), 4);
    b += FILE_HEADER;
    // The info header: its own size, width, height, one plane, 8 bits per pixel, image size and
    // palette length.
    put_le(out, b, 40, 4);
    put_le(out, b + 4, 256, 4);
    put_le(out, b + 8, 256, 4);
    put_le(out, b + 12, 1, 2);
    put_le(out, b + 14, 8, 2);
    put_le(out, b + 20, 65536, 4);
    put_le(out, b + 32, 256, 4);
    b += INFO;
    // A grey palette in which index and brightness agree: entry 128 is 0x808080.
    for (std::uint32_t g = 0; g < 256; ++g)
        put_le(out, b + 4 * g, g | g << 8 | g << 16, 4);
    std::copy(m.heights.begin(), m.heights.end(), out.begin() + PIXELS);
    return out;
}

std::expected<void, std::string> write_map_folder(const std::filesystem::path& root, const MapFolder& m,
                                                  const vorn_3d::terrain::Scramble& s) {
    // Exceptions become an error text here. Files written before the failure stay on disk.
    try {
        const int f = vorn_3d::terrain::folder_number(m.map);
        const std::filesystem::path folder = root / fmt::format("World{}", f);
        write_file(folder / fmt::format("EncTerrain{}.att", f), attribute_file(m, s));
        write_file(folder / fmt::format("EncTerrain{}.map", f), mapping_file(m, s));
        write_file(folder / "TerrainHeight.ozb", height_file(m));
        const std::uint32_t side = m.light_side;
        // An empty light map stands for full white; a given one must match light_side.
        const auto light = m.light.empty() ? solid_rgba(side, side, {255, 255, 255, 255}) : m.light;
        write_file(folder / "TerrainLight.ozj", ozj_file(side, side, light));
        for (const auto& [name, colour] : m.tiles)
            write_file(folder / disk_name(name), picture(name, m.tile_side, colour));
        // Water frames go to Object8 under the root, not into the map's own folder. The name
        // "wt.jpg" serves only to select the ozj format.
        for (int n = 0; n < m.water_frames; ++n)
            write_file(root / "Object8" / fmt::format("wt{:02}.ozj", n),
                       picture("wt.jpg", m.tile_side, {40, 90, 200, 255}));
    } catch (const std::exception& e) {
        return std::unexpected(std::string("map folder: ") + e.what());
    }
    return {};
}

}  // namespace testkit
