// Texture files decoded without a GPU: the two wrappers, the narrow TGA reading, the refusals,
// the canvas sizes and the cache keys.
#include "assets/texture.hpp"

#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <string>

using namespace vorn_3d::texture;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A TGA file exactly as the game stores it: the 4-byte wrapper, the 18-byte header and the
// stored rows (BGRA, first row stored = bottom row of the picture).
Bytes tga_by_hand(std::uint16_t w, std::uint16_t h, std::uint8_t depth, const Bytes& stored) {
    // The reader's header offsets count from after these four bytes, so header[12] lands at file
    // byte 16. The values are filler.
    Bytes out{0xAA, 0xBB, 0xCC, 0xDD};
    Bytes header(18, 0);
    header[0] = 7;  // an ID length, which the reader ignores: pixels follow the header
    header[12] = static_cast<std::uint8_t>(w);
    header[13] = static_cast<std::uint8_t>(w >> 8);
    header[14] = static_cast<std::uint8_t>(h);
    header[15] = static_cast<std::uint8_t>(h >> 8);
    header[16] = depth;
    out.insert(out.end(), header.begin(), header.end());
    // The pixel bytes go in as given, unchecked against the claimed size, so a test can claim more
    // than it stores.
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// A 100 × 50 picture: left half red, right half green, in 8 × 8-aligned blocks so JPEG keeps
// the colours close.
Bytes halves(std::uint32_t w, std::uint32_t h) {
    Bytes rgba(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &rgba[(std::size_t{y} * w + x) * 4];
            // The change comes at column 48 rather than 50 because 48 is a multiple of 8 and of
            // 16, so no JPEG block mixes the two colours.
            p[0] = x < 48 ? 255 : 0;
            p[1] = x < 48 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    return rgba;
}

// Allows 8 levels per channel for JPEG loss. The position is not range-checked, so the caller
// first asserts the size of the pixel buffer.
bool near(const Image& im, std::uint32_t x, std::uint32_t y, std::array<int, 4> want) {
    const auto* p = &im.pixels[(std::size_t{y} * im.width + x) * 4];
    for (int c = 0; c < 4; ++c)
        if (std::abs(p[c] - want[c]) > 8)
            return false;
    return true;
}

TEST(Decode, OzjIsJpegAfterTheWrapper) {
    const auto file = testkit::ozj_file(100, 50, halves(100, 50));
    // The same bytes must decode under the stored ending and under the requested one, in upper or
    // lower case.
    for (const char* name : {"a.ozj", "a.jpg", "Dir\\A.JPG", "x.OZJ"}) {
        const auto im = decode_bytes(name, file);
        ASSERT_TRUE(im) << name;
        EXPECT_EQ(im->width, 100u);
        EXPECT_EQ(im->height, 50u);
        EXPECT_FALSE(im->alpha);
        ASSERT_EQ(im->pixels.size(), 100u * 50 * 4);
        EXPECT_TRUE(near(*im, 10, 10, {255, 0, 0, 255}));
        EXPECT_TRUE(near(*im, 90, 40, {0, 255, 0, 255}));
    }
}

TEST(Decode, TgaRowsAreFlippedAndSwizzled) {
    // Stored row 0 (the bottom) red, stored row 1 (the top) blue, as BGRA.
    const Bytes stored{0,   0, 255, 10, 0,   0, 255, 20,   // red
                       255, 0, 0,   30, 255, 0, 0,   40};  // blue
    for (const char* name : {"a.ozt", "a.tga", "A.OZT", "b.TGA"}) {
        const auto im = decode_bytes(name, tga_by_hand(2, 2, 32, stored));
        ASSERT_TRUE(im) << name;
        EXPECT_EQ(im->width, 2u);
        EXPECT_EQ(im->height, 2u);
        EXPECT_TRUE(im->alpha);
        // The row stored last, blue, comes out first with its alphas 30 and 40. Left and right
        // keep their order, while B and R change places: 255, 0, 0, 30 becomes 0, 0, 255, 30.
        EXPECT_EQ(im->pixels, (Bytes{0, 0, 255, 30, 0, 0, 255, 40, 255, 0, 0, 10, 255, 0, 0, 20}));
    }
}

TEST(Decode, TgaWriterRoundTrips) {
    Bytes rgba(3 * 5 * 4);
    // Multiplying by 7 modulo 256 gives 60 different bytes, so a swapped channel, row or column
    // would show. TGA loses nothing, hence the exact comparison.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 7);
    const auto im = decode_bytes("t.ozt", testkit::ozt_file(3, 5, rgba));
    ASSERT_TRUE(im);
    EXPECT_EQ(im->pixels, rgba);
}

TEST(Decode, Refusals) {
    const Bytes red_px{0, 0, 255, 255};
    // 2 × 2 × 4 is 16 bytes: 15 must fail and 16 pass, which pins the size check to the exact
    // limit.
    Bytes one_px_short = tga_by_hand(2, 2, 32, Bytes(15, 0));
    Bytes exact = tga_by_hand(2, 2, 32, Bytes(16, 0));
    // 32768 × 32768 × 4 is 2^32: a 32-bit size check would wrap to 0 and pass.
    Bytes wraps = tga_by_hand(32768, 32768, 32, Bytes(64, 0));
    Bytes png;
    stbi_write_png_to_func(
        [](void* c, void* d, int n) {
            auto* v = static_cast<Bytes*>(c);
            v->insert(v->end(), static_cast<std::uint8_t*>(d), static_cast<std::uint8_t*>(d) + n);
        },
        &png, 1, 1, 4, red_px.data(), 4);
    Bytes png_in_ozj(24, 0);
    // An intact PNG after the 24-byte wrapper: it must be refused for its format, not for damage.
    png_in_ozj.insert(png_in_ozj.end(), png.begin(), png.end());
    Bytes broken_jpeg(24, 0);
    // A JPEG start marker, then a frame header whose length of 3 leaves one byte of content, too
    // little for its fixed fields.
    broken_jpeg.insert(broken_jpeg.end(), {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01});
    const auto real_jpeg = testkit::ozj_file(8, 8, testkit::solid_rgba(8, 8, {9, 9, 9, 255}));
    const auto huge_jpeg =
        testkit::ozj_file(MAX_SIDE + 8, 8, testkit::solid_rgba(MAX_SIDE + 8, 8, {0, 0, 0, 255}));

    // Both good files must decode first; otherwise the refusals below could pass merely because
    // the helpers build nothing readable.
    ASSERT_TRUE(decode_bytes("ok.ozt", exact));
    ASSERT_TRUE(decode_bytes("ok.ozj", real_jpeg));
    const struct {
        const char* what;
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"depth 24", "a.ozt", tga_by_hand(2, 2, 24, Bytes(16, 0))},
        {"width 0", "a.ozt", tga_by_hand(0, 2, 32, Bytes(16, 0))},
        {"height 0", "a.ozt", tga_by_hand(2, 0, 32, Bytes(16, 0))},
        {"pixels one byte short", "a.ozt", one_px_short},
        {"size check must not wrap", "a.ozt", wraps},
        {"tga shorter than wrapper and header", "a.ozt", Bytes(21, 0)},
        {"ozj of 23 bytes", "a.ozj", Bytes(23, 0)},
        {"ozj of 24 bytes", "a.ozj", Bytes(24, 0)},
        {"not a JPEG after the wrapper", "a.ozj", png_in_ozj},
        {"truncated JPEG", "a.ozj", broken_jpeg},
        {"wider than any GPU takes", "a.ozj", huge_jpeg},
        {"ozb is never decoded", "a.ozb", real_jpeg},
        {"bmp is never decoded", "a.bmp", exact},
        {"unknown ending", "a.png", png},
        {"name shorter than its ending", "ozj", real_jpeg},
        {"empty name", "", real_jpeg},
    };
    // Several cases pass good bytes under a wrong name, so what is refused there is the ending,
    // not the content.
    for (const auto& c : cases)
        EXPECT_FALSE(decode_bytes(c.name, c.bytes)) << c.what;
}

TEST(Decode, ReadsThroughTheDataSource) {
    testkit::TempDir dir;
    testkit::write_file(dir / "Interface" / "Cursor.OZT",
                        testkit::ozt_file(1, 1, Bytes{1, 2, 3, 4}));
    const auto data = vorn_3d::data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // Case and ending differ from the file on disk, and the lookup has to bridge both.
    const auto im = decode(*data, "interface/cursor.tga");
    ASSERT_TRUE(im);
    EXPECT_EQ(im->pixels, (Bytes{1, 2, 3, 4}));
    EXPECT_FALSE(decode(*data, "Interface\\Missing.tga"));
}

TEST(Upload, StorageSides) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {50, 64}, {64, 64}, {100, 128}, {257, 512}, {8192, 8192}};
    // The result is the smallest power of two not below the side, with 0 raised to 1: 257 goes to
    // 512 and 64 stays.
    for (const auto& [side, storage] : cases)
        EXPECT_EQ(storage_side(side), storage) << side;
}

TEST(Textures, Keys) {
    EXPECT_EQ(Textures::load_key("Interface/Cursor.TGA"), "interface\\cursor.tga");
    EXPECT_EQ(Textures::load_key("interface\\cursor.tga"), "interface\\cursor.tga");
    // Lowering is limited to ASCII letters: Ä stays while B becomes b.
    EXPECT_EQ(Textures::load_key("Ä/B"), "Ä\\b");
    // Made names keep their forward slash, which load_key would turn into a backslash.
    EXPECT_EQ(Textures::made_key("Vorn-3D Minimap/X"), "vorn-3d minimap/x");
}

}  // namespace
