// What the capture tap costs the audio thread for each buffer the device asks for (1024 stereo
// frames): off, it is one atomic read; on, the samples are clamped into blocks that a reader
// thread takes and hands back, as a recording's sound thread does.

#include "sound/output.hpp"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

using vorn_3d::sound::output::Tap;

std::vector<float> mixed_buffer() {
    std::vector<float> out(2048);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(static_cast<int>(i % 400) - 200) / 150.0f;
    return out;
}

void TapOff(benchmark::State& state) {
    Tap tap;
    const std::vector<float> mixed = mixed_buffer();
    for (auto _ : state) {
        tap.feed(mixed);
        benchmark::DoNotOptimize(mixed.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mixed.size()));
}
BENCHMARK(TapOff);

void TapOnWithReader(benchmark::State& state) {
    Tap tap;
    auto blocks = tap.start();
    std::thread reader([&] {
        while (auto block = blocks.recv())
            benchmark::DoNotOptimize(block->samples().data());
    });
    const std::vector<float> mixed = mixed_buffer();
    for (auto _ : state)
        tap.feed(mixed);
    tap.stop();
    reader.join();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mixed.size()));
}
BENCHMARK(TapOnWithReader);

}  // namespace
