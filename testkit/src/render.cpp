/*
 * Renders frames without a window and moves the pixels to and from PNG files. A Gfx from
 * windowless_gfx() draws a frame prepared by blank_frame(), render() reads it back as a Picture of
 * four bytes a pixel, and pixel_near() compares single pixels of it. Device and file failures come
 * back as error strings in std::expected.
 */
#include <testkit/render.hpp>

#include "gfx/headless.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>

namespace testkit {

using namespace vorn_3d::gfx;

std::expected<std::unique_ptr<Gfx>, std::string> windowless_gfx(Format format) {
    auto device = headless_device();
    if (!device)
        return std::unexpected(device.error());
    return std::make_unique<Gfx>(*std::move(device), format);
}

// Resetting first lets a test reuse one Frame, and the values set afterwards hold whatever the
// reset leaves.
void blank_frame(Frame& frame, std::uint32_t width, std::uint32_t height, glm::vec4 clear) {
    frame.reset();
    frame.target = {width, height};
    frame.size = {width, height};
    frame.base = {static_cast<float>(width), static_cast<float>(height)};
    frame.clear = clear;
    frame.scale = 1.0f;
}

Frame blank_frame(std::uint32_t width, std::uint32_t height, glm::vec4 clear) {
    Frame frame;
    blank_frame(frame, width, height, clear);
    return frame;
}

Rgba Picture::at(std::uint32_t x, std::uint32_t y) const {
    // Widened before multiplying so that large pictures do not overflow 32 bits. At width 4, pixel
    // (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    // x needs its own check, because a column past the width would otherwise read from the next
    // row.
    if (x >= width || y >= height || i + 4 > rgba.size())
        return {0, 0, 0, 0};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Picture render(Gfx& gfx, const Frame& frame) {
    return Picture{frame.size.x, frame.size.y, gfx.render_to_pixels(frame)};
}

std::expected<void, std::string> write_png(const std::filesystem::path& path,
                                           const Picture& picture) {
    // The PNG writer gets only a pointer and reads width * height * 4 bytes from it, so the buffer
    // must have exactly that size.
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgba.size() != std::size_t{picture.width} * picture.height * 4)
        return std::unexpected(fmt::format("png: no picture to write to {}", path.string()));
    const int ok = stbi_write_png(path.c_str(), static_cast<int>(picture.width),
                                  static_cast<int>(picture.height), 4, picture.rgba.data(),
                                  static_cast<int>(picture.width * 4));
    if (ok == 0)
        return std::unexpected(fmt::format("png: cannot write {}", path.string()));
    return {};
}

std::expected<Picture, std::string> read_png(const std::filesystem::path& path) {
    int w = 0, h = 0, n = 0;
    // Asks for four channels whatever the file holds, which fits the layout of Picture; the
    // deleter frees the pixels on the error return too.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &w, &h, &n, 4),
                                                           stbi_image_free);
    if (!pixels || w <= 0 || h <= 0)
        return std::unexpected(fmt::format("png: cannot read {}", path.string()));
    Picture picture{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
    picture.rgba.assign(pixels.get(),
                        pixels.get() + std::size_t{picture.width} * picture.height * 4);
    return picture;
}

// If the file cannot be written, the rendered pixels are dropped and only the error is returned.
std::expected<Picture, std::string> render_png(Gfx& gfx, const Frame& frame,
                                               const std::filesystem::path& path) {
    Picture picture = render(gfx, frame);
    if (auto written = write_png(path, picture); !written)
        return std::unexpected(written.error());
    return picture;
}

::testing::AssertionResult pixel_near(const Picture& picture, std::uint32_t x, std::uint32_t y,
                                      Rgba want, int tolerance) {
    // Tested first because at() gives transparent black outside the picture, which could match the
    // wanted colour.
    if (x >= picture.width || y >= picture.height)
        return ::testing::AssertionFailure() << fmt::format("({}, {}) is outside the {}×{} picture",
                                                            x, y, picture.width, picture.height);
    const Rgba got = picture.at(x, y);
    for (int c = 0; c < 4; ++c)
        if (std::abs(int{got[c]} - int{want[c]}) > tolerance)
            return ::testing::AssertionFailure() << fmt::format(
                       "pixel ({}, {}) is {} but should be {} (±{})", x, y, got, want, tolerance);
    return ::testing::AssertionSuccess();
}

}  // namespace testkit
