// The text renderer on a windowless GL context: font choice, pixel sizes, widths, the glyph
// atlas and its reset, and pictures of Latin and CJK text.

#include "assets/text.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/render.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace vorn_3d;
using text::Text;

namespace {

const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr glm::vec4 WHITE{1, 1, 1, 1};
constexpr std::string_view ZHANG = "帐";  // U+5E10

// Consecutive CJK ideographs from U+4E00 on, as UTF-8.
std::string ideograph(std::uint32_t n) {
    const char32_t c = 0x4E00 + n;
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = testkit::windowless_gfx();
        ASSERT_TRUE(made.has_value()) << "no windowless GL context: " << made.error();
        gfx = std::move(*made);
    }

    // A renderer for `font`, searching `candidates` (none by default) in place of the
    // system's collections.
    Text make(std::optional<std::string> font, float scale = 1.0f,
              std::vector<std::filesystem::path> candidates = {}) {
        return Text(*gfx, font, scale, candidates);
    }

    std::unique_ptr<gfx::Gfx> gfx;
};

// Pixels whose channel `ch` is lit (more than a quarter on).
struct Extent {
    int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
    int count = 0;
};
Extent lit(const testkit::Picture& pic, int ch) {
    Extent e;
    for (std::uint32_t y = 0; y < pic.height; ++y)
        for (std::uint32_t x = 0; x < pic.width; ++x)
            if (pic.at(x, y)[ch] > 64) {
                e.min_x = std::min(e.min_x, int(x));
                e.max_x = std::max(e.max_x, int(x));
                e.min_y = std::min(e.min_y, int(y));
                e.max_y = std::max(e.max_y, int(y));
                ++e.count;
            }
    return e;
}

// A character and the pixel size it was drawn at.
using Drawn = std::pair<char32_t, std::uint32_t>;

// Every quad of the atlas in the frame samples the place of a glyph now in the atlas: no quad
// points at a spot that another glyph took over.
::testing::AssertionResult quads_sample_live_glyphs(const gfx::Frame& f, const Text& t,
                                                    const std::vector<Drawn>& drawn) {
    std::vector<text::Glyph> live;
    for (auto [c, px] : drawn)
        if (auto g = t.glyph(c, px, false))
            live.push_back(*g);
    for (std::size_t v = 0; v + 6 <= f.vertices.size(); v += 6) {
        const auto& a = f.vertices[v];
        const auto& c = f.vertices[v + 2];
        if (a.pos == c.pos)
            continue;  // collapsed: draws nothing
        const auto x = std::lround(a.uv.x * 2048), y = std::lround(a.uv.y * 2048);
        const auto w = std::lround((c.uv.x - a.uv.x) * 2048);
        const bool found = std::any_of(live.begin(), live.end(), [&](const text::Glyph& g) {
            return g.x == std::uint32_t(x) && g.y == std::uint32_t(y) &&
                   g.width == std::uint32_t(w);
        });
        if (!found)
            return ::testing::AssertionFailure()
                   << "quad at vertex " << v << " samples (" << x << ", " << y
                   << "), where no glyph of the frame lives";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FaceChoice, ExplicitFileAndFaceNumbers) {
    using text::FaceChoice;
    struct Case {
        std::string_view font;
        std::optional<FaceChoice> want;
    };
    const Case cases[] = {
        {"a.ttc#1,2", FaceChoice{"a.ttc", 1, 2}},
        {"a.ttc#0", FaceChoice{"a.ttc", 0, {}}},
        {"dir#x/a.ttc#+3,+4", FaceChoice{"dir#x/a.ttc", 3, 4}},  // FILE ends at the last "#"
        {"a#4294967295", FaceChoice{"a", 4294967295u, {}}},
        {"a#1,", FaceChoice{"a", 1, {}}},   // empty B: no bold
        {"a#1,x", FaceChoice{"a", 1, {}}},  // invalid B: no bold
        {"a#1,-2", FaceChoice{"a", 1, {}}},
        {"a#1,4294967296", FaceChoice{"a", 1, {}}},  // B overflows
        {"a#1,2,3", FaceChoice{"a", 1, {}}},
        {"#0", FaceChoice{"", 0, {}}},
        {"a.ttc", {}},
        {"a.ttc#", {}},
        {"a.ttc#a", {}},
        {"a.ttc#+", {}},
        {"a.ttc#-1", {}},
        {"a.ttc#1 ", {}},
        {"a.ttc#4294967296", {}},
        {"a.ttc#,1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parse_face_choice(c.font), c.want) << c.font;
}

TEST(PixelSize, RoundsSizeLessOneTimesScaleAtLeastFour) {
    struct Case {
        float size, scale;
        std::uint32_t px;
    };
    const Case cases[] = {
        {12, 1, 11},      {3, 1, 4},    {12, 2, 22}, {5, 1, 4},
        {6, 1, 5},        {6.5f, 1, 6},  // 5.5 rounds away from zero
        {7.4f, 1.5f, 10},                // 9.6
        {0, 1, 4},        {-20, 1, 4},  {NAN, 1, 4}, {1e30f, 1, 4294967295u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::pixel_size(c.size, c.scale), c.px) << c.size << " × " << c.scale;
}

TEST_F(TextTest, ExplicitFacesByNumber) {
    {
        testkit::LogCapture log;
        const Text t = make(WQY + "#1,2");
        EXPECT_EQ(t.regular_name(), "WenQuanYi Zen Hei Mono");
        EXPECT_EQ(t.bold_name(), "WenQuanYi Zen Hei Sharp");
        EXPECT_TRUE(log.contains("text font: " + WQY +
                                 " (WenQuanYi Zen Hei Mono), bold: WenQuanYi Zen Hei Sharp"));
    }
    {
        testkit::LogCapture log;
        const Text t = make(WQY + "#0,x");
        EXPECT_EQ(t.regular_name(), "WenQuanYi Zen Hei");
        EXPECT_FALSE(t.has_bold());
        EXPECT_TRUE(
            log.contains("text font: " + WQY + " (WenQuanYi Zen Hei), bold: smeared regular"));
    }
    {
        // A face that does not exist stays absent; nothing else is searched.
        testkit::LogCapture log;
        const Text t = make(WQY + "#7", 1.0f, {WQY});
        EXPECT_FALSE(t.has_regular());
        EXPECT_TRUE(log.contains("text font: " + WQY + " (?), bold: smeared regular"));
        EXPECT_EQ(t.width("abc", 12), 0.0f);
    }
}

TEST_F(TextTest, UnreadableExplicitFileGivesNoFacesAndNoSearch) {
    testkit::LogCapture log;
    const auto missing = (std::filesystem::path(::testing::TempDir()) / "none.ttc").string();
    Text t = make(missing + "#0", 1.0f, {WQY});
    EXPECT_FALSE(t.has_regular());
    EXPECT_FALSE(t.has_bold());
    EXPECT_TRUE(log.contains("font file not readable: " + missing));
    EXPECT_FALSE(log.contains("text font:"));
    gfx::Frame f = testkit::blank_frame(64, 32);
    EXPECT_EQ(t.draw(f, "abc帐", WHITE, false, 0, 0, 12), 0.0f);
    EXPECT_TRUE(f.vertices.empty());
    EXPECT_TRUE(f.cmds.empty());
}

TEST_F(TextTest, SearchTakesTheFirstFileWithAChineseFace) {
    const auto missing = (std::filesystem::path(::testing::TempDir()) / "none.ttc").string();
    {
        // "#a" is no face number: the whole value is tried as a file, then the candidates; the
        // Latin-only font is passed over and the first face with 帐 stands in as regular.
        testkit::LogCapture log;
        const Text t = make(missing + "#a", 1.0f, {missing, DEJAVU, WQY});
        EXPECT_EQ(t.regular_name(), "WenQuanYi Zen Hei");
        EXPECT_FALSE(t.has_bold());
        EXPECT_TRUE(
            log.contains("text font: " + WQY + " (WenQuanYi Zen Hei), bold: smeared regular"));
    }
    {
        // A plain path is searched first.
        const Text t = make(WQY, 1.0f, {DEJAVU});
        EXPECT_EQ(t.regular_name(), "WenQuanYi Zen Hei");
    }
    {
        // A value that is not UTF-8 is no explicit choice, only a path.
        testkit::LogCapture log;
        const Text t = make(std::string("\xFF.ttc#0"), 1.0f, {WQY});
        EXPECT_TRUE(t.has_regular());
        EXPECT_FALSE(log.contains("not readable"));
    }
    {
        testkit::LogCapture log;
        const Text t = make(DEJAVU, 1.0f, {missing});
        EXPECT_FALSE(t.has_regular());
        EXPECT_TRUE(log.contains(
            "no font with Chinese glyphs found; text will not show (pass --font FILE)"));
    }
}

TEST_F(TextTest, WidthsAreAdvancesAtThePixelSizeInPoints) {
    const Text t = make(DEJAVU + "#0");
    // DejaVu Sans advances 'A' by 1401 of 2048 units; size 12 is 11 pixels at scale 1.
    const float a = 1401.0f * 11.0f / 2048.0f;
    EXPECT_FLOAT_EQ(t.width("A", 12), a);
    EXPECT_FLOAT_EQ(t.width("AAA", 12), 3 * a);
    EXPECT_EQ(t.width("", 12), 0.0f);
    // At scale 2, size 12 is 22 pixels: the same width in points.
    const Text hi = make(DEJAVU + "#0", 2.0f);
    EXPECT_FLOAT_EQ(hi.width("A", 12), a);
    // A character the face lacks counts with glyph 0's advance; bad bytes count as one each.
    EXPECT_GT(t.width(ZHANG, 12), 0.0f);
    EXPECT_FLOAT_EQ(t.width("\xFF\xFE", 12), 2 * t.width("\xFF", 12));
}

TEST_F(TextTest, DrawReturnsTheWidthAndRecordsOneCommand) {
    Text t = make(WQY + "#0");
    gfx::Frame f = testkit::blank_frame(200, 40);
    f.text_view();
    const float w = t.draw(f, "Hi 帐号", WHITE, false, 3, 4, 16);
    EXPECT_FLOAT_EQ(w, t.width("Hi 帐号", 16));
    // Four visible glyphs (the space has no bitmap), one draw over the atlas.
    EXPECT_EQ(f.vertices.size(), 24u);
    ASSERT_EQ(f.cmds.size(), 2u);
    const auto& d = std::get<gfx::Draw>(f.cmds[1]);
    EXPECT_EQ(d.tex, t.atlas());
    EXPECT_EQ(d.state, (gfx::state::State{false, false, false, false, 1}));
    // A second string continues the same command.
    t.draw(f, "帐", {1, 0, 0, 1}, false, 3, 24, 16);
    EXPECT_EQ(f.cmds.size(), 2u);
    EXPECT_EQ(std::get<gfx::Draw>(f.cmds[1]).end, 30u);
}

TEST_F(TextTest, QuadsFollowTheGlyphMetrics) {
    Text t = make(DEJAVU + "#0", 2.0f);
    gfx::Frame f = testkit::blank_frame(100, 40);
    t.draw(f, "A", WHITE, false, 10.3f, 5.2f, 12);  // px 22
    const auto g = t.glyph(U'A', 22, false);
    ASSERT_TRUE(g);
    ASSERT_EQ(f.vertices.size(), 6u);
    // Pen at round(20.6) = 21 pixels, baseline at round(10.4 + 22 × 0.859375) = 29 pixels.
    const float left = (21 + g->xmin) / 2, top = (29 + g->top) / 2;
    EXPECT_FLOAT_EQ(f.vertices[0].pos.x, left);
    EXPECT_FLOAT_EQ(f.vertices[0].pos.y, top);
    EXPECT_FLOAT_EQ(f.vertices[2].pos.x, left + g->width / 2.0f);
    EXPECT_FLOAT_EQ(f.vertices[2].pos.y, top + g->height / 2.0f);
    EXPECT_FLOAT_EQ(f.vertices[0].uv.x, 1 / 2048.0f);
    EXPECT_FLOAT_EQ(f.vertices[2].uv.y, (1 + g->height) / 2048.0f);
    EXPECT_LT(g->top, 0.0f);  // above the baseline
}

TEST_F(TextTest, AtlasPlacesGlyphsOnShelves) {
    Text t = make(WQY + "#0");
    gfx::Frame f = testkit::blank_frame(64, 32);
    EXPECT_EQ(t.cursor(), glm::uvec2(1, 1));
    t.draw(f, ZHANG, WHITE, false, 0, 0, 12);
    const auto g = t.glyph(0x5E10, 11, false);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 1u);
    EXPECT_EQ(g->y, 1u);
    EXPECT_EQ(t.cursor(), glm::uvec2(1 + g->width + 1, 1));
    EXPECT_EQ(t.shelf(), g->height);
    // The upload is the bitmap as white pixels whose alpha is the coverage.
    ASSERT_EQ(t.pending().size(), 1u);
    const auto& up = t.pending()[0];
    EXPECT_EQ(up.rgba.size(), std::size_t{g->width} * g->height * 4);
    bool covered = false;
    for (std::size_t i = 0; i < up.rgba.size(); i += 4) {
        EXPECT_EQ(up.rgba[i] & up.rgba[i + 1] & up.rgba[i + 2], 255);
        covered |= up.rgba[i + 3] > 200;
    }
    EXPECT_TRUE(covered);

    // A space has no bitmap: no quad, no upload, yet the pen and the cursor move on.
    const auto before = t.cursor();
    const std::size_t vertices = f.vertices.size();
    EXPECT_GT(t.draw(f, " ", WHITE, false, 0, 0, 12), 0.0f);
    EXPECT_EQ(f.vertices.size(), vertices);
    EXPECT_EQ(t.pending().size(), 1u);
    EXPECT_EQ(t.cursor(), before + glm::uvec2(1, 0));

    // Drawing again reuses the cached glyphs.
    t.draw(f, "帐 ", WHITE, false, 0, 0, 12);
    EXPECT_EQ(t.pending().size(), 1u);
    EXPECT_EQ(t.glyph_count(), 2u);
    EXPECT_EQ(f.vertices.size(), vertices + 6);
}

TEST_F(TextTest, AFullRowStartsANewOneBelowItsTallestGlyph) {
    Text t = make(WQY + "#0");
    gfx::Frame f = testkit::blank_frame(64, 32);
    std::uint32_t row_tallest = 0;
    for (std::uint32_t n = 0; n < 200; ++n) {
        const auto before = t.cursor();
        const std::uint32_t shelf = t.shelf();
        t.draw(f, ideograph(n), WHITE, false, 0, 0, 101);  // px 100
        const auto g = t.glyph(0x4E00 + n, 100, false);
        ASSERT_TRUE(g);
        EXPECT_LT(g->x + g->width, 2048u);
        if (before.x + g->width >= 2048) {
            EXPECT_EQ(g->x, 1u);
            EXPECT_EQ(g->y, before.y + shelf + 1);
            EXPECT_EQ(shelf, row_tallest);
            return;
        }
        EXPECT_EQ(g->x, before.x);
        EXPECT_EQ(g->y, before.y);
        row_tallest = std::max(row_tallest, g->height);
    }
    FAIL() << "the first row never filled";
}

TEST_F(TextTest, BoldAndRegularAreCachedApartAndBoldNeedsABoldFace) {
    {
        Text t = make(WQY + "#0,1");
        gfx::Frame f = testkit::blank_frame(64, 32);
        t.draw(f, ZHANG, WHITE, false, 0, 0, 12);
        t.draw(f, ZHANG, WHITE, true, 0, 0, 12);
        EXPECT_EQ(t.glyph_count(), 2u);
        EXPECT_TRUE(t.glyph(0x5E10, 11, false));
        EXPECT_TRUE(t.glyph(0x5E10, 11, true));
        EXPECT_EQ(t.pending().size(), 2u);
    }
    {
        Text t = make(WQY + "#0");
        gfx::Frame f = testkit::blank_frame(64, 32);
        EXPECT_EQ(t.draw(f, "帐 a", WHITE, true, 0, 0, 12), 0.0f);
        EXPECT_TRUE(f.vertices.empty());
        EXPECT_TRUE(f.cmds.empty());
        EXPECT_EQ(t.glyph_count(), 0u);
    }
}

TEST_F(TextTest, AnAtlasFilledPastItsSizeStartsAfresh) {
    // One new large glyph a frame, flushed each frame, until the atlas runs out of room.
    Text t = make(WQY + "#0");
    std::uint32_t n = 0;
    for (; n < 400 && t.resets() == 0; ++n) {
        gfx::Frame f = testkit::blank_frame(64, 32);
        t.draw(f, ideograph(n), WHITE, false, -1000, 0, 201);
        t.flush(*gfx);
    }
    ASSERT_EQ(t.resets(), 1u) << "the atlas never filled";
    EXPECT_GT(n, 50u);
    // Only the glyph that did not fit is left, at the first place of the fresh atlas.
    EXPECT_EQ(t.glyph_count(), 1u);
    const auto g = t.glyph(0x4E00 + n - 1, 200, false);
    ASSERT_TRUE(g);
    EXPECT_EQ(glm::uvec2(g->x, g->y), glm::uvec2(1, 1));
    EXPECT_FALSE(t.glyph(0x4E00, 200, false));
    EXPECT_EQ(t.cursor(), glm::uvec2(1 + g->width + 1, 1));
}

TEST_F(TextTest, AResetKeepsTheGlyphsOfTheFrameBeingDrawn) {
    // The reference: the string alone.
    constexpr std::uint32_t W = 160, H = 48;
    testkit::Picture want;
    {
        Text ref = make(WQY + "#0");
        gfx::Frame f = testkit::blank_frame(W, H);
        f.text_view();
        ref.draw(f, "帐号 Ab", WHITE, false, 4, 8, 25);
        ref.flush(*gfx);
        want = testkit::render(*gfx, f);
    }
    // Earlier frames leave the atlas nearly full; this frame draws the string, then cold glyphs
    // out of sight until the atlas runs out: the reset must not hand the string's places to
    // other glyphs.
    Text t = make(WQY + "#0");
    std::uint32_t n = 0;
    for (; t.cursor().y < 2048 - 500; ++n) {
        gfx::Frame earlier = testkit::blank_frame(W, H);
        t.draw(earlier, ideograph(n), WHITE, false, -1000, 0, 201);
        t.flush(*gfx);
    }
    ASSERT_EQ(t.resets(), 0u);
    gfx::Frame f = testkit::blank_frame(W, H);
    f.text_view();
    t.draw(f, "帐号 Ab", WHITE, false, 4, 8, 25);
    std::vector<Drawn> drawn = {{0x5E10, 24}, {0x53F7, 24}, {U'A', 24}, {U'b', 24}};
    for (const std::uint32_t stop = n + 100; t.resets() == 0 && n < stop; ++n) {
        t.draw(f, ideograph(n), WHITE, false, -1000, 0, 201);
        drawn.emplace_back(0x4E00 + n, 200);
    }
    ASSERT_EQ(t.resets(), 1u);
    EXPECT_TRUE(t.glyph(0x5E10, 24, false));
    EXPECT_TRUE(quads_sample_live_glyphs(f, t, drawn));
    t.flush(*gfx);
    const auto got = testkit::render(*gfx, f);
    ASSERT_EQ(got.rgba.size(), want.rgba.size());
    int differ = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i)
        differ += std::abs(int(got.rgba[i]) - int(want.rgba[i])) > 2;
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit(got, 0).count, 100);
}

TEST_F(TextTest, AFrameDrawingMoreThanTheAtlasHoldsShowsNoStaleGlyphs) {
    Text t = make(WQY + "#0");
    gfx::Frame f = testkit::blank_frame(64, 32);
    f.text_view();
    std::vector<Drawn> drawn;
    for (std::uint32_t n = 0; t.resets() < 2 && n < 600; ++n) {
        t.draw(f, ideograph(n), WHITE, false, 0, 0, 201);
        drawn.emplace_back(0x4E00 + n, 200);
    }
    ASSERT_EQ(t.resets(), 2u);
    EXPECT_TRUE(quads_sample_live_glyphs(f, t, drawn));
    // The glyph drawn last is in the atlas and its quad shows.
    const auto& last = f.vertices[f.vertices.size() - 6];
    EXPECT_NE(last.pos, f.vertices[f.vertices.size() - 4].pos);
}

TEST_F(TextTest, LatinAndCjkLandWhereWidthSays) {
    constexpr std::uint32_t W = 320, H = 64;
    Text t = make(WQY + "#0");
    gfx::Frame f = testkit::blank_frame(W, H);
    f.text_view();
    const float x0 = 8, y0 = 12, size = 25;
    const std::string latin = "Hello, Vorn ";
    const std::string cjk = "帐号密码";
    const float w1 = t.draw(f, latin, {0, 1, 0, 1}, false, x0, y0, size);
    const float w2 = t.draw(f, cjk, {1, 0, 0, 1}, false, x0 + w1, y0, size);
    EXPECT_FLOAT_EQ(w1, t.width(latin, size));
    EXPECT_FLOAT_EQ(w2, t.width(cjk, size));
    t.flush(*gfx);
    EXPECT_TRUE(t.pending().empty());
    const auto png =
        testkit::render_png(*gfx, f, std::filesystem::path(::testing::TempDir()) / "text.png");
    ASSERT_TRUE(png.has_value()) << png.error();

    const Extent green = lit(*png, 1), red = lit(*png, 0);
    ASSERT_GT(green.count, 50);
    ASSERT_GT(red.count, 50);
    // Each string's ink lies inside its advance box (a pixel of bearing either way) and
    // reaches close to both ends of it.
    EXPECT_GE(green.min_x, int(x0) - 1);
    EXPECT_LE(green.min_x, int(x0) + 4);
    EXPECT_LE(green.max_x, int(x0 + w1) + 1);
    EXPECT_GE(green.max_x, int(x0 + w1 - 12));  // "n" then the trailing space
    EXPECT_GE(red.min_x, int(x0 + w1) - 1);
    EXPECT_LE(red.min_x, int(x0 + w1) + 4);
    EXPECT_LE(red.max_x, int(x0 + w1 + w2) + 1);
    EXPECT_GE(red.max_x, int(x0 + w1 + w2) - 4);
    // Vertically within the line: the top at y, the baseline 0.86 of the pixel size below.
    for (const Extent& e : {green, red}) {
        EXPECT_GE(e.min_y, int(y0));
        EXPECT_LE(e.max_y, int(y0 + size) + 2);
    }
    // The CJK glyphs fill their cells: ink in each quarter of the string.
    for (int q = 0; q < 4; ++q) {
        const int from = int(x0 + w1 + w2 * q / 4), to = int(x0 + w1 + w2 * (q + 1) / 4);
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (std::uint32_t y = 0; y < H; ++y)
                ink += png->at(std::uint32_t(x), y)[0] > 64;
        EXPECT_GT(ink, 20) << "quarter " << q;
    }
}

TEST_F(TextTest, TextLaysOutInPointsWhateverTheScale) {
    // The same string at scale 1 and 2: the same width in points, twice the pixels.
    Text one = make(WQY + "#0", 1.0f), two = make(WQY + "#0", 2.0f);
    gfx::Frame f1 = testkit::blank_frame(160, 32), f2 = testkit::blank_frame(320, 64);
    f2.base = {160, 32};
    f2.scale = 2;
    f1.text_view();
    f2.text_view();
    const float w1 = one.draw(f1, "帐号", WHITE, false, 10, 4, 13);
    const float w2 = two.draw(f2, "帐号", WHITE, false, 10, 4, 13);
    EXPECT_FLOAT_EQ(w1, w2);  // px 12 and 24
    one.flush(*gfx);
    two.flush(*gfx);
    const Extent e1 = lit(testkit::render(*gfx, f1), 0), e2 = lit(testkit::render(*gfx, f2), 0);
    EXPECT_NEAR(e2.min_x, 2 * e1.min_x, 2);
    EXPECT_NEAR(e2.max_x, 2 * e1.max_x, 3);
    EXPECT_NEAR(e2.min_y, 2 * e1.min_y, 2);
    EXPECT_GT(e2.count, 2 * e1.count);  // four times the area, less the anti-aliased rims
}
