#pragma once
// The audio output: the default device, the mixer every sound plays on, and the capture tap
// that hands a copy of the mixed samples to a recording.
//
// The tap runs on the audio device's thread. It never waits: its locks are only tried, and the
// block buffers it fills come from a small pool that the receiving side refills as it finishes
// with each block, so the audio thread does not allocate while the receiver keeps up.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::sound::output {

// The samples of a normal block: 1024 f32 values, interleaved by channel.
inline constexpr std::size_t BLOCK_SAMPLES = 1024;

class Channel;

// One block of mixed samples in [-1, 1], interleaved in the device's channel order. Its buffer
// goes back to the tap's pool when the block is dropped.
class Block {
public:
    Block(std::vector<float> samples, std::shared_ptr<Channel> home);
    Block(Block&&) noexcept = default;
    Block& operator=(Block&&) noexcept;
    ~Block();

    std::span<const float> samples() const { return samples_; }

private:
    void give_back();
    std::vector<float> samples_;
    std::shared_ptr<Channel> home_;
};

// The receiving end of one capture: blocks in the order they were mixed, then the end of the
// stream once the sender is gone and every block sent has been taken. Dropping it makes the
// tap drop further blocks.
class Blocks {
public:
    explicit Blocks(std::shared_ptr<Channel> channel);
    Blocks(Blocks&&) noexcept = default;
    Blocks& operator=(Blocks&&) noexcept;
    ~Blocks();

    // Waits for the next block; none at the end of the stream.
    std::optional<Block> recv();
    // The next block if one is there; none when nothing waits (see `ended`).
    std::optional<Block> try_recv();
    // The sender is gone and every block has been taken.
    bool ended() const;

private:
    void close();
    std::shared_ptr<Channel> channel_;
};

// The tap between the mixer and the device. `feed` is the audio thread's side; `start` and
// `stop` are the main thread's.
class Tap {
public:
    Tap();
    ~Tap();
    Tap(const Tap&) = delete;
    Tap& operator=(const Tap&) = delete;

    // Audio thread: the mixed samples going to the device (they are not changed). While the
    // tap is on they are clamped into the block buffer, which is handed over once it holds
    // 1024 samples and the locks can be had without waiting (else it grows and the next call
    // tries again). While it is off, a partly filled buffer is thrown away.
    void feed(std::span<const float> mixed);

    // A new capture stream; a stream running before ends (its receiver sees the end).
    Blocks start();
    // Switches the tap off and ends the stream after the blocks already sent.
    void stop();
    bool on() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a started capture gives the recording: the blocks, and the device's rate and channels.
struct Capture {
    Blocks blocks;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

// The opened default output device with its mixer and tap. At most one exists at a time.
class Output {
public:
    // Opens the default device in its default rate and channel count, with f32 samples; the
    // error is the audio library's text.
    static std::expected<std::unique_ptr<Output>, std::string> open();
    struct Opened {};  // only `open` makes one
    Output(Opened, std::uint32_t rate, std::uint16_t channels);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Capture start_capture();
    void stop_capture();

    std::uint32_t sample_rate() const { return sample_rate_; }
    std::uint16_t channels() const { return channels_; }
    Tap& tap() { return *tap_; }

private:
    std::unique_ptr<Tap> tap_;
    std::uint32_t sample_rate_;
    std::uint16_t channels_;
};

}  // namespace vorn_3d::sound::output
