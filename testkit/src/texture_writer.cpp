/*
 * Packs RGBA pixels, top row first, into picture files held in memory. Each format is a run of
 * zero bytes followed by an ordinary image: 24 before a JPEG, 4 before a TGA. Both writers first
 * check that the buffer fits the stated size, since the encoding steps rely on it.
 */
#include <testkit/texture_writer.hpp>

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>

namespace testkit {

namespace {

void need_pixels(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    // Widening width first keeps the product from wrapping at 32 bits where size_t is larger.
    if (rgba.size() != std::size_t{width} * height * 4)
        throw std::invalid_argument("texture writer: pixel count does not match the size");
}

}  // namespace

std::vector<std::uint8_t> ozj_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba, int quality) {
    need_pixels(width, height, rgba);
    std::vector<std::uint8_t> out(24, 0);
    // The encoder delivers its output in pieces, so each call appends after the prefix. The lambda
    // captures nothing, as it must convert to a plain function pointer; the vector comes through
    // context.
    const auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (stbi_write_jpg_to_func(sink, &out, static_cast<int>(width), static_cast<int>(height), 4,
                               rgba.data(), quality) == 0)
        throw std::runtime_error("texture writer: JPEG encoding failed");
    return out;
}

std::vector<std::uint8_t> ozt_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba) {
    need_pixels(width, height, rgba);
    std::vector<std::uint8_t> out(4 + 18, 0);
    std::uint8_t* header = out.data() + 4;
    header[2] = 2;  // uncompressed true colour
    // Sizes are 16 bits, low byte first: 300 becomes 0x2C, 0x01.
    header[12] = static_cast<std::uint8_t>(width);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 8;  // eight alpha bits, origin bottom-left
    out.reserve(out.size() + rgba.size());
    const std::size_t row = std::size_t{width} * 4;
    // The origin is at the bottom, so the last row goes first; copying from the top would turn the
    // picture upside down.
    for (std::uint32_t r = height; r-- > 0;) {
        const std::uint8_t* p = rgba.data() + r * row;
        // TGA stores blue, green, red, alpha, so red and blue change places.
        for (std::size_t x = 0; x < row; x += 4)
            out.insert(out.end(), {p[x + 2], p[x + 1], p[x], p[x + 3]});
    }
    return out;
}

std::vector<std::uint8_t> solid_rgba(std::uint32_t width, std::uint32_t height,
                                     std::array<std::uint8_t, 4> color) {
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    // The size is a multiple of four, so the last copy ends exactly at the end.
    for (std::size_t i = 0; i < out.size(); i += 4)
        std::copy(color.begin(), color.end(), out.begin() + static_cast<std::ptrdiff_t>(i));
    return out;
}

}  // namespace testkit
