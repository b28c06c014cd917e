// The texture cache and the scene context on a windowless GL context: canvases, the cache's
// keys and failures, kept mode, made pictures, the accounting of a scene's end, the item model
// passes, and a picture drawn from a synthetic data folder.
#include "assets/ctx.hpp"
#include "assets/texture.hpp"
#include "items/passes.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace vorn_3d;
using gfx::Filter;
using gfx::TexId;
using gfx::Wrap;
using testkit::pixel_near;
using testkit::Rgba;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba WHITE_PX{255, 255, 255, 255};
constexpr Rgba CLEAR{0, 0, 0, 0};

// A picture made of four solid quadrants, top-left, top-right, bottom-left, bottom-right.
Bytes quadrants(std::uint32_t w, std::uint32_t h, std::array<Rgba, 4> colors) {
    Bytes rgba(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgba& c = colors[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            std::copy(c.begin(), c.end(), rgba.begin() + (std::ptrdiff_t{y} * w + x) * 4);
        }
    return rgba;
}

// Filler pixels for tests that look at sizes, ids and byte counts, not at colours.
texture::Image image(std::uint32_t w, std::uint32_t h) {
    return {Bytes(std::size_t{w} * h * 4, 0x7F), w, h, false};
}

std::size_t count(const testkit::LogCapture& log, std::string_view text) {
    std::size_t n = 0;
    for (const auto& line : log.lines())
        n += line.message == text;
    return n;
}

std::vector<std::string> scene_lines(const testkit::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines_of("vorn_3d"))
        if (line.target == "vorn_3d" && line.message.starts_with("scene textures freed"))
            out.push_back(line.message);
    return out;
}

// Each test gets its own empty folder and its own context, so cache entries, ids and files do not
// carry over between tests. A test writes files with put and asks for them with load, which goes
// through the context's cache to the same folder.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is opened while empty and the tests add files afterwards, so a load has to
        // find files that came later. A failed assertion here keeps gtest from running the test
        // body, which is why the bodies use ctx unchecked.
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
    }

    void put(const std::string& name, const Bytes& bytes) {
        testkit::write_file(dir / name, bytes);
    }
    std::optional<TexId> load(std::string_view name, Filter f = Filter::Nearest,
                              Wrap w = Wrap::Clamp) {
        return ctx->textures.load(ctx->gfx, ctx->data, name, f, w);
    }
    // Asks the graphics side, not the cache: freeing a texture empties its slot, while the slot
    // itself can still be indexed by the old id.
    bool alive(TexId id) const { return ctx->gfx.textures()[id].has_value(); }

    testkit::TempDir dir;
    // Declared after dir, so it is destroyed first and the folder outlives the context that reads
    // from it.
    std::optional<Ctx> ctx;
};

TEST_F(TextureTest, PicturesGoOnPowerOfTwoCanvases) {
    put("Logo/Photo.ozj", testkit::ozj_file(100, 50, testkit::solid_rgba(100, 50, RED)));
    put("Interface/Bar.ozt", testkit::ozt_file(64, 32, testkit::solid_rgba(64, 32, GREEN)));
    const auto photo = load("Logo\\Photo.jpg", Filter::Linear, Wrap::Repeat);
    const auto bar = load("Interface\\Bar.tga");
    ASSERT_TRUE(photo && bar);

    // Sides grow to the next power of two, 100 to 128 and 50 to 64, while the used size keeps the
    // real picture.
    const auto& p = ctx->gfx.texture(*photo);
    EXPECT_EQ(std::tuple(p.width, p.height, p.used_width, p.used_height, p.alpha),
              std::tuple(128u, 64u, 100u, 50u, false));
    EXPECT_EQ(std::pair(p.filter, p.wrap), std::pair(Filter::Linear, Wrap::Repeat));
    const auto& b = ctx->gfx.texture(*bar);
    EXPECT_EQ(std::tuple(b.width, b.height, b.used_width, b.used_height, b.alpha),
              std::tuple(64u, 32u, 64u, 32u, true));

    // One texel a pixel: the picture in the top-left corner, transparent black around it.
    gfx::Frame f = testkit::blank_frame(128, 64, {0, 0, 1, 1});
    f.view({0, 0, 128, 64}, gfx::screen_space(128, 64));
    f.bitmap(*photo, {}, {0, 0, 128, 64}, {0, 0, 1, 1}, {1, 1, 1, 1});
    const auto pic = testkit::render(ctx->gfx, f);
    EXPECT_TRUE(pixel_near(pic, 50, 25, RED, 6));
    EXPECT_TRUE(pixel_near(pic, 98, 48, RED, 6));
    // The frame starts out opaque blue, so transparent black here proves that the canvas margin
    // was drawn and replaced it. The points lie right of column 100, below row 50 and in the last
    // corner.
    EXPECT_TRUE(pixel_near(pic, 110, 10, CLEAR));
    EXPECT_TRUE(pixel_near(pic, 50, 58, CLEAR));
    EXPECT_TRUE(pixel_near(pic, 127, 63, CLEAR));
}

TEST_F(TextureTest, EitherSlashAndAnyCaseShareOneTextureReadOnce) {
    put("Interface/Cursor.ozt", testkit::ozt_file(2, 2, testkit::solid_rgba(2, 2, BLUE)));
    const auto first = load("Interface/Cursor.TGA");
    ASSERT_TRUE(first);
    // Gone from the folder: only the cache can answer now.
    std::filesystem::remove(dir / "Interface/Cursor.ozt");
    EXPECT_EQ(load("interface\\cursor.tga"), first);
    EXPECT_EQ(ctx->textures.entries.size(), 1u);
}

TEST_F(TextureTest, AFailedNameIsNotReadAgainUntilTheSceneEnds) {
    testkit::LogCapture log;
    // 30 bytes cover the 4-byte wrapper and the 18-byte header, so the file is not simply too
    // short; the zeros in the header get it refused.
    put("Interface/Bad.ozt", Bytes(30, 0));  // pixel depth 0
    EXPECT_FALSE(load("Interface\\Bad.tga"));
    // Now the file would load; the cached failure answers without reading it.
    put("Interface/Bad.ozt", testkit::ozt_file(2, 2, testkit::solid_rgba(2, 2, BLUE)));
    EXPECT_FALSE(load("interface/bad.TGA"));
    EXPECT_EQ(count(log, "texture not loaded: Interface\\Bad.tga"), 1u);
    EXPECT_EQ(log.lines_of("vorn_3d::texture").size(), 1u);

    EXPECT_FALSE(load("Interface\\Missing.tga"));
    EXPECT_EQ(count(log, "texture not loaded: Interface\\Missing.tga"), 1u);

    // Ending the scene drops failures along with textures, which is what lets the repaired file
    // load next. The two lines counted at the end are the warnings for Bad and Missing; the
    // successful load adds none.
    ctx->end_scene();
    EXPECT_TRUE(ctx->textures.entries.empty());
    EXPECT_TRUE(load("Interface\\Bad.tga"));
    EXPECT_EQ(log.lines_of("vorn_3d::texture").size(), 2u);
}

TEST_F(TextureTest, ADamagedJpegIsOneWarningAndTheNextLoads) {
    testkit::LogCapture log;
    const Bytes good = testkit::ozj_file(64, 64, quadrants(64, 64, {RED, GREEN, BLUE, WHITE_PX}));
    Bytes bad = good;
    // Cuts the last quarter of the file except its final two bytes, the JPEG end marker. The file
    // then looks complete at both ends while its picture data runs out early.
    bad.erase(bad.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 4), bad.end() - 2);
    put("Object1/Bad.ozj", bad);
    put("Object1/Good.ozj", good);
    EXPECT_FALSE(load("Object1\\Bad.jpg"));
    EXPECT_EQ(count(log, "texture not loaded: Object1\\Bad.jpg"), 1u);
    EXPECT_TRUE(load("Object1\\Good.jpg"));
}

TEST_F(TextureTest, KeptTexturesSurviveEveryScene) {
    for (const char* name : {"A.ozt", "B.ozt", "C.ozt"})
        put(name, testkit::ozt_file(1, 1, Bytes{1, 2, 3, 4}));
    // The flag matters at the moment of a load: entries loaded or found while it is on are marked,
    // and switching it off later does not remove the mark.
    ctx->textures.keep = true;
    const auto a = load("A.tga");
    ctx->textures.keep = false;
    const auto b = load("B.tga");
    const auto c = load("C.tga");
    ASSERT_TRUE(a && b && c);
    // Found again while kept mode is on: the cached entry gains the mark.
    ctx->textures.keep = true;
    EXPECT_EQ(load("c.tga"), c);
    ctx->textures.keep = false;

    for (int i = 0; i < 3; ++i)
        ctx->end_scene();
    EXPECT_TRUE(alive(*a));
    EXPECT_FALSE(alive(*b));
    EXPECT_TRUE(alive(*c));
    EXPECT_EQ(load("A.tga"), a);
    const auto b2 = load("B.tga");
    ASSERT_TRUE(b2);
    // A freed id is not handed out again: B is read anew under a higher one, so the stale id does
    // not end up naming the new picture.
    EXPECT_GT(*b2, *b);
}

TEST_F(TextureTest, MakingANameAgainFreesTheFirstPicture) {
    const TexId first =
        ctx->textures.made(ctx->gfx, "Minimap", image(2, 2), Filter::Nearest, Wrap::Clamp);
    // Made names ignore case too, so this replaces the entry: the first texture is freed and the
    // cache still holds one entry. The 3 × 3 picture lands on a 4 × 4 canvas.
    const TexId second =
        ctx->textures.made(ctx->gfx, "minimap", image(3, 3), Filter::Nearest, Wrap::Clamp);
    EXPECT_GT(second, first);
    EXPECT_FALSE(alive(first));
    const auto& t = ctx->gfx.texture(second);
    EXPECT_EQ(std::tuple(t.width, t.height, t.used_width, t.used_height),
              std::tuple(4u, 4u, 3u, 3u));
    ASSERT_EQ(ctx->textures.entries.size(), 1u);
    ctx->end_scene();
    EXPECT_FALSE(alive(second));
}

TEST_F(TextureTest, EndSceneReportsWhatWasFreedAndWhatIsLeft) {
    testkit::LogCapture log;
    for (const char* name : {"T1.ozj", "T2.ozj", "T3.ozj"})
        put(name, testkit::ozj_file(256, 256, testkit::solid_rgba(256, 256, RED), 50));
    for (const char* name : {"T1.jpg", "T2.jpg", "T3.jpg"})
        ASSERT_TRUE(load(name));
    // Made pictures count towards the freed total like loaded ones: three JPEGs and this one make
    // 4. A JPEG's canvas also takes four bytes a texel, so 256 × 256 counts 262,144.
    ctx->textures.made(ctx->gfx, "big", image(1024, 1024), Filter::Nearest, Wrap::Clamp);
    // A texture outside the cache stays and is counted among those left.
    ctx->gfx.create_texture(2, 2, 2, 2, Bytes(16, 0), false, Filter::Nearest, Wrap::Clamp);

    ctx->end_scene();  // 3 × 262,144 + 4,194,304 = 4,980,736 bytes
    ctx->end_scene();
    // 4,980,736 bytes are 4.75 MB of 1,048,576 bytes, printed as 4 because the fraction is cut.
    // The 2 left are the texture created above and one that the context held already. An end with
    // nothing to free still writes its line.
    EXPECT_EQ(scene_lines(log), (std::vector<std::string>{
                                    "scene textures freed: 4 (4 MB); 2 left (0 MB)",
                                    "scene textures freed: 0 (0 MB); 2 left (0 MB)",
                                }));
}

TEST_F(TextureTest, ItemMapsLoadTheirFivePasses) {
    const Bytes grey = testkit::solid_rgba(8, 8, {90, 90, 90, 255});
    put("Effect/bab2.ozj", testkit::ozj_file(8, 8, grey));
    put("Item/msword01_r.ozj", testkit::ozj_file(8, 8, grey));
    put("Effect/Lava.ozj", testkit::ozj_file(8, 8, grey));
    const auto maps = items::passes::ItemMaps::load(*ctx);

    const struct {
        bool loaded;
        Filter filter;
        Wrap wrap;
    } want[5] = {{true, Filter::Linear, Wrap::Repeat},
                 {true, Filter::Linear, Wrap::Repeat},
                 {false, Filter::Nearest, Wrap::Clamp},
                 {false, Filter::Nearest, Wrap::Clamp},
                 {true, Filter::Linear, Wrap::Clamp}};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& pass = maps.passes[i];
        EXPECT_EQ(pass.loaded(), want[i].loaded) << i;
        // The filter and wrap listed for a missing pass are not compared. Such a pass points at
        // the white texture and carries NOT_LOADED in alpha, so its id still names a texture.
        if (!want[i].loaded) {
            EXPECT_EQ(pass.id, gfx::WHITE) << i;
            EXPECT_EQ(pass.alpha, items::passes::NOT_LOADED) << i;
            continue;
        }
        EXPECT_EQ(pass.alpha, 0) << i;
        const auto& t = ctx->gfx.texture(pass.id);
        EXPECT_EQ(std::pair(t.filter, t.wrap), std::pair(want[i].filter, want[i].wrap)) << i;
    }
    // Failed loads leave entries as well: three textures and two failures.
    EXPECT_EQ(ctx->textures.entries.size(), 5u);
}

TEST_F(TextureTest, DrawsTexturedQuadsFromADataFolderIntoAPicture) {
    EXPECT_TRUE(ctx->sound.silent());
    put("Interface/Quad.ozt",
        testkit::ozt_file(64, 64, quadrants(64, 64, {RED, GREEN, BLUE, WHITE_PX})));
    put("Logo/Photo.ozj",
        testkit::ozj_file(100, 50, quadrants(100, 50, {GREEN, GREEN, BLUE, BLUE})));
    const auto quad = load("Interface\\Quad.tga");
    const auto photo = load("Logo\\Photo.jpg");
    ASSERT_TRUE(quad && photo);
    const auto& p = ctx->gfx.texture(*photo);

    // Left: the TGA on 128 × 128 pixels. Right: the JPEG's used part stretched over 128 × 64.
    gfx::Frame f = testkit::blank_frame(256, 128, {0.5f, 0.5f, 0.5f, 1});
    f.view({0, 0, 256, 128}, gfx::screen_space(256, 128));
    f.bitmap(*quad, {}, {0, 0, 128, 128}, {0, 0, 1, 1}, {1, 1, 1, 1});
    // Texture coordinates are fractions of the canvas, so the used part ends at 100 / 128 =
    // 0.78125 and 50 / 64 = 0.78125. Going up to 1 would bring the transparent margin into the
    // picture.
    f.bitmap(*photo, {}, {128, 0, 128, 64},
             {0, 0, float(p.used_width) / float(p.width), float(p.used_height) / float(p.height)},
             {1, 1, 1, 1});
    const auto pic = testkit::render_png(ctx->gfx, f, dir / "textured.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(std::filesystem::file_size(dir / "textured.png") > 0);
    EXPECT_TRUE(pixel_near(*pic, 32, 32, RED));
    EXPECT_TRUE(pixel_near(*pic, 96, 32, GREEN));
    EXPECT_TRUE(pixel_near(*pic, 32, 96, BLUE));
    EXPECT_TRUE(pixel_near(*pic, 96, 96, WHITE_PX));
    // The colour changes at y = 32, half of the 64 rows, so rows 12 and 52 lie well away from the
    // edge that JPEG blurs. Row 100 is below the photo and shows the grey background.
    EXPECT_TRUE(pixel_near(*pic, 192, 12, GREEN, 8));
    EXPECT_TRUE(pixel_near(*pic, 192, 52, BLUE, 8));
    EXPECT_TRUE(pixel_near(*pic, 192, 100, {128, 128, 128, 255}));
}

}  // namespace
