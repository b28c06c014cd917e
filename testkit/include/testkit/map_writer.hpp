#pragma once
// Writes a map's terrain folder the way the game's tools do: the scrambled attribute file (one
// or two bytes a cell), the scrambled tile mapping, the height bitmap, the 256 × 256 light
// map and solid-colour tile textures; plus the raw file bytes for parser tests and fuzz seeds.

#include "terrain/scramble.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testkit {

using Rgba8 = std::array<std::uint8_t, 4>;

struct MapFolder {
    std::uint8_t map = 1;
    // Attribute file: header bytes, cell values (the low byte is written in the one-byte form,
    // both bytes little-endian in the two-byte form).
    std::array<std::uint8_t, 4> header{0, 0, 0xFF, 0xFF};
    std::vector<std::uint16_t> attributes = std::vector<std::uint16_t>(65536, 0);
    bool two_byte = false;
    // Tile mapping: the three grids after a 2-byte header, the file padded with zeros (or cut)
    // to `mapping_size` bytes.
    std::vector<std::uint8_t> layer1 = std::vector<std::uint8_t>(65536, 0);
    std::vector<std::uint8_t> layer2 = std::vector<std::uint8_t>(65536, 0);
    std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(65536, 0);
    std::size_t mapping_size = 196610;
    // Height bytes, the first stored row being grid row 0.
    std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(65536, 0);
    // Light map, RGBA rows top to bottom (the top row is grid row 255): white by default.
    std::uint32_t light_side = 256;
    std::vector<std::uint8_t> light;  // empty: all white
    // Tile textures in the terrain folder by game name ("TileGrass01.jpg", "TileGrass01.tga"):
    // solid pictures of `tile_side` pixels. A ".jpg" name is written as JPEG, ".tga" as TGA.
    std::map<std::string, Rgba8> tiles;
    std::uint32_t tile_side = 16;
    // "Object8\wt{:02}.jpg" for n = 0 to water_frames − 1.
    int water_frames = 0;
};

// The scrambling values tests use: generated, not the program's built-in ones.
vorn_3d::terrain::Scramble test_scramble();

// File bytes as stored.
std::vector<std::uint8_t> scramble_keyed(std::vector<std::uint8_t> plain,
                                         const vorn_3d::terrain::Scramble& s);
std::vector<std::uint8_t> attribute_file(const MapFolder& m, const vorn_3d::terrain::Scramble& s);
std::vector<std::uint8_t> mapping_file(const MapFolder& m, const vorn_3d::terrain::Scramble& s);
// The height bitmap: a 4-byte wrapper, an 8-bit BMP header with its grey palette and two
// bytes of gap, so the 65,536 height bytes begin at offset 1,084 (66,620 bytes in all).
std::vector<std::uint8_t> height_file(const MapFolder& m);

// Writes the files of `m` under `root` (World{f}\..., Object8\... for water frames).
std::expected<void, std::string> write_map_folder(const std::filesystem::path& root,
                                                  const MapFolder& m,
                                                  const vorn_3d::terrain::Scramble& s);

}  // namespace testkit
