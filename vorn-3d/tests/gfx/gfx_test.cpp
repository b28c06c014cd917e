// The renderer on a windowless GL context (llvmpipe in CI). Frames of 64 × 48 pixels are laid out
// in the 640 × 480 screen space, so one pixel is ten units.

#include "gfx/gfx.hpp"
#include "gfx/gl.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/render.hpp>

#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <random>

using namespace vorn_3d::gfx;
using state::State;
using testkit::pixel_near;
using testkit::Rgba;

namespace {

// At this size a test pixel (x, y) has its centre at (10x + 5, 10y + 5) screen units, so pixel
// (56, 8) samples the point (565, 85).
constexpr std::uint32_t W = 64, H = 48;
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr glm::vec4 BLUE_F{0, 0, 1, 1};
constexpr glm::vec4 RED_F{1, 0, 0, 1};
constexpr glm::vec4 GREEN_F{0, 1, 0, 1};
constexpr glm::vec4 FULL{0, 0, 640, 480};
constexpr glm::vec4 ALL_UV{0, 0, 1, 1};

// Clamps before rounding because a blend sum can pass 1: 1.0 + 0.6 gives 1.6, and 408 would not
// fit the byte. Halves round up, so 0.5 (127.5) becomes 128.
std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
Rgba bytes(glm::vec4 c) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// A rectangle in screen units at depth coordinate z (depth = 0.5 − z / 2 under the screen view).
void quad(Frame& f, TexId tex, State s, glm::vec4 rect, glm::vec4 color, float z = 0) {
    f.bitmap(tex, s, rect, ALL_UV, color);
    // bitmap() takes no depth, so z is patched in afterwards. This relies on bitmap() appending
    // exactly six vertices, two triangles, at the end of f.vertices. With z = 0.5 the quad lies at
    // depth 0.25, with z = −0.5 at 0.75.
    for (auto it = f.vertices.end() - 6; it != f.vertices.end(); ++it)
        it->pos.z = z;
}

class GfxTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own Gfx and the
    // counters in stats() are not carried over from another test. A fatal failure here keeps the
    // test body from running with a null gfx.
    void SetUp() override {
        auto made = testkit::windowless_gfx();
        ASSERT_TRUE(made.has_value()) << "no windowless GL context: " << made.error();
        gfx = std::move(*made);
    }
    Frame frame(glm::vec4 clear = BLUE_F) const { return testkit::blank_frame(W, H, clear); }
    testkit::Picture render(const Frame& f) { return testkit::render(*gfx, f); }

    std::unique_ptr<Gfx> gfx;
};

}  // namespace

TEST_F(GfxTest, ClearsToTheFrameColourAndSkipsDrawsBeforeTheFirstView) {
    Frame f = frame({0.2f, 0.4f, 0.6f, 1.0f});
    quad(f, WHITE, {}, FULL, RED_F);  // no view yet: not drawn
    const auto pic = render(f);
    ASSERT_EQ(pic.rgba.size(), std::size_t{W} * H * 4);
    // The skipped quad would have covered the whole frame in red, so each of these pixels would
    // show it. 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    for (auto [x, y] : {std::pair{0u, 0u}, {W - 1, H - 1}, {W / 2, H / 2}})
        EXPECT_TRUE(pixel_near(pic, x, y, {51, 102, 153, 255}));
}

// A clear handed over ahead serves the next submission of its colour and size, which then draws
// exactly what it would have drawn on a clear of its own; another colour, another size or a
// second submission clears for itself.
TEST_F(GfxTest, AClearDoneAheadServesOnlyTheNextFrameOfItsColourAndSize) {
    Frame left = frame(GREEN_F);
    left.screen_view();
    quad(left, WHITE, {}, {0, 0, 320, 480}, RED_F);  // the left half red
    // Rendered before any begin_frame(), so this picture comes from a frame that cleared for
    // itself. The later renders are compared with it byte for byte.
    const auto alone = render(left);
    const auto ahead = [&] { return gfx->stats().clears_ahead; };

    // Same colour and size as the frame `left`, so the next submission takes this clear over and
    // the counter goes from 0 to 1.
    gfx->begin_frame(GREEN_F, W, H);
    EXPECT_EQ(render(left).rgba, alone.rgba);
    EXPECT_EQ(ahead(), 1u);
    // This frame draws nothing. If it wrongly counted on the clear already used up, the red half
    // of the previous frame would still show at (5, 20).
    const auto plain = render(frame(GREEN_F));  // after the one it served: its own clear
    EXPECT_TRUE(pixel_near(plain, 5, 20, GREEN)) << "the last frame's red half is left";
    EXPECT_EQ(ahead(), 1u);

    struct Case {
        glm::vec4 clear;
        std::uint32_t width, height;
    };
    // The first case differs from `left` only in colour, the second only in width. In both the
    // picture must still match and the counter must stay at 1, since a clear that doesn't fit is
    // not counted as served.
    for (const auto& [clear, width, height] : {Case{BLUE_F, W, H}, Case{GREEN_F, W / 2, H}}) {
        SCOPED_TRACE(testing::Message() << width << "×" << height);
        gfx->begin_frame(clear, width, height);
        EXPECT_EQ(render(left).rgba, alone.rgba);
        EXPECT_EQ(ahead(), 1u);
    }

    // What was read back is gone once the next frame is begun.
    render(left);
    // The picture just rendered was green and red. After this call the read-back must be blue in
    // all 64 × 48 pixels, so the begun frame's clear has already replaced it.
    gfx->begin_frame(BLUE_F, W, H);
    std::vector<std::uint8_t> blue;
    for (std::uint32_t i = 0; i < W * H; ++i)
        blue.insert(blue.end(), BLUE.begin(), BLUE.end());
    EXPECT_EQ(gfx->read_back(), blue);
}

TEST_F(GfxTest, TexturedQuadIsTheSampleTimesTheClampedVertexColour) {
    // 2 × 2 texels: red, green / blue, white; top row first.
    const std::vector<std::uint8_t> px = {255, 0, 0,   255, 0,   255, 0,   255,
                                          0,   0, 255, 255, 255, 255, 255, 255};
    const TexId tex = gfx->create_texture(2, 2, 2, 2, px, false, Filter::Nearest, Wrap::Clamp);
    Frame f = frame({0, 0, 0, 1});
    f.screen_view();
    // The clamp has to come before the multiplication: the white texel then gives (255, 128, 0),
    // the green one (0, 128, 0), and the blue one black because its only channel is multiplied by
    // 0.
    quad(f, tex, {}, FULL, {2.0f, 0.5f, -1.0f, 1.0f});  // clamps to (1, 0.5, 0, 1)
    const auto pic = render(f);
    EXPECT_TRUE(pixel_near(pic, 8, 8, {255, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(pic, 56, 8, {0, 128, 0, 255}));
    EXPECT_TRUE(pixel_near(pic, 8, 40, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(pic, 56, 40, {255, 128, 0, 255}));
}

TEST_F(GfxTest, WriteTextureReplacesOnlyItsRectangle) {
    // 4 × 2 opaque black texels; the right half of the top row becomes green.
    std::vector<std::uint8_t> black(32, 0);
    // Four bytes a texel, so every fourth byte from index 3 is an alpha. Setting only these makes
    // the zeroed texels opaque black.
    for (std::size_t i = 3; i < black.size(); i += 4)
        black[i] = 255;
    const TexId tex = gfx->create_texture(4, 2, 4, 2, black, false, Filter::Nearest, Wrap::Clamp);
    const std::vector<std::uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255};
    // Position (2, 0), size 2 × 1: two texels, eight bytes. Of the pixels checked below, (8, 8)
    // lies left of the rectangle and (56, 40) under it, so a write that is too wide or too tall
    // shows up.
    gfx->write_texture(tex, 2, 0, 2, 1, green);
    gfx->write_texture(tex, 0, 0, 0, 0, {});  // an empty write changes nothing
    Frame f = frame();
    f.screen_view();
    quad(f, tex, {}, FULL, {1, 1, 1, 1});
    const auto pic = render(f);
    EXPECT_TRUE(pixel_near(pic, 8, 8, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(pic, 56, 8, GREEN));
    EXPECT_TRUE(pixel_near(pic, 56, 40, {0, 0, 0, 255}));
}

TEST_F(GfxTest, SamplersFilterAndWrapAsAsked) {
    // 2 × 1 texels: black, white.
    const std::vector<std::uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255};
    struct Case {
        Filter filter;
        Wrap wrap;
        // The part of the texture stretched over the frame. With u running from 0 to 2, the centre
        // of pixel 40 has u = 40.5 / 64 × 2 ≈ 1.27: Repeat turns that into 0.27, the black texel,
        // while Clamp holds it at the white edge.
        glm::vec4 uv;
        std::uint32_t x;
        int want;  // grey level at column x
    } cases[] = {
        {Filter::Nearest, Wrap::Clamp, {0, 0, 1, 1}, 16, 0},
        {Filter::Nearest, Wrap::Clamp, {0, 0, 1, 1}, 48, 255},
        {Filter::Linear, Wrap::Clamp, {0, 0, 1, 1}, 32, 128},  // between the texel centres
        {Filter::Nearest, Wrap::Repeat, {0, 0, 2, 1}, 8, 0},   // the picture twice over
        {Filter::Nearest, Wrap::Repeat, {0, 0, 2, 1}, 40, 0},
        {Filter::Nearest, Wrap::Repeat, {0, 0, 2, 1}, 56, 255},
        {Filter::Nearest, Wrap::Clamp, {0, 0, 2, 1}, 56, 255},  // the edge stretched
        {Filter::Nearest, Wrap::Clamp, {0, 0, 2, 1}, 40, 255},
    };
    for (const auto& c : cases) {
        // Filter and wrap are given when a texture is created, so each case needs a texture of its
        // own, though the pixels are the same.
        const TexId tex = gfx->create_texture(2, 1, 2, 1, px, false, c.filter, c.wrap);
        Frame f = frame();
        f.screen_view();
        f.bitmap(tex, {}, FULL, c.uv, {1, 1, 1, 1});
        const auto pic = render(f);
        const auto g = static_cast<std::uint8_t>(c.want);
        // The wider tolerance is for the linear case. The centre of pixel 32 falls at 32.5 / 64 ×
        // 2 ≈ 1.016 texels, a little past the midpoint between the centres 0.5 and 1.5, which
        // gives about 132 and not 128.
        EXPECT_TRUE(pixel_near(pic, c.x, 24, {g, g, g, 255}, 6))
            << "filter " << int(c.filter) << " wrap " << int(c.wrap) << " x " << c.x;
    }
}

TEST_F(GfxTest, SixBlendModesOverAKnownBackground) {
    const glm::vec4 dst{0.2f, 0.4f, 0.6f, 1.0f};
    const glm::vec4 src{0.5f, 0.25f, 1.0f, 0.5f};
    const glm::vec4 one(1.0f);
    // Indexed by State::blend. The formulas hold for all four channels, alpha included: mode 1
    // gives red 0.5 × 0.5 + 0.2 × 0.5 = 0.35 and alpha 0.5 × 0.5 + 1 × 0.5 = 0.75. Mode 2 runs
    // past 1 in blue and alpha, which bytes() clamps just as the render target does.
    const glm::vec4 want[6] = {
        src,
        src * src.a + dst * (1.0f - src.a),
        src + dst,
        dst * (one - src),
        src * (one - src) + dst,
        dst * src,
    };
    for (std::uint8_t mode = 0; mode < 6; ++mode) {
        Frame f = frame(dst);
        f.screen_view();
        // Only the left half is covered, so the pixel at x = 48 shows that the background outside
        // the quad keeps its colour in each mode.
        quad(f, WHITE, State{.blend = mode}, {0, 0, 320, 480}, src);
        const auto pic = render(f);
        EXPECT_TRUE(pixel_near(pic, 16, 24, bytes(want[mode]))) << "blend " << int(mode);
        EXPECT_TRUE(pixel_near(pic, 48, 24, bytes(dst))) << "blend " << int(mode);
    }
}

TEST_F(GfxTest, AlphaTestDiscardsAlphaAtMostAQuarter) {
    Frame f = frame();
    f.screen_view();
    // Blending stays at mode 0, which stores the source as it is, so a fragment that passes leaves
    // its own alpha behind: 0.26 × 255 rounds to 66. The three strips cover pixel columns 0–19,
    // 20–39 and 40–63, and the middle one, at exactly 0.25, must be discarded too.
    const State test{.alpha_test = true};
    quad(f, WHITE, test, {0, 0, 200, 480}, {1, 0, 0, 0.24f});
    quad(f, WHITE, test, {200, 0, 200, 480}, {1, 0, 0, 0.25f});
    quad(f, WHITE, test, {400, 0, 240, 480}, {1, 0, 0, 0.26f});
    const auto pic = render(f);
    EXPECT_TRUE(pixel_near(pic, 10, 24, BLUE));
    EXPECT_TRUE(pixel_near(pic, 30, 24, BLUE));
    EXPECT_TRUE(pixel_near(pic, 52, 24, {255, 0, 0, 66}));

    // Without the test the same fragments are drawn.
    Frame g = frame();
    g.screen_view();
    quad(g, WHITE, {}, FULL, {1, 0, 0, 0.25f});
    EXPECT_TRUE(pixel_near(render(g), 30, 24, {255, 0, 0, 64}));
}

TEST_F(GfxTest, DepthTestAndWrite) {
    struct Case {
        const char* name;
        State first;   // red, near (depth 0.25)
        State second;  // green, far (depth 0.75)
        Rgba want;
    } cases[] = {
        {"far behind near is hidden",
         {.depth_test = true, .depth_write = true},
         {.depth_test = true, .depth_write = true},
         RED},
        {"near drawn without writing depth", {.depth_test = true}, {.depth_test = true}, GREEN},
        {"depth write without the test writes nothing",
         {.depth_write = true},
         {.depth_test = true},
         GREEN},
        {"second draw without the test always passes",
         {.depth_test = true, .depth_write = true},
         {},
         GREEN},
    };
    // The full-screen green quad comes second in each case, so green wins unless the depth test
    // rejects it. That takes a red quad that really stored 0.25: in the second and third cases the
    // buffer still holds 1.0, and green at 0.75 passes.
    for (const auto& c : cases) {
        Frame f = frame();
        f.screen_view();
        quad(f, WHITE, c.first, FULL, RED_F, 0.5f);
        quad(f, WHITE, c.second, FULL, GREEN_F, -0.5f);
        EXPECT_TRUE(pixel_near(render(f), 32, 24, c.want)) << c.name;
    }

    // Equal depth passes ("less or equal"); the depth buffer starts at 1.0 every frame.
    Frame f = frame();
    f.screen_view();
    const State both{.depth_test = true, .depth_write = true};
    quad(f, WHITE, both, FULL, RED_F, 0.5f);
    quad(f, WHITE, both, FULL, GREEN_F, 0.5f);
    // z = −0.999 is depth 0.9995, behind the stored 0.25, so the left half must stay green.
    quad(f, WHITE, both, {0, 0, 320, 480}, BLUE_F, -0.999f);
    const auto pic = render(f);
    EXPECT_TRUE(pixel_near(pic, 48, 24, GREEN));
    EXPECT_TRUE(pixel_near(pic, 16, 24, GREEN));
    // Depth 0.9995 passes against a buffer reset to 1.0, but would fail against the 0.25 left by
    // the frame before. Red here proves that the reset took place.
    Frame again = frame();
    again.screen_view();
    quad(again, WHITE, both, FULL, RED_F, -0.999f);
    EXPECT_TRUE(pixel_near(render(again), 16, 24, RED));
}

TEST_F(GfxTest, BackFacesAreCulledWhenAsked) {
    // Corners counter-clockwise on screen (top-left, bottom-left, bottom-right) face the viewer.
    const Vertex front[3] = {
        {{0, 0, 0}, {}, RED_F}, {{0, 480, 0}, {}, RED_F}, {{640, 480, 0}, {}, RED_F}};
    // Swapping two corners reverses the winding and leaves the covered area unchanged, so any
    // difference between the pictures is due to culling.
    const Vertex back[3] = {front[0], front[2], front[1]};
    struct Case {
        bool cull;
        bool facing;
        Rgba want;
    } cases[] = {{true, true, RED}, {true, false, BLUE}, {false, false, RED}, {false, true, RED}};
    for (const auto& c : cases) {
        Frame f = frame();
        f.screen_view();
        f.draw(WHITE, State{.cull = c.cull}, c.facing ? std::span(front) : std::span(back));
        const auto pic = render(f);
        // The triangle fills the half below the diagonal from top left to bottom right. Pixel (8,
        // 40) is inside it; (56, 8) is above the diagonal and stays blue whatever the state.
        EXPECT_TRUE(pixel_near(pic, 8, 40, c.want)) << "cull " << c.cull << " front " << c.facing;
        EXPECT_TRUE(pixel_near(pic, 56, 8, BLUE));
    }
    // Bitmaps face the viewer.
    Frame f = frame();
    f.screen_view();
    // A quad needs both of its triangles to face the viewer. The pixel checked is in the top-right
    // half, which the single triangle above never reached.
    quad(f, WHITE, State{.cull = true}, FULL, RED_F);
    EXPECT_TRUE(pixel_near(render(f), 56, 8, RED));
}

TEST_F(GfxTest, LetterBoxOriginPlacesTheAreaFromTheTopLeft) {
    Frame f = testkit::blank_frame(60, 40, BLUE_F);
    f.target = {100, 80};
    f.origin = {20, 10};
    // The frame is 60 × 40 pixels, so the view shrinks to exactly that and the 640 × 480 units
    // spread over it: 64 units are 6 pixels across and 48 units are 4 pixels down.
    f.view({-10, -10, 5000, 5000}, screen_matrix());  // clamped to the area
    quad(f, WHITE, {}, FULL, RED_F);
    quad(f, WHITE, {}, {0, 0, 64, 48}, GREEN_F);  // the area's top-left 6 × 4 pixels
    // Submitted directly in order to pass the origin and the full target size, which match
    // f.origin and f.target.
    gfx->submit(f, Target::offscreen(), 20, 10, 100, 80);
    const testkit::Picture pic{100, 80, gfx->read_back()};
    ASSERT_EQ(pic.rgba.size(), 100u * 80 * 4);
    // The green block covers target columns 20–25 and rows 10–13, so (25, 13) is its last pixel
    // and (26, 14) the first one diagonally past it. The area itself ends at (79, 49), that is 20
    // + 60 − 1 and 10 + 40 − 1.
    EXPECT_TRUE(pixel_near(pic, 20, 10, GREEN));
    EXPECT_TRUE(pixel_near(pic, 25, 13, GREEN));
    EXPECT_TRUE(pixel_near(pic, 26, 14, RED));
    EXPECT_TRUE(pixel_near(pic, 79, 49, RED));
    // One pixel just outside each side of the area, then two corners of the target. They are blue
    // because the clear covers the whole target while the drawing stays within the area.
    for (auto [x, y] :
         {std::pair{19u, 10u}, {20u, 9u}, {80u, 49u}, {79u, 50u}, {0u, 0u}, {99u, 79u}})
        EXPECT_TRUE(pixel_near(pic, x, y, BLUE)) << x << "," << y;
}

TEST_F(GfxTest, ViewRectanglesAreClampedToTheArea) {
    // A rectangle starting at the area's right edge keeps one pixel of width.
    Frame f = frame();
    f.view({64, 0, 100, 48}, screen_matrix());
    quad(f, WHITE, {}, FULL, RED_F);
    // The one pixel that is kept is column 64, just past the 64-pixel frame. The target is made
    // two pixels wider so that this column and the one after it can be read.
    gfx->submit(f, Target::offscreen(), 0, 0, W + 2, H);
    const testkit::Picture pic{W + 2, H, gfx->read_back()};
    EXPECT_TRUE(pixel_near(pic, 64, 24, RED));
    EXPECT_TRUE(pixel_near(pic, 63, 24, BLUE));
    EXPECT_TRUE(pixel_near(pic, 65, 24, BLUE));
}

TEST_F(GfxTest, ViewCommandsSwitchViewportAndMatrixMidFrame) {
    Frame f = frame();
    f.view({0, 0, 32, 48}, screen_matrix());
    quad(f, WHITE, {}, FULL, RED_F);
    // The viewport is 32 pixels wide, so 640 of 1280 units reach 16 pixels: green covers columns
    // 32–47 and 48–63 stay blue. The red quad, drawn under the earlier view, must keep that view's
    // matrix and viewport.
    f.view({32, 0, 32, 48}, screen_space(1280, 480));  // 640 units fill half of this viewport
    quad(f, WHITE, {}, FULL, GREEN_F);
    const auto pic = render(f);
    EXPECT_TRUE(pixel_near(pic, 4, 24, RED));
    EXPECT_TRUE(pixel_near(pic, 30, 24, RED));
    EXPECT_TRUE(pixel_near(pic, 36, 24, GREEN));
    EXPECT_TRUE(pixel_near(pic, 46, 24, GREEN));
    EXPECT_TRUE(pixel_near(pic, 50, 24, BLUE));
    EXPECT_TRUE(pixel_near(pic, 62, 24, BLUE));
}

TEST_F(GfxTest, ViewsBufferGrowsAndEveryViewKeepsItsMatrix) {
    EXPECT_EQ(gfx->stats().view_capacity, 64u);
    // A 4 × 4 float matrix takes 64 bytes, so with a smaller stride neighbouring views would
    // overlap.
    EXPECT_GE(gfx->stats().view_stride, 64u);
    EXPECT_EQ(gfx->stats().view_stride % 16, 0u);

    auto columns = [&](std::uint32_t count) {
        // View i shifts a one-pixel column to x = i and draws it with red = i.
        Frame f = testkit::blank_frame(256, 4, BLUE_F);
        for (std::uint32_t i = 0; i < count; ++i) {
            // glm takes the matrix column by column, so the last group is the translation. It acts
            // after the projection, where the width of 256 pixels spans 2 units: 2i / 256 moves
            // the picture i pixels to the right.
            const glm::mat4 shift =
                glm::mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2.0f * i / 256.0f, 0, 0, 1}};
            f.view({0, 0, 256, 4}, shift * screen_space(256, 4));
            // Each quad has the same corners, so only its view's matrix decides where it lands,
            // and its red value names the view: i / 255 is stored as exactly i. A mixed-up matrix
            // puts the wrong red into a column, hence the tolerance of 0 below.
            quad(f, WHITE, {}, {0, 0, 1, 4}, {i / 255.0f, 0, 0, 1});
        }
        return testkit::render(*gfx, f);
    };
    // One view more than the starting capacity of 64, which doubles it. Column 64 belongs to the
    // last view, the first that the old buffer had no room for.
    const auto small = columns(65);
    EXPECT_EQ(gfx->stats().view_capacity, 128u);
    EXPECT_TRUE(pixel_near(small, 64, 2, {64, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(small, 65, 2, BLUE, 0));

    // 200 views exceed 128, so the capacity doubles once more to 256. Checking each column shows
    // that the views written first are intact as well.
    const auto pic = columns(200);
    EXPECT_EQ(gfx->stats().view_capacity, 256u);
    for (std::uint32_t i = 0; i < 200; ++i) {
        const auto r = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(pixel_near(pic, i, 2, {r, 0, 0, 255}, 0)) << "view " << i;
    }
    columns(3);
    EXPECT_EQ(gfx->stats().view_capacity, 256u) << "the buffer never shrinks";
}

TEST_F(GfxTest, VertexBufferGrowsPastOneMebibyte) {
    EXPECT_EQ(gfx->stats().vertex_capacity, 1048576u);
    Frame f = frame();
    f.screen_view();
    // 29,122 vertices of degenerate triangles, then one visible quad: 29,128 in all.
    std::vector<Vertex> filler(29122, Vertex{{1, 1, 0}, {}, GREEN_F});
    // A blend mode of its own keeps the filler in a separate run from the quad. 29,122 is not a
    // multiple of three, so in a shared run the odd vertex left over would shift the corners of
    // the quad's triangles.
    f.draw(WHITE, State{.blend = 1}, filler);
    quad(f, WHITE, {}, FULL, RED_F);
    // At 36 bytes a vertex, 29,127 vertices would still fit into 1,048,576 bytes; 29,128 need 32
    // bytes more. If Vertex changes size, this check stops the test and the filler count has to be
    // worked out again.
    ASSERT_EQ(f.vertices.size() * sizeof(Vertex), 1048608u);
    EXPECT_TRUE(pixel_near(render(f), 32, 24, RED));
    EXPECT_EQ(gfx->stats().vertex_capacity, 2097152u);

    Frame small = frame();
    small.screen_view();
    quad(small, WHITE, {}, FULL, GREEN_F);
    EXPECT_TRUE(pixel_near(render(small), 32, 24, GREEN));
    // Six vertices need only 216 bytes, yet the doubled capacity is kept.
    EXPECT_EQ(gfx->stats().vertex_capacity, 2097152u);
}

TEST_F(GfxTest, IndexedRunsDrawTheCornersTheirIndicesName) {
    // A quad of corners a b c d, indexed as the triangles a b c and a c d, over x0..x1 of the
    // whole height.
    const auto corners = [](Frame& f, float x0, float x1, glm::vec4 colour) {
        // Indices count from the frame's first vertex, so the base has to be taken before the
        // corners are pushed.
        const auto a = static_cast<std::uint32_t>(f.vertices.size());
        for (const glm::vec2 p : {glm::vec2{x0, 0}, {x0, 480}, {x1, 480}, {x1, 0}})
            f.vertices.push_back({{p, 0}, {}, colour});
        for (const std::uint32_t c : {0u, 1u, 2u, 0u, 2u, 3u})
            f.indices.push_back(a + c);
    };
    // Two quads make 12 indices, 300 make 1,800. In the larger case 299 red quads share the left
    // half, each about a tenth of a pixel wide, so wrong indices or gaps would show in the red
    // columns.
    for (const std::size_t quads : {2u, 300u}) {  // the second grows the index buffer
        Frame f = frame();
        f.screen_view();
        // A triangle run before: the indices name corners past the frame's first vertices.
        quad(f, WHITE, {}, {0, 0, 640, 240}, GREEN_F);
        // The left half in narrow red quads, the right half one green quad, drawn last.
        for (std::size_t q = 0; q + 1 < quads; ++q)
            corners(f, 320.0f * q / (quads - 1), 320.0f * (q + 1) / (quads - 1), RED_F);
        corners(f, 320, 640, GREEN_F);
        // These three corners form a blue triangle over the top-right half of the frame. If the
        // run were drawn in vertex order, or with too many corners, blue could cover the green
        // expected at (34, 4) and (61, 4).
        f.vertices.push_back({{0, 0, 0}, {}, BLUE_F});  // corners no index names: not drawn
        f.vertices.push_back({{640, 0, 0}, {}, BLUE_F});
        f.vertices.push_back({{640, 480, 0}, {}, BLUE_F});
        // The last argument is 0 because f.indices was empty before corners() filled it.
        f.draw_appended_indexed(WHITE, {}, 0);
        EXPECT_EQ(f.indices.size(), 6 * quads);
        // Same texture and state, but another kind of run: a command of its own.
        ASSERT_EQ(f.cmds.size(), 3u);
        // The three commands are the view, the plain triangle run and this indexed run.
        EXPECT_TRUE(std::get<Draw>(f.cmds[2]).indexed);
        const auto pic = render(f);
        // Row 4 lies under the green quad drawn first, so red there shows that the indexed run was
        // painted over it. Rows 24 and 44 lie below that quad.
        for (const std::uint32_t y : {4u, 24u, 44u}) {
            EXPECT_TRUE(pixel_near(pic, 2, y, RED)) << quads << " quads, y " << y;
            EXPECT_TRUE(pixel_near(pic, 30, y, RED)) << quads << " quads, y " << y;
            EXPECT_TRUE(pixel_near(pic, 34, y, GREEN)) << quads << " quads, y " << y;
            EXPECT_TRUE(pixel_near(pic, 61, y, GREEN)) << quads << " quads, y " << y;
        }
    }
}

TEST_F(GfxTest, CachesAreFilledOnceAndReused) {
    const State states[5] = {
        {}, {.blend = 1}, {.alpha_test = true}, {.depth_test = true}, {.cull = true, .blend = 2}};
    auto five = [&] {
        Frame f = frame();
        quad(f, WHITE, states[0], FULL, RED_F);  // before any view: still gets its pipeline
        f.screen_view();
        for (const State& s : states)
            quad(f, WHITE, s, FULL, RED_F);
        render(f);
    };
    five();
    // Six quads but five different states: states[0] is used both before and after the view and
    // must share one pipeline.
    EXPECT_EQ(gfx->stats().pipelines, 5u);
    five();
    EXPECT_EQ(gfx->stats().pipelines, 5u);
    EXPECT_EQ(gfx->stats().render_targets_made, 1u);

    const std::vector<std::uint8_t> px(4 * 4 * 4, 0x80);
    // Counted beforehand so that samplers which already exist don't matter. The hundred textures
    // differ only in id, so the same filter and wrap may add just one sampler between them.
    const std::size_t before = gfx->stats().samplers;
    for (int i = 0; i < 100; ++i)
        gfx->create_texture(4, 4, 4, 4, px, true, Filter::Linear, Wrap::Clamp);
    EXPECT_EQ(gfx->stats().samplers, before + 1);

    // A new target size makes new targets; going back makes them again.
    render(testkit::blank_frame(32, 32));
    render(testkit::blank_frame(32, 32));
    // The first 32 × 32 frame replaces the targets made for 64 × 48, and the second one reuses
    // them, so the count rises by one and not by two.
    EXPECT_EQ(gfx->stats().render_targets_made, 2u);
}

TEST_F(GfxTest, TextureIdsAreNeverReused) {
    const std::vector<std::uint8_t> px(8 * 4 * 4, 0xFF);
    // The white texture is in the table from the start and holds id 0, so the first texture
    // created gets id 1.
    EXPECT_EQ(gfx->textures().size(), 1u);
    const Texture& white = gfx->texture(WHITE);
    EXPECT_EQ(white.width, 1u);
    EXPECT_FALSE(white.alpha);
    for (TexId want = 1; want <= 6; ++want)
        EXPECT_EQ(gfx->create_texture(8, 4, 6, 3, px, true, Filter::Nearest, Wrap::Clamp), want);
    EXPECT_EQ(gfx->texture(3).used_width, 6u);
    EXPECT_EQ(gfx->texture(3).used_height, 3u);
    EXPECT_TRUE(gfx->texture(3).alpha);
    // The bytes released are those of the storage, 8 × 4 × 4 = 128, not of the used 6 × 3 part,
    // which would be 72.
    EXPECT_EQ(gfx->free_texture(5), 128u);
    EXPECT_EQ(gfx->free_texture(6), 128u);
    EXPECT_EQ(gfx->free_texture(6), 0u) << "freeing twice is harmless";
    EXPECT_EQ(gfx->create_texture(8, 4, 8, 4, px, true, Filter::Nearest, Wrap::Clamp), 7u);
    // White and seven created textures: freed ones leave an empty slot behind, so an id remains a
    // valid index into the table and is never given to another texture.
    EXPECT_EQ(gfx->textures().size(), 8u);
    EXPECT_FALSE(gfx->textures()[5].has_value());
}

// A frame of w × h pixels whose top row is red and whose bottom row is green, on blue.
Frame top_and_bottom_rows(std::uint32_t w, std::uint32_t h) {
    Frame f = testkit::blank_frame(w, h, BLUE_F);
    f.screen_view();
    // The height of one pixel row in screen units, whatever the frame's height: 480 / 5 = 96 units
    // for a frame of five rows.
    const float row = 480.0f / static_cast<float>(h);
    quad(f, WHITE, {}, {0, 0, 640, row}, RED_F);
    quad(f, WHITE, {}, {0, 480 - row, 640, row}, GREEN_F);
    return f;
}

// Whether `gfx` reads those frames back whole, rows top to bottom, both into a fresh vector and
// into one kept from frame to frame; heights odd and even, sizes growing and shrinking.
::testing::AssertionResult reads_rows_top_first(Gfx& gfx) {
    std::vector<std::uint8_t> kept;
    // The frames take 2,000, 1,024, 84 and 1,040 bytes, so the kept vector has to shrink twice and
    // grow again. A stale size or leftover tail makes it differ from the fresh one.
    for (auto [w, h] : {std::pair{100u, 5u}, {64u, 4u}, {3u, 7u}, {130u, 2u}}) {
        const Frame f = top_and_bottom_rows(w, h);
        const auto px = gfx.render_to_pixels(f);
        gfx.render_to_pixels(f, kept);
        if (px.size() != std::size_t{w} * h * 4 || kept != px)
            return ::testing::AssertionFailure() << w << "×" << h << ": " << px.size()
                                                 << " bytes, kept " << kept.size();
        const testkit::Picture pic{w, h, px};
        // The first and last columns are where padded or shifted rows would show. Since `kept`
        // equals `px` by now, checking one of them covers both.
        for (std::uint32_t x : {0u, w - 1}) {
            if (!pixel_near(pic, x, 0, RED) || !pixel_near(pic, x, h - 1, GREEN))
                return ::testing::AssertionFailure() << w << "×" << h << ": column " << x;
            // Written as y + 1 < h so that the unsigned arithmetic can't wrap; with two rows there
            // is nothing in between and the loop doesn't run.
            for (std::uint32_t y = 1; y + 1 < h; ++y)
                if (!pixel_near(pic, x, y, BLUE))
                    return ::testing::AssertionFailure() << w << "×" << h << ": row " << y;
        }
    }
    // `kept` still holds the 130 × 2 frame here, so an empty frame has to clear it and not just
    // leave it alone.
    gfx.render_to_pixels(testkit::blank_frame(0, 0), kept);
    if (!gfx.render_to_pixels(testkit::blank_frame(0, 0)).empty() || !kept.empty())
        return ::testing::AssertionFailure() << "an empty frame reads back pixels";
    return ::testing::AssertionSuccess();
}

TEST_F(GfxTest, ReadBackRowsAreExactlyFourBytesAPixelTopToBottom) {
    EXPECT_TRUE(reads_rows_top_first(*gfx));
}

// Where the driver cannot hand the rows top first, the read-back turns them itself: the same
// frames in a child process whose GL lacks the pack-invert extension.
TEST(GfxReadBack, RowsAreTurnedWhereTheDriverCannotInvertThem) {
    // This style starts the test program afresh for the child, so the variable can be set before
    // any GL context exists there, and the parent's environment is not changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 2 means that there was no context or the extension was still present, 1 that the
    // rows were wrong. Only 0 passes, so the test can't succeed through the driver's own
    // inversion.
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_MESA_pack_invert", 1);
            auto made = testkit::windowless_gfx();
            if (!made || epoxy_has_gl_extension("GL_MESA_pack_invert"))
                std::_Exit(2);
            std::_Exit(reads_rows_top_first(**made) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GfxFormat, BgraReadsBackAsRgba) {
    auto made = testkit::windowless_gfx(Format::Bgra8Unorm);
    ASSERT_TRUE(made.has_value()) << made.error();
    // Red tells the two byte orders apart: in BGRA it is stored as 0, 0, 255, 255, so bytes copied
    // without swapping would read as blue.
    const auto px = (*made)->render_to_pixels(testkit::blank_frame(4, 2, RED_F));
    ASSERT_EQ(px.size(), 32u);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(px[i], 0xFF);
        EXPECT_EQ(px[i + 1], 0x00);
        EXPECT_EQ(px[i + 2], 0x00);
        EXPECT_EQ(px[i + 3], 0xFF);
    }
}

TEST_F(GfxTest, RendersWithoutGlErrors) {
    // Created before the drawing so that it catches warnings from the gfx module while the frames
    // run; the test passes only if that module logged none.
    testkit::LogCapture log("warn");
    Frame f = frame();
    f.screen_view();
    // All four flags are on, and the last member steps through the six blend modes.
    for (std::uint8_t b = 0; b < 6; ++b)
        quad(f, WHITE, State{true, true, true, true, b}, FULL, RED_F);
    render(f);
    gfx->submit(f, Target::offscreen(), 0, 0, W, H);
    // Waiting comes before the log is read, so that the submitted work is finished by then.
    gfx->wait_idle();
    EXPECT_TRUE(log.lines_of("vorn_3d::gfx").empty());
}

TEST_F(GfxTest, PngHelperWritesWhatWasRendered) {
    // The random suffix keeps test runs that share the temporary directory out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorn-gfx-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    Frame f = frame();
    f.screen_view();
    quad(f, WHITE, {}, {0, 0, 320, 240}, RED_F);
    const auto written = testkit::render_png(*gfx, f, dir / "quad.png");
    ASSERT_TRUE(written.has_value()) << written.error();

    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, so the bytes line up with written->rgba
    // for the comparison.
    unsigned char* data = stbi_load((dir / "quad.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, int{W});
    EXPECT_EQ(h, int{H});
    EXPECT_TRUE(std::equal(written->rgba.begin(), written->rgba.end(), data));
    EXPECT_EQ(written->at(0, 0), RED);
    EXPECT_EQ(written->at(63, 47), BLUE);
    stbi_image_free(data);
    std::filesystem::remove_all(dir);

    // The directory has just been removed and the picture is empty, so this write must report an
    // error instead of succeeding.
    EXPECT_FALSE(testkit::write_png(dir / "none.png", testkit::Picture{}).has_value());
}

// Programming errors stop the program with their message. Each death test runs in a freshly
// started copy of the test program, which makes its own GL context.
class GfxDeathTest : public GfxTest {
protected:
    // The restarted child runs the test from the top, SetUp included, until it reaches the
    // statement that should die. The base SetUp is called explicitly because overriding it would
    // otherwise leave gfx null.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GfxTest::SetUp();
    }
};

TEST_F(GfxDeathTest, DrawingAFreedTextureStops) {
    const std::vector<std::uint8_t> px(4, 0xFF);
    gfx->create_texture(1, 1, 1, 1, px, false, Filter::Nearest, Wrap::Clamp);
    gfx->create_texture(1, 1, 1, 1, px, false, Filter::Nearest, Wrap::Clamp);
    // The third texture created after white (id 0) has id 3, the number in the messages below.
    const TexId id = gfx->create_texture(1, 1, 1, 1, px, false, Filter::Nearest, Wrap::Clamp);
    gfx->free_texture(id);
    Frame f = frame();
    f.screen_view();
    quad(f, id, {}, FULL, RED_F);
    // Building the frame with the freed id goes through; the stop comes when the frame is
    // rendered. Looking the texture up directly stops with the same message, while an id that was
    // never handed out has a message of its own.
    EXPECT_DEATH(render(f), "texture 3 used after it was freed");
    EXPECT_DEATH(gfx->texture(id), "texture 3 used after it was freed");
    EXPECT_DEATH(gfx->texture(99), "texture 99 is beyond the table");
}

TEST_F(GfxDeathTest, TheWhiteTextureIsNeverFreed) {
    EXPECT_DEATH(gfx->free_texture(WHITE), "the white texture is never freed");
}

TEST_F(GfxDeathTest, PixelsOfTheWrongSizeStop) {
    // One byte short of 2 × 2 × 4 = 16.
    const std::vector<std::uint8_t> px(15, 0);
    EXPECT_DEATH(gfx->create_texture(2, 2, 2, 2, px, false, Filter::Nearest, Wrap::Clamp),
                 "texture 2×2 needs 16 bytes of pixels, got 15");
}

TEST_F(GfxDeathTest, TextureWritesOutsideTheStorageStop) {
    const TexId tex = gfx->create_texture(4, 4, 4, 4, std::vector<std::uint8_t>(64, 0), false,
                                          Filter::Nearest, Wrap::Clamp);
    const std::vector<std::uint8_t> px(16, 0);
    // The 16 bytes are right for 2 × 2 texels, so only the position is at fault: 3 + 2 exceeds the
    // width of 4. The expected text is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(gfx->write_texture(tex, 3, 0, 2, 2, px), "no room for 2×2 at \\(3, 0\\)");
    // Here the rectangle fits but the data is too long: the size must match exactly, and spare
    // bytes are not ignored.
    EXPECT_DEATH(gfx->write_texture(tex, 0, 0, 2, 1, px), "needs 8 bytes of pixels, got 16");
}

TEST(GfxFormatDeathTest, SrgbHasNoReadBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto made = testkit::windowless_gfx(Format::Bgra8UnormSrgb);
    ASSERT_TRUE(made.has_value()) << made.error();
    // Creating a renderer with this format works; it is the read-back that stops the program.
    EXPECT_DEATH((*made)->render_to_pixels(testkit::blank_frame(4, 4)),
                 "no readback of Bgra8UnormSrgb");
}
