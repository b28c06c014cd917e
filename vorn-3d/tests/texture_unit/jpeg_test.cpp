// JPEG inside ozj files on hostile input, and the JPEG writer. Each damaged file starts from a
// good one and breaks one part of it: the decoder must refuse it (never crash, never hand back
// a picture made of whatever memory the damage pointed at).
#include "assets/texture.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace vorn_3d::texture;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kWrapper = 24;

Bytes gradient(std::uint32_t w, std::uint32_t h) {
    Bytes rgba(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &rgba[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<std::uint8_t>((x + y) % 7 * 30);
            p[3] = 255;
        }
    return rgba;
}

// Where the first segment of `marker` starts (its 0xFF byte), counted in the whole file.
std::size_t segment(const Bytes& file, std::uint8_t marker) {
    for (std::size_t i = kWrapper; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker)
            return i;
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// The first byte of entropy-coded data: after the start-of-scan segment.
std::size_t scan_data(const Bytes& file) {
    const std::size_t sos = segment(file, 0xDA);
    return sos + 2 + (std::size_t{file[sos + 2]} << 8 | file[sos + 3]);
}

TEST(Jpeg, DamagedFilesAreRefused) {
    const Bytes good = testkit::ozj_file(100, 50, gradient(100, 50));
    ASSERT_TRUE(decode_bytes("good.ozj", good));
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        // Code counts adding up past the 256 symbols a table holds: the old decoder indexed
        // its symbol table with them unchecked.
        {"Huffman code counts past the table",
         [](Bytes& f) { f[segment(f, 0xC4) + 10] = 248; }},
        {"Huffman table running past its segment",
         [](Bytes& f) { std::fill_n(f.begin() + segment(f, 0xC4) + 5, 16, std::uint8_t{200}); }},
        {"scan cut short before the end marker",
         [](Bytes& f) {
             const std::size_t at = scan_data(f) + 40;
             f.erase(f.begin() + at, f.end() - 2);
         }},
        {"file ends inside the scan",
         [](Bytes& f) { f.resize(scan_data(f) + (f.size() - scan_data(f)) / 2); }},
        {"marker inside the scan",
         [](Bytes& f) {
             const std::size_t at = scan_data(f) + 30;
             f[at] = 0xFF;
             f[at + 1] = 0xD0;
         }},
        {"frame with no components", [](Bytes& f) { f[segment(f, 0xC0) + 9] = 0; }},
        {"frame with zero height",
         [](Bytes& f) {
             f[segment(f, 0xC0) + 5] = 0;
             f[segment(f, 0xC0) + 6] = 0;
         }},
        {"scan naming a missing Huffman table", [](Bytes& f) { f[segment(f, 0xDA) + 6] = 0x33; }},
        {"quantisation table cut off", [](Bytes& f) { f.resize(segment(f, 0xDB) + 30); }},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        c.damage(file);
        ASSERT_NE(file, good) << c.what;
        EXPECT_FALSE(decode_bytes("bad.ozj", file)) << c.what;
    }
}

// A header may claim any size up to 8192 on a side; the file must hold at least a bit for every
// 8 x 8 block before the picture's memory is taken. A flat picture, the cheapest to code,
// still fits the bound at a large size.
TEST(Jpeg, ClaimedSizeMustFitTheFile) {
    const Bytes flat = testkit::ozj_file(1024, 1024, testkit::solid_rgba(1024, 1024, {90, 90, 90, 255}), 10);
    const auto big = decode_bytes("flat.ozj", flat);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 1024u);

    Bytes small = testkit::ozj_file(16, 16, gradient(16, 16));
    const std::size_t sof = segment(small, 0xC0);
    for (const std::size_t at : {sof + 5, sof + 7}) {  // height, then width: 8192
        small[at] = 0x20;
        small[at + 1] = 0x00;
    }
    testkit::LogCapture log("vorn_3d::texture=debug");
    EXPECT_FALSE(decode_bytes("claim.ozj", small));
    EXPECT_TRUE(log.contains("8192 x 8192 does not fit in")) << "refused only after decoding";
}

TEST(Jpeg, EveryCutOfAFileIsRefused) {
    const Bytes good = testkit::ozj_file(16, 16, gradient(16, 16));
    for (std::size_t n = kWrapper; n + 2 < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decode_bytes("cut.ozj", cut)) << n << " of " << good.size();
    }
}

TEST(Jpeg, WriterRoundTripsThroughTheReader) {
    const Bytes rgba = gradient(100, 50);
    const auto jpeg = encode_jpeg(rgba, 100, 50, 100);
    ASSERT_TRUE(jpeg) << jpeg.error();
    ASSERT_GE(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ(jpeg->at(jpeg->size() - 2), 0xFF);
    EXPECT_EQ(jpeg->back(), 0xD9);

    Bytes file(kWrapper, 0);
    file.insert(file.end(), jpeg->begin(), jpeg->end());
    const auto image = decode_bytes("shot.jpg", file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 100u);
    ASSERT_EQ(image->height, 50u);
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(image->pixels[i]) - int(rgba[i])));
    EXPECT_LE(worst, 6);  // quality 100 with full-resolution colour

    // A lower quality gives a smaller file of the same picture.
    const auto small = encode_jpeg(rgba, 100, 50, 40);
    ASSERT_TRUE(small);
    EXPECT_LT(small->size(), jpeg->size());
}

TEST(Jpeg, WriterRefusesBadInput) {
    const Bytes four(2 * 2 * 4, 7);
    EXPECT_TRUE(encode_jpeg(four, 2, 2, 100));
    const struct {
        const char* what;
        std::uint32_t w, h;
        std::size_t bytes;
        int quality;
        const char* says;
    } cases[] = {
        {"no width", 0, 2, 0, 100, "0 × 2"},
        {"too tall", 1, MAX_SIDE + 1, 4 * (MAX_SIDE + 1), 100, "is not a picture size"},
        {"pixels one short", 2, 2, 15, 100, "15 bytes for a 2 × 2 picture"},
        {"quality 0", 2, 2, 16, 0, "quality 0"},
        {"quality 101", 2, 2, 16, 101, "quality 101"},
    };
    for (const auto& c : cases) {
        const Bytes rgba(c.bytes, 1);
        const auto r = encode_jpeg(rgba, c.w, c.h, c.quality);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.what << ": " << r.error();
    }
}

}  // namespace
