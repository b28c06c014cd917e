#pragma once
// The pieces of the sample world: where its files go and the writers of each kind of data.
// Shared by the sample_*.cpp files of the test kit only.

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

// Terrain of maps 0, 54 and 55.
void write_terrain(const Folder& folder);
// The player skeleton, class parts, shadow, angel, skins, hairs, item tables and item models.
void write_figures(const Folder& folder);
// Effect textures, clips, music and the text and mix tables.
void write_effects_and_sounds(const Folder& folder);
void write_tables(const Folder& folder);

}  // namespace testkit::sample
