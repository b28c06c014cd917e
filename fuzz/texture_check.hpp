#pragma once
// What the two texture targets check of a decoded picture.

#include "assets/texture.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace texture_check {

inline void decode_and_check(std::string_view name, const std::uint8_t* data, std::size_t size) {
    using vorn_3d::texture::MAX_SIDE;
    const auto image = vorn_3d::texture::decode_bytes(name, std::span<const std::uint8_t>(data, size));
    if (!image)
        return;
    if (image->width == 0 || image->height == 0 || image->width > MAX_SIDE ||
        image->height > MAX_SIDE ||
        image->pixels.size() != std::size_t{image->width} * image->height * 4)
        std::abort();
}

// A picture whose every pixel differs, so the seeds are not all one run of bytes.
inline std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 32), static_cast<std::uint8_t>(y * 32),
                                     static_cast<std::uint8_t>((x ^ y) * 16), static_cast<std::uint8_t>(255 - x)});
        }
    }
    return rgba;
}

}  // namespace texture_check
