// The capture tap: blocks cut from synthetic mixer buffers, and the live tap on the dummy
// audio device.

#include "sound/output.hpp"
#include "sound/sound.hpp"

#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

using namespace vorn_3d::sound;
using output::BLOCK_SAMPLES;
using output::Tap;

namespace {

// 0, 1, 2, ... scaled so that the first samples stay inside [-1, 1] and later ones leave it.
std::vector<float> ramp(std::size_t n, float step = 0.001f, float from = 0.0f) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = from + step * static_cast<float>(i);
    return out;
}

std::vector<std::vector<float>> drain(output::Blocks& blocks) {
    std::vector<std::vector<float>> out;
    while (auto block = blocks.try_recv())
        out.emplace_back(block->samples().begin(), block->samples().end());
    return out;
}

vorn_3d::data::DataDir empty_data(const testkit::TempDir& dir) {
    auto data = vorn_3d::data::DataDir::open(dir.path());
    if (!data)
        throw std::runtime_error(data.error());
    return *std::move(data);
}

}  // namespace

TEST(Tap, CutsClampedBlocksOf1024WhileOn) {
    Tap tap;
    tap.feed(ramp(4000));  // off: nothing kept
    EXPECT_FALSE(tap.on());
    output::Blocks blocks = tap.start();
    EXPECT_TRUE(tap.on());

    std::vector<float> mixed = ramp(3000, 0.001f, -1.5f);  // -1.5 .. 1.499
    mixed[7] = 3.0f;
    const std::vector<float> before = mixed;
    // Fed in uneven pieces, as the device asks for them.
    tap.feed(std::span(mixed).subspan(0, 700));
    tap.feed(std::span(mixed).subspan(700, 1000));
    tap.feed(std::span(mixed).subspan(1700));
    EXPECT_EQ(mixed, before);  // the device's samples are not changed

    const auto got = drain(blocks);
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t b = 0; b < got.size(); ++b) {
        ASSERT_EQ(got[b].size(), BLOCK_SAMPLES);
        for (std::size_t i = 0; i < BLOCK_SAMPLES; ++i) {
            const float x = mixed[b * BLOCK_SAMPLES + i];
            ASSERT_EQ(got[b][i], std::clamp(x, -1.0f, 1.0f)) << b << " " << i;
        }
    }
    EXPECT_EQ(got[0][0], -1.0f);
    EXPECT_EQ(got[0][7], 1.0f);
    EXPECT_FALSE(blocks.ended());
}

TEST(Tap, StopEndsTheStreamAndLosesThePartialBlock) {
    Tap tap;
    output::Blocks blocks = tap.start();
    tap.feed(ramp(BLOCK_SAMPLES + 500));
    tap.stop();
    EXPECT_FALSE(tap.on());
    tap.feed(ramp(BLOCK_SAMPLES * 3));  // off again: dropped
    auto first = blocks.recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->samples().size(), BLOCK_SAMPLES);
    EXPECT_FALSE(blocks.recv());
    EXPECT_TRUE(blocks.ended());

    // A later capture starts afresh: the 500 samples left over are not in its first block.
    output::Blocks again = tap.start();
    tap.feed(ramp(BLOCK_SAMPLES, 0.0f, 0.25f));
    const auto got = drain(again);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::vector<float>(BLOCK_SAMPLES, 0.25f));
}

TEST(Tap, ASecondStartEndsTheFirstStream) {
    Tap tap;
    output::Blocks first = tap.start();
    tap.feed(ramp(BLOCK_SAMPLES));
    output::Blocks second = tap.start();
    tap.feed(ramp(BLOCK_SAMPLES * 2));
    EXPECT_EQ(drain(first).size(), 1u);
    EXPECT_TRUE(first.ended());
    EXPECT_EQ(drain(second).size(), 2u);
    EXPECT_FALSE(second.ended());
}

TEST(Tap, BlocksFlowWhileTheReceiverTakesThemAndStopWithoutIt) {
    Tap tap;
    std::size_t received = 0;
    {
        output::Blocks blocks = tap.start();
        std::thread reader([&] {
            while (auto block = blocks.recv())
                received += block->samples().size();
        });
        // Far more blocks than the buffer pool holds, taken and returned as they come.
        for (int i = 0; i < 500; ++i)
            tap.feed(ramp(BLOCK_SAMPLES / 2));
        tap.stop();
        reader.join();
    }
    // Only what was left in the buffer at the stop (a block or a little more) is lost.
    EXPECT_LE(received, 250 * BLOCK_SAMPLES);
    EXPECT_GE(received, 248 * BLOCK_SAMPLES);

    // A receiver that went away: the tap keeps going and drops the blocks.
    { output::Blocks gone = tap.start(); }
    tap.feed(ramp(BLOCK_SAMPLES * 4));
    EXPECT_TRUE(tap.on());
    tap.stop();
}

TEST(Output, TheDummyDeviceDeliversBlocksOfSilence) {
    const testkit::TempDir dir;
    const auto data = empty_data(dir);
    Sound sound = Sound::open(data);
    ASSERT_FALSE(sound.silent());
    auto* out = sound.output();
    EXPECT_GT(out->sample_rate(), 0u);
    EXPECT_GT(out->channels(), 0u);

    output::Capture capture = out->start_capture();
    EXPECT_EQ(capture.sample_rate, out->sample_rate());
    EXPECT_EQ(capture.channels, out->channels());
    std::vector<std::vector<float>> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        for (auto& block : drain(capture.blocks))
            got.push_back(std::move(block));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(got.size(), 3u);
    for (const auto& block : got) {
        EXPECT_EQ(block.size(), BLOCK_SAMPLES);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(block.size()));
    }
    out->stop_capture();
    while (capture.blocks.recv()) {
    }
    EXPECT_TRUE(capture.blocks.ended());
}

TEST(Output, OnlyOneOutputOpensAtATime) {
    const testkit::TempDir dir;
    const auto data = empty_data(dir);
    Sound first = Sound::open(data);
    ASSERT_FALSE(first.silent());
    Sound second = Sound::open(data);
    EXPECT_TRUE(second.silent());
    first = Sound(data);  // closes the device
    Sound third = Sound::open(data);
    EXPECT_FALSE(third.silent());
}
