#pragma once
// The shared set-up of the windowless picture tests: a data folder the test writes, the scene
// context over it on a windowless GL context, the real text renderer for interface pictures,
// frames rendered and kept in build/pictures, pixel counts, and the two cameras the scene
// pictures look through (straight down on a map, or from an eye at a point).

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "terrain/terrain.hpp"
#include "view/camera.hpp"

#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// A rectangle of pixels: x0 ≤ x < x1, y0 ≤ y < y1.
struct Box {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the pixels that satisfy a test lie: the smallest box holding them all, and how many
// there are (none: an empty box).
struct Spread {
    Box box;
    std::uint32_t count = 0;
};
Spread spread(const Picture& picture, const std::function<bool(Rgba)>& test);

// Whether every pixel of the spread lies inside `area`, at least `margin_x` pixels from its left
// and right edges and `margin_y` from its top and bottom, and the pixels cover more than `least`
// and less than `most` of the area (fractions): a drawing that keeps to its viewport and fills
// part of it, not all.
::testing::AssertionResult sits_inside(const Spread& spread, Box area, std::uint32_t margin_x,
                                       std::uint32_t margin_y, double least, double most);

// The sum of a pixel's red, green and blue.
int brightness(Rgba colour);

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

// A test on the generated sample world, written once for the test suite and shared by its
// tests; each test gets a scene context of its own, whose scene ends with the test.
class SampleWorldTest : public PictureTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The sample world's folder (while the suite runs).
    static const std::filesystem::path& world();

private:
    static std::unique_ptr<TempDir> world_;
};

// The sample world with the test kit's monster models (models 403 and 405) written into it.
class SampleMonstersTest : public SampleWorldTest {
protected:
    static void SetUpTestSuite();
};

// A camera straight down from `height` above (x, y) with a 60° field of view, the ground it
// sees, and the square picture it fills.
struct TopView {
    vorn_3d::camera::Camera cam;
    vorn_3d::terrain::Frustum2D frustum;
    std::uint32_t side = 256;

    // `ground`: seen_by's ground height, lowest and highest height and margin.
    static TopView over(float x, float y, float height, float distance,
                        std::array<float, 4> ground);
    // A cleared frame of the picture with the camera's view.
    vorn_3d::gfx::Frame frame(glm::vec4 clear = {0.0f, 0.0f, 0.0f, 1.0f}) const;
    // The pixel of the world point (wx, wy) at height wz: the picture spans 2·(height − wz)·tan
    // 30°.
    std::pair<std::uint32_t, std::uint32_t> pixel(float wx, float wy, float wz = 0.0f) const;
};

// A picture test over a generated map: `write_map` writes its terrain folder (flat, with the
// test scramble), `open_map` opens the data folder and reads the terrain into `land`; `view`
// looks straight down on it.
class MapPictureTest : public PictureTest {
protected:
    void write_map(std::uint8_t map) const;
    void open_map(std::uint8_t map);

    std::optional<vorn_3d::terrain::Terrain> land;
    TopView view;
};

// A camera at `eye` looking at `target` (z up) filling a width × height picture: through a 45°
// field of view with near 20 and far 3000, or through the test's own `projection`.
struct LookView {
    std::uint32_t width = 0, height = 0;
    glm::mat4 view{1.0f};    // the eye's view alone
    glm::mat4 matrix{1.0f};  // projection × view

    LookView(std::uint32_t width, std::uint32_t height, glm::vec3 eye, glm::vec3 target);
    LookView(std::uint32_t width, std::uint32_t height, glm::vec3 eye, glm::vec3 target,
             const glm::mat4& projection);
    // A frame cleared to `clear` (by default dark blue) with the camera's view.
    vorn_3d::gfx::Frame frame(glm::vec4 clear = {0.05f, 0.05f, 0.15f, 1.0f}) const;
    // The pixel a world point projects to, and its colour in `picture`.
    glm::ivec2 pixel(glm::vec3 p) const;
    Rgba at(const Picture& picture, glm::vec3 p) const;
};

// Draws an opaque grey square ground from (−half, −half) to (half, half) at height z.
void grey_ground(vorn_3d::gfx::Frame& frame, float half, float z);

}  // namespace testkit
