#pragma once
// The shared set-up of the windowless picture tests: a data folder the test writes, the scene
// context over it on a windowless GL context, the real text renderer for interface pictures,
// frames rendered and kept in build/pictures, and pixel counts.

#include "ctx.hpp"
#include "text.hpp"

#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The face interface pictures draw their texts with (fonts-wqy-zenhei: Latin and CJK glyphs).
inline constexpr std::string_view PICTURE_FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Pixels of `width` × `height` in horizontal bands of equal height, one colour each from the top
// (a button strip); the last band takes the rows left over.
std::vector<std::uint8_t> bands_rgba(std::uint32_t width, std::uint32_t height,
                                     std::span<const Rgba> colours);

// How many pixels of the rectangle x0 ≤ x < x1, y0 ≤ y < y1 satisfy `test`.
int count_pixels(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
                 std::uint32_t y1, const std::function<bool(Rgba)>& test);

// How many pixels of the rectangle are brighter than `level` in green: drawn text.
int light(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
          std::uint32_t y1, int level = 150);

// The scene context on a windowless GL context over the data folder at `root`.
std::expected<vorn_3d::Ctx, std::string> open_ctx(const std::filesystem::path& root);

// A test with a data folder of its own. It writes files into `dir`, then `open` makes the scene
// context (and, asked, the text renderer); `snap` and `picture` render a frame and keep it in
// build/pictures under the name given.
class PictureTest : public ::testing::Test {
protected:
    // Writes a picture of one colour at `path` below the data folder: ".ozj" as JPEG, any other
    // name as TGA.
    void solid(std::string_view path, std::uint32_t width, std::uint32_t height, Rgba colour) const;
    // The same for the interface pictures Interface/<name>.ozj and Interface/<name>.ozt.
    void jpg(std::string_view name, std::uint32_t width, std::uint32_t height, Rgba colour) const;
    void tga(std::string_view name, std::uint32_t width, std::uint32_t height, Rgba colour) const;

    // Opens the data folder (`dir`, or `root`) and makes the scene context, with `with_text`
    // also the text renderer on PICTURE_FONT. Fails fatally when either cannot be had.
    void open(bool with_text = false);
    void open(const std::filesystem::path& root, bool with_text = false);

    // Writes the text renderer's new glyphs, renders the frame and keeps it as `name`.
    std::expected<Picture, std::string> snap(const vorn_3d::gfx::Frame& frame,
                                             const std::string& name);
    // The same, the failure recorded in the test and an empty picture returned.
    Picture picture(const vorn_3d::gfx::Frame& frame, const std::string& name);

    TempDir dir;
    std::optional<vorn_3d::Ctx> ctx;
    std::optional<vorn_3d::text::Text> text;
};

}  // namespace testkit
