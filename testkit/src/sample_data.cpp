#include "testkit/sample_data.hpp"

#include "testkit/temp_dir.hpp"

#include <stb_image_write.h>

#include <exception>

namespace testkit {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ozj_picture(std::uint32_t width, std::uint32_t height,
                                      std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
        pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    std::vector<std::uint8_t> out(24, 0);
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), from, from + size);
    };
    stbi_write_jpg_to_func(append, &out, static_cast<int>(width), static_cast<int>(height), 3,
                           pixels.data(), 90);
    return out;
}

std::vector<SampleFile> sample_data_files() {
    return {
        {"Logo/Login_Back01.OZJ", ozj_picture(64, 48, {40, 60, 110})},
        {"Logo/Login_Back02.OZJ", ozj_picture(64, 48, {110, 60, 40})},
        {"Logo/character_back01.OZJ", ozj_picture(64, 48, {30, 80, 50})},
        {"Logo/character_back02.OZJ", ozj_picture(64, 48, {80, 30, 50})},
        {"Logo/chasellight.OZJ", ozj_picture(16, 16, {250, 240, 200})},
    };
}

std::expected<void, std::string> write_sample_data(const fs::path& root) {
    try {
        for (const SampleFile& file : sample_data_files())
            write_file(root / file.name, file.bytes);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace testkit
