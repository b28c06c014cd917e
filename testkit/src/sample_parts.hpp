#pragma once
// The pieces of the sample world: where its files go and the writers of each kind of data.
// Shared by the sample_*.cpp files of the test kit only.

#include "testkit/model_builder.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testkit::sample {

// The sample folder being written. Files are named by their game names ("Data\Sound\x.wav",
// "Effect\Fire01.jpg"): the "Data\" prefix is dropped, backslashes become folder separators and
// the picture endings .jpg, .tga and .bmp are stored as .OZJ, .OZT and .OZB. Folders keep the
// spelling they were first written with, so names differing only in case share one folder.
class Folder {
public:
    explicit Folder(std::filesystem::path root) : root_(std::move(root)) {}
    void put(std::string_view game_name, std::span<const std::uint8_t> bytes) const;
    // A picture of `rgba` (width × height, rows top to bottom) in the stored form its ending
    // names: JPEG for ".jpg", 32-bit TGA for ".tga".
    void picture(std::string_view game_name, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgba) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path path_of(std::string_view game_name) const;

    std::filesystem::path root_;
    mutable std::map<std::string, std::string> folders_;  // lower-cased path: first spelling
};

// The path below the sample folder a game name is stored at.
std::filesystem::path stored_name(std::string_view game_name);

// Smooth value noise in 0..1 over a lattice of `cells` × `cells` squares spanning `side`
// units, from a fixed seed (the same seed gives the same field on every platform).
class Noise {
public:
    Noise(std::uint32_t seed, std::size_t cells, float side);
    float at(float x, float y) const;

private:
    std::size_t cells_;
    float scale_;
    std::vector<float> lattice_;
};

// A picture of `rgb` with a seeded grain of ± `grain` per pixel, opaque.
std::vector<std::uint8_t> grained(std::uint32_t side, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b, int grain, std::uint32_t seed);

// A solid of revolution about z on `bone`: radius `r0` at `z0` narrowing (or widening) to `r1`
// at `z1`, of `sides` faces, capped at both ends. Four sides and a zero top radius give a
// pyramid roof, many sides a trunk or a pole. The first corner lies at angle `turn` (radians)
// from +x.
void cylinder(ModelBuilder& b, std::size_t mesh, float r0, float r1, float z0, float z1,
              int sides, std::int16_t bone = 0, float turn = 0.0f);

// A 32-pixel texture of `rgb` with a seeded grain.
std::vector<std::uint8_t> texture_of(std::array<std::uint8_t, 3> rgb, std::uint32_t seed);

// The ground of one written map, for placing things on it.
struct Ground {
    std::uint8_t map = 0;
    std::vector<float> heights;              // world height of each grid point
    std::vector<std::uint8_t> layer1;        // first tile layer
    std::vector<std::uint16_t> attributes;   // cell attributes
    std::array<int, 4> safe{};               // the walled safe zone: x0, y0, x1, y1 inclusive
};

// Terrain of maps 0, 11, 34, 54 and 55; gives their grounds.
std::vector<Ground> write_terrain(const Folder& folder);
// Map objects of those maps with their models and textures, the gate table and map 34's
// screen smoke.
void write_objects(const Folder& folder, const std::vector<Ground>& grounds);
// Monsters and NPCs with their sounds, the companions' and the raven's models.
void write_creatures(const Folder& folder);
// The item model of companion item (13, index): the flyer flaps its wings, the others rest.
ModelBuilder companion_item(std::uint8_t index, const std::string& name);
// The effect models every map loads.
void write_model_effects(const Folder& folder);
// The pictures of the front screens and the interface, the front scenes' models and the
// skill table.
void write_interface(const Folder& folder);
// The player skeleton, class parts, shadow, angel, skins, hairs, item tables and item models.
void write_figures(const Folder& folder);
// Effect textures, clips, music and the text and mix tables.
void write_effects_and_sounds(const Folder& folder);
void write_tables(const Folder& folder, bool numbered_texts);
// The game texts 0 .. count − 1: English ones of the sample world's own, or "Text n" each.
std::vector<std::string> game_texts(std::size_t count, bool numbered);
// A piece of music in WAV form, `seconds` long, mono at a low rate: a few voices of simple
// tones over a chord progression, generated from `seed` (different seeds, different tunes).
std::vector<std::uint8_t> music_wav(std::uint32_t seed, float seconds);

}  // namespace testkit::sample
