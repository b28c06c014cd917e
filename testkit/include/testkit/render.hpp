#pragma once
// Windowless rendering for tests: a renderer on an EGL surfaceless context, frames rendered to
// pixels, pixel probes and PNG files to look at.

#include "gfx/gfx.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

using Rgba = std::array<std::uint8_t, 4>;

// A renderer on a fresh windowless device. The error says why no GL context could be made;
// tests assert on it, so a machine without a working GL fails them loudly.
std::expected<std::unique_ptr<vorn_3d::gfx::Gfx>, std::string> windowless_gfx(
    vorn_3d::gfx::Format format = vorn_3d::gfx::Format::Rgba8Unorm);

// An empty frame whose area is the whole width × height target, laid out for the same number of
// points, cleared to `clear`.
vorn_3d::gfx::Frame blank_frame(std::uint32_t width, std::uint32_t height,
                                glm::vec4 clear = {0.0f, 0.0f, 0.0f, 1.0f});
// The same made of `frame`, whose lists keep their storage (for loops that draw many frames).
void blank_frame(vorn_3d::gfx::Frame& frame, std::uint32_t width, std::uint32_t height,
                 glm::vec4 clear = {0.0f, 0.0f, 0.0f, 1.0f});

// Rendered pixels: RGBA, rows top to bottom.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    Rgba at(std::uint32_t x, std::uint32_t y) const;
};

Picture render(vorn_3d::gfx::Gfx& gfx, const vorn_3d::gfx::Frame& frame);

// Writes the picture as a PNG file.
std::expected<void, std::string> write_png(const std::filesystem::path& path,
                                           const Picture& picture);

// Reads a PNG file (a screenshot the program wrote) as RGBA pixels.
std::expected<Picture, std::string> read_png(const std::filesystem::path& path);

// Renders the frame and writes it to `path`.
std::expected<Picture, std::string> render_png(vorn_3d::gfx::Gfx& gfx,
                                               const vorn_3d::gfx::Frame& frame,
                                               const std::filesystem::path& path);

// Does the pixel at (x, y) match `want` within `tolerance` in every channel?
::testing::AssertionResult pixel_near(const Picture& picture, std::uint32_t x, std::uint32_t y,
                                      Rgba want, int tolerance = 2);

}  // namespace testkit
