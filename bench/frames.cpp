// Decoding a mixed server stream (C1, C2, C3 and C4 frames of typical sizes) into frames,
// fed in 4 KiB reads as a socket would deliver it. Reports frames per second.

#include <testkit/keys.hpp>
#include <testkit/server_codec.hpp>

#include <vorn_client/proto/frame.hpp>

#include <benchmark/benchmark.h>

#include <random>

namespace {

namespace frame = vorn_client::proto::frame;

// The stream is encoded once, before the loop, from fixed seeds, so the timing covers decoding
// alone and each run sees the same input.
void BM_DecodeMixedStream(benchmark::State& state) {
    const auto keys = testkit::generate_keys(7);
    const testkit::ServerCodec server(keys);
    // Shared so that the decoder made in each iteration can use the same client keys without
    // building them again.
    auto client = std::make_shared<const vorn_client::vorndec::keys::DecVorn>(keys.client);

    std::mt19937 rng(3);
    auto bytes = [&](std::size_t n) {
        frame::Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(rng());
        return b;
    };
    frame::Bytes stream;
    std::size_t frames = 0;
    auto add = [&](const frame::Bytes& f) {
        stream.insert(stream.end(), f.begin(), f.end());
        ++frames;
    };
    for (int i = 0; i < 1000; ++i) {
        // Each round of eight adds three C1, two C2, two C3 and one C4 frame, so 1000 frames hold
        // 375, 250, 250 and 125. The random sizes give C1 payloads of 4 to 43 bytes and C4
        // payloads of 100 to 2099.
        switch (i % 8) {
            case 0:
            case 1:
            case 2:
                add(testkit::ServerCodec::frame_c1(bytes(4 + rng() % 40)).value());
                break;
            case 3:
            case 4:
                add(testkit::ServerCodec::frame_c2(bytes(20 + rng() % 600)).value());
                break;
            case 5:
            case 6:
                add(server.encode_c3(bytes(8 + rng() % 150)).value());
                break;
            default:
                add(server.encode_c4(bytes(100 + rng() % 2000)).value());
                break;
        }
    }

    for (auto _ : state) {
        // A new decoder per pass starts with no leftover bytes; within a pass it must persist,
        // because a frame may straddle two chunks.
        frame::Decoder decoder(client);
        std::size_t got = 0;
        for (std::size_t off = 0; off < stream.size(); off += 4096) {
            std::span<const std::uint8_t> chunk(stream.data() + off,
                                                std::min<std::size_t>(4096, stream.size() - off));
            // One chunk can complete several frames, so next() is called until it yields nothing.
            while (auto item = decoder.next(chunk)) {
                benchmark::DoNotOptimize(item);
                ++got;
            }
        }
        if (got != frames)
            state.SkipWithError("decoder lost frames");
    }
    // The count is per iteration; this flag multiplies it by the iterations and divides by the
    // time.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

}  // namespace

BENCHMARK(BM_DecodeMixedStream);
