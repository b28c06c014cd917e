#pragma once
// A small data folder in the game's layout, made of synthetic files, for running the program
// and its start-up without the game's own data.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

// The files of the sample folder, by their path below it.
struct SampleFile {
    std::filesystem::path name;
    std::vector<std::uint8_t> bytes;
};
std::vector<SampleFile> sample_data_files();

// Writes the sample folder at `root` (created if missing; files already there are replaced).
// It holds the "Logo" folder that marks a data folder, with the login and character-screen
// backgrounds.
std::expected<void, std::string> write_sample_data(const std::filesystem::path& root);

// Writes the whole sample world at `root`: the folder above plus the terrain of maps 0, 54 and
// 55, the player figures with their actions, parts, skins and item models, the item and text
// tables, the effect textures of map 0, every built-in sound clip and the music, all in the
// game's own file formats with the program's built-in keys. Deterministic; a few seconds.
std::expected<void, std::string> write_sample_world(const std::filesystem::path& root);

}  // namespace testkit
