/*
 * Supports tests that render a scene and judge its pixels. PictureTest writes its data into a
 * folder, open() then builds the context over it, and snap() or picture() renders a frame and
 * keeps it as a PNG. SampleWorldTest instead shares one written world among the tests of a suite,
 * giving each test its own context. TopView and LookView supply both a frame and the pixel where a
 * world point should land in it, so a test can compare the two.
 */
#include <testkit/picture_fixture.hpp>

#include <testkit/map_writer.hpp>
#include <testkit/pictures.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/sample_monsters.hpp>
#include <testkit/texture_writer.hpp>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace testkit {

namespace fs = std::filesystem;
using namespace vorn_3d;

// Horizontal bands from the top, with the last colour taking the rows left over: 10 rows and 3
// colours give bands of 3, and row 9 is clamped to the third colour. Without colours the picture
// stays transparent black.
std::vector<std::uint8_t> bands_rgba(std::uint32_t width, std::uint32_t height,
                                     std::span<const Rgba> colours) {
    std::vector<std::uint8_t> px(std::size_t{width} * height * 4);
    if (colours.empty())
        return px;
    // At least one row, or y / band would divide by zero when there are more colours than rows;
    // the surplus colours then do not appear.
    const std::uint32_t band =
        std::max<std::uint32_t>(1, height / static_cast<std::uint32_t>(colours.size()));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < 4; ++c)
                px[(std::size_t{y} * width + x) * 4 + c] =
                    colours[std::min<std::size_t>(y / band, colours.size() - 1)][c];
    return px;
}

// The ranges leave out x1 and y1. Positions outside the picture are tested too, as the transparent
// black that Picture::at returns for them.
int count_pixels(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
                 std::uint32_t y1, const std::function<bool(Rgba)>& test) {
    int n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            n += test(picture.at(x, y)) ? 1 : 0;
    return n;
}

Spread spread(const Picture& picture, const std::function<bool(Rgba)>& test) {
    Spread out;
    // Starts inside out so that the first hit sets all four edges; x1 and y1 lie one past the last
    // hit. A single hit at (3, 5) gives x 3..4 and y 5..6.
    out.box = {picture.width, picture.height, 0, 0};
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x)
            if (test(picture.at(x, y))) {
                out.box.x0 = std::min(out.box.x0, x);
                out.box.y0 = std::min(out.box.y0, y);
                out.box.x1 = std::max(out.box.x1, x + 1);
                out.box.y1 = std::max(out.box.y1, y + 1);
                ++out.count;
            }
    // Without a hit the box would still be inside out, so it is emptied.
    if (out.count == 0)
        out.box = {};
    return out;
}

::testing::AssertionResult sits_inside(const Spread& s, Box area, std::uint32_t margin_x,
                                       std::uint32_t margin_y, double least, double most) {
    const auto where = [&] {
        return fmt::format("{} pixels in x {}..{}, y {}..{}; the area is x {}..{}, y {}..{}",
                           s.count, s.box.x0, s.box.x1, s.box.y0, s.box.y1, area.x0, area.x1,
                           area.y0, area.y1);
    };
    if (s.count == 0)
        return ::testing::AssertionFailure() << "no pixel passes the test";
    // The margins are added to the box instead of taken from the far edges of the area, where an
    // unsigned subtraction could wrap round.
    if (s.box.x0 < area.x0 + margin_x || s.box.x1 + margin_x > area.x1 ||
        s.box.y0 < area.y0 + margin_y || s.box.y1 + margin_y > area.y1)
        return ::testing::AssertionFailure()
               << where() << ": closer than " << margin_x << " × " << margin_y
               << " pixels to its edges or outside it";
    // The share of the area that passed the test, with both limits exclusive: 50 hits in a 10 by
    // 10 area cover 0.5, which fails for a least of 0.5.
    const double covered = static_cast<double>(s.count) /
                           (static_cast<double>(area.x1 - area.x0) * (area.y1 - area.y0));
    if (covered <= least || covered >= most)
        return ::testing::AssertionFailure()
               << where() << ": they cover " << covered << " of it, not between " << least
               << " and " << most;
    return ::testing::AssertionSuccess();
}

// Runs from 0 to 765; alpha does not count.
int brightness(Rgba colour) {
    return colour[0] + colour[1] + colour[2];
}

// Judges by the green channel alone, and a pixel exactly at the level is not counted.
int light(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
          std::uint32_t y1, int level) {
    return count_pixels(picture, x0, x1, y0, y1, [level](Rgba c) { return c[1] > level; });
}

std::expected<Ctx, std::string> open_ctx(const fs::path& root) {
    auto data = data::DataDir::open(root);
    if (!data)
        return std::unexpected(fmt::format("the data folder does not open: {}", data.error()));
    auto made = gfx::headless_ctx(*std::move(data));
    if (!made)
        return std::unexpected(fmt::format("no windowless GL context: {}", made.error()));
    return made;
}

// The ending picks the encoder: exactly ".ozj" gives one format, and any other ending gets the ozt
// one.
void PictureTest::solid(std::string_view path, std::uint32_t width, std::uint32_t height,
                        Rgba colour) const {
    const auto px = solid_rgba(width, height, colour);
    write_file(dir / path,
               path.ends_with(".ozj") ? ozj_file(width, height, px) : ozt_file(width, height, px));
}

void PictureTest::jpg(std::string_view name, std::uint32_t width, std::uint32_t height,
                      Rgba colour) const {
    solid(fmt::format("Interface/{}.ozj", name), width, height, colour);
}

void PictureTest::tga(std::string_view name, std::uint32_t width, std::uint32_t height,
                      Rgba colour) const {
    solid(fmt::format("Interface/{}.ozt", name), width, height, colour);
}

void PictureTest::open(bool with_text) {
    open(dir.path(), with_text);
}

// A failed ASSERT returns from this function only, so callers that go on to use ctx must check for
// a fatal failure first. The context comes before the text, which is built on its gfx.
void PictureTest::open(const fs::path& root, bool with_text) {
    auto made = open_ctx(root);
    ASSERT_TRUE(made) << made.error();
    ctx.emplace(*std::move(made));
    if (!with_text)
        return;
    text.emplace(ctx->gfx, std::string(PICTURE_FONT), 1.0f);
    ASSERT_TRUE(text->has_regular()) << "no regular face in " << PICTURE_FONT;
}

std::expected<Picture, std::string> PictureTest::snap(const gfx::Frame& frame,
                                                      const std::string& name) {
    if (!ctx)
        return std::unexpected("no scene context to render with");
    // Must come before the render, which reads the pixels back at once; text flushed later would
    // miss this picture.
    if (text)
        text->flush(ctx->gfx);
    return render_png(ctx->gfx, frame, pictures_dir() / name);
}

// Reports a failure without ending the test. The caller then gets an empty picture, which reads as
// transparent black everywhere.
Picture PictureTest::picture(const gfx::Frame& frame, const std::string& name) {
    auto pic = snap(frame, name);
    EXPECT_TRUE(pic) << pic.error();
    return pic ? *std::move(pic) : Picture{};
}

// Lives from SetUpTestSuite to TearDownTestSuite, so what one test writes into the folder is seen
// by the tests after it.
std::unique_ptr<TempDir> SampleWorldTest::world_;

void SampleWorldTest::SetUpTestSuite() {
    world_ = std::make_unique<TempDir>();
    auto written = write_sample_world(world_->path());
    ASSERT_TRUE(written) << written.error();
}

void SampleWorldTest::TearDownTestSuite() {
    world_.reset();
}

const fs::path& SampleWorldTest::world() {
    return world_->path();
}

void SampleWorldTest::SetUp() {
    ASSERT_TRUE(world_ != nullptr) << "the suite wrote no sample world";
    open(world_->path());
}

void SampleWorldTest::TearDown() {
    // GoogleTest calls TearDown even when SetUp failed, and then there may be no context.
    if (ctx)
        ctx->end_scene();
}

void SampleMonstersTest::SetUpTestSuite() {
    SampleWorldTest::SetUpTestSuite();
    // A failed ASSERT in the base returns only from the base, so without this check the monsters
    // would be written into a world that is incomplete.
    if (::testing::Test::HasFatalFailure())
        return;
    auto monsters = write_sample_monsters(world());
    ASSERT_TRUE(monsters) << monsters.error();
}

// The aspect of 1 here has to agree with frame(), which draws into a square, or the frustum would
// cover other ground than the picture shows.
TopView TopView::over(float x, float y, float height, float distance, std::array<float, 4> ground) {
    TopView v;
    v.cam.x = x;
    v.cam.y = y;
    v.cam.z = height;
    v.cam.fov = 60.0f;
    v.cam.distance = distance;
    v.frustum =
        terrain::Frustum2D::seen_by(v.cam, 1.0f, ground[0], ground[1], ground[2], ground[3]);
    v.frustum.clip = v.cam.mvp(1.0f);
    return v;
}

gfx::Frame TopView::frame(glm::vec4 clear) const {
    auto f = blank_frame(side, side, clear);
    f.view({0, 0, static_cast<float>(side), static_cast<float>(side)}, cam.mvp(1.0f));
    return f;
}

std::pair<std::uint32_t, std::uint32_t> TopView::pixel(float wx, float wy, float wz) const {
    const float half = static_cast<float>(side) / 2.0f;
    // Pixels per world unit at height wz, where the angle is half of the 60 degree field of view
    // set in over(). With side 200 and a camera 1000 above wz, k is 100 / 577.35 = 0.173, so a
    // point 100 to the right lands in column 117. The point must lie below the camera.
    const float k = half / ((cam.z - wz) * std::tan(3.1415927f / 6.0f));
    return {static_cast<std::uint32_t>(half + (wx - cam.x) * k),
            static_cast<std::uint32_t>(half - (wy - cam.y) * k)};
}

// Uses the same scramble as open_map(), which has to be able to read the files back; call this
// first.
void MapPictureTest::write_map(std::uint8_t map) const {
    MapFolder m;
    m.map = map;
    auto written = write_map_folder(dir.path(), m, test_scramble());
    ASSERT_TRUE(written) << written.error();
}

void MapPictureTest::open_map(std::uint8_t map) {
    // Stops here if open() failed, since ctx->data is used next.
    ASSERT_NO_FATAL_FAILURE(open());
    auto t = terrain::Terrain::read(ctx->data, map, test_scramble());
    ASSERT_TRUE(t) << t.error().message;
    land.emplace(*std::move(t));
}

LookView::LookView(std::uint32_t w, std::uint32_t h, glm::vec3 eye, glm::vec3 target)
    : LookView(w, h, eye, target,
               glm::perspectiveRH_ZO(glm::radians(45.0f), float(w) / float(h), 20.0f, 3000.0f)) {}

// The world's z axis is up, so the eye must not be straight above or below the target. matrix is
// computed from view, which relies on view being declared before it in the class.
LookView::LookView(std::uint32_t w, std::uint32_t h, glm::vec3 eye, glm::vec3 target,
                   const glm::mat4& projection)
    : width(w),
      height(h),
      view(glm::lookAtRH(eye, target, glm::vec3(0.0f, 0.0f, 1.0f))),
      matrix(projection * view) {}

gfx::Frame LookView::frame(glm::vec4 clear) const {
    gfx::Frame f = blank_frame(width, height, clear);
    f.view({0.0f, 0.0f, float(width), float(height)}, matrix);
    return f;
}

// Maps -1..1 to the picture's size, with y turned over because rows count downwards: at width 200
// an x of 0 gives column 100, and a y of 1 gives row 0. The point must be in front of the eye, as
// a negative w would mirror it.
glm::ivec2 LookView::pixel(glm::vec3 p) const {
    const glm::vec4 c = matrix * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * float(width)),
            static_cast<int>((0.5f - ndc.y * 0.5f) * float(height))};
}

// Negative positions give transparent black, matching what Picture::at returns past the right and
// bottom edges.
Rgba LookView::at(const Picture& picture, glm::vec3 p) const {
    const auto q = pixel(p);
    if (q.x < 0 || q.y < 0)
        return {0, 0, 0, 0};
    return picture.at(static_cast<std::uint32_t>(q.x), static_cast<std::uint32_t>(q.y));
}

void grey_ground(gfx::Frame& frame, float half, float z) {
    const glm::vec4 grey(0.45f, 0.45f, 0.45f, 1.0f);
    const auto g = [&](float x, float y) { return gfx::Vertex{{x, y, z}, {0, 0}, grey}; };
    // Two triangles sharing a diagonal, both counter-clockwise seen from above, make a square with
    // sides of twice half.
    const gfx::Vertex ground[] = {g(-half, -half), g(half, -half), g(half, half),
                                  g(-half, -half), g(half, half),  g(-half, half)};
    frame.draw(gfx::WHITE, {false, true, true, false, gfx::state::BLEND_NONE}, ground);
}

}  // namespace testkit
