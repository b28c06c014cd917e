// Texture files per MB of decoded pixels: decoding a 512 × 512 ozj and a 256 × 256 ozt, and
// uploading each decoded picture to the GPU layer.

#include "assets/texture.hpp"

#include <testkit/render.hpp>
#include <testkit/texture_writer.hpp>

#include <benchmark/benchmark.h>

#include <random>

using namespace vorn_3d;

namespace {

// Smooth gradients with noise on top, so the JPEG is as costly as a photograph-like texture.
std::vector<std::uint8_t> picture(std::uint32_t side) {
    // The fixed seed repeats the same noise on every call, so runs built with one standard library
    // work on the same picture.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-24, 24);
    // Four bytes a pixel, 1,048,576 for a side of 512. Widening side first makes the whole product
    // a std::size_t.
    std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            auto* p = &rgba[(std::size_t{y} * side + x) * 4];
            // Red rises with x and green with y. With a side of 512, x = 511 gives 254, and noise
            // of 24 makes 278; without the clamp the cast to a byte would wrap that to 22.
            p[0] = static_cast<std::uint8_t>(
                std::clamp<int>(int(x * 255 / side) + noise(rng), 0, 255));
            p[1] = static_cast<std::uint8_t>(
                std::clamp<int>(int(y * 255 / side) + noise(rng), 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp<int>(128 + noise(rng), 0, 255));
            // Keeps the low eight bits: x = 300 and y = 5 give 297, stored as 41.
            p[3] = static_cast<std::uint8_t>(x ^ y);
        }
    return rgba;
}

// The name is a bare pointer, so it has to be a literal or something else that outlives the File.
struct File {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

File ozj_512() {
    return {"bench.ozj", testkit::ozj_file(512, 512, picture(512), 90)};
}
File ozt_256() {
    return {"bench.ozt", testkit::ozt_file(256, 256, picture(256))};
}

void decode(benchmark::State& bench, const File& file) {
    // Holds the size of the last decoded picture, not of the file, so the rate is in decoded pixel
    // bytes and compares across formats.
    std::size_t bytes = 0;
    for (auto _ : bench) {
        auto image = texture::decode_bytes(file.name, file.bytes);
        if (!image) {
            // SkipWithError does not leave the loop by itself, hence the return.
            bench.SkipWithError("the file did not decode");
            return;
        }
        bytes = image->pixels.size();
        benchmark::DoNotOptimize(image->pixels.data());
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}

void upload(benchmark::State& bench, const File& file) {
    // Owns the renderer that gfx refers to below, so it has to stay in scope until the last upload
    // is freed.
    auto made = testkit::windowless_gfx();
    if (!made) {
        bench.SkipWithError(made.error().c_str());
        return;
    }
    gfx::Gfx& gfx = **made;
    // Decoded once, outside the loop, so that its cost is not counted as upload time.
    const auto image = texture::decode_bytes(file.name, file.bytes);
    if (!image) {
        bench.SkipWithError("the file did not decode");
        return;
    }
    for (auto _ : bench) {
        const gfx::TexId id = texture::upload(gfx, *image, gfx::Filter::Linear, gfx::Wrap::Repeat);
        // The wait is part of the measured time and comes before the free. Freeing in each
        // iteration keeps textures from piling up however many iterations the library picks.
        gfx.wait_idle();
        gfx.free_texture(id);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * image->pixels.size()));
}

void BM_DecodeOzj512(benchmark::State& bench) {
    // The library may call this function several times while it settles the iteration count; the
    // static builds and encodes the picture on the first call only.
    static const File file = ozj_512();
    decode(bench, file);
}
void BM_DecodeOzt256(benchmark::State& bench) {
    static const File file = ozt_256();
    decode(bench, file);
}
void BM_UploadOzj512(benchmark::State& bench) {
    // A separate static from the decode benchmark's, so either one can be run alone through a
    // filter.
    static const File file = ozj_512();
    upload(bench, file);
}
void BM_UploadOzt256(benchmark::State& bench) {
    static const File file = ozt_256();
    upload(bench, file);
}

}  // namespace

BENCHMARK(BM_DecodeOzj512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOzt256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadOzj512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadOzt256)->Unit(benchmark::kMicrosecond);
