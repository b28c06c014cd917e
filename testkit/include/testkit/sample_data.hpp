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

// Writes the whole sample world at `root`: the folder above plus the terrain of maps 0, 11, 34,
// 54 and 55 with their scenery and the gate table, the player figures with their actions,
// parts, skins and item models, monsters and NPCs with their clips, the companions and the raven, the
// effect models and textures of map 0, the interface pictures, the front scenes' logo and
// faces, the item, skill and text tables, every built-in sound clip and the music, all in the
// game's own file formats with the program's built-in keys. Deterministic; a few seconds.
// How the sample world is written.
struct SampleOptions {
    // Text n reads "Text n" in place of its English text, to show where each label comes from.
    bool numbered_texts = false;
};
std::expected<void, std::string> write_sample_world(const std::filesystem::path& root,
                                                    const SampleOptions& options = {});

// What the sample world holds beyond the files every map needs: the server monster numbers
// (monsters and NPCs) whose class models and clips it writes, and the interface pictures by
// their game names.
std::vector<std::uint16_t> sample_monster_numbers();

// The command-line arguments that start the program offline on the sample world's map 0 with
// dressed players that walk and swing and monsters among them (scripts/run uses them through
// `make_sample_data --offline-args`).
std::vector<std::string> sample_offline_args();
std::vector<std::string> sample_interface_pictures();

}  // namespace testkit
