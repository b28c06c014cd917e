/*
 * Builds a handful of one-colour pictures in memory, each paired with a relative path, and writes
 * them below a given root, returning a standard exception's text as the error.
 */
#include "testkit/sample_data.hpp"

#include "testkit/temp_dir.hpp"

#include "testkit/texture_writer.hpp"

#include <exception>

namespace testkit {

namespace fs = std::filesystem;

namespace {
std::vector<std::uint8_t> solid_ozj(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 3> rgb) {
    // Adds 255 as the fourth byte, so {40, 60, 110} becomes {40, 60, 110, 255}.
    return ozj_file(width, height, solid_rgba(width, height, {rgb[0], rgb[1], rgb[2], 255}), 90);
}
}  // namespace

std::vector<SampleFile> sample_data_files() {
    return {
        {"Logo/Login_Back01.OZJ", solid_ozj(64, 48, {40, 60, 110})},
        {"Logo/Login_Back02.OZJ", solid_ozj(64, 48, {110, 60, 40})},
        {"Logo/character_back01.OZJ", solid_ozj(64, 48, {30, 80, 50})},
        {"Logo/character_back02.OZJ", solid_ozj(64, 48, {80, 30, 50})},
        {"Logo/chasellight.OZJ", solid_ozj(16, 16, {250, 240, 200})},
    };
}

std::expected<void, std::string> write_sample_data(const fs::path& root) {
    try {
        // The whole list is built before the first write; a write that throws ends the loop, and
        // files already written stay.
        for (const SampleFile& file : sample_data_files())
            write_file(root / file.name, file.bytes);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace testkit
